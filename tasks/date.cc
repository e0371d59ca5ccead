/*
 * Converts dates between ten-character text, Date and std::chrono day counts. CalendarDate does
 * the checking for both text readers: ParseDate turns a refusal into an error that quotes the
 * text, while ReadFieldDate gives nothing and also turns down a date that counts as empty.
 */
#include "tasks/date.h"

#include <cstdio>

#include "tasks/quote_bytes.h"

namespace tasks {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Checks neither bounds nor digits, so the caller must have matched the shape first. "2024" builds
// up as 2, 20, 202, 2024.
int Digits(std::string_view text, size_t from, size_t count) {
  int value = 0;
  for (size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::optional<Date> CalendarDate(std::string_view text) {
  // The shape first: exactly DDDD-DD-DD, so that "2024-3-5" or " 2024-03-05" never read.
  static constexpr std::string_view kShape = "dddd-dd-dd";
  if (text.size() != kShape.size()) return std::nullopt;
  for (size_t i = 0; i < kShape.size(); ++i) {
    if (kShape[i] == 'd' ? !IsDigit(text[i]) : text[i] != kShape[i]) return std::nullopt;
  }
  const int year = Digits(text, 0, 4);
  const int month = Digits(text, 5, 2);
  const int day = Digits(text, 8, 2);
  // The month is tested before DaysInMonth uses it as a table index, since month 0 or 13 would
  // read outside the table. 2023-02-29 fails here, 29 being above 28.
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  return Date{int16_t(year), int8_t(month), int8_t(day)};
}

}  // namespace

Result<Date> ParseDate(std::string_view text) {
  if (std::optional<Date> date = CalendarDate(text)) return *date;
  return Error{"invalid date " + QuoteBytes(text)};
}

std::optional<Date> ReadFieldDate(std::string_view text) {
  std::optional<Date> date = CalendarDate(text);
  if (date && date->empty()) return std::nullopt;
  return date;
}

std::string FormatDate(Date date) {
  char buffer[32];  // room for any int16_t and int8_t values
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", int(date.year), int(date.month),
                int(date.day));
  return buffer;
}

// Needs a month from 1 to 12; for others the standard leaves the resulting day count unspecified.
std::chrono::sys_days DaysOf(Date date) {
  return std::chrono::sys_days(std::chrono::year(date.year) /
                               std::chrono::month(unsigned(date.month)) /
                               std::chrono::day(unsigned(date.day)));
}

std::optional<Date> DateOfDays(std::chrono::sys_days days) {
  const std::chrono::year_month_day ymd(days);
  const int year = int(ymd.year());
  // Keeps to the years that four digits can write, so that FormatDate's text for the result reads
  // back through CalendarDate.
  if (year < 0 || year > 9999) return std::nullopt;
  return Date{int16_t(year), int8_t(unsigned(ymd.month())), int8_t(unsigned(ymd.day()))};
}

}  // namespace tasks
