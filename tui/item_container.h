#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "tui/widget.h"

namespace tui {

// The part that every layout widget shares: it owns its items, each with the layout's own
// placement beside it, hands them back on request, and passes the focus and keys to them.
// `Item` holds at least `std::unique_ptr<Widget> widget` and `bool focus`.
template <class Item>
class ItemContainer : public Widget {
 public:
  // Hands the item back (null when it is not one of ours). The caller may keep it, add it
  // again or Retire it; the focus is not moved.
  std::unique_ptr<Widget> RemoveItem(Widget* item) {
    auto it = std::find_if(items_.begin(), items_.end(),
                           [item](const Item& i) { return i.widget.get() == item; });
    if (it == items_.end()) return nullptr;
    std::unique_ptr<Widget> out = std::move(it->widget);
    items_.erase(it);
    Disown(*out);
    return out;
  }

  // Hands every item back, in order, so that a caller can lay them out again.
  std::vector<std::unique_ptr<Widget>> Clear() {
    std::vector<std::unique_ptr<Widget>> out;
    out.reserve(items_.size());
    for (Item& item : items_) {
      Disown(*item.widget);
      out.push_back(std::move(item.widget));
    }
    items_.clear();
    return out;
  }

  size_t ItemCount() const { return items_.size(); }
  Widget* ItemAt(size_t i) const { return items_[i].widget.get(); }

  // The focus item's target, or the container itself when no item is marked.
  Widget* FocusTarget() override {
    for (Item& item : items_) {
      if (item.focus) return item.widget->FocusTarget();
    }
    return this;
  }

 protected:
  // Takes an item whose widget is not null.
  void Take(Item item) {
    Adopt(*item.widget);
    items_.push_back(std::move(item));
  }

  // Passes the key to the item that holds the focus.
  bool OnKey(const KeyEvent& ev) override {
    for (Item& item : items_) {
      if (item.widget->HasFocus()) {
        // The item may remove itself (or us) while it handles the key: touch nothing after.
        return item.widget->HandleKey(ev);
      }
    }
    return false;
  }

  std::vector<Item> items_;
};

}  // namespace tui
