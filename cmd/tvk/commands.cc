// The table of commands: each key of the list panes with its help line and what it does.
#include "cmd/tvk/commands.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cmd/tvk/ui.h"
#include "tasks/byte_classes.h"
#include "tasks/due_date_text.h"
#include "tasks/line_format.h"
#include "tasks/priority_step.h"
#include "tasks/quote_bytes.h"
#include "tasks/task_change.h"
#include "tasks/typed_text.h"
#include "tovik/local_date.h"
#include "tovik/task_search.h"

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

KeyEvent Ctrl(char32_t letter) {
  return KeyEvent{Key::Rune, letter, tui::Mod::Ctrl};
}

// Why a command typed into the prompt was not done, for the prompt to show while it keeps
// the text; nothing when it was done.
std::optional<std::string> Failure(const tasks::Status& status) {
  if (status) return std::nullopt;
  return status.error().message;
}

// The task the pane's selection stands on, or null (a selection past the last task, left
// so by a deletion, stands on none: the row commands then do nothing).
tasks::TodoTaskPtr Selected(const CommandContext& c, Side side) {
  return c.ui.pane(side).SelectedTask(c.todos.List(side));
}

// A change worked out from the selected task and carried out by the store, which gives it to
// the task's twin as well; nothing when the command has nothing to change (+ on A, - on none).
void ChangeSelected(const CommandContext& c,
                    const std::function<std::optional<TaskChange>(const TodoTask&)>& changeFor) {
  tasks::TodoTaskPtr task = Selected(c, c.side);
  if (!task) return;
  if (std::optional<TaskChange> change = changeFor(*task)) {
    (void)c.todos.ChangeTask(c.side, task->ID, *change);
  }
}

void ChangePriority(const CommandContext& c, bool raise) {
  ChangeSelected(c, [raise](const TodoTask& task) {
    std::optional<TaskChange> change;
    std::optional<std::string> priority =
        raise ? tasks::RaisedPriority(task.Priority) : tasks::LoweredPriority(task.Priority);
    if (priority) change.emplace().priority = std::move(priority);
    return change;
  });
}

void ToggleCompleted(const CommandContext& c) {
  ChangeSelected(c, [](const TodoTask& task) {
    std::optional<TaskChange> change{std::in_place};
    change->completed = !task.Completed;
    return change;
  });
}

// e and Enter: the prompt holds the line after its front, markers and tags where they stand;
// the answer replaces it and finds the task (and its twin) by ID, whatever happened to the
// rows meanwhile.
void Edit(const CommandContext& c) {
  tasks::TodoTaskPtr task = Selected(c, c.side);
  if (!task) return;
  std::string body = tasks::TaskBody(*task);
  Prompt::Options options;
  options.title = " Edit task ";
  options.initial = body;
  options.maxBytes = c.todos.TypedTextRoom(c.side, task->ID);
  c.ui.prompt().Open(
      std::move(options), [&todos = c.todos, &clock = c.clock, side = c.side, id = task->ID,
                           text = std::move(body)](const std::string& entered) {
        if (entered == text) return std::optional<std::string>();
        if (tasks::TrimLine(entered).empty()) {
          return std::optional<std::string>("a task needs a text: D deletes it");
        }
        const std::string typed = tasks::TypedDueDates(entered, tovik::LocalDate(clock.wall()));
        return Failure(todos.ChangeTask(side, id, tasks::ChangeFromTypedText(typed)));
      });
}

// D and Delete: from the main pane the task's twin goes too.
void Delete(const CommandContext& c) {
  if (tasks::TodoTaskPtr task = Selected(c, c.side)) (void)c.todos.RemoveTask(c.side, task->ID);
}

// Space: the main pane's selected task goes to the day list, whichever pane has the focus,
// and the main pane's selection moves down a row (the next row shown).
void CopyToDay(const CommandContext& c) {
  ListPane& main = c.ui.pane(Side::Main);
  tasks::TodoTaskPtr task = Selected(c, Side::Main);
  if (!task) return;
  if (c.todos.TwinOf(Side::Main, task->ID)) {
    c.ui.Notice("already on the day list");
  } else {
    // A failed write leaves the copy in memory; the status line says why it is not on disk.
    (void)c.todos.CopyToDay(task->ID);
  }
  // The row after the task, wherever a merge with another program's version put it.
  const std::optional<int> row = main.RowOf(task->ID);
  if (row && *row + 1 < main.RowCount()) main.Select(*row + 1);
}

// J and K: the task changes places with its neighbour among the tasks shown, and the
// selection goes with it; the lines the pane's view leaves out stay where they were.
void MoveTask(const CommandContext& c, int by) {
  ListPane& pane = c.ui.pane(c.side);
  const int row = pane.SelectedRow();
  const std::optional<size_t> from = pane.Position(row);
  const std::optional<size_t> to = pane.Position(row + by);
  if (!from || !to) return;
  // The store puts the selection on the task at its new place.
  (void)c.todos.Swap(c.side, *to, *from);
}

// The task just added is where the user looks next: selected, and scrolled to, in its pane
// (shown there even when the pane's view would leave it out) and its twin in the other (the
// prompt holds the focus, so no selection mirrors itself).
void SelectNew(UI& ui, const tovik::Todos& todos, Side side, int64_t id) {
  if (id < 0) return;  // a blank text added nothing
  ui.Reveal(side, id);
  if (std::optional<int64_t> twin = todos.TwinOf(side, id)) {
    (void)ui.pane(tovik::Other(side)).SelectTask(*twin);
  }
}

// n: from the day pane the new task goes to both lists.
void NewTask(const CommandContext& c) {
  tovik::Todos& todos = c.todos;
  const Side side = c.side;
  // From the day pane the task goes to both lists: its line must fit in each.
  const size_t room =
      side == Side::Day ? std::min(todos.TypedTextRoom(Side::Main), todos.TypedTextRoom(Side::Day))
                        : todos.TypedTextRoom(Side::Main);
  Prompt::Options options;
  options.title = " New task ";
  options.maxBytes = room;
  c.ui.prompt().Open(std::move(options), [&ui = c.ui, &todos, &clock = c.clock,
                                            side](const std::string& text) {
    // A due: in words is written as its date, as in the edit prompt.
    tasks::Result<int64_t> added =
        todos.AddTask(side, tasks::TypedDueDates(text, tovik::LocalDate(clock.wall())));
    if (!added) return std::optional<std::string>(added.error().message);
    SelectNew(ui, todos, side, *added);
    return std::optional<std::string>();
  });
}

// "@home @phone": the words as the prompt shows them.
std::string Shown(const tasks::WordList& words, char sigil) {
  std::string text;
  for (std::string_view word : words) {
    if (!text.empty()) text += ' ';
    text += sigil;
    text += word;
  }
  return text;
}

// c and p: the typed words replace the task's contexts or projects, on its twin too.
void EditWords(const CommandContext& c, bool contexts) {
  tasks::TodoTaskPtr task = Selected(c, c.side);
  if (!task) return;
  const char sigil = contexts ? '@' : '+';
  Prompt::Options options;
  options.title = contexts ? " Contexts " : " Projects ";
  options.initial = Shown(contexts ? task->Contexts : task->Projects, sigil);
  options.maxBytes = c.todos.TypedTextRoom(c.side, task->ID);
  c.ui.prompt().Open(std::move(options), [&todos = c.todos, side = c.side, id = task->ID, contexts,
                                          sigil](const std::string& typed) {
    TaskChange change;
    (contexts ? change.contexts : change.projects) = tasks::TypedWords(typed, sigil);
    return Failure(todos.ChangeTask(side, id, change));
  });
}

// d: the due date, as a date or in words ("tomorrow", "+3", "fri"); a text that is none
// keeps the prompt open with the reason.
void SetDueDate(const CommandContext& c) {
  tasks::TodoTaskPtr task = Selected(c, c.side);
  if (!task) return;
  Prompt::Options options;
  options.title = " Due date ";
  options.initial = task->DueDate.empty() ? "" : tasks::FormatDate(task->DueDate);
  // A date is one value: what is typed replaces it, as a new date is what d is mostly for.
  options.selectAll = true;
  // Today as of the answer: a prompt left open over midnight reads "tomorrow" anew.
  options.check = [&clock = c.clock](const std::string& typed) -> std::optional<std::string> {
    tasks::Result<tasks::Date> due = tasks::ParseDueDate(typed, tovik::LocalDate(clock.wall()));
    if (due) return std::nullopt;
    return due.error().message;
  };
  c.ui.prompt().Open(std::move(options), [&todos = c.todos, &clock = c.clock, side = c.side,
                                          id = task->ID](const std::string& typed) {
    TaskChange change;
    change.due = *tasks::ParseDueDate(typed, tovik::LocalDate(clock.wall()));
    return Failure(todos.ChangeTask(side, id, change));
  });
}

// /: the next task shown whose line holds the text, from the row after the selected one on,
// round to the first; the twin's selection follows as for any move.
void Search(const CommandContext& c) {
  Prompt::Options options;
  options.title = " Search ";
  options.initial = c.ui.searchText();
  options.selectAll = true;
  c.ui.prompt().Open(std::move(options), [&ui = c.ui, side = c.side](const std::string& text) {
    if (text.empty()) return std::optional<std::string>();
    ui.searchText() = text;
    tovik::TaskSearch search(text);
    const ListPane& pane = ui.pane(side);
    std::optional<tovik::TaskSearch::Found> found =
        search.Next(size_t(pane.RowCount()), pane.SelectedRow(),
                    [&pane](size_t row) -> const TodoTask& { return *pane.ShownTask(int(row)); });
    if (!found) {
      ui.Notice("no task matches '" + tasks::EscapeControls(text) + "'");
      return std::optional<std::string>();
    }
    ui.pane(side).Select(int(found->index));
    if (found->wrapped) ui.Notice("search wrapped");
    return std::optional<std::string>();
  });
}

// [ and ]: the day list of the nearest earlier (later) date that has one; later ones end at
// today's, which is there to be planned whether or not it has a file yet.
void EarlierDay(const CommandContext& c) {
  if (std::optional<tasks::Date> date = c.todos.DayListBefore(c.todos.DayDate())) {
    c.ui.ShowDay(*date);
  } else {
    c.ui.Notice("no earlier day list");
  }
}

void LaterDay(const CommandContext& c) {
  const tasks::Date shown = c.todos.DayDate();
  const tasks::Date today = c.ui.today();
  if (shown >= today) {
    c.ui.Notice("no later day list: this is today's");
    return;
  }
  std::optional<tasks::Date> date = c.todos.DayListAfter(shown);
  c.ui.ShowDay(date && *date < today ? *date : today);
}

// f: the pane shows only the tasks that match every word; an empty text shows them all.
void Filter(const CommandContext& c) {
  Prompt::Options options;
  options.title = " Filter ";
  options.initial = c.ui.pane(c.side).view().filterText();
  options.selectAll = true;
  c.ui.prompt().Open(std::move(options), [&ui = c.ui, side = c.side](const std::string& text) {
    ui.ChangeView(side, [&text](ListView& view) { view.SetFilter(text); });
    return std::optional<std::string>();
  });
}

// H: completed tasks and those that wait (t: after today) leave the pane, or come back.
void ToggleHidden(const CommandContext& c) {
  c.ui.ChangeView(c.side, [](ListView& view) { view.SetHiding(!view.hiding()); });
}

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
       "Copy to day list",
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
       [](const CommandContext& c) { c.ui.SwitchPane(); }},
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
       [](const CommandContext& c) { MoveTask(c, +1); }},
      {{Char('K')},
       "K",
       "Move task up",
       "`K`",
       "move the task up",
       Scope::Panes,
       [](const CommandContext& c) { MoveTask(c, -1); }},
      {{Char('j'), Code(Key::Down)},
       "j,↓",
       "Next task",
       "`j`, Down",
       "next task",
       Scope::Panes,
       tui::TableMotion::Down},
      {{Char('k'), Code(Key::Up)},
       "k,↑",
       "Previous task",
       "`k`, Up",
       "previous task",
       Scope::Panes,
       tui::TableMotion::Up},
      {{Char('g'), Code(Key::Home)},
       "g,Home",
       "First task",
       "`g`, Home",
       "first task",
       Scope::Panes,
       tui::TableMotion::First},
      {{Char('G'), Code(Key::End)},
       "G,End",
       "Last task",
       "`G`, End",
       "last task",
       Scope::Panes,
       tui::TableMotion::Last},
      {{Code(Key::PageDown), Ctrl('f')},
       "PgDn,Ctrl-F",
       "Page down",
       "Page Down, Ctrl-F",
       "a page down",
       Scope::Panes,
       tui::TableMotion::PageDown},
      {{Code(Key::PageUp), Ctrl('b')},
       "PgUp,Ctrl-B",
       "Page up",
       "Page Up, Ctrl-B",
       "a page up",
       Scope::Panes,
       tui::TableMotion::PageUp},
      // The columns are wider than the pane only on a narrow screen.
      {{Code(Key::Left)},
       "←",
       "Scroll left",
       "Left",
       "scroll the columns left, when they are wider than the pane",
       Scope::Panes,
       tui::TableMotion::Left},
      {{Code(Key::Right), Char('l')},
       "→,l",
       "Scroll right",
       "Right, `l`",
       "scroll the columns right, when they are wider than the pane",
       Scope::Panes,
       tui::TableMotion::Right},
      // Ctrl-C is the event loop's own: it quits whatever has the focus.
      {{Char('q')},
       "q,Ctrl-C",
       "Quit",
       "`q`, Ctrl-C",
       "quit (`q` once a save that waits for another program's lock is done)",
       Scope::Panes,
       [](const CommandContext& c) { c.ui.Quit(); }},
      {{Char('n')},
       "n",
       "Add new task",
       "`n`",
       "add a new task (from the day pane: to both lists)",
       Scope::Panes,
       NewTask},
      {{Char('c')},
       "c",
       "Edit contexts",
       "`c`",
       "edit the contexts (and the twin's)",
       Scope::Panes,
       [](const CommandContext& c) { EditWords(c, true); }},
      {{Char('p')},
       "p",
       "Edit projects",
       "`p`",
       "edit the projects (and the twin's)",
       Scope::Panes,
       [](const CommandContext& c) { EditWords(c, false); }},
      {{Char('d')},
       "d",
       "Set due date",
       "`d`",
       "set the due date: YYYY-MM-DD, today, tomorrow, +3, +2w, fri; empty: none",
       Scope::Panes,
       SetDueDate},
      {{Char('x')},
       "x",
       "Toggle complete",
       "`x`",
       "toggle completion",
       Scope::Panes,
       ToggleCompleted},
      {{Char('A')},
       "A",
       "Archive completed",
       "`A`",
       "archive: move the main list's completed tasks to done.txt (`$DONE_FILE`)",
       Scope::Panes,
       [](const CommandContext& c) { (void)c.todos.Archive(); }},
      {{Char('+')},
       "+",
       "Increase priority",
       "`+`",
       "raise the priority",
       Scope::Panes,
       [](const CommandContext& c) { ChangePriority(c, true); }},
      {{Char('-')},
       "-",
       "Lower priority, H: none",
       "`-`",
       "lower the priority; from H (or a later letter) none, and none stays none",
       Scope::Panes,
       [](const CommandContext& c) { ChangePriority(c, false); }},
      {{Char('/')},
       "/",
       "Search (wraps)",
       "`/`",
       "search the pane for a text, ignoring case (Enter again: the next)",
       Scope::Panes,
       Search},
      {{Char('[')},
       "[",
       "Earlier day list",
       "`[`",
       "show the day list of the nearest earlier date that has one",
       Scope::Panes,
       EarlierDay},
      {{Char(']')},
       "]",
       "Later day list",
       "`]`",
       "show the day list of the next date that has one, up to today's",
       Scope::Panes,
       LaterDay},
      {{Char('t')},
       "t",
       "Today's day list",
       "`t`",
       "show today's day list",
       Scope::Panes,
       [](const CommandContext& c) { c.ui.ShowDay(c.ui.today()); }},
      {{Char('b')},
       "b",
       "Bring tasks forward",
       "`b`",
       "copy the open tasks of the latest earlier day list that has any to the day list shown",
       Scope::Panes,
       [](const CommandContext& c) { (void)c.todos.BringForward(); }},
      {{Char('f')},
       "f",
       "Filter list",
       "`f`",
       "filter the pane: every word must match; @context, +project, -word leaves out; "
       "empty: all",
       Scope::Panes,
       Filter},
      {{Char('H')},
       "H",
       "Hide/show done, waiting",
       "`H`",
       "hide completed tasks and those waiting (`t:` after today), or show them again",
       Scope::Panes,
       ToggleHidden},
      {{Char('u')},
       "u",
       "Undo",
       "`u`",
       "undo the last change",
       Scope::Panes,
       [](const CommandContext& c) { (void)c.todos.Undo(); }},
      {{Char('r'), Ctrl('r')},
       "r,Ctrl-R",
       "Redo",
       "`r`, Ctrl-R",
       "redo what was undone",
       Scope::Panes,
       [](const CommandContext& c) { (void)c.todos.Redo(); }},
      {{Char('h'), Char('?')},
       "h,?",
       "Open help",
       "`h`, `?`",
       "help",
       Scope::Panes,
       [](const CommandContext& c) { c.ui.ShowHelp(); }},
      {{Code(Key::Escape), Char('q')},
       "Escape,q",
       "Close help",
       "Escape, `q`",
       "close the help",
       Scope::Help,
       [](const CommandContext& c) { c.ui.HideHelp(); }},
  };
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
      if (bound == key) return &command;
    }
  }
  return nullptr;
}

}  // namespace tvk
