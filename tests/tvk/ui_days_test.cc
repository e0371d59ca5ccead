// The day pane over the days: its title names the date, [ ] t move between day lists, the
// start-up says what an earlier list left open, the main pane marks planned tasks, and a
// pane that shows today's list moves on at midnight, never under a key typed before it.
// Time passes on the program's own clocks; nothing sleeps.
#include <gmock/gmock.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <string>

#include "tests/tvk/ui_fixture.h"

namespace tvk::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// The fixture starts at noon UTC on Thu 2026-12-17; the day changes twelve hours later.
class DaysTest : public UiFixture {
 protected:
  void SetUp() override {
    if (const char* tz = getenv("TZ")) savedTZ_ = tz;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    UiFixture::TearDown();
    if (savedTZ_) {
      setenv("TZ", savedTZ_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  std::string Status() const { return Row(29); }
  // The day pane's title, without the border around it.
  std::string Title() const {
    std::string row = Row(0);
    row = row.substr(row.find(' ') + 1);
    return row.substr(0, row.find(" \u2500") < row.find(" \u2550") ? row.find(" \u2500")
                                                                     : row.find(" \u2550"));
  }
  std::vector<std::string> ExecNames() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ / "exec")) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::optional<std::string> savedTZ_;
};

TEST_F(DaysTest, TitleNamesTheDateAndBracketsMoveOverDaysWithGaps) {
  Start("a\nb\nc\nd\n", "");
  WriteFile(dir_ / "exec" / "20261216.txt", "b\n");
  WriteFile(dir_ / "exec" / "20261214.txt", "c\n");
  WriteFile(dir_ / "exec" / "20261209.txt", "d\n");
  EXPECT_EQ(Title(), "Day List · Thu 2026-12-17");
  Keys("[");
  EXPECT_EQ(Title(), "Day List · Wed 2026-12-16 · yesterday");
  EXPECT_THAT(Row(1), HasSubstr("b"));
  Keys("[");
  EXPECT_EQ(Title(), "Day List · Mon 2026-12-14 · 3 days ago");
  Keys("[");
  EXPECT_EQ(Title(), "Day List · Wed 2026-12-09 · 8 days ago");
  Keys("[");
  EXPECT_EQ(Title(), "Day List · Wed 2026-12-09 · 8 days ago");
  EXPECT_THAT(Status(), HasSubstr("no earlier day list"));
  Keys("]");
  EXPECT_EQ(Title(), "Day List · Mon 2026-12-14 · 3 days ago");
  Keys("t");
  EXPECT_EQ(Title(), "Day List · Thu 2026-12-17");
  Keys("]");
  EXPECT_THAT(Status(), HasSubstr("no later day list: this is today's"));
  // From the main pane as well, and ] ends at today's list, which has no file.
  Keys("[[]]");
  EXPECT_EQ(Title(), "Day List · Thu 2026-12-17");
  EXPECT_THAT(ExecNames(), ::testing::ElementsAre("20261209.txt", "20261214.txt", "20261216.txt"));
  // The day pane's commands work on the list shown.
  Keys("[<tab>x");
  EXPECT_EQ(ReadFile(dir_ / "exec" / "20261216.txt"), "x b\n");
  EXPECT_EQ(MainFile(), "a\nx b\nc\nd\n");
  EXPECT_FALSE(DayFileExists());
}

TEST_F(DaysTest, TheMainPaneMarksTasksOnTheDayListShown) {
  Start("a\nb\nc\n", "b\n");
  EXPECT_EQ(Row(11), "║     a                                                                        ║");
  EXPECT_EQ(Row(12), "║•    b                                                                        ║");
  Keys("j ");
  EXPECT_THAT(Status(), HasSubstr("already on the day list"));
  EXPECT_EQ(DayFile(), "b\n");
  EXPECT_EQ(MainRow(), 2);  // it still walks down the list
  Keys(" ");
  EXPECT_EQ(Row(13), "║•    c                                                                        ║");
  // Another day's list: other marks; one without plans has no mark column at all.
  WriteFile(dir_ / "exec" / "20261201.txt", "a\n");
  Keys("[");
  EXPECT_EQ(Row(11), "║•    a                                                                        ║");
  EXPECT_EQ(Row(12), "║     b                                                                        ║");
  Keys("t<tab>DD");
  EXPECT_EQ(Row(11), "│   a                                                                          │");
}

TEST_F(DaysTest, StartUpSaysWhatTheLastListLeftOpen) {
  // The earlier list is written before the store loads: a first Start makes the directory.
  Start("a\nb\nx c\n", "");
  WriteFile(dir_ / "exec" / "20261215.txt", "a\nb\nx c\n");
  WriteFile(dir_ / "exec" / "20261216.txt", "x 2026-12-16 a\nc\n");  // nothing open here
  ui_.reset();
  todos_ = std::make_unique<tovik::Todos>(dir_.string());
  ASSERT_TRUE(todos_->LoadLists(startup_).ok());
  auto screen = std::make_unique<tui::MemoryScreen>(80, 30);
  screen_ = screen.get();
  ui_ = NewUI(*todos_, std::move(screen),
              Clock{[this] { return wall_; }, [this] { return steady_; }});
  ui_->app().Draw();
  EXPECT_THAT(Status(), HasSubstr("2 open tasks on Tue 2026-12-15: b brings them forward"));
  EXPECT_FALSE(DayFileExists());
  Keys("b");
  EXPECT_THAT(Status(), HasSubstr("brought forward 2 tasks from 2026-12-15"));
  EXPECT_EQ(DayFile(), "a\nb\n");
  Keys("u");
  EXPECT_EQ(DayFile(), "");
  // A list that is not empty at start says nothing.
  Keys("b");
  ui_.reset();
  todos_ = std::make_unique<tovik::Todos>(dir_.string());
  ASSERT_TRUE(todos_->LoadLists(startup_).ok());
  auto again = std::make_unique<tui::MemoryScreen>(80, 30);
  screen_ = again.get();
  ui_ = NewUI(*todos_, std::move(again), Clock{[this] { return wall_; }, [this] { return steady_; }});
  ui_->app().Draw();
  EXPECT_THAT(Status(), ::testing::Not(HasSubstr("open task")));
}

TEST_F(DaysTest, AtMidnightTheDayPaneMovesToTheNewDay) {
  Start("a\nb\n", "a\n");
  Pass(12h - 1s);  // 23:59:59
  Tick();
  EXPECT_EQ(Title(), "Day List · Thu 2026-12-17");
  Pass(2s);
  Tick();
  EXPECT_EQ(Title(), "Day List · Fri 2026-12-18");
  EXPECT_THAT(Status(), HasSubstr("a new day: the day pane shows Fri 2026-12-18"));
  EXPECT_EQ(Row(1), "│                                                                              │");
  // The new day's list is the one the commands work on; yesterday's file stays as it was.
  Keys("<tab>n");
  Type("c");
  Keys("<ret>");
  EXPECT_EQ(ReadFile(dir_ / "exec" / "20261218.txt"), "c\n");
  EXPECT_EQ(DayFile(), "a\n");
  // Yesterday's list is one [ away, and names itself so.
  Keys("[");
  EXPECT_EQ(Title(), "Day List · Thu 2026-12-17 · yesterday");
}

TEST_F(DaysTest, AKeyTypedAroundMidnightActsOnTheListTheUserSaw) {
  Start("a\nb\n", "a\nb\n");
  Pass(12h - 1100ms);
  Tick();  // a look at the files: the next is due a second later, just past midnight
  Pass(900ms);
  Keys("<tab>");  // 200 ms before midnight
  Pass(250ms);
  Tick();  // the look is due, but a key came 250 ms ago: the pane stays
  EXPECT_EQ(Title(), "Day List · Thu 2026-12-17 · yesterday");
  Keys("x");  // on the list the user saw
  EXPECT_EQ(DayFile(), "x a\nb\n");
  Pass(100ms);
  Tick();
  EXPECT_EQ(Title(), "Day List · Thu 2026-12-17 · yesterday");
  Pass(300ms);  // the keyboard has been quiet long enough
  Tick();
  EXPECT_EQ(Title(), "Day List · Fri 2026-12-18");
  // The x is undone where it was made only: on the new day's list undo waits.
  Keys("u");
  EXPECT_THAT(Status(), HasSubstr("cannot undo complete 'a': it was made on the day list of "
                                  "Thu 2026-12-17"));
  EXPECT_EQ(DayFile(), "x a\nb\n");
  Keys("[u");
  EXPECT_EQ(DayFile(), "a\nb\n");
}

TEST_F(DaysTest, APaneShowingAnotherDateStaysThereOverMidnight) {
  Start("a\n", "");
  WriteFile(dir_ / "exec" / "20261216.txt", "a\n");
  Keys("[");
  Pass(12h + 1s);
  Tick();
  EXPECT_EQ(Title(), "Day List · Wed 2026-12-16 · 2 days ago");
  EXPECT_THAT(Status(), ::testing::Not(HasSubstr("new day")));
  Keys("t");
  EXPECT_EQ(Title(), "Day List · Fri 2026-12-18");
  EXPECT_FALSE(fs::exists(dir_ / "exec" / "20261218.txt"));
}

}  // namespace
}  // namespace tvk::testing
