#include "tovik/local_date.h"

#include <ctime>

#include "tasks/date.h"

namespace tovik {

tasks::Date LocalDate(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  return tasks::Date{static_cast<int16_t>(local.tm_year + 1900),
                     static_cast<int8_t>(local.tm_mon + 1), static_cast<int8_t>(local.tm_mday)};
}

namespace {

std::chrono::sys_days Days(tasks::Date date) {
  return std::chrono::sys_days(std::chrono::year_month_day(
      std::chrono::year(date.year), std::chrono::month(unsigned(date.month)),
      std::chrono::day(unsigned(date.day))));
}

}  // namespace

std::string WeekdayDate(tasks::Date date) {
  static constexpr const char* kNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  const std::chrono::weekday weekday(Days(date));
  return std::string(kNames[weekday.c_encoding()]) + " " + tasks::FormatDate(date);
}

int DaysBetween(tasks::Date from, tasks::Date to) {
  return int((Days(to) - Days(from)).count());
}

}  // namespace tovik
