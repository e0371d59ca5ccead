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

using tasks::TodoTask;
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

void ChangePriority(UI& ui, bool day, bool raise) {
  ui.changeTask(day, [raise](const TodoTask& task) {
    std::optional<tasks::TaskChange> change;
    std::optional<std::string> priority = raise ? RaisedPriority(task) : LoweredPriority(task);
    if (priority) change.emplace().priority = std::move(priority);
    return change;
  });
}

void ToggleCompleted(UI& ui, bool day) {
  ui.changeTask(day, [](const TodoTask& task) {
    std::optional<tasks::TaskChange> change{std::in_place};
    change->completed = !task.Completed;
    return change;
  });
}

// J and K: the task changes places with its neighbour, and the selection goes with it.
void MoveTask(UI& ui, bool day, int by) {
  tui::TableView* pane = ui.pane(day);
  tui::TableSelection selection = pane->GetSelection();
  const int row = selection.row;
  const int rows = pane->GetRowCount();
  if (row < 0 || row >= rows || row + by < 0 || row + by >= rows) return;
  (void)ui.todos.Swap(!day, size_t(row + by), size_t(row));
  day ? ui.refreshExec() : ui.refreshMain();
  pane->Select(row + by, selection.column);
}

// j and k: the next or previous task, without wrapping.
void SelectNext(UI& ui, bool day, int by) {
  tui::TableView* pane = ui.pane(day);
  tui::TableSelection selection = pane->GetSelection();
  const int row = selection.row;
  if (by > 0 && row <= pane->GetRowCount() - 2) pane->Select(row + 1, selection.column);
  if (by < 0 && row > 0) pane->Select(row - 1, selection.column);
}

void NewTask(UI& ui, bool day) {
  ui.prompt(
      " New task ", "",
      [&ui, day](const std::string& text) {
        if (day) {
          (void)ui.todos.AddExecItem(text);
          ui.refreshExec();
        } else {
          (void)ui.todos.AddMainItem(text);
        }
        ui.refreshMain();
      },
      // From the day pane the task goes to both lists: its line must fit in each.
      day ? std::min(ui.todos.TypedTextRoom(true), ui.todos.TypedTextRoom(false))
          : ui.todos.TypedTextRoom(true));
}

void SwitchPane(UI& ui, bool day) {
  ui.app->SetFocus(day ? ui.todoList : ui.execList);
}

void Nothing(UI&, bool) {}

std::vector<Command> MakeCommands() {
  return {
      {{Char('e'), Code(Key::Enter)},
       "e,Enter",
       "Edit task",
       "`e`, Enter",
       "edit the task (and its twin)",
       Scope::Panes,
       [](UI& ui, bool day) { ui.edit(day); }},
      {{Char(' ')},
       "Space",
       "Make exec task",
       "Space",
       "copy the main pane's selected task to the day list, then move down",
       Scope::Panes,
       [](UI& ui, bool) { ui.clone(); }},
      {{Code(Key::Tab)},
       "Tab",
       "Jump between lists",
       "Tab",
       "switch between the panes",
       Scope::Panes,
       SwitchPane},
      {{Char('D'), Code(Key::Delete)},
       "D,Delete",
       "Delete task",
       "`D`, Delete",
       "delete the task (from the main pane: also its twin)",
       Scope::Panes,
       [](UI& ui, bool day) { ui.deleteTask(day); }},
      {{Char('J')},
       "J",
       "Move task down",
       "`J`",
       "move the task down",
       Scope::Panes,
       [](UI& ui, bool day) { MoveTask(ui, day, +1); }},
      {{Char('K')},
       "K",
       "Move task up",
       "`K`",
       "move the task up",
       Scope::Panes,
       [](UI& ui, bool day) { MoveTask(ui, day, -1); }},
      {{Char('j')},
       "j,↓",
       "Next task",
       "`j`, Down",
       "next task",
       Scope::Panes,
       [](UI& ui, bool day) { SelectNext(ui, day, +1); }},
      {{Char('k')},
       "k,↑",
       "Previous task",
       "`k`, Up",
       "previous task",
       Scope::Panes,
       [](UI& ui, bool day) { SelectNext(ui, day, -1); }},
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
       [](UI& ui, bool) { ui.Stop(); }},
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
       [](UI& ui, bool day) { ChangePriority(ui, day, true); }},
      {{Char('-')},
       "-",
       "Decrease priority",
       "`-`",
       "lower the priority",
       Scope::Panes,
       [](UI& ui, bool day) { ChangePriority(ui, day, false); }},
      {{Char('/')}, "/", "Search (wraps)", "", "", Scope::Panes, Nothing},
      {{Char('h'), Char('?')},
       "h,?",
       "Open help",
       "`h`, `?`",
       "help",
       Scope::Panes,
       [](UI& ui, bool) { ui.ShowHelp(); }},
      {{Code(Key::Escape)},
       "Escape",
       "Close help",
       "Escape",
       "close the help",
       Scope::Help,
       [](UI& ui, bool) { ui.HideHelp(); }},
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
