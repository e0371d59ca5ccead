/*
 * Checks how a length is divided among fixed and proportional items, and how the resulting sizes
 * become start positions. Share and Fixed build the items of a table whose rows each run as one
 * test of SplitLength; Offsets is tested on its own with plain sizes.
 */
#include "tui/layout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "tests/tui/widget_probe.h"

namespace tui {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Items and sizes run in parallel, one expected size for each item.
struct SplitCase {
  const char* what;
  int length;
  std::vector<LayoutItem> items;
  std::vector<int> sizes;
};

constexpr LayoutItem Share(int p = 1) {
  return {0, p};
}
constexpr LayoutItem Fixed(int n) {
  return {n, 0};
}

class SplitLengthTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLengthTest, GivesEachItemItsSize) {
  const SplitCase& c = GetParam();
  EXPECT_THAT(SplitLength(c.length, c.items), ElementsAreArray(c.sizes)) << c.what;
}

// The shares can be worked by hand, each taking floor(left * weight / weight left). For 1:2:1 of
// 10 that is 10*1/4 = 2, then 8*2/3 = 5, then the last 3, so no cell is lost. Sizes may add up to
// more than the length when the fixed parts alone exceed it. In the large case length times weight
// is 10^12, beyond 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitLengthTest,
    ::testing::Values(
        // Two panes, 1:2: the first gets floor(H/3), the second what is left.
        SplitCase{"1:2 of 30", 30, {Share(1), Share(2)}, {10, 20}},
        SplitCase{"1:2 of 24", 24, {Share(1), Share(2)}, {8, 16}},
        SplitCase{"1:2 of 5", 5, {Share(1), Share(2)}, {1, 4}},
        SplitCase{"1:2 of 1", 1, {Share(1), Share(2)}, {0, 1}},
        SplitCase{"1:2 of 0", 0, {Share(1), Share(2)}, {0, 0}},
        // Centring a fixed box: the odd cell goes to the far side.
        SplitCase{"share 80 share of 81", 81, {Share(), Fixed(80), Share()}, {0, 80, 1}},
        SplitCase{"share 80 share of 83", 83, {Share(), Fixed(80), Share()}, {1, 80, 2}},
        SplitCase{"share 80 share of 100", 100, {Share(), Fixed(80), Share()}, {10, 80, 10}},
        SplitCase{"share 3 share of 24", 24, {Share(), Fixed(3), Share()}, {10, 3, 11}},
        // Too small for the fixed parts: they keep their size, the shares get nothing.
        SplitCase{"share 80 share of 79", 79, {Share(), Fixed(80), Share()}, {0, 80, 0}},
        SplitCase{"share 30 share of 2", 2, {Share(), Fixed(30), Share()}, {0, 30, 0}},
        SplitCase{"fixed parts over", 6, {Fixed(5), Share(), Fixed(3)}, {5, 0, 3}},
        SplitCase{"fixed and rest", 78, {Fixed(38), Share()}, {38, 40}},
        SplitCase{"fixed only", 10, {Fixed(1)}, {1}},
        // Remainders carried from item to item.
        SplitCase{"1:2:1 of 10", 10, {Share(1), Share(2), Share(1)}, {2, 5, 3}},
        SplitCase{"three equal of 10", 10, {Share(), Share(), Share()}, {3, 3, 4}},
        // Proportion 0 without a fixed size gets nothing.
        SplitCase{"zero proportion", 10, {Share(0), Share(1)}, {0, 10}},
        SplitCase{"all zero", 10, {Share(0), Share(0)}, {0, 0}},
        SplitCase{"negative length", -4, {Share(), Fixed(2)}, {0, 2}},
        SplitCase{"large weights", 1000000, {Share(1000000), Share(3000000)}, {250000, 750000}},
        SplitCase{"no items", 10, {}, {}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) {
      // GoogleTest allows no blanks or colons in test names, so the index names the case and the
      // description goes into the failure message.
      return "case" + std::to_string(info.index);
    });

// Each offset is the start plus all sizes before it: 3, 3+10, 13+80. The last size changes
// nothing, and no sizes give no offsets.
TEST(OffsetsTest, LaysSizesOutOneAfterTheOther) {
  std::vector<int> sizes{10, 80, 11};
  EXPECT_THAT(Offsets(0, sizes), ElementsAre(0, 10, 90));
  EXPECT_THAT(Offsets(3, sizes), ElementsAre(3, 13, 93));
  EXPECT_THAT(Offsets(5, std::vector<int>{}), ElementsAre());
}

}  // namespace
}  // namespace tui
