/*
 * Checks how a Flex shares its length between fixed and weighted items, hands items back and
 * passes on the focus. In the layout tests each item is a probe that paints one letter, so the
 * rows returned by Draw show where an item starts and ends. A test hands its flex to the
 * application through SetRoot and then works through raw pointers taken before that move, which
 * stay usable as long as the widget is in the tree or held by the test.
 */
#include "tui/flex.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tui/widget_probe.h"

namespace tui {
namespace {

using testing::AppOnMemoryScreen;
using ::testing::ElementsAre;
using testing::MakeProbe;
using testing::Mouse;
using testing::Probe;

// A count of 0 gives an empty list, which the one-row case below needs for its upper pane; a
// negative count would turn into a huge size.
std::vector<std::string> Rows(int count, const std::string& row) {
  return std::vector<std::string>(size_t(count), row);
}

// The first list is taken by value, so the rows are appended to a copy and the caller's list stays
// as it was.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The two list panes of the main screen: one third above, the rest below.
struct StackCase {
  int height;
  int upper;
};

class StackedPanesTest : public ::testing::TestWithParam<StackCase> {};

TEST_P(StackedPanesTest, UpperGetsAThirdLowerTheRest) {
  const StackCase c = GetParam();
  AppOnMemoryScreen t(4, c.height);
  auto flex = std::make_unique<Flex>(FlexDirection::TopToBottom);
  flex->AddItem(MakeProbe("day", 'd'), 0, 1, false);
  flex->AddItem(MakeProbe("main", 'm'), 0, 2, true);
  t.app.SetRoot(std::move(flex));
  // The division rounds down and the last item gets what is left: height 5 gives 5 * 1 / 3 = 1 row
  // above and 4 below, and height 1 gives 0 above and 1 below.
  EXPECT_EQ(t.Draw(), Concat(Rows(c.upper, "dddd"), Rows(c.height - c.upper, "mmmm")));
}

INSTANTIATE_TEST_SUITE_P(Heights, StackedPanesTest,
                         ::testing::Values(StackCase{30, 10}, StackCase{24, 8}, StackCase{5, 1},
                                           StackCase{1, 0}));

TEST(FlexTest, SideBySideInsideTheBorderWithTitle) {
  AppOnMemoryScreen t(10, 4);
  auto flex = std::make_unique<Flex>(FlexDirection::LeftToRight);
  flex->SetBorder(true);
  flex->SetTitle(" T ");
  flex->AddItem(MakeProbe("left", 'L'), 3, 0, false);
  flex->AddItem(MakeProbe("right", 'R'), 0, 1, false);
  t.app.SetRoot(std::move(flex));
  // The border takes one cell on each side, so 10 columns leave 8: the left item has its fixed 3
  // and the share gets the other 5.
  EXPECT_THAT(t.Draw(), ElementsAre("┌ T ─────┐",  //
                                    "│LLLRRRRR│",  //
                                    "│LLLRRRRR│",  //
                                    "└────────┘"));
}

TEST(FlexTest, FixedItemsTooLargeAreCutAtTheBottom) {
  AppOnMemoryScreen t(3, 4);
  auto flex = std::make_unique<Flex>(FlexDirection::TopToBottom);
  flex->AddItem(MakeProbe("a", 'a'), 3, 0, false);
  flex->AddItem(MakeProbe("share", 's'), 0, 1, false);
  flex->AddItem(MakeProbe("b", 'b'), 3, 0, false);
  t.app.SetRoot(std::move(flex));
  // The fixed items want 3 + 3 = 6 of 4 rows, so the share gets none and no 's' appears. The last
  // item starts right after the first, at row 3, and only its first row is on the screen.
  EXPECT_THAT(t.Draw(), ElementsAre("aaa", "aaa", "aaa", "bbb"));
}

TEST(FlexTest, RemoveItemHandsTheItemBackDetached) {
  AppOnMemoryScreen t(6, 1);
  auto owned = std::make_unique<Flex>(FlexDirection::LeftToRight);
  Flex* flex = owned.get();
  flex->AddItem(MakeProbe("a", 'a'), 0, 1, false);
  Probe* b = flex->AddItem(MakeProbe("b", 'b'), 0, 1, false);
  flex->AddItem(MakeProbe("c", 'c'), 0, 1, false);
  t.app.SetRoot(std::move(owned));
  ASSERT_THAT(t.Draw(), ElementsAre("aabbcc"));

  // The returned pointer owns the widget from here on, so it must live until the last use of b
  // below.
  std::unique_ptr<Widget> back = flex->RemoveItem(b);
  ASSERT_EQ(back.get(), b);
  EXPECT_EQ(b->parent(), nullptr);
  EXPECT_EQ(b->host(), nullptr);
  EXPECT_EQ(flex->ItemCount(), 2u);
  // Two equal shares now divide the 6 columns, 3 each, without any call but the next Draw.
  EXPECT_THAT(t.Draw(), ElementsAre("aaaccc"));
  EXPECT_EQ(flex->RemoveItem(b), nullptr) << "not an item any more";
}

TEST(FlexTest, ClearHandsEveryItemBackInOrderForReuse) {
  AppOnMemoryScreen t(4, 1);
  auto owned = std::make_unique<Flex>(FlexDirection::LeftToRight);
  Flex* flex = owned.get();
  flex->AddItem(MakeProbe("a", 'a'), 1, 0, false);
  flex->AddItem(MakeProbe("b", 'b'), 0, 1, false);
  t.app.SetRoot(std::move(owned));

  // Ownership of both probes passes to this list, which is why they can be added again further
  // down.
  std::vector<std::unique_ptr<Widget>> items = flex->Clear();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(static_cast<Probe*>(items[0].get())->name(), "a");
  EXPECT_EQ(items[0]->parent(), nullptr);
  EXPECT_THAT(t.Draw(), ElementsAre("    "));

  // Place and size come from the new calls alone: b is now first with a fixed column, and a takes
  // the remaining 4 - 1 = 3.
  flex->AddItem(std::move(items[1]), 1, 0, false);
  flex->AddItem(std::move(items[0]), 0, 1, false);
  EXPECT_THAT(t.Draw(), ElementsAre("baaa"));
}

TEST(FlexTest, FocusGoesToTheMarkedItemOrStaysOnTheFlex) {
  Flex unmarked(FlexDirection::TopToBottom);
  unmarked.AddItem(MakeProbe("a"), 0, 1, false);
  // With no marked item the flex answers with itself, so there is always a widget to focus.
  EXPECT_EQ(unmarked.FocusTarget(), &unmarked);

  Flex outer(FlexDirection::TopToBottom);
  outer.AddItem(MakeProbe("a"), 0, 1, false);
  auto* inner = outer.AddItem(std::make_unique<Flex>(FlexDirection::LeftToRight), 0, 1, true);
  inner->AddItem(MakeProbe("b"), 0, 1, false);
  Probe* deep = inner->AddItem(MakeProbe("c"), 0, 1, true);
  EXPECT_EQ(outer.FocusTarget(), deep) << "passed on through every level";
}

TEST(FlexTest, PressOnAnItemFocusesItOnTheBorderTheFocusItem) {
  AppOnMemoryScreen t(6, 5);
  auto owned = std::make_unique<Flex>(FlexDirection::LeftToRight);
  owned->SetBorder(true);
  Probe* a = owned->AddItem(MakeProbe("a"), 0, 1, false);
  Probe* b = owned->AddItem(MakeProbe("b"), 0, 1, true);
  t.app.SetRoot(std::move(owned));
  t.app.Draw();
  ASSERT_EQ(t.app.GetFocus(), b);

  // Inside the border lie columns 1 to 4, two for each item, so column 1 belongs to a. The probe
  // records the same screen coordinates that were dispatched, not ones relative to itself.
  t.app.Dispatch(Mouse(MouseAction::Press, 1, 2));
  EXPECT_EQ(t.app.GetFocus(), a);
  EXPECT_THAT(a->mice, ElementsAre(Mouse(MouseAction::Press, 1, 2)));

  // The corner belongs to the border and to neither item, so the flex passes the focus to its
  // marked item but hands the event to no probe.
  t.app.Dispatch(Mouse(MouseAction::Press, 0, 0));
  EXPECT_EQ(t.app.GetFocus(), b) << "the flex itself was pressed";
  EXPECT_TRUE(a->mice.size() == 1 && b->mice.empty());
}

}  // namespace
}  // namespace tui
