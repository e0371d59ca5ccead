#include "tasks/date.h"

#include <gtest/gtest.h>

namespace tasks {
namespace {

TEST(ParseDateTest, ReadsRealCalendarDays) {
  struct Case {
    const char* text;
    Date want;
  };
  const Case cases[] = {
      {"2024-03-05", {2024, 3, 5}},  {"2024-02-29", {2024, 2, 29}},  // leap year
      {"2000-02-29", {2000, 2, 29}},                                 // divisible by 400
      {"0000-02-29", {0, 2, 29}},  // year 0000 is allowed and is a leap year
      {"0000-01-01", {0, 1, 1}},     {"9999-12-31", {9999, 12, 31}},
      {"2023-01-31", {2023, 1, 31}}, {"2023-04-30", {2023, 4, 30}},
  };
  for (const Case& c : cases) {
    Result<Date> got = ParseDate(c.text);
    ASSERT_TRUE(got.ok()) << c.text << ": " << got.error().message;
    EXPECT_EQ(*got, c.want) << c.text;
    EXPECT_EQ(FormatDate(*got), c.text);
  }
}

TEST(ParseDateTest, RejectsEverythingElseNamingTheText) {
  const char* cases[] = {
      "2023-02-29",   // not a leap year
      "1900-02-29",   // divisible by 100 but not by 400
      "2100-02-29",   //
      "2024-04-31",   // April has 30 days
      "2024-13-01",   // month out of range
      "2024-00-10",   //
      "2024-01-00",   // day out of range
      "2024-01-32",   //
      "2024-3-05",    // digits missing
      "24-03-05",     //
      "2024-03-05 ",  // anything before or after
      " 2024-03-05",  //
      "2024-03-05,",  //
      "2024/03/05",   // wrong separators
      "+024-03-05",   // a sign is not a digit
      "2024-03-0x",   //
      "soon",         //
      "",             //
  };
  for (const char* text : cases) {
    Result<Date> got = ParseDate(text);
    ASSERT_FALSE(got.ok()) << text;
    EXPECT_EQ(got.error().message, std::string("invalid date \"") + text + "\"");
  }
}

TEST(ParseDateTest, QuotesControlBytesInTheError) {
  Result<Date> got = ParseDate(std::string_view("a\"b\\c\x01\x7f\t\xc3\xa9", 10));
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().message, "invalid date \"a\\\"b\\\\c\\x01\\x7f\\t\xc3\xa9\"");
}

TEST(DateTest, FirstOfJanuaryYearOneIsTheEmptyDate) {
  EXPECT_TRUE(Date{}.empty());
  Result<Date> got = ParseDate("0001-01-01");
  ASSERT_TRUE(got.ok());
  EXPECT_TRUE(got->empty());
  EXPECT_FALSE(ParseDate("0001-01-02")->empty());
  EXPECT_FALSE(ParseDate("0000-01-01")->empty());
  EXPECT_EQ(FormatDate(Date{}), "0001-01-01");
}

// A task line's field holds what ParseDate reads, but for the day that is no date.
TEST(ReadFieldDateTest, ReadsWhatParseDateReadsButTheEmptyDate) {
  for (const char* text : {"2024-03-05", "0000-02-29", "0001-01-02", "0000-01-01", "9999-12-31",
                           "2023-02-29", "2024-13-01", "soon", "", "2024-03-05 ", "0001-01-01"}) {
    const Result<Date> parsed = ParseDate(text);
    const std::optional<Date> read = ReadFieldDate(text);
    EXPECT_EQ(read.has_value(), parsed.ok() && !parsed->empty()) << text;
    if (read) {
      EXPECT_EQ(*read, *parsed) << text;
    }
  }
}

TEST(DateTest, OrdersByCalendar) {
  EXPECT_LT(*ParseDate("2023-12-31"), *ParseDate("2024-01-01"));
  EXPECT_LT(*ParseDate("2024-01-31"), *ParseDate("2024-02-01"));
}

}  // namespace
}  // namespace tasks
