// What a pane leaves out (its filter, H) held against what changes under it: another
// program's version, midnight, edits, clicks and the other pane's selection. The sessions
// of the keys themselves are in tests/e2e/view_test.cc.
#include <chrono>
#include <cstdio>
#include <string>

#include "tests/tvk/ui_fixture.h"

namespace tvk::testing {
namespace {

using namespace std::chrono_literals;

class ViewTest : public UiFixture {
 protected:
  std::string SelectedMainTask() const {
    tasks::TodoTaskPtr task =
        ui_->pane(tovik::Side::Main).SelectedTask(todos_->List(tovik::Side::Main));
    return task ? task->Todo : "<none>";
  }
  std::string SelectedDayTask() const {
    tasks::TodoTaskPtr task =
        ui_->pane(tovik::Side::Day).SelectedTask(todos_->List(tovik::Side::Day));
    return task ? task->Todo : "<none>";
  }
  std::string Status() const { return ui_->pane(tovik::Side::Main).widget()->footer(); }
};

TEST_F(ViewTest, TheFilterHoldsForAnotherProgramsVersion) {
  Start("alpha @x\nbravo\ncharlie @x\n", "");
  Keys("f");
  Type("@x");
  Keys("<ret>j");
  ASSERT_EQ(SelectedMainTask(), "charlie");
  Pass(2s);
  Outside("zulu @x\nyankee\nalpha @x\nbravo\ncharlie @x\n");
  Tick();
  EXPECT_NE(RowOf("zulu"), -1);
  EXPECT_EQ(RowOf("yankee"), -1);
  EXPECT_EQ(RowOf("bravo"), -1);
  EXPECT_NE(RowOf("Main List · @x · 3 of 5"), -1) << Row(RowOf("Main List"));
  // The selection stays on its task, a row further down now.
  EXPECT_EQ(SelectedMainTask(), "charlie");
  EXPECT_EQ(MainRow(), 2);
}

TEST_F(ViewTest, AtMidnightTheTasksThatWaitedForTodayComeIntoView) {
  // The fixture's day is 2026-12-17.
  Start("plan trip t:2026-12-18\nbuy milk\n", "");
  Keys("H");
  EXPECT_EQ(RowOf("plan trip"), -1);
  EXPECT_NE(RowOf("Main List · 1 hidden"), -1);
  ASSERT_EQ(SelectedMainTask(), "buy milk");
  Pass(24h);
  Tick();
  EXPECT_NE(RowOf("plan trip"), -1);
  EXPECT_NE(RowOf("Main List · 0 hidden"), -1);
  // The task that came in above the selection does not take it.
  EXPECT_EQ(SelectedMainTask(), "buy milk");
  EXPECT_EQ(MainRow(), 1);
}

TEST_F(ViewTest, AnEditThatLeavesTheFilterStaysInViewUntilTheFilterIsSetAgain) {
  Start("call mom @phone\ncall bank @phone\nbuy milk\n", "");
  Keys("f");
  Type("@phone");
  Keys("<ret>c<c-u>");
  Type("@home");
  Keys("<ret>");
  EXPECT_EQ(MainFile(), "call mom @home\ncall bank @phone\nbuy milk\n");
  // Still there and selected, and the notice says why.
  EXPECT_NE(RowOf("call mom"), -1);
  EXPECT_EQ(SelectedMainTask(), "call mom");
  EXPECT_NE(Status().find("'call mom' does not match: shown until the next f or H"),
            std::string::npos)
      << Status();
  // The same filter set again leaves it out; the selection goes to the next task shown.
  Keys("f<ret>");
  EXPECT_EQ(RowOf("call mom"), -1);
  EXPECT_EQ(SelectedMainTask(), "call bank");
}

TEST_F(ViewTest, ClicksAndDeletesActOnTheRowsShown) {
  Start("a @x\nb\nc @x\nd @x\n", "");
  Keys("f");
  Type("@x");
  Keys("<ret>");
  const int y = RowOf("d");
  ASSERT_NE(y, -1);
  Click(Find(y, "d"), y);
  EXPECT_EQ(SelectedMainTask(), "d");
  Keys("k");
  Keys("D");
  EXPECT_EQ(MainFile(), "a @x\nb\nd @x\n");
  EXPECT_NE(RowOf("Main List · @x · 2 of 3"), -1);
}

TEST_F(ViewTest, ASelectionDoesNotMirrorToATwinTheOtherPaneLeavesOut) {
  Start("a\nb\nc\n", "a\nx b\nc\n");
  // The day pane hides the done twin of b.
  Keys("<tab>H<tab>");
  ASSERT_EQ(SelectedDayTask(), "a");
  Keys("j");
  EXPECT_EQ(SelectedMainTask(), "b");
  EXPECT_EQ(SelectedDayTask(), "a");
  Keys("j");
  EXPECT_EQ(SelectedDayTask(), "c");
}

TEST_F(ViewTest, BothListsReadAgainKeepBothSelectionsOnTheirTwins) {
  Start("a @x\nb\nc @x\n", "a @x\nc @x\n");
  Keys("f");
  Type("@x");
  Keys("<ret><tab>j");
  ASSERT_EQ(SelectedDayTask(), "c");
  ASSERT_EQ(SelectedMainTask(), "c");
  // Another program puts tasks above c in both lists; the day pane, shown first, mirrors
  // its selection into the main pane before that pane is shown its new list.
  Pass(2s);
  WriteFile(dayPath_ + ".new", "z @x\na @x\nc @x\n");
  ASSERT_EQ(std::rename((dayPath_ + ".new").c_str(), dayPath_.c_str()), 0);
  Outside("y @x\nz @x\na @x\nb\nc @x\n");
  Tick();
  ASSERT_NE(RowOf("y"), -1);
  EXPECT_EQ(SelectedDayTask(), "c");
  EXPECT_EQ(SelectedMainTask(), "c");
}

TEST_F(ViewTest, EachPaneHasItsOwnFilter) {
  Start("a @x\nb\n", "a @x\nb\n");
  Keys("f");
  Type("@x");
  Keys("<ret>");
  EXPECT_NE(RowOf("Main List · @x · 1 of 2"), -1);
  EXPECT_NE(RowOf("┌ Day List · "), -1);
  EXPECT_EQ(RowOf("Day List · @x"), -1);
  Keys("<tab>f");
  Type("-@x");
  Keys("<ret>");
  EXPECT_NE(RowOf("Day List · Thu 2026-12-17 · -@x · 1 of 2"), -1) << Row(0);
  // The f prompt starts from the pane's own filter.
  Keys("<tab>f");
  EXPECT_NE(RowOf("@x"), -1);
}

}  // namespace
}  // namespace tvk::testing
