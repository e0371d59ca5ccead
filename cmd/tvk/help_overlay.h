#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "tui/application.h"
#include "tui/flex.h"
#include "tui/grid.h"
#include "tui/pages.h"
#include "tui/text_view.h"

namespace tvk {

// The help overlay: a bordered box with the key bindings on the left and how the two lists
// stay in step on the right, centred over the panes as the page "helpBox". The widget tree
// owns the widgets once the page is added; the overlay keeps pointers to them.
class HelpOverlay {
 public:
  HelpOverlay();

  // The page: a grid that centres the help box (80x30). Taken once, by the page stack.
  std::unique_ptr<tui::Grid> TakePage() { return std::move(page_); }
  // Every key that reaches the box while the help is shown goes to `handler` (the box
  // itself does nothing with keys, so no list command runs meanwhile).
  void OnKey(std::function<void(const tui::KeyEvent&)> handler);

  // Shows the help in front of the panes with the focus on it.
  void Show(tui::Application& app, tui::Pages& pages);
  // Hides it; the focus goes back to the main pane through the page stack's focus mark.
  void Hide(tui::Pages& pages);
  bool visible() const { return visible_; }

 private:
  // Sets both texts and lays the two columns out again.
  void Render();
  // Takes a column back from where it waits while it is not in the book.
  std::unique_ptr<tui::Widget> Reclaim(tui::Widget* column);

  std::unique_ptr<tui::Grid> page_;  // until the page stack takes it
  tui::Grid* grid_ = nullptr;
  tui::Flex* box_ = nullptr;   // " Help " centred, the book filling it
  tui::Flex* book_ = nullptr;  // the two columns side by side
  tui::TextView* bindings_ = nullptr;
  tui::TextView* operation_ = nullptr;
  std::vector<std::unique_ptr<tui::Widget>> parked_;  // columns out of the book
  bool visible_ = false;
};

}  // namespace tvk
