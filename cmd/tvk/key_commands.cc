// The key commands of the list panes and the change path that carries every edit of a task
// to the store, the list files and the task's twin in the other list.
#include <optional>
#include <string>
#include <utility>

#include "cmd/tvk/commands.h"
#include "cmd/tvk/ui.h"

namespace tvk {
namespace {

using tasks::TodoTask;

bool RowInList(int row, const tasks::TodoTaskList& list) {
  return row >= 0 && size_t(row) < list.size();
}

}  // namespace

void UI::changeTask(bool exec, const ChangeFor& changeFor) {
  int row = pane(exec)->GetSelection().row;
  if (!RowInList(row, list(exec))) return;
  const TodoTask& task = *list(exec)[size_t(row)];
  std::optional<tasks::TaskChange> change = changeFor(task);
  if (!change) return;
  // A failure reaches the status line through the store's events.
  (void)todos.ChangeTask(!exec, task.ID, *change);
}

void UI::edit(bool exec) {
  int row = pane(exec)->GetSelection().row;
  if (!RowInList(row, list(exec))) return;
  const TodoTask& task = *list(exec)[size_t(row)];
  std::string text = task.Todo;
  // The answer finds the task and its twin by ID, not by row.
  prompt(
      " Edit task ", text,
      [this, exec, id = task.ID, text](const std::string& entered) {
        // Read as a line, an unchanged text could still change the task: a description that
        // begins with "x " (behind a priority) would complete it.
        if (entered == text) return;
        (void)todos.ChangeTask(!exec, id, tasks::ChangeFromTypedText(entered));
      },
      todos.TypedTextRoom(!exec, task.ID));
}

void UI::deleteTask(bool exec) {
  int row = pane(exec)->GetSelection().row;
  if (!RowInList(row, list(exec))) return;
  int64_t id = list(exec)[size_t(row)]->ID;
  if (exec) {
    (void)todos.RemoveExecTaskByID(id);
    refreshExec();
  } else {
    (void)todos.RemoveMainTaskByID(id);
    refreshMain();
    refreshExec();
  }
}

void UI::clone() {
  tui::TableSelection selection = todoList->GetSelection();
  int row = selection.row;
  if (!RowInList(row, todos.MainList)) return;
  // The panes show what the store holds, also when the write failed: the copy is in
  // memory and goes out with the next save, and the error line says why it is not on disk.
  (void)todos.CopyToDay(todos.MainList[size_t(row)]->ID);
  refreshExec();
  refreshMain();
  if (size_t(row) + 1 < todos.MainList.size()) todoList->Select(row + 1, selection.column);
}

tui::InputCapture makeEventHandler(UI* ui, bool exec) {
  return [ui, exec](const tui::KeyEvent& ev) -> std::optional<tui::KeyEvent> {
    const Command* command = FindCommand(ev, Scope::Panes);
    if (command == nullptr || !command->run) return ev;
    command->run(*ui, exec);
    return std::nullopt;
  };
}

}  // namespace tvk
