#include "tasks/recurrence.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <utility>

#include "tasks/byte_classes.h"
#include "tasks/line_format.h"
#include "tasks/line_scanner.h"
#include "tasks/task_change.h"

namespace tasks {
namespace {

namespace chrono = std::chrono;

constexpr size_t kMaxCountDigits = 4;

// The date of a day, when a line can hold it (years 0000 to 9999, never the empty date).
std::optional<Date> FromDays(chrono::sys_days days) {
  std::optional<Date> date = DateOfDays(days);
  if (date && date->empty()) return std::nullopt;
  return date;
}

// `months` calendar months after `from`, on the same day or the month's last.
std::optional<Date> AddMonths(Date from, int months) {
  const int index = int(from.year) * 12 + (from.month - 1) + months;
  const int year = index / 12;
  if (year > 9999) return std::nullopt;
  const unsigned month = unsigned(index % 12) + 1;
  const chrono::year_month_day_last last{chrono::year(year),
                                         chrono::month_day_last{chrono::month(month)}};
  const unsigned day = std::min(unsigned(from.day), unsigned(last.day()));
  return FromDays(chrono::sys_days(chrono::year(year) / chrono::month(month) / chrono::day(day)));
}

bool IsWeekend(chrono::sys_days day) {
  const chrono::weekday weekday(day);
  return weekday == chrono::Saturday || weekday == chrono::Sunday;
}

// The first word of the line's body that `pick` takes, and where it starts in the line.
template <typename Pick>
std::optional<std::pair<size_t, std::string_view>> FindWord(std::string_view line, Pick pick) {
  const std::string_view body = LineBody(line);
  const size_t bodyAt = line.size() - body.size();
  size_t at = 0;
  while (at < body.size()) {
    while (at < body.size() && IsSpaceByte(body[at])) ++at;
    size_t end = at;
    while (end < body.size() && !IsSpaceByte(body[end])) ++end;
    const std::string_view word = body.substr(at, end - at);
    if (!word.empty() && pick(word)) return std::pair{bodyAt + at, word};
    at = end;
  }
  return std::nullopt;
}

// The first rec: word of the line that reads. Read from the words, not the tags: the
// strict form "rec:+1w" is no tag to the format (a value starts with a word character).
std::optional<Recurrence> RecurrenceOf(std::string_view line) {
  auto rec = FindWord(line, [](std::string_view word) {
    return word.starts_with("rec:") && ReadRecurrence(word.substr(4));
  });
  if (!rec) return std::nullopt;
  return ReadRecurrence(rec->second.substr(4));
}

// The first "t:<date>" word of the line's body given the new date, in place; the line as it
// was when it has none.
std::string WithThreshold(std::string_view line, Date threshold) {
  auto word = FindWord(line, [](std::string_view w) {
    return KindOfWord(w) == WordKind::Tag && TagKeyOf(w) == "t" && ReadFieldDate(w.substr(2));
  });
  std::string changed(line);
  if (word) changed.replace(word->first + 2, word->second.size() - 2, FormatDate(threshold));
  return changed;
}

// The first t: tag whose value is a date.
std::optional<Date> ThresholdOf(const TodoTask& task) {
  for (const auto& [key, value] : task.AdditionalTags) {
    if (key != "t") continue;
    if (std::optional<Date> date = ReadFieldDate(value)) return date;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Recurrence> ReadRecurrence(std::string_view value) {
  Recurrence step;
  if (value.starts_with('+')) {
    step.strict = true;
    value.remove_prefix(1);
  }
  if (value.size() < 2 || value.size() > kMaxCountDigits + 1) return std::nullopt;
  int count = 0;
  for (char c : value.substr(0, value.size() - 1)) {
    if (c < '0' || c > '9') return std::nullopt;
    count = count * 10 + (c - '0');
  }
  if (count == 0) return std::nullopt;
  const char unit = value.back();
  if (unit != 'd' && unit != 'w' && unit != 'm' && unit != 'y' && unit != 'b') return std::nullopt;
  step.count = count;
  step.unit = unit;
  return step;
}

std::optional<Date> StepDate(Date from, const Recurrence& step) {
  switch (step.unit) {
    case 'd':
      return FromDays(DaysOf(from) + chrono::days(step.count));
    case 'w':
      return FromDays(DaysOf(from) + chrono::days(7 * step.count));
    case 'm':
      return AddMonths(from, step.count);
    case 'y':
      return AddMonths(from, 12 * step.count);
    case 'b': {
      chrono::sys_days day = DaysOf(from);
      for (int left = step.count; left > 0;) {
        day += chrono::days(1);
        if (!IsWeekend(day)) --left;
      }
      return FromDays(day);
    }
    default:
      return std::nullopt;
  }
}

std::optional<std::string> NextInstanceLine(const TodoTask& task, Date today) {
  std::string line(TrimLine(TaskLine(task)));
  const std::optional<Recurrence> step = RecurrenceOf(line);
  if (!step) return std::nullopt;
  const bool fromDue = step->strict && !task.DueDate.empty();
  const std::optional<Date> due = StepDate(fromDue ? task.DueDate : today, *step);
  if (!due) return std::nullopt;

  if (const std::optional<Date> threshold = ThresholdOf(task)) {
    std::optional<Date> next;
    if (step->strict) {
      next = StepDate(*threshold, *step);
    } else if (task.DueDate.empty()) {
      next = due;
    } else {
      // As far before the new due date as it was before the old one.
      next = FromDays(DaysOf(*due) + (DaysOf(*threshold) - DaysOf(task.DueDate)));
    }
    if (!next) return std::nullopt;
    line = WithThreshold(line, *next);
  }

  TodoTask next = DecodeTaskLine(line);
  next.Pristine = true;
  TaskChange change;
  if (next.Completed) change.completed = false;
  if (!next.CreatedDate.empty()) change.createdDate = today;
  change.due = *due;
  if (!ApplyChange(change, next).ok()) return std::nullopt;
  return std::string(TrimLine(TaskLine(next)));
}

}  // namespace tasks
