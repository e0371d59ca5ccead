/*
 * Splits the inner rectangle among the items along the direction and gives each its full extent
 * across it. Layout runs at the start of each draw, so a new item or direction gets its rectangles
 * only then, and the mouse is matched against those.
 */
#include "tui/flex.h"

#include <algorithm>

#include "tui/layout.h"

namespace tui {

void Flex::Add(std::unique_ptr<Widget> item, int fixedSize, int proportion, bool focus) {
  // A null item is not stored, and AddItem then returns null.
  if (!item) return;
  Take(Item{std::move(item), fixedSize, proportion, focus});
}

bool Flex::HandleMouse(const MouseEvent& ev) {
  if (!rect().Contains(ev.x, ev.y)) return false;
  if (InnerRect().Contains(ev.x, ev.y)) {
    for (Item& item : items_) {
      if (item.widget->rect().Contains(ev.x, ev.y)) {
        if (item.widget->HandleMouse(ev)) return true;
        break;  // items do not overlap
      }
    }
  }
  return Widget::HandleMouse(ev);
}

void Flex::LayOut() {
  Rect inner = InnerRect();
  bool vertical = direction_ == FlexDirection::TopToBottom;
  std::vector<LayoutItem> items;
  items.reserve(items_.size());
  // Same order as items_, since sizes and starts are matched back to the items by index.
  for (const Item& item : items_) items.push_back({item.fixedSize, item.proportion});
  std::vector<int> sizes = SplitLength(vertical ? inner.height : inner.width, items);
  std::vector<int> starts = Offsets(vertical ? inner.y : inner.x, sizes);
  for (size_t i = 0; i < items_.size(); ++i) {
    items_[i].widget->SetRect(vertical ? Rect{inner.x, starts[i], inner.width, sizes[i]}
                                       : Rect{starts[i], inner.y, sizes[i], inner.height});
  }
}

void Flex::DrawContent(Painter& p) {
  LayOut();
  for (Item& item : items_) item.widget->Draw(p);
}

}  // namespace tui
