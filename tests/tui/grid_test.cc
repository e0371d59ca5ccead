/*
 * Checks how a Grid lays out rows and columns: a positive size is fixed, while zero and negative
 * sizes share what is left, a negative one by its weight. An item keeps its full size even where
 * the screen is too small, and cells without an item are neither painted nor take the mouse.
 * CentringGrid builds the common case of one box in the middle and hands out a borrowed pointer to
 * it, and the tests read the result from the box's rect, the drawn rows or the recorded events.
 */
#include "tui/grid.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tui/widget_probe.h"
#include "tui/pages.h"

namespace tui {
namespace {

using testing::AppOnMemoryScreen;
using ::testing::ElementsAre;
using testing::MakeProbe;
using testing::Mouse;
using testing::Probe;

// A box of fixed size centred by a grid of share, size, share in both directions.
std::unique_ptr<Grid> CentringGrid(int width, int height, Probe** box) {
  // Rows come before columns, so the height goes into the first list and the width into the
  // second.
  auto grid = std::make_unique<Grid>(std::vector<int>{0, height, 0}, std::vector<int>{0, width, 0});
  *box = grid->AddItem(MakeProbe("box", '#'), 1, 1, 1, 1, true);
  // The pointer given out through box stays valid only as long as the widget does, and the
  // returned grid owns it.
  return grid;
}

struct CentreCase {
  int screenWidth, screenHeight;
  int boxWidth, boxHeight;
  Rect expected;
};

class GridCentringTest : public ::testing::TestWithParam<CentreCase> {};

// The first margin is half the spare room, rounded down: 83 columns leave 3, so 1 goes left and 2
// right. With no spare room the margin is 0, never negative, so a box of 80 on 60 columns starts
// at 0 and keeps its width.
TEST_P(GridCentringTest, LeftAndTopMarginsDropTheOddCell) {
  const CentreCase c = GetParam();
  AppOnMemoryScreen t(c.screenWidth, c.screenHeight);
  Probe* box = nullptr;
  t.app.SetRoot(CentringGrid(c.boxWidth, c.boxHeight, &box));
  t.app.Draw();
  EXPECT_EQ(box->rect(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, GridCentringTest,
    ::testing::Values(
        // The prompt box, 80 by 3.
        CentreCase{81, 24, 80, 3, {0, 10, 80, 3}}, CentreCase{80, 24, 80, 3, {0, 10, 80, 3}},
        CentreCase{83, 25, 80, 3, {1, 11, 80, 3}}, CentreCase{100, 30, 80, 3, {10, 13, 80, 3}},
        // Narrower or lower than the box: it starts at the edge and is cut off by clipping.
        CentreCase{60, 2, 80, 3, {0, 0, 80, 3}},
        // The help box, 80 by 30.
        CentreCase{120, 40, 80, 30, {20, 5, 80, 30}}, CentreCase{81, 31, 80, 30, {0, 0, 80, 30}},
        CentreCase{70, 20, 80, 30, {0, 0, 80, 30}}));

TEST(GridTest, DrawsOnlyItsItemsLeavingWhatIsBeneath) {
  AppOnMemoryScreen t(7, 5);
  auto pages = std::make_unique<Pages>();
  pages->AddPage("base", MakeProbe("base", '.'), true, true);
  Probe* box = nullptr;
  pages->AddPage("overlay", CentringGrid(3, 1, &box), true, true);
  t.app.SetRoot(std::move(pages));
  EXPECT_THAT(t.Draw(), ElementsAre(".......",  //
                                    ".......",  //
                                    "..###..",  //
                                    ".......",  //
                                    "......."));
}

TEST(GridTest, BoxWiderThanTheScreenIsCutAtTheRight) {
  AppOnMemoryScreen t(5, 3);
  Probe* box = nullptr;
  t.app.SetRoot(CentringGrid(8, 1, &box));
  // The box is 8 wide from column 0 and the screen shows 5 of it; the 2 spare rows put one above
  // and one below.
  EXPECT_THAT(t.Draw(), ElementsAre("     ", "#####", "     "));
}

TEST(GridTest, SpansWeightsAndRowsBeyondTheGivenOnes) {
  AppOnMemoryScreen t(6, 4);
  // The weights 1 and 2 divide the 6 columns into 2 and 4.
  auto grid = std::make_unique<Grid>(std::vector<int>{1}, std::vector<int>{-1, -2});
  grid->AddItem(MakeProbe("top", 't'), 0, 0, 1, 2, false);
  grid->AddItem(MakeProbe("narrow", 'n'), 1, 0, 1, 1, false);
  // Row 2 is not among the given rows: rows 1 and 2 share the rest equally.
  grid->AddItem(MakeProbe("wide", 'w'), 2, 1, 1, 1, false);
  t.app.SetRoot(std::move(grid));
  // The fixed row leaves 3 of 4 rows for rows 1 and 2; half of 3 rounds down to 1, and the last
  // row gets the other 2. The two cells without an item stay blank.
  EXPECT_THAT(t.Draw(), ElementsAre("tttttt",  //
                                    "nn    ",  //
                                    "  wwww",  //
                                    "  wwww"));
}

TEST(GridTest, FocusGoesToTheMarkedItem) {
  Grid grid({0, 3, 0}, {0, 80, 0});
  EXPECT_EQ(grid.FocusTarget(), &grid);
  // An item without the mark must not become the target.
  grid.AddItem(MakeProbe("other"), 0, 0, 1, 1, false);
  Probe* box = grid.AddItem(MakeProbe("box"), 1, 1, 1, 1, true);
  EXPECT_EQ(grid.FocusTarget(), box);
  // The returned owner keeps box alive for the comparison. After the removal the grid answers with
  // itself again and does not fall back on the unmarked item.
  std::unique_ptr<Widget> back = grid.RemoveItem(box);
  EXPECT_EQ(back.get(), box);
  EXPECT_EQ(grid.FocusTarget(), &grid);
}

TEST(GridTest, MouseOutsideItsItemsIsNotTaken) {
  AppOnMemoryScreen t(10, 5);
  Probe* box = nullptr;
  auto grid = CentringGrid(4, 1, &box);
  Grid* raw = grid.get();
  t.app.SetRoot(std::move(grid));
  t.app.Draw();
  // The box covers columns 3 to 6 of row 2, from (10 - 4) / 2 and (5 - 1) / 2. A false result
  // tells the caller that the event is still free, for example for a page beneath.
  EXPECT_FALSE(raw->HandleMouse(Mouse(MouseAction::Press, 0, 0)));
  EXPECT_FALSE(raw->HandleMouse(Mouse(MouseAction::Press, 2, 2))) << "just left of the box";
  EXPECT_TRUE(box->mice.empty());
  EXPECT_TRUE(raw->HandleMouse(Mouse(MouseAction::Press, 3, 2)));
  EXPECT_THAT(box->mice, ElementsAre(Mouse(MouseAction::Press, 3, 2)));
}

}  // namespace
}  // namespace tui
