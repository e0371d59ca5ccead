// A task at the longest a line may be, in a list with LF ends, fits no list with CR LF ends:
// the reader counts the CR as part of the line. Copying it there is refused with the reason,
// nothing is written, and every list still reads at the next start. Terminal 160x30 (wide
// enough for the reason): day tasks from row 1, main tasks from row 11, the status line on
// row 29.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/session.h"

namespace tvk::e2e {
namespace {

constexpr int kCols = 160;
constexpr int kRows = 30;
constexpr int kFirstMainRow = 11;
constexpr int kStatusRow = kRows - 1;

// 65,535 bytes: the most a line holds.
const std::string kLongest = std::string(65535 - 6, 'w') + " long!";

using LinesReadBack = Session;

TEST_F(LinesReadBack, SpaceRefusesToCopyIntoACrLfDayList) {
  const std::string main = "alpha\n" + kLongest + "\n";
  const std::string day = "alpha\r\n";
  Start(main, day, kCols, kRows);
  Keys("j ");
  EXPECT_NE(Row(kStatusRow).find("not done: the task is too long for a list with CR LF line "
                                 "ends: a line holds at most 65535 bytes, the CR included"),
            std::string::npos)
      << Row(kStatusRow);
  EXPECT_FALSE(ListsShow("long!")) << term_->ScreenText();
  EXPECT_NE(Row(kFirstMainRow + 1).find("wwww"), std::string::npos) << term_->ScreenText();
  EXPECT_EQ(DayFile(), day);
  EXPECT_EQ(MainFile(), main);

  Restart(kCols, kRows);
  EXPECT_EQ(Row(kStatusRow).find("line too long"), std::string::npos) << term_->ScreenText();
  EXPECT_NE(Row(kFirstMainRow + 1).find("wwww"), std::string::npos) << term_->ScreenText();
  ExpectQuitBy("q");
  EXPECT_EQ(DayFile(), day);
  EXPECT_EQ(MainFile(), main);
}

// A day task without a twin gets one in the main list at start; not when its line would not
// read back there. The program starts, says so in its log, and both lists read next time.
TEST_F(LinesReadBack, AStartAddsNoTwinThatACrLfMainListCouldNotRead) {
  const std::string main = "alpha\r\n";
  const std::string day = "alpha\n" + kLongest + "\n";
  Start(main, day, kCols, kRows);
  EXPECT_TRUE(ListsShow("wwww")) << term_->ScreenText();
  EXPECT_EQ(MainFile(), main);
  Restart(kCols, kRows);
  EXPECT_EQ(Row(kStatusRow).find("line too long"), std::string::npos) << term_->ScreenText();
  EXPECT_TRUE(ListsShow("wwww")) << term_->ScreenText();
  ExpectQuitBy("q");
  EXPECT_NE(term_->output().find("not found in main list; not added: the task is too long for "
                                 "a list with CR LF line ends"),
            std::string::npos);
  EXPECT_EQ(MainFile(), main);
  EXPECT_EQ(DayFile(), day);
}

}  // namespace
}  // namespace tvk::e2e
