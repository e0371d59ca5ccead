/*
 * Maps dates to day list file names and back, and lists a folder by putting each entry's name
 * through that same parser.
 */
#include "tovik/day_lists.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace tovik {

std::string DayFileName(tasks::Date date) {
  char name[32];
  std::snprintf(name, sizeof name, "%04d%02d%02d.txt", int(date.year), int(date.month),
                int(date.day));
  return name;
}

std::optional<tasks::Date> DayFileDate(std::string_view name) {
  // Eight digits plus ".txt" make 12, which keeps the substr offsets below in range.
  if (name.size() != 12 || !name.ends_with(".txt")) return std::nullopt;
  for (size_t i = 0; i < 8; ++i) {
    if (name[i] < '0' || name[i] > '9') return std::nullopt;
  }
  // "20261217.txt" becomes "2026-12-17", so ParseDate decides whether the date exists.
  const std::string text = std::string(name.substr(0, 4)) + "-" + std::string(name.substr(4, 2)) +
                           "-" + std::string(name.substr(6, 2));
  auto date = tasks::ParseDate(text);
  if (!date || date->empty()) return std::nullopt;
  return *date;
}

std::vector<tasks::Date> DayListDates(const std::string& dayDir) {
  std::vector<tasks::Date> dates;
  std::error_code error;
  // A folder that fails to open sets `error`, so the loop never runs and the result is empty.
  for (std::filesystem::directory_iterator it(dayDir, error), end; !error && it != end;
       it.increment(error)) {
    std::optional<tasks::Date> date = DayFileDate(it->path().filename().string());
    if (!date) continue;
    // Kept apart from `error`, so an entry that cannot be examined is skipped without ending the
    // scan.
    std::error_code kind;
    // A directory of that name is no list (a symbolic link to a file is).
    if (!it->is_regular_file(kind)) continue;
    dates.push_back(*date);
  }
  std::sort(dates.begin(), dates.end());
  return dates;
}

}  // namespace tovik
