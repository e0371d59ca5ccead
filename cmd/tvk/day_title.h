#pragma once

#include <string>

#include "tasks/date.h"

namespace tvk {

// The day pane's title: the date of the list it shows, and how far that lies from today
// when it is not today's (" Day List · Wed 2026-12-16 · yesterday ").
std::string DayTitle(tasks::Date shown, tasks::Date today);

}  // namespace tvk
