#include "cmd/tvk/startup.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "cmd/tvk/ui.h"
#include "tasks/quote_bytes.h"
#include "tovik/logger.h"
#include "tovik/todos.h"
#include "tui/terminal_screen.h"

namespace tvk {
namespace {

// todo.sh's TODOTXT_DATE_ON_ADD: "1" dates new tasks, as todo.sh's own test of it does;
// any other value (0, empty, yes) leaves them undated.
bool DateOnAddFromEnvironment() {
  const char* value = std::getenv("TODOTXT_DATE_ON_ADD");
  return value != nullptr && std::string_view(value) == "1";
}

// How long the end of the program waits for another program's lock to save what waits.
constexpr std::chrono::milliseconds kLastSaveWait{3000};

}  // namespace

int RunStartup(const std::string& todoDir) {
  tovik::Todos todos(todoDir);
  todos.DateOnAdd = DateOnAddFromEnvironment();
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
  // Quit with Ctrl-C while a save waited for another program's lock: one more try, and a
  // word on what was not saved.
  if (!todos.SaveWaiting(kLastSaveWait)) {
    for (tovik::Side side : {tovik::Side::Main, tovik::Side::Day}) {
      if (!todos.HasUnsaved(side)) continue;
      std::fprintf(stderr, "tvk: not saved: the last changes of %s (another program holds the lock)\n",
                   tasks::EscapeControls(todos.Path(side)).c_str());
    }
    return 1;
  }
  return 0;
}

}  // namespace tvk
