// The key commands of the list panes and the change path that carries every edit of a task
// to the store, the list files and the task's twin in the other list.
#include <optional>
#include <string>
#include <utility>

#include "cmd/tvk/ui.h"

namespace tvk {
namespace {

using tasks::TodoTask;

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

tui::InputCapture makeEventHandler(tui::TableView* pane, UI* ui, bool exec) {
  return [pane, ui, exec](const tui::KeyEvent& ev) -> std::optional<tui::KeyEvent> {
    tui::TableSelection selection = pane->GetSelection();
    int row = selection.row;
    int column = selection.column;
    int rows = pane->GetRowCount();

    if (ev.key == tui::Key::Enter) {
      ui->edit(exec);
      return std::nullopt;
    }
    if (ev.key == tui::Key::Delete) {
      ui->deleteTask(exec);
      return std::nullopt;
    }
    if (ev.key != tui::Key::Rune) return ev;

    switch (ev.ch) {
      case 'e':
        ui->edit(exec);
        break;
      case 'D':
        ui->deleteTask(exec);
        break;
      case ' ':
        ui->clone();
        break;
      case 'J':
        if (row >= 0 && row <= rows - 2) {
          (void)ui->todos.Swap(!exec, size_t(row) + 1, size_t(row));
          exec ? ui->refreshExec() : ui->refreshMain();
          pane->Select(row + 1, column);
        }
        break;
      case 'K':
        if (row > 0 && row < rows) {
          (void)ui->todos.Swap(!exec, size_t(row) - 1, size_t(row));
          exec ? ui->refreshExec() : ui->refreshMain();
          pane->Select(row - 1, column);
        }
        break;
      case 'j':
        if (row <= rows - 2) pane->Select(row + 1, column);
        break;
      case 'k':
        if (row > 0) pane->Select(row - 1, column);
        break;
      case '+':
      case '-':
        ui->changeTask(exec, [up = ev.ch == '+'](const TodoTask& task) {
          std::optional<tasks::TaskChange> change;
          std::optional<std::string> priority = up ? RaisedPriority(task) : LoweredPriority(task);
          if (priority) change.emplace().priority = std::move(priority);
          return change;
        });
        break;
      case 'x':
        ui->changeTask(exec, [](const TodoTask& task) {
          std::optional<tasks::TaskChange> change{std::in_place};
          change->completed = !task.Completed;
          return change;
        });
        break;
      case 'c':
      case 'p':
      case 'd':
        // The contexts, projects and due-date editors are not there yet: the keys are taken
        // so that they never reach the pane, and change nothing.
        break;
      case '/':
        // There is no search yet; the key is taken so that it never reaches the pane.
        break;
      case 'h':
      case '?':
        ui->ShowHelp();
        break;
      case 'n':
        ui->prompt(
            " New task ", "",
            [ui, exec](const std::string& text) {
              if (exec) {
                (void)ui->todos.AddExecItem(text);
                ui->refreshExec();
              } else {
                (void)ui->todos.AddMainItem(text);
              }
              ui->refreshMain();
            },
            ui->todos.TypedTextRoom(true));
        break;
      case 'q':
        ui->Stop();
        break;
      default:
        return ev;
    }
    return std::nullopt;
  };
}

}  // namespace tvk
