#pragma once

#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cmd/tvk/status_line.h"
#include "tasks/task_change.h"
#include "tasks/todo_task.h"
#include "tovik/todos.h"
#include "tui/application.h"
#include "tui/grid.h"
#include "tui/pages.h"
#include "tui/screen.h"
#include "tui/table.h"

namespace tvk {

class HelpWidget;

// What a key command changes in the selected task, worked out from the task as it is;
// nothing when the command has nothing to change (+ on priority A).
using ChangeFor = std::function<std::optional<tasks::TaskChange>(const tasks::TodoTask& task)>;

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

  // ---- the key commands ----
  // The change goes to the store, which carries it to the task's twin.
  void changeTask(bool exec, const ChangeFor& changeFor);
  void edit(bool exec);
  // The delete command (a keyword in C++, hence the longer name).
  void deleteTask(bool exec);
  void clone();

  // Opens the one-line prompt over the panes; `callback` runs with the text on Enter, not at
  // all on Escape. Returns at once. The text holds at most `maxBytes` (a task's line must
  // stay readable); the box says so when typing or a paste was cut there.
  void prompt(const std::string& title, const std::string& initial,
              std::function<void(const std::string&)> callback,
              size_t maxBytes = std::numeric_limits<size_t>::max());

  void ShowHelp();
  void HideHelp();
  std::unique_ptr<HelpWidget> createHelpWidget();

  // Gives a pane a new content over its list as it is now (keeps the selection numbers).
  void refreshExec();
  void refreshMain();

  // ---- other programs' changes and what happened to the files ----
  // Looks at both list files and shows another program's changes (not while the prompt is
  // open: an edit finds its task by ID when confirmed). Gives true when a list was reloaded.
  bool checkFiles();
  // Every key passes here first: it ends notices, and after a pause it looks at the files
  // before any command runs. A key that brought a reload is not run, since the user chose
  // it on a screen that has changed beneath it; nor is one read before the screen showing a
  // reloaded list was drawn. Gives true when the key is not to run.
  bool keyArrived(const tui::KeyEvent& key);
  void showStatus();

  StatusLine status;
  std::chrono::steady_clock::time_point lastCheck = std::chrono::steady_clock::now();
  // The first frame that shows the lists as last read again: keys read before it was
  // shown are not run.
  uint64_t reloadFrame = 0;

  // The pieces of one side: the day pane for exec, the main pane otherwise.
  tui::TableView* pane(bool exec) const { return exec ? execList : todoList; }
  tasks::TodoTaskList& list(bool exec) const { return exec ? todos.ExecList : todos.MainList; }
  tovik::LinkMap& links(bool exec) const { return exec ? todos.ExecToMain : todos.MainToExec; }
};

// Builds the screen over a loaded store.
std::unique_ptr<UI> NewUI(tovik::Todos& todos, std::unique_ptr<tui::Screen> screen);

// The key handler of a pane, installed as its input capture: runs the pane's commands from
// the table of commands and passes every other key on to the pane.
tui::InputCapture makeEventHandler(UI* ui, bool exec);

}  // namespace tvk
