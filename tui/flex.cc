#include "tui/flex.h"

#include <algorithm>

#include "tui/layout.h"

namespace tui {

void Flex::Add(std::unique_ptr<Widget> item, int fixedSize, int proportion, bool focus) {
  if (!item) return;
  Adopt(*item);
  items_.push_back(Item{std::move(item), fixedSize, proportion, focus});
}

std::unique_ptr<Widget> Flex::RemoveItem(Widget* item) {
  auto it = std::find_if(items_.begin(), items_.end(),
                         [item](const Item& i) { return i.widget.get() == item; });
  if (it == items_.end()) return nullptr;
  std::unique_ptr<Widget> out = std::move(it->widget);
  items_.erase(it);
  Disown(*out);
  return out;
}

std::vector<std::unique_ptr<Widget>> Flex::Clear() {
  std::vector<std::unique_ptr<Widget>> out;
  out.reserve(items_.size());
  for (Item& item : items_) {
    Disown(*item.widget);
    out.push_back(std::move(item.widget));
  }
  items_.clear();
  return out;
}

Widget* Flex::FocusTarget() {
  for (Item& item : items_) {
    if (item.focus) return item.widget->FocusTarget();
  }
  return this;
}

bool Flex::OnKey(const KeyEvent& ev) {
  for (Item& item : items_) {
    if (item.widget->HasFocus()) {
      // The item may remove itself (or us) while it handles the key: touch nothing after.
      return item.widget->HandleKey(ev);
    }
  }
  return false;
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
  std::vector<LayoutItem> spec;
  spec.reserve(items_.size());
  for (const Item& item : items_) spec.push_back({item.fixedSize, item.proportion});
  std::vector<int> sizes = SplitLength(vertical ? inner.height : inner.width, spec);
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
