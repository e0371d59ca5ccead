#include "tui/grid.h"

#include <algorithm>

#include "tui/layout.h"

namespace tui {

namespace {

// The sizes of `count` tracks (rows or columns) over a length; tracks past the given sizes
// are equal shares.
std::vector<int> SplitTracks(int length, const std::vector<int>& given, size_t count) {
  std::vector<LayoutItem> tracks(std::max(count, given.size()), LayoutItem{0, 1});
  for (size_t i = 0; i < given.size(); ++i) {
    int size = given[i];
    tracks[i] = size > 0 ? LayoutItem{size, 0} : LayoutItem{0, size == 0 ? 1 : -size};
  }
  return SplitLength(length, tracks);
}

}  // namespace

void Grid::Add(std::unique_ptr<Widget> item, int row, int column, int rowSpan, int colSpan,
               bool focus) {
  if (!item) return;
  Take(Item{std::move(item), std::max(0, row), std::max(0, column), std::max(1, rowSpan),
            std::max(1, colSpan), focus});
}

bool Grid::HandleMouse(const MouseEvent& ev) {
  // An item sticking out of the grid is clipped there, and so is its share of the mouse.
  if (!InnerRect().Contains(ev.x, ev.y)) return false;
  // Later items are drawn over earlier ones, so they are asked first.
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    Widget* w = it->widget.get();
    if (w->rect().Contains(ev.x, ev.y)) return w->HandleMouse(ev);
  }
  return false;
}

void Grid::LayOut() {
  Rect inner = InnerRect();
  size_t rowCount = rows_.size(), columnCount = columns_.size();
  for (const Item& item : items_) {
    rowCount = std::max(rowCount, size_t(item.row + item.rowSpan));
    columnCount = std::max(columnCount, size_t(item.column + item.colSpan));
  }
  std::vector<int> heights = SplitTracks(inner.height, rows_, rowCount);
  std::vector<int> widths = SplitTracks(inner.width, columns_, columnCount);
  std::vector<int> tops = Offsets(inner.y, heights);
  std::vector<int> lefts = Offsets(inner.x, widths);
  for (Item& item : items_) {
    int height = 0, width = 0;
    for (int r = item.row; r < item.row + item.rowSpan; ++r) height += heights[size_t(r)];
    for (int c = item.column; c < item.column + item.colSpan; ++c) width += widths[size_t(c)];
    item.widget->SetRect(Rect{lefts[size_t(item.column)], tops[size_t(item.row)], width, height});
  }
}

void Grid::DrawContent(Painter& p) {
  LayOut();
  for (Item& item : items_) item.widget->Draw(p);
}

}  // namespace tui
