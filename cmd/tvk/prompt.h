#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "tui/application.h"
#include "tui/pages.h"

namespace tvk {

// The one-line prompt laid over the panes: a titled 80x3 box in the middle of the screen (as
// wide as the screen when that is narrower), shown as the page "prompt". It knows nothing of tasks:
// it hands the confirmed text to the caller.
class Prompt {
 public:
  struct Options {
    std::string title;    // as shown in the top border, blanks included (" New task ")
    std::string initial;  // the text to start from; the cursor stands after it
    // The most bytes the text may hold (a task's line must stay readable); the box says so
    // when typing or a paste was cut there.
    size_t maxBytes = std::numeric_limits<size_t>::max();
    bool selectAll = false;  // the initial text selected, so that typing replaces it
    // Looks at the text on Enter: a reason keeps the prompt open and shows it in the box.
    std::function<std::optional<std::string>(const std::string&)> check;
  };

  Prompt(tui::Application& app, tui::Pages& pages) : app_(app), pages_(pages) {}

  // What is done with the confirmed text: nothing, or why it could not be done, which keeps
  // the prompt open with the text, so that Enter tries again and nothing typed is lost.
  using Confirmed = std::function<std::optional<std::string>(const std::string&)>;

  // Opens the prompt and returns at once; `confirmed` runs with the text on Enter (once the
  // check, if any, finds nothing wrong), and nothing runs on Escape. When the prompt closes,
  // the focus goes back to the widget that had it.
  void Open(Options options, Confirmed confirmed);
  bool IsOpen() const;

 private:
  tui::Application& app_;
  tui::Pages& pages_;
};

}  // namespace tvk
