#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cmd/tvk/status_line.h"
#include "tasks/todo_task.h"
#include "tovik/todos.h"
#include "tui/application.h"
#include "tui/grid.h"
#include "tui/pages.h"
#include "tui/screen.h"
#include "tui/table.h"

namespace tvk {

class HelpWidget;

// Changes the change path's copy of the selected task: given the copy, the day-list flag and
// the selected row as it was when the key arrived.
using Modifier = std::function<void(tasks::TodoTask& copy, bool exec, int row)>;

// The program's one screen: the day pane above the main pane, the help overlay and the
// prompt as pages over them, and the operations the key commands run. Everything here runs
// on the event loop's thread.
struct UI {
  UI(std::unique_ptr<tui::Screen> screen, tovik::Todos& todos);
  ~UI();

  std::unique_ptr<tui::Application> app;  // owns the screen and the widget tree
  tovik::Todos& todos;
  tui::TableView* execList = nullptr;  // the day pane, over todos.ExecList
  tui::TableView* todoList = nullptr;  // the main pane, over todos.MainList
  std::unique_ptr<HelpWidget> helpWidget;
  tui::Grid* helpModal = nullptr;  // the page "helpBox": centres the help
  tui::Pages* pages = nullptr;     // the root: pages "main", "helpBox" and "prompt"

  // The event loop: returns when the user quits; gives the reason when the terminal failed.
  std::optional<std::string> Run();
  void Stop();

  // ---- the key commands and the change path ----
  void changeTask(bool exec, const Modifier& modifier);
  void syncTasks(bool exec, int row);
  void edit(bool exec);
  // The delete command (a keyword in C++, hence the longer name).
  void deleteTask(bool exec);
  void clone();

  // Editor hooks for contexts, projects and the due date: each gives its value back.
  tasks::WordList getContexts(const tasks::WordList& contexts) const;
  tasks::WordList getProjects(const tasks::WordList& projects) const;
  tasks::Date getDueDate(tasks::Date due) const;

  // Opens the one-line prompt over the panes; `callback` runs with the text on Enter, not at
  // all on Escape. Returns at once.
  void prompt(const std::string& title, const std::string& initial,
              std::function<void(const std::string&)> callback);

  void ShowHelp();
  std::unique_ptr<HelpWidget> createHelpWidget();

  // Gives a pane a new content over its list as it is now (keeps the selection numbers).
  void refreshExec();
  void refreshMain();

  // ---- other programs' changes and what happened to the files ----
  // Looks at both list files and shows another program's changes (not while the prompt is
  // open: an edit finds its task by ID when confirmed). Gives true when a list was reloaded.
  bool checkFiles();
  // Every key passes here first: it ends notices, and after a pause it looks at the files
  // before any command runs; a key that brought a reload is not run, since the user chose
  // it on a screen that has changed beneath it.
  bool keyArrived();
  void showStatus();

  StatusLine status;
  std::chrono::steady_clock::time_point lastCheck = std::chrono::steady_clock::now();

  // Steps 5 to 8 of the change path: the copy's values go to its own list and to its twin.
  void applyChange(bool exec, const tasks::TodoTask& copy);

  // The pieces of one side: the day pane for exec, the main pane otherwise.
  tui::TableView* pane(bool exec) const { return exec ? execList : todoList; }
  tasks::TodoTaskList& list(bool exec) const { return exec ? todos.ExecList : todos.MainList; }
  tovik::LinkMap& links(bool exec) const { return exec ? todos.ExecToMain : todos.MainToExec; }
};

// Builds the screen over a loaded store.
std::unique_ptr<UI> NewUI(tovik::Todos& todos, std::unique_ptr<tui::Screen> screen);

// The key handler of a pane, installed as its input capture.
tui::InputCapture makeEventHandler(tui::TableView* pane, UI* ui, bool exec);

}  // namespace tvk
