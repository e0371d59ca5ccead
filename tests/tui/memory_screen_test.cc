/*
 * Checks the screen that stands in for a terminal in memory: what Show makes visible, how Init and
 * Fini are counted, and how events are queued and polled. Drawing goes to a back surface, and the
 * shown rows and cursor change only when Show copies them.
 */
#include "tui/memory_screen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "tui/painter.h"

namespace tui {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// The cursor follows the same rule as the text: hiding it takes effect with the second Show.
TEST(MemoryScreenTest, ShowCopiesBackBufferAndCursor) {
  MemoryScreen screen(4, 2);
  EXPECT_EQ(screen.size(), (Size{4, 2}));
  Painter p(screen.surface());
  p.Text(0, 0, "ab", {});
  screen.ShowCursor(1, 1);
  screen.Show();
  // Drawing after Show does not reach the "terminal" until the next Show.
  p.Text(0, 1, "zz", {});
  screen.HideCursor();
  EXPECT_THAT(screen.ShownRows(), ElementsAre("ab  ", "    "));
  EXPECT_EQ(screen.shownCursor(), (std::pair{1, 1}));
  screen.Show();
  EXPECT_THAT(screen.ShownRows(), ElementsAre("ab  ", "zz  "));
  EXPECT_EQ(screen.shownCursor(), std::nullopt);
  EXPECT_EQ(screen.showCount(), 2);
}

// Calls to Fini are counted even when the screen is no longer active. A failed Init returns its
// message and leaves the screen inactive.
TEST(MemoryScreenTest, InitAndFiniAreRecorded) {
  MemoryScreen screen(1, 1);
  EXPECT_EQ(screen.Init(), std::nullopt);
  EXPECT_TRUE(screen.active());
  screen.Fini();
  screen.Fini();
  EXPECT_FALSE(screen.active());
  EXPECT_EQ(screen.initCount(), 1);
  EXPECT_EQ(screen.finiCount(), 2);

  screen.FailInit("no terminal");
  EXPECT_EQ(screen.Init(), "no terminal");
  EXPECT_FALSE(screen.active());
}

// Inject and PostEvent feed one queue. With a timeout of zero, an empty queue gives nullopt at
// once.
TEST(MemoryScreenTest, EventsComeOutInOrder) {
  MemoryScreen screen(1, 1);
  screen.Inject(KeyEvent{Key::Rune, 'j'});
  screen.PostEvent(WakeEvent{});
  EXPECT_EQ(screen.pending(), 2u);
  EXPECT_EQ(screen.PollEvent(0ms), Event(KeyEvent{Key::Rune, 'j'}));
  EXPECT_EQ(screen.PollEvent(0ms), Event(WakeEvent{}));
  EXPECT_EQ(screen.PollEvent(0ms), std::nullopt);
}

TEST(MemoryScreenTest, PollWakesForEventFromAnotherThread) {
  MemoryScreen screen(1, 1);
  // Either thread may come first: the event is then already queued, or it wakes the waiting poll.
  std::thread poster([&] { screen.PostEvent(KeyEvent{Key::Enter}); });
  // A long timeout: PollEvent returns as soon as the event is there.
  std::optional<Event> ev = screen.PollEvent(60s);
  poster.join();
  EXPECT_EQ(ev, Event(KeyEvent{Key::Enter}));
}

// The back surface is emptied as well, so the "x" drawn before is gone, and the program learns the
// new size through the queued event.
TEST(MemoryScreenTest, ResizeChangesSizeAndQueuesEvent) {
  MemoryScreen screen(4, 2);
  screen.surface().at(0, 0).text = "x";
  screen.Resize(6, 3);
  EXPECT_EQ(screen.size(), (Size{6, 3}));
  EXPECT_EQ(screen.surface().size(), (Size{6, 3}));
  EXPECT_EQ(screen.surface().RowText(0), "      ");
  EXPECT_EQ(screen.PollEvent(0ms), Event(ResizeEvent{Size{6, 3}}));
}

TEST(MemoryScreenTest, MouseFlag) {
  MemoryScreen screen(1, 1);
  EXPECT_FALSE(screen.mouseEnabled());
  screen.EnableMouse(true);
  EXPECT_TRUE(screen.mouseEnabled());
}

}  // namespace
}  // namespace tui
