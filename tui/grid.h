#pragma once

#include <concepts>
#include <memory>
#include <vector>

#include "tui/item_container.h"

namespace tui {

struct GridItem {
  std::unique_ptr<Widget> widget;
  int row = 0, column = 0, rowSpan = 1, colSpan = 1;
  bool focus = false;
};

// Places items in cells of rows and columns. A row or column size > 0 is fixed, 0 is an equal
// share of what the fixed ones leave, and -n a share of weight n. The grid draws nothing of
// its own: around its items what lies beneath stays visible, which is what an overlay page
// (a centred box over the screen) wants.
class Grid : public ItemContainer<GridItem> {
 public:
  Grid() = default;
  Grid(std::vector<int> rows, std::vector<int> columns)
      : rows_(std::move(rows)), columns_(std::move(columns)) {}

  void SetRows(std::vector<int> rows) { rows_ = std::move(rows); }
  void SetColumns(std::vector<int> columns) { columns_ = std::move(columns); }

  // Takes the item into the cells from (row, column) spanning rowSpan rows and colSpan
  // columns; rows and columns past the ones set are equal shares. `focus` marks it as the
  // item that takes the focus when the grid is given it (the first marked wins).
  template <std::derived_from<Widget> T>
  T* AddItem(std::unique_ptr<T> item, int row, int column, int rowSpan, int colSpan, bool focus) {
    T* raw = item.get();
    Add(std::unique_ptr<Widget>(std::move(item)), row, column, rowSpan, colSpan, focus);
    return raw;
  }

  // The topmost item under the pointer; outside every item the event is not consumed, so it
  // can reach the page beneath.
  bool HandleMouse(const MouseEvent& ev) override;

 protected:
  void DrawContent(Painter& p) override;

 private:
  using Item = GridItem;

  void Add(std::unique_ptr<Widget> item, int row, int column, int rowSpan, int colSpan, bool focus);
  void LayOut();

  std::vector<int> rows_;
  std::vector<int> columns_;
};

}  // namespace tui
