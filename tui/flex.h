#pragma once

#include <concepts>
#include <memory>
#include <vector>

#include "tui/item_container.h"

namespace tui {

enum class FlexDirection : uint8_t {
  TopToBottom,  // a row layout: items stacked one above the other, sharing the height
  LeftToRight,  // a column layout: items side by side, sharing the width
};

struct FlexItem {
  std::unique_ptr<Widget> widget;
  int fixedSize = 0;
  int proportion = 0;
  bool focus = false;
};

// Lays its items out one after the other inside its inner rectangle: an item with a fixed
// size gets that many rows (or columns), the others share the rest by proportion. One item
// may be marked as the one that takes the focus when the flex is given it.
class Flex : public ItemContainer<FlexItem> {
 public:
  explicit Flex(FlexDirection direction = FlexDirection::LeftToRight) : direction_(direction) {}

  FlexDirection direction() const { return direction_; }
  void SetDirection(FlexDirection d) { direction_ = d; }

  // Takes the item and gives it back as an observer. fixedSize > 0 fixes its size; otherwise
  // it gets a share by proportion. `focus` marks it as the focus item (the first marked wins).
  template <std::derived_from<Widget> T>
  T* AddItem(std::unique_ptr<T> item, int fixedSize, int proportion, bool focus) {
    T* raw = item.get();
    Add(std::unique_ptr<Widget>(std::move(item)), fixedSize, proportion, focus);
    return raw;
  }

  // The item under the pointer first; when none takes the event, the base's default (a left
  // press focuses the flex and so its focus item).
  bool HandleMouse(const MouseEvent& ev) override;

 protected:
  void DrawContent(Painter& p) override;

 private:
  using Item = FlexItem;

  void Add(std::unique_ptr<Widget> item, int fixedSize, int proportion, bool focus);
  // Gives each item its rectangle inside InnerRect.
  void LayOut();

  FlexDirection direction_;
};

}  // namespace tui
