/*
 * Sizes, blanks and reads back a grid of cells kept row after row in one vector.
 */
#include "tui/surface.h"

#include <algorithm>

namespace tui {

void Surface::Resize(int width, int height) {
  // A negative size becomes 0 before the casts to size_t could make it huge.
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  cells_.assign(size_t(width_) * size_t(height_), Cell{});
}

void Surface::Clear() {
  std::fill(cells_.begin(), cells_.end(), Cell{});
}

std::string Surface::RowText(int y) const {
  std::string row;
  if (y < 0 || y >= height_) return row;
  for (int x = 0; x < width_; ++x) {
    const Cell& c = at(x, y);
    if (!c.continuation()) row += c.text;
  }
  return row;
}

}  // namespace tui
