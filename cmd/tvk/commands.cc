// The table of commands: each key of the list panes with its help line and what it does.
#include "cmd/tvk/commands.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "cmd/tvk/ui.h"
#include "tasks/task_change.h"

namespace tvk {
namespace {

using tasks::TaskChange;
using tasks::TodoTask;
using tovik::Side;
using tui::Key;
using tui::KeyEvent;

KeyEvent Char(char32_t ch) {
  return KeyEvent{Key::Rune, ch, tui::Mod::None};
}

KeyEvent Code(Key key) {
  return KeyEvent{key, 0, tui::Mod::None};
}

// + : none → H, a letter after A → the one before it; A stays A.
std::optional<std::string> RaisedPriority(const TodoTask& task) {
  if (task.Priority.empty()) return "H";
  if (task.Priority[0] > 'A') return std::string(1, char(task.Priority[0] - 1));
  return std::nullopt;
}

// - : none → A, a letter before H → the one after it; H and later letters stay.
std::optional<std::string> LoweredPriority(const TodoTask& task) {
  if (task.Priority.empty()) return "A";
  if (task.Priority[0] < 'H') return std::string(1, char(task.Priority[0] + 1));
  return std::nullopt;
}

// The task the pane's selection stands on, or null (a selection past the last task, left
// so by a deletion, stands on none: the row commands then do nothing).
tasks::TodoTaskPtr Selected(UI& ui, Side side) {
  return ui.pane(side).SelectedTask(ui.todos().List(side));
}

// A change worked out from the selected task and carried out by the store, which gives it to
// the task's twin as well; nothing when the command has nothing to change (+ on A).
void ChangeSelected(UI& ui, Side side,
                    const std::function<std::optional<TaskChange>(const TodoTask&)>& changeFor) {
  tasks::TodoTaskPtr task = Selected(ui, side);
  if (!task) return;
  if (std::optional<TaskChange> change = changeFor(*task)) {
    (void)ui.todos().ChangeTask(side, task->ID, *change);
  }
}

void ChangePriority(UI& ui, Side side, bool raise) {
  ChangeSelected(ui, side, [raise](const TodoTask& task) {
    std::optional<TaskChange> change;
    std::optional<std::string> priority = raise ? RaisedPriority(task) : LoweredPriority(task);
    if (priority) change.emplace().priority = std::move(priority);
    return change;
  });
}

void ToggleCompleted(UI& ui, Side side) {
  ChangeSelected(ui, side, [](const TodoTask& task) {
    std::optional<TaskChange> change{std::in_place};
    change->completed = !task.Completed;
    return change;
  });
}

// e and Enter: the prompt holds the description; the answer is read like a line and finds
// the task (and its twin) by ID, whatever happened to the rows meanwhile.
void Edit(UI& ui, Side side) {
  tasks::TodoTaskPtr task = Selected(ui, side);
  if (!task) return;
  ui.prompt().Open(
      " Edit task ", task->Todo,
      [&ui, side, id = task->ID, text = task->Todo](const std::string& entered) {
        // Read as a line, an unchanged text could still change the task: a description
        // that begins with "x " (behind a priority) would complete it.
        if (entered == text) return;
        (void)ui.todos().ChangeTask(side, id, tasks::ChangeFromTypedText(entered));
      },
      ui.todos().TypedTextRoom(side, task->ID));
}

// D and Delete: from the main pane the task's twin goes too.
void Delete(UI& ui, Side side) {
  if (tasks::TodoTaskPtr task = Selected(ui, side)) (void)ui.todos().RemoveTask(side, task->ID);
}

// Space: the main pane's selected task goes to the day list, whichever pane has the focus,
// and the main pane's selection moves down a row.
void CopyToDay(UI& ui, Side) {
  ListPane& main = ui.pane(Side::Main);
  const int row = main.SelectedRow();
  tasks::TodoTaskPtr task = Selected(ui, Side::Main);
  if (!task) return;
  // A failed write leaves the copy in memory; the status line says why it is not on disk.
  (void)ui.todos().CopyToDay(task->ID);
  if (size_t(row) + 1 < ui.todos().List(Side::Main).size()) main.Select(row + 1);
}

// J and K: the task changes places with its neighbour, and the selection goes with it.
void MoveTask(UI& ui, Side side, int by) {
  ListPane& pane = ui.pane(side);
  const int row = pane.SelectedRow();
  const int rows = int(ui.todos().List(side).size());
  if (row < 0 || row >= rows || row + by < 0 || row + by >= rows) return;
  // The store puts the selection on the task at its new place.
  (void)ui.todos().Swap(side, size_t(row + by), size_t(row));
}

// j and k: the next or previous task, without wrapping.
void SelectNext(UI& ui, Side side, int by) {
  ListPane& pane = ui.pane(side);
  const int row = pane.SelectedRow();
  const int rows = int(ui.todos().List(side).size());
  if (by > 0 && row <= rows - 2) pane.Select(row + 1);
  if (by < 0 && row > 0) pane.Select(row - 1);
}

// n: from the day pane the new task goes to both lists.
void NewTask(UI& ui, Side side) {
  tovik::Todos& todos = ui.todos();
  // From the day pane the task goes to both lists: its line must fit in each.
  const size_t room =
      side == Side::Day ? std::min(todos.TypedTextRoom(Side::Main), todos.TypedTextRoom(Side::Day))
                        : todos.TypedTextRoom(Side::Main);
  ui.prompt().Open(
      " New task ", "",
      [&todos, side](const std::string& text) { (void)todos.AddTask(side, text); }, room);
}

void Nothing(UI&, Side) {}

std::vector<Command> MakeCommands() {
  return {
      {{Char('e'), Code(Key::Enter)},
       "e,Enter",
       "Edit task",
       "`e`, Enter",
       "edit the task (and its twin)",
       Scope::Panes,
       Edit},
      {{Char(' ')},
       "Space",
       "Make exec task",
       "Space",
       "copy the main pane's selected task to the day list, then move down",
       Scope::Panes,
       CopyToDay},
      {{Code(Key::Tab)},
       "Tab",
       "Jump between lists",
       "Tab",
       "switch between the panes",
       Scope::Panes,
       [](UI& ui, Side) { ui.SwitchPane(); }},
      {{Char('D'), Code(Key::Delete)},
       "D,Delete",
       "Delete task",
       "`D`, Delete",
       "delete the task (from the main pane: also its twin)",
       Scope::Panes,
       Delete},
      {{Char('J')},
       "J",
       "Move task down",
       "`J`",
       "move the task down",
       Scope::Panes,
       [](UI& ui, Side side) { MoveTask(ui, side, +1); }},
      {{Char('K')},
       "K",
       "Move task up",
       "`K`",
       "move the task up",
       Scope::Panes,
       [](UI& ui, Side side) { MoveTask(ui, side, -1); }},
      {{Char('j')},
       "j,↓",
       "Next task",
       "`j`, Down",
       "next task",
       Scope::Panes,
       [](UI& ui, Side side) { SelectNext(ui, side, +1); }},
      {{Char('k')},
       "k,↑",
       "Previous task",
       "`k`, Up",
       "previous task",
       Scope::Panes,
       [](UI& ui, Side side) { SelectNext(ui, side, -1); }},
      // The pane's own navigation: listed under j and k in the help, and here for the README.
      {{Code(Key::Down)}, "", "", "", "", Scope::Panes, nullptr},
      {{Code(Key::Up)}, "", "", "", "", Scope::Panes, nullptr},
      {{Char('g'), Code(Key::Home)}, "", "", "`g`, Home", "first task", Scope::Panes, nullptr},
      {{Char('G'), Code(Key::End)}, "", "", "`G`, End", "last task", Scope::Panes, nullptr},
      {{Code(Key::PageDown), KeyEvent{Key::Rune, U'f', tui::Mod::Ctrl}},
       "",
       "",
       "Page Down, Ctrl-F",
       "a page down",
       Scope::Panes,
       nullptr},
      {{Code(Key::PageUp), KeyEvent{Key::Rune, U'b', tui::Mod::Ctrl}},
       "",
       "",
       "Page Up, Ctrl-B",
       "a page up",
       Scope::Panes,
       nullptr},
      {{Char('q')},
       "q",
       "Quit",
       "`q`, Ctrl-C",
       "quit",
       Scope::Panes,
       [](UI& ui, Side) { ui.Stop(); }},
      {{Char('n')},
       "n",
       "Add new task",
       "`n`",
       "add a new task (from the day pane: to both lists)",
       Scope::Panes,
       NewTask},
      // The contexts, projects and due-date editors and the search are not there yet: their
      // keys are taken so that they never reach the pane, and change nothing.
      {{Char('c')}, "c", "Edit contexts", "", "", Scope::Panes, Nothing},
      {{Char('p')}, "p", "Edit projects", "", "", Scope::Panes, Nothing},
      {{Char('d')}, "d", "Set due date", "", "", Scope::Panes, Nothing},
      {{Char('x')},
       "x",
       "Toggle complete",
       "`x`",
       "toggle completion",
       Scope::Panes,
       ToggleCompleted},
      {{Char('+')},
       "+",
       "Increase priority",
       "`+`",
       "raise the priority",
       Scope::Panes,
       [](UI& ui, Side side) { ChangePriority(ui, side, true); }},
      {{Char('-')},
       "-",
       "Decrease priority",
       "`-`",
       "lower the priority",
       Scope::Panes,
       [](UI& ui, Side side) { ChangePriority(ui, side, false); }},
      {{Char('/')}, "/", "Search (wraps)", "", "", Scope::Panes, Nothing},
      {{Char('h'), Char('?')},
       "h,?",
       "Open help",
       "`h`, `?`",
       "help",
       Scope::Panes,
       [](UI& ui, Side) { ui.ShowHelp(); }},
      {{Code(Key::Escape)},
       "Escape",
       "Close help",
       "Escape",
       "close the help",
       Scope::Help,
       [](UI& ui, Side) { ui.HideHelp(); }},
  };
}

bool Matches(const KeyEvent& bound, const KeyEvent& key) {
  if (bound.key != key.key) return false;
  if (key.key != Key::Rune) return true;
  // Ctrl-F pages down, while f alone is no command: a binding with modifiers asks for them.
  if (bound.mods != tui::Mod::None) return bound.ch == key.ch && bound.mods == key.mods;
  return bound.ch == key.ch;
}

}  // namespace

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = MakeCommands();
  return commands;
}

const Command* FindCommand(const tui::KeyEvent& key, Scope scope) {
  for (const Command& command : Commands()) {
    if (command.scope != scope) continue;
    for (const KeyEvent& bound : command.keys) {
      if (Matches(bound, key)) return &command;
    }
  }
  return nullptr;
}

}  // namespace tvk
