/*
 * Lays the widget out anew at each draw, from the frame's inner rectangle at that moment, so mouse
 * events are matched against the rectangle from the latest layout.
 */
#include "tui/centered.h"

#include <algorithm>

namespace tui {

Centered::Centered(std::unique_ptr<Widget> item, Size preferred)
    : item_(std::move(item)), preferred_(preferred) {
  Adopt(*item_);
}

Rect Centered::Place(Rect area, Size preferred) {
  // A negative area counts as 0 here, since std::clamp needs an upper bound no lower than its
  // lower one.
  int width = std::clamp(preferred.width, 0, std::max(0, area.width));
  int height = std::clamp(preferred.height, 0, std::max(0, area.height));
  return Rect{area.x + (area.width - width) / 2, area.y + (area.height - height) / 2, width,
              height};
}

bool Centered::HandleMouse(const MouseEvent& ev) {
  if (!rect().Contains(ev.x, ev.y)) return false;
  if (item_->rect().Contains(ev.x, ev.y)) item_->HandleMouse(ev);
  return true;
}

void Centered::DrawContent(Painter& p) {
  item_->SetRect(Place(InnerRect(), preferred_));
  item_->Draw(p);
}

bool Centered::OnKey(const KeyEvent& ev) {
  return item_->HasFocus() && item_->HandleKey(ev);
}

}  // namespace tui
