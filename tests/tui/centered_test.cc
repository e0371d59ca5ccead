// An overlay's frame: a box of a preferred size in the middle, never past the frame, and no
// mouse event through to what lies beneath.
#include "tui/centered.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/tui/widget_probe.h"
#include "tui/pages.h"

namespace tui {
namespace {

using testing::AppOnMemoryScreen;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::MakeProbe;
using testing::Mouse;
using testing::Probe;
using testing::Rune;

struct PlaceCase {
  Rect area;
  Size preferred;
  Rect want;
};

TEST(CenteredTest, PlacesTheBoxInTheMiddleAndNeverPastTheArea) {
  const PlaceCase cases[] = {
      // The prompt, 80 by 3: the odd cell of a margin goes right and down.
      {{0, 0, 81, 24}, {80, 3}, {0, 10, 80, 3}},
      {{0, 0, 83, 25}, {80, 3}, {1, 11, 80, 3}},
      {{0, 0, 100, 30}, {80, 3}, {10, 13, 80, 3}},
      // Narrower or lower than the box: the box takes the area's size there.
      {{0, 0, 40, 12}, {80, 3}, {0, 4, 40, 3}},
      {{0, 0, 60, 2}, {80, 3}, {0, 0, 60, 2}},
      // The help, 80 by 30.
      {{0, 0, 120, 40}, {80, 30}, {20, 5, 80, 30}},
      {{0, 0, 80, 30}, {80, 30}, {0, 0, 80, 30}},
      {{0, 0, 50, 15}, {80, 30}, {0, 0, 50, 15}},
      {{0, 0, 100, 24}, {80, 30}, {10, 0, 80, 24}},
      {{5, 2, 10, 4}, {4, 2}, {8, 3, 4, 2}},
      {{0, 0, 0, 0}, {80, 3}, {0, 0, 0, 0}},
  };
  for (const PlaceCase& c : cases) {
    EXPECT_EQ(Centered::Place(c.area, c.preferred), c.want)
        << c.area.width << "x" << c.area.height << " for " << c.preferred.width << "x"
        << c.preferred.height;
  }
}

// A base page of dots with a frame over it holding a box of '#'.
struct Overlay {
  Overlay(int width, int height, Size box) : t(width, height) {
    auto pages = std::make_unique<Pages>();
    base = pages->AddPage("base", MakeProbe("base", '.'), true, true);
    auto owned = MakeProbe("box", '#');
    this->box = owned.get();
    frame =
        pages->AddPage("overlay", std::make_unique<Centered>(std::move(owned), box), true, true);
    t.app.SetRoot(std::move(pages));
  }
  AppOnMemoryScreen t;
  Probe* base = nullptr;
  Probe* box = nullptr;
  Centered* frame = nullptr;
};

TEST(CenteredTest, DrawsTheBoxAndLeavesWhatLiesAroundIt) {
  Overlay o(7, 5, {3, 1});
  EXPECT_THAT(o.t.Draw(), ElementsAre(".......",  //
                                      ".......",  //
                                      "..###..",  //
                                      ".......",  //
                                      "......."));
  Overlay small(4, 2, {6, 3});
  EXPECT_THAT(small.t.Draw(), ElementsAre("####", "####"));
}

TEST(CenteredTest, TheFocusAndKeysGoToTheBox) {
  Overlay o(10, 5, {4, 1});
  o.t.Draw();
  EXPECT_EQ(o.t.app.GetFocus(), o.box);
  o.t.app.Dispatch(Rune(U'x'));
  EXPECT_THAT(o.box->keys, ElementsAre(Rune(U'x')));
  EXPECT_THAT(o.base->keys, IsEmpty());
}

TEST(CenteredTest, NoMouseEventReachesWhatLiesBeneath) {
  Overlay o(10, 5, {4, 1});
  o.t.Draw();
  EXPECT_TRUE(o.frame->HandleMouse(Mouse(MouseAction::Press, 0, 0)));
  EXPECT_TRUE(o.frame->HandleMouse(Mouse(MouseAction::Press, 2, 2))) << "just left of the box";
  o.t.app.Dispatch(Mouse(MouseAction::Press, 9, 4));
  o.t.app.Dispatch(Mouse(MouseAction::Release, 9, 4));
  EXPECT_THAT(o.base->mice, IsEmpty());
  EXPECT_EQ(o.t.app.GetFocus(), o.box);
  EXPECT_TRUE(o.frame->HandleMouse(Mouse(MouseAction::Press, 3, 2)));
  EXPECT_THAT(o.box->mice, ElementsAre(Mouse(MouseAction::Press, 3, 2)));
}

}  // namespace
}  // namespace tui
