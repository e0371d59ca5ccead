/*
 * Puts a page stack at the root of an application over an in-memory screen and checks what it
 * draws, what its lookups return and where mouse events go. The fixture gives the stack to the
 * application but keeps raw pointers to it and to two probes, so a test can change the stack and
 * then draw or dispatch through the application. The probes draw one letter each and write the
 * events they get into a shared journal, whose order shows which page was asked first.
 */
#include "tui/pages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tui/widget_probe.h"
#include "tui/grid.h"

namespace tui {
namespace {

using testing::AppOnMemoryScreen;
using ::testing::ElementsAre;
using testing::MakeProbe;
using testing::Mouse;
using testing::Probe;

// A page stack as the root of an application over a 6x3 screen: a full base page "a" and a
// box page "b" in the middle row (a grid, so "a" shows around it).
class PagesTest : public ::testing::Test {
 protected:
  PagesTest() : t(6, 3) {
    auto owned = std::make_unique<Pages>();
    // Taken before SetRoot moves the owner away; the application then keeps the pages alive for
    // these raw pointers.
    pages = owned.get();
    a = pages->AddPage("a", MakeProbe("a", 'a', &journal), true, true);
    // Zero tracks share what the fixed ones leave: of 6 columns the middle takes 2 and of 3 rows
    // it takes 1, so "b" covers columns 2 and 3 of row 1.
    auto grid = std::make_unique<Grid>(std::vector<int>{0, 1, 0}, std::vector<int>{0, 2, 0});
    b = grid->AddItem(MakeProbe("b", 'b', &journal), 1, 1, 1, 1, true);
    // The last argument leaves "b" hidden, so tests that need it on screen call ShowPage first.
    pages->AddPage("b", std::move(grid), true, false);
    t.app.SetRoot(std::move(owned));
  }

  // Declared before t, so it is destroyed after the application whose probes hold its address.
  std::vector<std::string> journal;
  AppOnMemoryScreen t;
  Pages* pages = nullptr;
  Probe* a = nullptr;
  Probe* b = nullptr;
};

TEST_F(PagesTest, DrawsVisiblePagesInOrderLaterOnTop) {
  EXPECT_THAT(t.Draw(), ElementsAre("aaaaaa", "aaaaaa", "aaaaaa"));
  pages->ShowPage("b");
  EXPECT_THAT(t.Draw(), ElementsAre("aaaaaa", "aabbaa", "aaaaaa"));
  EXPECT_EQ(pages->FrontPageName(), "b");

  // "a" brought to the front covers "b" entirely.
  pages->SendToFront("a");
  EXPECT_THAT(pages->PageNames(), ElementsAre("b", "a"));
  EXPECT_THAT(t.Draw(), ElementsAre("aaaaaa", "aaaaaa", "aaaaaa"));

  pages->SendToBack("a");
  // With "a" hidden nothing paints around the box, so those cells come out blank.
  pages->HidePage("a");
  EXPECT_THAT(t.Draw(), ElementsAre("      ", "  bb  ", "      "));
  EXPECT_FALSE(pages->IsVisible("a"));
}

TEST_F(PagesTest, SwitchToPageShowsOnlyThatPage) {
  pages->ShowPage("b");
  pages->SwitchToPage("a");
  EXPECT_TRUE(pages->IsVisible("a"));
  EXPECT_FALSE(pages->IsVisible("b"));
  EXPECT_EQ(pages->FrontPageName(), "a");
}

TEST_F(PagesTest, PageWithoutResizeKeepsItsOwnRectangle) {
  auto small = MakeProbe("c", 'c');
  small->SetRect(Rect{4, 0, 2, 1});
  pages->AddPage("c", std::move(small), false, true);
  EXPECT_THAT(t.Draw(), ElementsAre("aaaacc", "aaaaaa", "aaaaaa"));
}

TEST_F(PagesTest, AddingAPageWithTheSameNameReplacesAndRetiresTheOldOne) {
  int destroyed = 0;
  a->CountDestruction(&destroyed);
  Probe* fresh = pages->AddPage("a", MakeProbe("a2", 'z'), true, true);
  EXPECT_EQ(pages->GetPage("a"), fresh);
  // The replacement goes on top instead of taking the old place, which turns the order "a", "b"
  // into "b", "a".
  EXPECT_THAT(pages->PageNames(), ElementsAre("b", "a"));
  EXPECT_EQ(destroyed, 0) << "kept alive until the current event is over";
  // Any event will do here: the retired page is destroyed when the dispatch ends.
  t.app.Dispatch(WakeEvent{});
  EXPECT_EQ(destroyed, 1);
  EXPECT_THAT(t.Draw(), ElementsAre("zzzzzz", "zzzzzz", "zzzzzz"));
}

TEST_F(PagesTest, RemovePageAndLookups) {
  EXPECT_TRUE(pages->HasPage("b"));
  EXPECT_TRUE(pages->RemovePage("b"));
  EXPECT_FALSE(pages->HasPage("b"));
  EXPECT_EQ(pages->GetPage("b"), nullptr);
  EXPECT_FALSE(pages->RemovePage("b"));
  EXPECT_FALSE(pages->RemovePage("nothing"));
  pages->ShowPage("nothing");  // no such page: nothing happens
  EXPECT_THAT(pages->PageNames(), ElementsAre("a"));
}

TEST_F(PagesTest, MouseGoesToTheTopmostPageThatTakesIt) {
  pages->ShowPage("b");
  t.app.Draw();
  a->ConsumeMouse(true);
  b->ConsumeMouse(true);
  // Column 2 of row 1 is the box's left cell; (0, 0) lies in an empty track of its grid.
  t.app.Dispatch(Mouse(MouseAction::Wheel, 2, 1, MouseButton::WheelDown));
  t.app.Dispatch(Mouse(MouseAction::Wheel, 0, 0, MouseButton::WheelDown));
  EXPECT_THAT(journal, ElementsAre("b mouse", "a mouse"))
      << "over the box only the box; beside it the page beneath";

  journal.clear();
  b->ConsumeMouse(false);
  t.app.Dispatch(Mouse(MouseAction::Wheel, 2, 1, MouseButton::WheelDown));
  EXPECT_THAT(journal, ElementsAre("b mouse", "a mouse")) << "not taken: passed down";

  journal.clear();
  pages->HidePage("b");
  t.app.Dispatch(Mouse(MouseAction::Wheel, 2, 1, MouseButton::WheelDown));
  EXPECT_THAT(journal, ElementsAre("a mouse")) << "a hidden page sees nothing";
}

}  // namespace
}  // namespace tui
