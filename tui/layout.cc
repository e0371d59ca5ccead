/*
 * Splits a length into whole cells for a row of items and turns the sizes into start positions.
 */
#include "tui/layout.h"

#include <algorithm>
#include <cstdint>

namespace tui {

std::vector<int> SplitLength(int length, std::span<const LayoutItem> items) {
  std::vector<int> sizes(items.size(), 0);
  int64_t rest = std::max(0, length);
  int64_t proportions = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].fixed > 0) {
      sizes[i] = items[i].fixed;
      rest -= items[i].fixed;
    } else {
      proportions += std::max(0, items[i].proportion);
    }
  }
  // Fixed items can take more than the length; the others then get 0, not a negative share.
  rest = std::max<int64_t>(0, rest);
  // 64-bit products: a long line times a large weight must not overflow.
  for (size_t i = 0; i < items.size() && proportions > 0; ++i) {
    if (items[i].fixed > 0) continue;
    int64_t p = std::max(0, items[i].proportion);
    // The loop condition keeps the divisor above zero. Ten cells over weights 1, 1, 1 give 3, then
    // 7 / 2 = 3, then 4.
    int64_t share = rest * p / proportions;
    sizes[i] = int(share);
    rest -= share;
    proportions -= p;
  }
  return sizes;
}

std::vector<int> Offsets(int start, std::span<const int> sizes) {
  std::vector<int> offsets;
  offsets.reserve(sizes.size());
  for (int size : sizes) {
    offsets.push_back(start);
    start += size;
  }
  return offsets;
}

}  // namespace tui
