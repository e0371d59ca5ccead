// The key commands of the list panes and the change path that carries every edit of a task
// to the store, the list files and the task's twin in the other list.
#include <string>

#include "cmd/tvk/ui.h"

namespace tvk {
namespace {

using tasks::TodoTask;

// + : none → H, a letter after A → the one before it, A → none (which the store then
// refuses to store, so A stays A).
void RaisePriority(TodoTask& task) {
  if (task.Priority.empty()) {
    task.Priority = "H";
  } else if (task.Priority[0] > 'A') {
    task.Priority = std::string(1, char(task.Priority[0] - 1));
  } else {
    task.Priority.clear();
  }
}

// - : none → A, a letter before H → the one after it, H or later → none (stays as it was).
void LowerPriority(TodoTask& task) {
  if (task.Priority.empty()) {
    task.Priority = "A";
  } else if (task.Priority[0] < 'H') {
    task.Priority = std::string(1, char(task.Priority[0] + 1));
  } else {
    task.Priority.clear();
  }
}

bool RowInList(int row, const tasks::TodoTaskList& list) {
  return row >= 0 && size_t(row) < list.size();
}

}  // namespace

void UI::applyChange(bool exec, const TodoTask& copy) {
  if (exec) {
    todos.ExecListChanged(copy.ID, copy.Todo, copy.Completed, copy.Priority);
  } else {
    todos.MainListChanged(copy.ID, copy.Todo, copy.Completed, copy.Priority);
  }
  const tovik::LinkMap& map = links(exec);
  auto linked = map.find(copy.ID);
  if (linked == map.end()) return;
  tasks::TodoTaskPtr twin = list(!exec).Find(linked->second);
  if (!twin) return;
  if (exec) {
    todos.MainListChanged(twin->ID, copy.Todo, copy.Completed, copy.Priority);
  } else {
    todos.ExecListChanged(twin->ID, copy.Todo, copy.Completed, copy.Priority);
  }
}

void UI::changeTask(bool exec, const Modifier& modifier) {
  int row = pane(exec)->GetSelection().row;
  if (!RowInList(row, list(exec))) return;
  TodoTask copy = *list(exec)[size_t(row)];
  modifier(copy, exec, row);
  applyChange(exec, copy);
}

void UI::syncTasks(bool exec, int row) {
  if (RowInList(row, list(exec))) {
    const TodoTask& task = *list(exec)[size_t(row)];
    const tovik::LinkMap& map = links(exec);
    auto linked = map.find(task.ID);
    tasks::TodoTaskPtr twin = linked == map.end() ? nullptr : list(!exec).Find(linked->second);
    if (twin) {
      bool differs = twin->Todo != task.Todo || twin->Completed != task.Completed ||
                     twin->Priority != task.Priority || twin->DueDate != task.DueDate ||
                     twin->Projects != task.Projects || twin->Contexts != task.Contexts;
      twin->Todo = task.Todo;
      twin->Completed = task.Completed;
      twin->Priority = task.Priority;
      twin->DueDate = task.DueDate;
      twin->Projects = task.Projects;
      twin->Contexts = task.Contexts;
      // The twin's line no longer says what it holds: write it out anew next time.
      if (differs) twin->Pristine = false;
    }
  }
  refreshExec();
  refreshMain();
}

void UI::edit(bool exec) {
  int row = pane(exec)->GetSelection().row;
  if (!RowInList(row, list(exec))) return;
  TodoTask copy = *list(exec)[size_t(row)];
  std::string text = copy.Todo;
  // The answer finds the task and its twin by ID, not by row.
  prompt(" Edit task ", text, [this, exec, copy](const std::string& entered) mutable {
    copy.Todo = entered;
    applyChange(exec, copy);
  });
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
  const TodoTask& task = *todos.MainList[size_t(row)];
  // The panes show what the store holds, also when the write failed: the copy is in
  // memory and goes out with the next save, and the error line says why it is not on disk.
  (void)todos.AddExecItem(task.Todo, task.Priority, task.Completed);
  refreshExec();
  refreshMain();
  if (size_t(row) + 1 < todos.MainList.size()) todoList->Select(row + 1, selection.column);
}

tasks::WordList UI::getContexts(const tasks::WordList& contexts) const {
  return contexts;
}
tasks::WordList UI::getProjects(const tasks::WordList& projects) const {
  return projects;
}
tasks::Date UI::getDueDate(tasks::Date due) const {
  return due;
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

    auto sync = [ui](TodoTask&, bool side, int at) { ui->syncTasks(side, at); };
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
        ui->changeTask(exec, [sync](TodoTask& copy, bool side, int at) {
          RaisePriority(copy);
          sync(copy, side, at);
        });
        break;
      case '-':
        ui->changeTask(exec, [sync](TodoTask& copy, bool side, int at) {
          LowerPriority(copy);
          sync(copy, side, at);
        });
        break;
      case 'x':
        ui->changeTask(exec, [sync](TodoTask& copy, bool side, int at) {
          copy.Completed = !copy.Completed;
          sync(copy, side, at);
        });
        break;
      case 'c':
        ui->changeTask(exec, [ui, sync](TodoTask& copy, bool side, int at) {
          copy.Contexts = ui->getContexts(copy.Contexts);
          sync(copy, side, at);
        });
        break;
      case 'p':
        ui->changeTask(exec, [ui, sync](TodoTask& copy, bool side, int at) {
          copy.Projects = ui->getProjects(copy.Projects);
          sync(copy, side, at);
        });
        break;
      case 'd':
        ui->changeTask(exec, [ui, sync](TodoTask& copy, bool side, int at) {
          copy.DueDate = ui->getDueDate(copy.DueDate);
          sync(copy, side, at);
        });
        break;
      case '/':
        // There is no search yet; the key is taken so that it never reaches the pane.
        break;
      case 'h':
      case '?':
        ui->ShowHelp();
        break;
      case 'n':
        ui->prompt(" New task ", "", [ui, exec](const std::string& text) {
          (void)ui->todos.AddMainItem(text, "", false);
          if (exec) {
            (void)ui->todos.AddExecItem(text, "", false);
            ui->refreshExec();
          }
          ui->refreshMain();
        });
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
