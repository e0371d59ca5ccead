#pragma once

#include <span>
#include <vector>

namespace tui {

// One item along a line that is being split: a fixed size when fixed > 0, otherwise a share
// of what the fixed items leave, weighted by proportion (0 gets nothing).
struct LayoutItem {
  int fixed = 0;
  int proportion = 0;
};

// Splits a length among items, in order. Fixed items get their size even when they do not
// fit (the painter clips what sticks out at the right or bottom). The rest is shared by
// proportion from the first item on: each takes floor(rest * p / remaining proportions) and
// the remainder is carried to the items after it, so the last shares get the odd cells
// (1:2 of 5 gives 1 and 4; share, 80, share of 81 gives 0, 80, 1). Shares are never negative.
std::vector<int> SplitLength(int length, std::span<const LayoutItem> items);

// The start of each item when the sizes are laid out one after the other from `start`.
std::vector<int> Offsets(int start, std::span<const int> sizes);

}  // namespace tui
