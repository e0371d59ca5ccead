// Midnight with the real program, on a fake wall clock (libfaketime) that the test moves:
// a tvk that shows today's list moves to the new day's, says so, and works on it from then
// on; one that shows another date stays there. Nothing waits for the real clock.
#include <gtest/gtest.h>

#include "tests/e2e/session.h"

namespace tvk::e2e {
namespace {

class Midnight : public Session {};

TEST_F(Midnight, TheDayPaneMovesToTheNewDayAndWorksOnIt) {
  StartAt("2026-12-17 23:59:58", "a\nb\n", "a\n", 60, 12);
  ExpectScreen({
      "┌ Day List · Thu 2026-12-17 ───────────────────────────────┐",
      "│   a                                                      │",
      "│                                                          │",
      "└──────────────────────────────────────────────────────────┘",
      "╔ Main List ═══════════════════════════════════════════════╗",
      "║•    a                                                    ║",
      "║     b                                                    ║",
      "║                                                          ║",
      "║                                                          ║",
      "║                                                          ║",
      "║                                                          ║",
      "╚══════════════════════════════════════════════════════════╝",
  });
  SetFakeTime("2026-12-18 00:00:01");
  ASSERT_TRUE(term_->WaitForText("Fri 2026-12-18"));
  ASSERT_TRUE(term_->WaitSettled());
  ExpectScreen({
      "┌ Day List · Fri 2026-12-18 ───────────────────────────────┐",
      "│                                                          │",
      "│                                                          │",
      "└──────────────────────────────────────────────────────────┘",
      "╔ Main List ═══════════════════════════════════════════════╗",
      "║   a                                                      ║",
      "║   b                                                      ║",
      "║                                                          ║",
      "║                                                          ║",
      "║                                                          ║",
      "║                                                          ║",
      "╚ a new day: the day pane shows Fri 2026-12-18 ════════════╝",
  });
  // Space plans the task on the new day's list; yesterday's file is as it was.
  Keys(" ");
  EXPECT_EQ(ReadFile(dir_ / "exec" / "20261218.txt"), "a\n");
  EXPECT_EQ(DayFile(), "a\n");
  Keys("[");
  EXPECT_EQ(Row(0), "┌ Day List · Thu 2026-12-17 · yesterday ───────────────────┐");
  ExpectQuitBy("q");
}

TEST_F(Midnight, AnotherDatesListStaysShown) {
  fs::create_directories(dir_ / "exec");
  WriteFile(dir_ / "exec" / "20261215.txt", "b\n");
  StartAt("2026-12-17 23:59:58", "a\nb\n", "a\n", 60, 12);
  Keys("[");
  EXPECT_EQ(Row(0), "┌ Day List · Tue 2026-12-15 · 2 days ago ──────────────────┐");
  SetFakeTime("2026-12-18 00:00:01");
  ASSERT_TRUE(term_->WaitForText("3 days ago"));
  ASSERT_TRUE(term_->WaitSettled());
  EXPECT_EQ(Row(0), "┌ Day List · Tue 2026-12-15 · 3 days ago ──────────────────┐");
  EXPECT_EQ(Row(1), "│   b                                                      │");
  Keys("t");
  EXPECT_EQ(Row(0), "┌ Day List · Fri 2026-12-18 ───────────────────────────────┐");
  EXPECT_FALSE(fs::exists(dir_ / "exec" / "20261218.txt"));
  ExpectQuitBy("q");
}

}  // namespace
}  // namespace tvk::e2e
