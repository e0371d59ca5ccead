#pragma once

#include <algorithm>

namespace tui {

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  int right() const { return x + width; }    // one past the last column
  int bottom() const { return y + height; }  // one past the last row
  bool empty() const { return width <= 0 || height <= 0; }
  bool Contains(int px, int py) const {
    return px >= x && px < right() && py >= y && py < bottom();
  }
  Rect Intersect(const Rect& o) const {
    int l = std::max(x, o.x), t = std::max(y, o.y);
    int r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    return Rect{l, t, std::max(0, r - l), std::max(0, b - t)};
  }
  // The rectangle shrunk by n on every side (never negative).
  Rect Inset(int n) const {
    return Rect{x + n, y + n, std::max(0, width - 2 * n), std::max(0, height - 2 * n)};
  }
  bool operator==(const Rect&) const = default;
};

}  // namespace tui
