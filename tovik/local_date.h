#pragma once

#include <chrono>

#include "tasks/date.h"

namespace tovik {

// The calendar day of `when` in the local time zone: the day a task is completed on, as the
// user's wall clock shows it.
tasks::Date LocalDate(std::chrono::system_clock::time_point when);

}  // namespace tovik
