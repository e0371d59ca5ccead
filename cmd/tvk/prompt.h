#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "tui/application.h"
#include "tui/pages.h"

namespace tvk {

// The one-line prompt laid over the panes: a titled 80x3 box in the middle of the screen (as
// wide as the screen when that is narrower), shown as the page "prompt". It knows nothing of tasks:
// it hands the confirmed text to the caller.
class Prompt {
 public:
  Prompt(tui::Application& app, tui::Pages& pages) : app_(app), pages_(pages) {}

  // Opens the prompt and returns at once; `confirmed` runs with the text on Enter, and
  // nothing runs on Escape. The text holds at most `maxBytes` bytes (a task's line must stay
  // readable); the box says so when typing or a paste was cut there. When the prompt
  // closes, the focus goes back to the widget that had it.
  void Open(const std::string& title, const std::string& initial,
            std::function<void(const std::string&)> confirmed, size_t maxBytes);
  bool IsOpen() const;

 private:
  tui::Application& app_;
  tui::Pages& pages_;
};

}  // namespace tvk
