#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tasks/date.h"
#include "tasks/todo_task.h"

namespace tasks {

// A task's rec: tag, as todo.txt tools write it: "rec:1w", "rec:+3m". The number counts
// units of days (d), weeks (w), calendar months (m), years (y) or business days (b, Monday
// to Friday). A leading plus makes it strict: the next dates follow from the old due date,
// not from the day the task was done.
struct Recurrence {
  int count = 1;
  char unit = 'd';
  bool strict = false;
};

// Reads a rec: value; nothing for any other text ("0d", "1x", "w", "-1d", "1w2d"). The
// number has at most four digits: a step beyond that leaves the calendar anyway.
std::optional<Recurrence> ReadRecurrence(std::string_view value);

// The day `count` units after `from`. A month or year step that lands past the end of a
// month takes its last day (Jan 31 + 1m is Feb 28, or Feb 29 in a leap year); a business day
// step skips Saturdays and Sundays (from a Saturday, 1b is Monday). Nothing when the day
// leaves the years 0000 to 9999 that a line can hold.
std::optional<Date> StepDate(Date from, const Recurrence& step);

// The line of the task that follows `task` once it is done: the task as it stood before it
// was completed (its own line, read as the list holds it), and the day it is done. Nothing
// when no rec: word of its line reads (the first that does counts), or when its dates would
// leave the calendar.
//
// The line keeps the task's words where they stand, and only its dates change:
// - the due date becomes the step from today, or from the old due date when strict; a task
//   without a due date gets one, a step from today;
// - a t: (threshold) date keeps its distance before the due date (strict: it moves by the
//   step itself); without a due date it becomes the step from today;
// - a creation date becomes today; a task without one gets none.
// The line has no completion mark (the task before it was completed has none).
std::optional<std::string> NextInstanceLine(const TodoTask& task, Date today);

}  // namespace tasks
