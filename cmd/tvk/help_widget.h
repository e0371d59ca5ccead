#pragma once

#include <memory>
#include <vector>

#include "tui/flex.h"
#include "tui/text_view.h"

namespace tvk {

struct UI;

// The help overlay: a bordered box with the key bindings on the left and how the two lists
// stay in step on the right. The widget tree owns the box once the UI has placed it; the
// fields here observe it.
class HelpWidget {
 public:
  explicit HelpWidget(UI* ui);

  tui::Flex* Root = nullptr;      // the box: " Help " centred, helpBook filling it
  tui::Flex* helpBook = nullptr;  // the two columns side by side
  tui::TextView* leftColumn = nullptr;
  tui::TextView* rightColumn = nullptr;
  bool visible = false;
  UI* ui;

  // Sets both texts and lays the two columns out again.
  void RenderHelp();

  // Hands the box over to the widget that will hold it (once).
  std::unique_ptr<tui::Flex> TakeRoot() { return std::move(ownedRoot_); }
  // Escape closes the help while it is shown; the key is passed on either way.
  void InstallEscapeFilter();

 private:
  // Takes the column back from what helpBook handed back, or from where it waits before the
  // first rendering.
  std::unique_ptr<tui::Widget> Reclaim(tui::Widget* column);

  std::unique_ptr<tui::Flex> ownedRoot_;
  std::vector<std::unique_ptr<tui::Widget>> parked_;
};

}  // namespace tvk
