#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tasks/date.h"

namespace tovik {

// The day lists of the folder exec/: one file per date, named YYYYMMDD.txt.

// "20261217.txt".
std::string DayFileName(tasks::Date date);
// The date a day list's file name gives, or nothing for any other name (a conflict copy, a
// temporary file, a date that does not exist).
std::optional<tasks::Date> DayFileDate(std::string_view name);
// The dates that have a day list file in the folder, oldest first; none when it cannot be
// read.
std::vector<tasks::Date> DayListDates(const std::string& dayDir);

}  // namespace tovik
