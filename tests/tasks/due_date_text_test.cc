/*
 * Runs typed due dates through ParseDueDate against a fixed today and compares the outcome as
 * text, so the results don't depend on the clock.
 */
#include "tasks/due_date_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tasks {
namespace {

// Thursday.
const Date kToday{2026, 12, 17};

// Folds three outcomes into one string: a failure, a success with an empty date ("none"), and a
// real date.
std::string Read(std::string_view typed) {
  Result<Date> due = ParseDueDate(typed, kToday);
  if (!due) return "error: " + due.error().message;
  return due->empty() ? "none" : tasks::FormatDate(*due);
}

TEST(DueDateTextTest, ReadsDatesAndWords) {
  struct Case {
    const char* typed;
    const char* due;
  };
  for (const Case& c : {
           // Offsets cross month and year ends: 17 December +15 days is 1 January 2027, while +2w
           // adds 14 days and gives the 31st.
           Case{"2027-01-05", "2027-01-05"},
           Case{"  2027-01-05\t", "2027-01-05"},
           Case{"", "none"},
           Case{"   ", "none"},
           Case{"today", "2026-12-17"},
           Case{"Today", "2026-12-17"},
           Case{"TOMORROW", "2026-12-18"},
           Case{"+0", "2026-12-17"},
           Case{"+3", "2026-12-20"},
           Case{"+3d", "2026-12-20"},
           Case{"+15", "2027-01-01"},
           Case{"+2w", "2026-12-31"},
           Case{"+2W", "2026-12-31"},
           // The next such day after today, never today.
           Case{"thu", "2026-12-24"},
           Case{"Thursday", "2026-12-24"},
           Case{"fri", "2026-12-18"},
           Case{"friday", "2026-12-18"},
           Case{"mon", "2026-12-21"},
           Case{"Wed", "2026-12-23"},
           Case{"sun", "2026-12-20"},
       }) {
    EXPECT_EQ(Read(c.typed), c.due) << c.typed;
  }
}

TEST(DueDateTextTest, AnythingElseSaysWhatWasTyped) {
  // Near misses must fail too: 30 February is well formed but doesn't exist, and the last count
  // exceeds a 32-bit int.
  for (const char* typed : {"next tuesday", "2027-02-30", "2027-1-5", "+", "+w", "+-3", "3", "fr",
                            "fridays", "+3x", "0001-01-01", "+99999999999"}) {
    EXPECT_EQ(Read(typed), std::string("error: not a date: '") + typed + "'") << typed;
  }
  // The message quotes the input without its surrounding blanks.
  EXPECT_EQ(Read("  soon "), "error: not a date: 'soon'");
}

}  // namespace
}  // namespace tasks
