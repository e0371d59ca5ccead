#pragma once

#include <functional>
#include <memory>

#include "tui/application.h"
#include "tui/centered.h"
#include "tui/pages.h"
#include "tui/table.h"

namespace tvk {

class HelpBox;

// The help overlay: a bordered box with the key bindings on the left and how the two lists
// stay in step on the right, centred over the panes as the page "helpBox". On a screen
// smaller than the box (80x30) the box takes the screen's size, a narrow box puts the two
// parts one above the other, and the text scrolls (by the panes' motion keys, which the UI
// hands on as motions) so that every line can be read. The widget tree owns the widgets once
// the page is added; the overlay keeps a pointer to the box.
class HelpOverlay {
 public:
  HelpOverlay();
  ~HelpOverlay();

  // The page: the box centred over the screen. Taken once, by the page stack.
  std::unique_ptr<tui::Centered> TakePage() { return std::move(page_); }
  // Every key that reaches the box while the help is shown goes to `handler`; the box takes
  // none itself, so no list command runs meanwhile.
  void OnKey(std::function<void(const tui::KeyEvent&)> handler);
  // Scrolls the text: a line, a page, or to the top or the end (sideways motions do nothing).
  void Scroll(tui::TableMotion motion);

  // Shows the help in front of the panes with the focus on it, scrolled to the top.
  void Show(tui::Application& app, tui::Pages& pages);
  // Hides it; the focus goes back to the main pane through the page stack's focus mark.
  void Hide(tui::Pages& pages);
  bool visible() const { return visible_; }

 private:
  std::unique_ptr<tui::Centered> page_;  // until the page stack takes it
  HelpBox* box_ = nullptr;
  bool visible_ = false;
};

}  // namespace tvk
