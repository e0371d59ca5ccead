#include "tasks/recurrence.h"

#include <gtest/gtest.h>

#include <string>

#include "tasks/line_format.h"

namespace tasks {
namespace {

// A Monday.
const Date kToday{2024, 6, 10};

std::string Step(std::string_view from, std::string_view rec) {
  std::optional<Recurrence> step = ReadRecurrence(rec);
  if (!step) return "unread";
  std::optional<Date> next = StepDate(*ParseDate(from), *step);
  return next ? FormatDate(*next) : "none";
}

TEST(RecurrenceTest, ReadsTheForms) {
  struct Case {
    const char* value;
    int count;
    char unit;
    bool strict;
  };
  for (const Case& c :
       {Case{"1d", 1, 'd', false}, Case{"3w", 3, 'w', false}, Case{"+1m", 1, 'm', true},
        Case{"12m", 12, 'm', false}, Case{"2y", 2, 'y', false}, Case{"+5b", 5, 'b', true},
        Case{"9999d", 9999, 'd', false}, Case{"01w", 1, 'w', false}}) {
    SCOPED_TRACE(c.value);
    std::optional<Recurrence> step = ReadRecurrence(c.value);
    ASSERT_TRUE(step.has_value());
    EXPECT_EQ(step->count, c.count);
    EXPECT_EQ(step->unit, c.unit);
    EXPECT_EQ(step->strict, c.strict);
  }
  for (const char* bad : {"", "d", "w", "+w", "0d", "+0m", "-1d", "1x", "1D", "1W", "1 d", "1w2d",
                          "10000d", "++1d", "1.5w", "1dd", "x1d", "1"}) {
    EXPECT_FALSE(ReadRecurrence(bad).has_value()) << bad;
  }
}

TEST(RecurrenceTest, StepsOverTheCalendar) {
  struct Case {
    const char* from;
    const char* rec;
    const char* next;
  };
  for (const Case& c : {
           Case{"2024-06-10", "1d", "2024-06-11"},
           Case{"2024-12-31", "1d", "2025-01-01"},
           Case{"2024-02-28", "1d", "2024-02-29"},
           Case{"2023-02-28", "1d", "2023-03-01"},
           Case{"2024-06-10", "2w", "2024-06-24"},
           // Month ends: the last day of the month reached.
           Case{"2023-01-31", "1m", "2023-02-28"},
           Case{"2024-01-31", "1m", "2024-02-29"},
           Case{"2024-03-31", "1m", "2024-04-30"},
           Case{"2024-01-30", "1m", "2024-02-29"},
           Case{"2024-01-15", "1m", "2024-02-15"},
           Case{"2024-11-30", "3m", "2025-02-28"},
           Case{"2024-12-15", "1m", "2025-01-15"},
           Case{"2024-05-31", "13m", "2025-06-30"},
           Case{"2024-02-29", "1y", "2025-02-28"},
           Case{"2024-02-29", "4y", "2028-02-29"},
           Case{"2100-01-31", "1m", "2100-02-28"},  // not a leap year
           Case{"2000-01-31", "1m", "2000-02-29"},  // a leap year
           // Business days skip the weekend.
           Case{"2024-06-10", "1b", "2024-06-11"},  // Monday to Tuesday
           Case{"2024-06-14", "1b", "2024-06-17"},  // Friday to Monday
           Case{"2024-06-15", "1b", "2024-06-17"},  // Saturday to Monday
           Case{"2024-06-16", "1b", "2024-06-17"},  // Sunday to Monday
           Case{"2024-06-13", "2b", "2024-06-17"},  // Thursday over the weekend
           Case{"2024-06-10", "5b", "2024-06-17"},
           Case{"2024-06-10", "10b", "2024-06-24"},
           // Past what a line can hold.
           Case{"9999-12-31", "1d", "none"},
           Case{"9999-06-01", "1y", "none"},
           Case{"9999-12-01", "1m", "none"},
       }) {
    EXPECT_EQ(Step(c.from, c.rec), c.next) << c.from << " + " << c.rec;
  }
}

// The next instance of the task read from the line, as a list holds it (written as read).
std::string Next(std::string_view line, Date today = kToday) {
  TodoTask task = DecodeTaskLine(line);
  task.Pristine = true;
  std::optional<std::string> next = NextInstanceLine(task, today);
  return next ? *next : "none";
}

TEST(RecurrenceTest, NextInstanceKeepsTheWordsAndMovesTheDates) {
  struct Case {
    const char* line;
    const char* next;
  };
  for (const Case& c : {
           // From today: the old due date does not count.
           Case{"water plants due:2024-06-01 rec:1w", "water plants due:2024-06-17 rec:1w"},
           Case{"water plants due:2024-07-30 rec:1d", "water plants due:2024-06-11 rec:1d"},
           // Strict: from the old due date.
           Case{"pay rent due:2024-06-01 rec:+1m", "pay rent due:2024-07-01 rec:+1m"},
           Case{"pay rent due:2024-01-31 rec:+1m", "pay rent due:2024-02-29 rec:+1m"},
           Case{"pay rent due:2023-01-31 rec:+1m", "pay rent due:2023-02-28 rec:+1m"},
           Case{"standup due:2024-06-14 rec:+1b", "standup due:2024-06-17 rec:+1b"},
           Case{"renew due:2024-02-29 rec:+1y", "renew due:2025-02-28 rec:+1y"},
           Case{"report rec:+2w due:2024-06-03 @work", "report rec:+2w due:2024-06-17 @work"},
           // Every unit from today.
           Case{"a due:2024-06-10 rec:3d", "a due:2024-06-13 rec:3d"},
           Case{"a due:2024-06-10 rec:1m", "a due:2024-07-10 rec:1m"},
           Case{"a due:2024-06-10 rec:1y", "a due:2025-06-10 rec:1y"},
           Case{"a due:2024-06-10 rec:5b", "a due:2024-06-17 rec:5b"},
           // The words stand where they stood; only the dates change.
           Case{"(A) call @phone Mom due:2024-06-09 +family rec:1w ref:7",
                "(A) call @phone Mom due:2024-06-17 +family rec:1w ref:7"},
           // A creation date becomes today's.
           Case{"2024-01-02 water plants due:2024-06-01 rec:1w",
                "2024-06-10 water plants due:2024-06-17 rec:1w"},
           Case{"(B) 2024-01-02 water due:2024-06-01 rec:1w",
                "(B) 2024-06-10 water due:2024-06-17 rec:1w"},
           // The threshold keeps its distance before the due date.
           Case{"file taxes t:2024-05-25 due:2024-06-01 rec:1m",
                "file taxes t:2024-07-03 due:2024-07-10 rec:1m"},
           // Strict: it moves by the step itself.
           Case{"rent t:2024-01-25 due:2024-01-31 rec:+1m",
                "rent t:2024-02-25 due:2024-02-29 rec:+1m"},
           // A threshold without a due date: both are the step from today.
           Case{"stretch t:2024-06-01 rec:2d", "stretch t:2024-06-12 rec:2d due:2024-06-12"},
           // No due date: one is added, a step from today (strict too: there is no old one).
           Case{"water plants rec:1w", "water plants rec:1w due:2024-06-17"},
           Case{"water plants rec:+1w", "water plants rec:+1w due:2024-06-17"},
           // The first rec: that reads counts.
           Case{"a rec:soon rec:2d due:2024-06-01", "a rec:soon rec:2d due:2024-06-12"},
           // A completed line (the caller hands the task before it was completed, but a
           // line that is one anyway gives an open task).
           Case{"x 2024-06-10 2024-06-01 a due:2024-06-01 rec:1d",
                "2024-06-10 a due:2024-06-11 rec:1d"},
       }) {
    EXPECT_EQ(Next(c.line), c.next) << c.line;
  }
}

TEST(RecurrenceTest, NoNextInstanceWithoutAReadableRec) {
  for (const char* line :
       {"water plants due:2024-06-01", "water plants rec:soon", "water plants rec:0d",
        "water plants rec:1x due:2024-06-01", "water plants Rec:1d", "water plants rec: 1d",
        "a due:9999-12-31 rec:+1d"}) {
    EXPECT_EQ(Next(line), "none") << line;
  }
}

TEST(RecurrenceTest, ATaskWithBlanksAroundItsLineGivesATrimmedLine) {
  TodoTask task = DecodeTaskLine("  tidy desk rec:1d  ");
  task.Raw = "  tidy desk rec:1d  ";
  task.Pristine = true;
  EXPECT_EQ(NextInstanceLine(task, kToday), "tidy desk rec:1d due:2024-06-11");
}

}  // namespace
}  // namespace tasks
