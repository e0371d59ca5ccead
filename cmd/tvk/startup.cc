#include "cmd/tvk/startup.h"

#include <cstdio>
#include <memory>

#include "cmd/tvk/ui.h"
#include "tovik/logger.h"
#include "tovik/todos.h"
#include "tui/terminal_screen.h"

namespace tvk {

int RunStartup(const std::string& todoDir) {
  tovik::Todos todos(todoDir);
  // A list that does not load stops the program before the screen opens: working on over
  // empty lists would let the user type tasks that are never saved where they belong.
  if (tasks::Status loaded = todos.LoadLists(); !loaded.ok()) {
    std::fprintf(stderr, "tvk: %s\n", loaded.error().message.c_str());
    return 1;
  }

  std::unique_ptr<UI> ui = NewUI(todos, std::make_unique<tui::TerminalScreen>());
  tovik::HoldLogWhileScreenIsShown();
  std::optional<std::string> failed = ui->Run();
  ui.reset();  // gives the terminal back before the held lines are written
  tovik::ReleaseHeldLog();
  if (failed) {
    std::fprintf(stderr, "tvk: %s\n", failed->c_str());
    return 1;
  }
  return 0;
}

}  // namespace tvk
