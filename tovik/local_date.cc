/*
 * Turns clock time into local calendar dates, and derives weekdays and distances from day counts.
 */
#include "tovik/local_date.h"

#include <ctime>

#include "tasks/date.h"

namespace tovik {

tasks::Date LocalDate(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 give 2026-12.
  return tasks::Date{static_cast<int16_t>(local.tm_year + 1900),
                     static_cast<int8_t>(local.tm_mon + 1), static_cast<int8_t>(local.tm_mday)};
}

std::string WeekdayDate(tasks::Date date) {
  static constexpr const char* kNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  const std::chrono::weekday weekday(tasks::DaysOf(date));
  // c_encoding gives 0 for Sunday, matching kNames; 2026-12-17 gives 4, "Thu".
  return std::string(kNames[weekday.c_encoding()]) + " " + tasks::FormatDate(date);
}

// Negative when `to` is the earlier date.
int DaysBetween(tasks::Date from, tasks::Date to) {
  return int((tasks::DaysOf(to) - tasks::DaysOf(from)).count());
}

}  // namespace tovik
