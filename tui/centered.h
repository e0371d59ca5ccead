#pragma once

#include <memory>

#include "tui/widget.h"

namespace tui {

// An overlay's frame: holds one widget of a preferred size in the middle of its own
// rectangle, and never lets it reach past that rectangle (on a small screen the widget takes
// the whole of it). The odd cell of a margin goes to the right and to the bottom.
//
// The frame is modal for the mouse: an event inside its rectangle goes to the widget or is
// consumed, so that what lies beneath (and shows around the widget) takes no click, and
// keys go nowhere but the widget.
class Centered : public Widget {
 public:
  Centered(std::unique_ptr<Widget> item, Size preferred);

  Widget* item() const { return item_.get(); }
  Size preferred() const { return preferred_; }
  // The widget's rectangle inside `area`, as the frame lays it out.
  static Rect Place(Rect area, Size preferred);

  Widget* FocusTarget() override { return item_->FocusTarget(); }
  bool HandleMouse(const MouseEvent& ev) override;

 protected:
  void DrawContent(Painter& p) override;
  bool OnKey(const KeyEvent& ev) override;

 private:
  std::unique_ptr<Widget> item_;
  Size preferred_;
};

}  // namespace tui
