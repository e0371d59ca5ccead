/*
 * Turns typed due-date text into a Date by trimming blanks, lowering case and trying each form in
 * turn: fixed words, offsets, weekday names, then a calendar date. Relative forms are added to
 * today as a day count, so month and year ends need no handling here. Whatever yields no date
 * meets at one check, which builds the error from the trimmed text in its typed case.
 */
#include "tasks/due_date_text.h"

#include <array>
#include <charconv>
#include <chrono>
#include <string>

namespace tasks {
namespace {

namespace chrono = std::chrono;

constexpr std::string_view kBlanks = " \t";
// Far enough for any plan, near enough that the year stays four digits.
constexpr long kMostDays = 3650000;

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return lower;
}

// "+N", "+Nd", "+Nw": the days from today.
std::optional<long> Offset(std::string_view text) {
  if (text.size() < 2 || text[0] != '+') return std::nullopt;
  text.remove_prefix(1);
  long unit = 1;
  if (text.back() == 'd' || text.back() == 'w') {
    unit = text.back() == 'w' ? 7 : 1;
    text.remove_suffix(1);
  }
  long n = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The end check refuses trailing characters, as in "+3x", and n < 0 refuses "+-3", which
  // from_chars reads. Dividing the limit keeps n * unit from overflowing: weeks stop at 521428.
  if (error != std::errc() || end != text.data() + text.size() || n < 0 || n > kMostDays / unit) {
    return std::nullopt;
  }
  return n * unit;
}

// Monday is 1, Sunday 7, as ISO counts them.
std::optional<unsigned> Weekday(std::string_view text) {
  static constexpr std::array<std::string_view, 7> kNames = {
      "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
  for (unsigned i = 0; i < kNames.size(); ++i) {
    if (text == kNames[i] || text == kNames[i].substr(0, 3)) return i + 1;
  }
  return std::nullopt;
}

}  // namespace

Result<Date> ParseDueDate(std::string_view typed, Date today) {
  std::string_view text = typed;
  const size_t first = text.find_first_not_of(kBlanks);
  // Returned here because the check at the end refuses the empty date.
  if (first == std::string_view::npos) return Date{};
  text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
  const std::string word = Lower(text);
  const chrono::sys_days now = DaysOf(today);

  std::optional<Date> due;
  if (word == "today") {
    due = today;
  } else if (word == "tomorrow") {
    due = DateOfDays(now + chrono::days(1));
  } else if (std::optional<long> offset = Offset(word)) {
    due = DateOfDays(now + chrono::days(*offset));
  } else if (std::optional<unsigned> weekday = Weekday(word)) {
    const unsigned from = chrono::weekday(now).iso_encoding();
    // Adding 7 keeps the unsigned subtraction from wrapping: from Friday (5) to Monday (1) is (1 +
    // 7 - 5) % 7 = 3.
    const unsigned ahead = (*weekday + 7 - from) % 7;
    due = DateOfDays(now + chrono::days(ahead == 0 ? 7 : ahead));
  } else if (Result<Date> date = ParseDate(text); date.ok()) {
    due = *date;
  }
  // 0001-01-01 is how a task says it has no due date; it cannot be one.
  if (!due || due->empty()) return Error{"not a date: '" + std::string(text) + "'"};
  return *due;
}

}  // namespace tasks
