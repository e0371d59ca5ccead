#pragma once

#include <chrono>
#include <string>

#include "tasks/date.h"

namespace tovik {

// The calendar day of `when` in the local time zone: the day a task is completed on, as the
// user's wall clock shows it.
tasks::Date LocalDate(std::chrono::system_clock::time_point when);

// The date with its weekday, as a day list is named to the user: "Thu 2026-12-17".
std::string WeekdayDate(tasks::Date date);

// How many days `to` lies after `from` (negative: before).
int DaysBetween(tasks::Date from, tasks::Date to);

}  // namespace tovik
