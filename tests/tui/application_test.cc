/*
 * Runs the application loop and its event dispatch against a screen held in memory, with probe
 * widgets that record the keys and mouse events reaching them. Tests of the loop queue their input
 * first and then call Run, which blocks until Ctrl-C or Stop ends it, so a test that forgets both
 * would hang. Tests of the cursor and the mouse leave Run out: they call Draw once to lay the
 * widgets out and then look at the screen or hand events to Dispatch themselves.
 */
#include "tui/application.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/tui/widget_probe.h"
#include "tui/flex.h"

namespace tui {
namespace {

using std::chrono::milliseconds;
using testing::AppOnMemoryScreen;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using testing::MakeProbe;
using testing::Mouse;
using testing::Probe;
using testing::Rune;

TEST(RunTest, DrawsHandlesQueuedEventsAndStopsOnCtrlC) {
  AppOnMemoryScreen t(3, 2);
  Probe* probe = t.SetRoot(MakeProbe("p", 'p'));
  t.screen->Inject(Rune(U'a'));
  t.screen->Inject(Rune(U'c', Mod::Ctrl));
  t.screen->Inject(Rune(U'b'));  // after the stop: never handled

  EXPECT_EQ(t.app.Run(), std::nullopt);
  // Ctrl-C is taken by the loop itself, so the probe has seen only the a before it.
  EXPECT_THAT(probe->keys, ElementsAre(Rune(U'a')));
  EXPECT_THAT(t.screen->ShownRows(), ElementsAre("ppp", "ppp"));
  EXPECT_EQ(t.screen->initCount(), 1);
  EXPECT_EQ(t.screen->finiCount(), 1);
  EXPECT_FALSE(t.screen->active());
  // The b queued behind Ctrl-C is still there, since the loop reads nothing more once it is
  // stopped.
  EXPECT_EQ(t.screen->pending(), 1u);
}

// Only Ctrl with no other modifier suspends. One suspension is counted for the two z keys, and
// initCount stays at 1 because coming back doesn't initialise the screen a second time.
TEST(RunTest, CtrlZSuspendsBeforeAnyWidgetSeesItAndTheLoopGoesOn) {
  AppOnMemoryScreen t(3, 2);
  Probe* probe = t.SetRoot(MakeProbe("p", 'p'));
  t.screen->Inject(Rune(U'z', Mod::Ctrl));
  t.screen->Inject(Rune(U'z', Mod::Ctrl | Mod::Alt));  // not Ctrl-Z: the widgets get it
  t.screen->Inject(Rune(U'a'));
  t.screen->Inject(Rune(U'c', Mod::Ctrl));

  EXPECT_EQ(t.app.Run(), std::nullopt);
  EXPECT_EQ(t.screen->suspendCount(), 1);
  EXPECT_THAT(probe->keys, ElementsAre(Rune(U'z', Mod::Ctrl | Mod::Alt), Rune(U'a')));
  EXPECT_EQ(t.screen->initCount(), 1);
}

TEST(RunTest, StopFromAHandlerEndsTheLoopAndGivesTheTerminalBack) {
  AppOnMemoryScreen t(3, 2);
  auto root = MakeProbe("p");
  root->SetInputCapture([&](const KeyEvent& ev) -> std::optional<KeyEvent> {
    if (ev == Rune(U'q')) t.app.Stop();
    // Returning the event passes it on to the probe, so q is still recorded although the loop has
    // already been told to stop.
    return ev;
  });
  // The probe is moved into the application here, so the capture has to be set before, and later
  // checks go through the returned pointer.
  Probe* probe = t.SetRoot(std::move(root));
  t.screen->Inject(Rune(U'q'));
  t.screen->Inject(Rune(U'x'));

  EXPECT_EQ(t.app.Run(), std::nullopt);
  EXPECT_THAT(probe->keys, ElementsAre(Rune(U'q')));
  EXPECT_EQ(t.screen->finiCount(), 1);
  EXPECT_FALSE(t.screen->active());
}

// Keys that waited in the queue while a frame was drawn were typed before it showed; a key
// read after it was shown was typed on it.
TEST(RunTest, TellsWhichFramesTheUserHadSeenWhenAKeyWasRead) {
  AppOnMemoryScreen t(3, 2);
  std::vector<std::pair<char32_t, uint64_t>> seen;
  auto root = MakeProbe("p");
  root->SetInputCapture([&](const KeyEvent& ev) -> std::optional<KeyEvent> {
    seen.emplace_back(ev.ch, t.app.FramesSeenByEvent());
    // Queues c in the middle of handling b, so that it is already waiting when the frame following
    // b is drawn.
    if (ev.ch == U'b') t.screen->Inject(Rune(U'c'));
    if (ev.ch == U'c') t.app.Stop();
    return ev;
  });
  t.SetRoot(std::move(root));
  t.screen->Inject(Rune(U'a'));
  t.screen->Inject(Rune(U'b'));

  ASSERT_EQ(t.app.Run(), std::nullopt);
  // The first frame showed with a and b waiting: a was typed before any frame showed, b
  // before the frame drawn after a. c came while b was handled, so before b's frame.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], std::make_pair(U'a', uint64_t{0}));
  EXPECT_EQ(seen[1], std::make_pair(U'b', uint64_t{1}));
  // Three frames have been shown when c is read: the first, the one after a and the one after b.
  // The third came after c was queued, so the count is 2.
  EXPECT_EQ(seen[2], std::make_pair(U'c', uint64_t{2}));
}

TEST(RunTest, GivesTheReasonWhenTheTerminalCannotBeUsed) {
  AppOnMemoryScreen t(3, 2);
  t.app.SetRoot(MakeProbe("p", 'p'));
  t.screen->FailInit("not a terminal");
  // Run returns an optional text: empty after a normal stop, the reason when the screen could not
  // be started. Nothing may have been drawn in that case.
  EXPECT_EQ(t.app.Run(), "not a terminal");
  EXPECT_EQ(t.screen->showCount(), 0);
}

TEST(RunTest, RedrawsAtTheNewSizeAfterAResize) {
  AppOnMemoryScreen t(3, 2);
  Probe* probe = t.SetRoot(MakeProbe("p", 'p'));
  t.screen->Resize(5, 1);
  t.screen->Inject(Rune(U'c', Mod::Ctrl));
  ASSERT_EQ(t.app.Run(), std::nullopt);
  // Ctrl-C stops before the redraw that would follow it, so the last picture is the
  // one after the resize.
  EXPECT_THAT(t.screen->ShownRows(), ElementsAre("ppppp"));
  EXPECT_EQ(probe->rect(), (Rect{0, 0, 5, 1}));
}

TEST(RunTest, MouseReportingOnlyWhenAsked) {
  for (bool asked : {false, true}) {
    AppOnMemoryScreen t(3, 2);
    // Empty until the capture runs, so a key that never arrived fails the comparison even in the
    // round that expects false.
    std::optional<bool> reporting;
    auto root = MakeProbe("p");
    root->SetInputCapture([&](const KeyEvent& ev) -> std::optional<KeyEvent> {
      // Read while the loop is running, because the screen is given back by the time Run returns.
      reporting = t.screen->mouseEnabled();
      return ev;
    });
    t.app.SetRoot(std::move(root));
    if (asked) t.app.EnableMouse(true);
    t.screen->Inject(Rune(U'a'));
    t.screen->Inject(Rune(U'c', Mod::Ctrl));
    ASSERT_EQ(t.app.Run(), std::nullopt);
    EXPECT_EQ(reporting, asked);
  }
}

TEST(RunTest, TickerRunsOnTheLoopUntilItStopsIt) {
  AppOnMemoryScreen t(3, 2);
  t.app.SetRoot(MakeProbe("p"));
  int ticks = 0;
  // No input is queued, so the Stop in the third tick is the only way out of Run. The returned
  // bool tells the loop whether to draw again.
  t.app.SetTicker(milliseconds(1), [&] {
    if (++ticks == 3) t.app.Stop();
    return false;
  });
  ASSERT_EQ(t.app.Run(), std::nullopt);
  EXPECT_EQ(ticks, 3);
  // Only the first frame: no tick asked for another.
  EXPECT_EQ(t.app.FramesShown(), 1u);
}

TEST(RunTest, ATickThatChangedSomethingIsDrawn) {
  AppOnMemoryScreen t(3, 2);
  t.app.SetRoot(MakeProbe("p"));
  int ticks = 0;
  t.app.SetTicker(milliseconds(1), [&] {
    if (++ticks == 3) t.app.Stop();
    return ticks == 1;
  });
  ASSERT_EQ(t.app.Run(), std::nullopt);
  // The first frame and one more after tick 1, which alone returned true.
  EXPECT_EQ(t.app.FramesShown(), 2u);
}

TEST(RunTest, InputIsPendingUntilTheLoopHandlesIt) {
  AppOnMemoryScreen t(3, 2);
  auto root = MakeProbe("p");
  // Every key the probe sees records whether another was still waiting behind it.
  std::vector<bool> pending;
  root->SetInputCapture([&](const KeyEvent& ev) -> std::optional<KeyEvent> {
    pending.push_back(t.app.InputPending());
    if (ev.ch == U'q') t.app.Stop();
    return ev;
  });
  t.app.SetRoot(std::move(root));
  EXPECT_FALSE(t.app.InputPending());
  t.screen->Inject(Rune(U'a'));
  t.screen->Inject(Rune(U'q'));
  ASSERT_EQ(t.app.Run(), std::nullopt);
  // The a still has q waiting behind it. The event being handled doesn't count itself, so q sees
  // nothing pending.
  EXPECT_THAT(pending, ::testing::ElementsAre(true, false));
  EXPECT_FALSE(t.app.InputPending());
}

TEST(DrawTest, ShowsTheCursorWhereTheFocusedWidgetWantsIt) {
  AppOnMemoryScreen t(6, 3);
  auto flex = std::make_unique<Flex>(FlexDirection::LeftToRight);
  // The last argument gives a the focus at the start, so its cursor is the one shown by the first
  // Draw.
  Probe* a = flex->AddItem(MakeProbe("a"), 0, 1, true);
  Probe* b = flex->AddItem(MakeProbe("b"), 0, 1, false);
  a->SetCursor(std::pair{1, 2});
  t.app.SetRoot(std::move(flex));
  t.app.Draw();
  EXPECT_EQ(t.screen->shownCursor(), (std::pair{1, 2}));

  t.app.SetFocus(b);
  t.app.Draw();
  // Now b has the focus and wants no cursor, so the one left by a must be hidden and not stay at
  // 1, 2.
  EXPECT_EQ(t.screen->shownCursor(), std::nullopt);

  // Columns on a screen six wide run from 0 to 5, so 6 is the first one outside.
  b->SetCursor(std::pair{6, 0});  // just off the screen
  t.app.Draw();
  EXPECT_EQ(t.screen->shownCursor(), std::nullopt);
}

// ---- clicks made from presses and releases ----

struct Step {
  MouseAction action;
  int x, y;
  // Milliseconds since the start of the sequence, not since the step before.
  int atMs;
};

struct ClickCase {
  // Serves both as the failure message and, through CaseName, as the source of the test's name.
  const char* what;
  std::vector<Step> steps;
  std::vector<MouseAction> made;  // the Click and DoubleClick events the widget got
};

class ClickTest : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ClickTest, MadeFromPressAndReleaseAtOnePlace) {
  const ClickCase& c = GetParam();
  AppOnMemoryScreen t(10, 5);
  Probe* probe = t.SetRoot(MakeProbe("p"));
  t.app.Draw();
  // Times are passed in with each event, so the half-second limit is tested without waiting or
  // depending on how fast the test runs.
  Application::Clock::time_point start{};
  for (const Step& s : c.steps) {
    t.app.Dispatch(Mouse(s.action, s.x, s.y), start + milliseconds(s.atMs));
  }
  std::vector<MouseAction> made;
  // The probe also records the raw presses, releases and moves, so only the made events are picked
  // out for the comparison.
  for (const MouseEvent& ev : probe->mice) {
    if (ev.action == MouseAction::Click || ev.action == MouseAction::DoubleClick) {
      made.push_back(ev.action);
    }
  }
  EXPECT_THAT(made, ElementsAreArray(c.made)) << c.what;
}

// Short names that keep each step of the table below on one line.
constexpr MouseAction P = MouseAction::Press, R = MouseAction::Release, M = MouseAction::Move,
                      C = MouseAction::Click, D = MouseAction::DoubleClick;

// Moving off the pressed cell cancels the click even if the pointer returns before the release.
// Between two clicks only the time counts here, not the place: 2, 1 followed by 5, 3 still makes a
// double click. Releases at 10 and 310 ms are 300 apart and give C, D; at 10 and 610 they are 600
// apart and give C, C. A double click uses up its first click, so a third one 100 ms later is a
// plain Click again.
INSTANTIATE_TEST_SUITE_P(
    Sequences, ClickTest,
    ::testing::Values(ClickCase{"press and release", {{P, 2, 1, 0}, {R, 2, 1, 50}}, {C}},
                      ClickCase{"released elsewhere", {{P, 2, 1, 0}, {R, 3, 1, 50}}, {}},
                      ClickCase{"moved away and back",
                                {{P, 2, 1, 0}, {M, 3, 1, 10}, {M, 2, 1, 20}, {R, 2, 1, 30}},
                                {}},
                      ClickCase{"release without press", {{R, 2, 1, 0}}, {}},
                      ClickCase{"second within half a second",
                                {{P, 2, 1, 0}, {R, 2, 1, 10}, {P, 2, 1, 300}, {R, 2, 1, 310}},
                                {C, D}},
                      ClickCase{"second on another row",
                                {{P, 2, 1, 0}, {R, 2, 1, 10}, {P, 5, 3, 200}, {R, 5, 3, 210}},
                                {C, D}},
                      ClickCase{"second after half a second",
                                {{P, 2, 1, 0}, {R, 2, 1, 10}, {P, 2, 1, 600}, {R, 2, 1, 610}},
                                {C, C}},
                      ClickCase{"third click starts anew",
                                {{P, 2, 1, 0},
                                 {R, 2, 1, 10},
                                 {P, 2, 1, 100},
                                 {R, 2, 1, 110},
                                 {P, 2, 1, 200},
                                 {R, 2, 1, 210}},
                                {C, D, C}}),
    [](const ::testing::TestParamInfo<ClickCase>& info) {
      // gtest takes only letters, digits and underscores in these names, and the descriptions
      // contain spaces.
      return testing::CaseName(info.param.what);
    });

TEST(MouseTest, PressAndReleaseReachTheWidgetBeforeTheClick) {
  AppOnMemoryScreen t(4, 2);
  Probe* probe = t.SetRoot(MakeProbe("p"));
  t.app.Draw();
  t.app.Dispatch(Mouse(MouseAction::Press, 1, 1));
  t.app.Dispatch(Mouse(MouseAction::Release, 1, 1));
  // The order matters: the Click is added after the release that completes it, and doesn't replace
  // either raw event.
  EXPECT_THAT(probe->mice,
              ElementsAre(Mouse(MouseAction::Press, 1, 1), Mouse(MouseAction::Release, 1, 1),
                          Mouse(MouseAction::Click, 1, 1)));
}

// The two probes share four columns equally, so x = 3 lies in b while the focus is on a.
TEST(MouseTest, WheelGoesToTheWidgetUnderThePointerAndMakesNoClick) {
  AppOnMemoryScreen t(4, 2);
  auto flex = std::make_unique<Flex>(FlexDirection::LeftToRight);
  Probe* a = flex->AddItem(MakeProbe("a"), 0, 1, true);
  Probe* b = flex->AddItem(MakeProbe("b"), 0, 1, false);
  t.app.SetRoot(std::move(flex));
  t.app.Draw();
  // As a terminal reports it: a press of a wheel button, sometimes followed by a release.
  t.app.Dispatch(Mouse(MouseAction::Press, 3, 0, MouseButton::WheelDown));
  // This release is dropped: b records no event for it, and no click is made from the pair.
  t.app.Dispatch(Mouse(MouseAction::Release, 3, 0, MouseButton::WheelDown));
  t.app.Dispatch(Mouse(MouseAction::Wheel, 3, 1, MouseButton::WheelUp));
  // The press of a wheel button arrives as a Wheel action with its button kept, the same form as
  // the event sent as Wheel from the start.
  EXPECT_THAT(b->mice, ElementsAre(Mouse(MouseAction::Wheel, 3, 0, MouseButton::WheelDown),
                                   Mouse(MouseAction::Wheel, 3, 1, MouseButton::WheelUp)));
  EXPECT_THAT(a->mice, IsEmpty());
  EXPECT_EQ(t.app.GetFocus(), a) << "the wheel does not move the focus";
}

}  // namespace
}  // namespace tui
