#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tasks/result.h"

namespace tasks {

// A calendar day. The empty date is a value of its own and equals 0001-01-01, so a record
// cannot hold that day as a date: a line that gives it keeps it as text.
struct Date {
  int16_t year = 1;
  int8_t month = 1;
  int8_t day = 1;

  bool empty() const { return year == 1 && month == 1 && day == 1; }
  auto operator<=>(const Date&) const = default;
};

// Reads exactly YYYY-MM-DD with a real Gregorian day (year 0000 allowed); anything else is
// an error naming the text, e.g. `invalid date "2023-02-29"`.
Result<Date> ParseDate(std::string_view text);

// A date that a field of a task line can hold: what ParseDate reads, other than the empty
// date; nothing for any other text. A decoder asks this of every date-shaped field, so it
// makes no error message.
std::optional<Date> ReadFieldDate(std::string_view text);

// YYYY-MM-DD with leading zeros.
std::string FormatDate(Date date);

// The date as a count of days, for date arithmetic, and back: a day outside the years a line
// can write (0000 to 9999) is none.
std::chrono::sys_days DaysOf(Date date);
std::optional<Date> DateOfDays(std::chrono::sys_days days);

}  // namespace tasks
