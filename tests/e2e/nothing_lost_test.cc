// What ordinary commands must never lose, on lists as other todo.txt tools write them:
// creation and completion dates, contexts and projects inside the sentence, repeated tag
// keys, values that are not dates, CR LF line ends, twins whose fields differ, and text typed
// or pasted into the prompt. Each session gives the files before, the keys, and both files'
// exact bytes after. Terminal 80x24: day tasks from row 1, main tasks from row 9.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tasks/date.h"
#include "tests/e2e/session.h"
#include "tovik/local_date.h"

namespace tvk::e2e {
namespace {

// Screen rows count from 0, and row 0 is the day pane's title border. Both numbers hold for the
// size Start uses when none is given, so a test that sets its own size must not use them.
constexpr int kFirstDayRow = 1;
constexpr int kFirstMainRow = 9;

// The day the program dates completions with (the test does not run across midnight).
std::string Today() {
  // The local date matters: away from UTC the two dates differ for part of each day, and a
  // completion written then would not match.
  return tasks::FormatDate(tovik::LocalDate(std::chrono::system_clock::now()));
}

using NothingLost = Session;

// The screen orders the fields its own way (Computer before Novel, the date last), so the rows
// cannot show whether the line was reordered; the comparisons of the files' bytes do that.
TEST_F(NothingLost, CopyToTheDayListKeepsEveryFieldOnBothSides) {
  const std::string line = "(B) Outline chapter 5 +Novel @Computer due:2014-02-17";
  Start(line + "\n", "");
  Keys(" ");
  EXPECT_EQ(DayFile(), line + "\n");
  // Tab moves the focus to the day pane, so x acts on the copy and the change has to travel back
  // to the main list. The line has no creation date, so completing adds "x " and no completion
  // date.
  Keys("<tab>x");
  // Completing changes the front of the line only: the rest stays as written.
  EXPECT_EQ(DayFile(), "x " + line + "\n");
  EXPECT_EQ(MainFile(), "x " + line + "\n");
  // The day pane has the focus: its border is drawn with double lines.
  EXPECT_EQ(Row(kFirstDayRow),
            "║✓ B Outline chapter 5                                Computer Novel 2014-02-17║");
  // The main pane marks the task planned.
  EXPECT_EQ(Row(kFirstMainRow),
            "│• ✓ B Outline chapter 5                              Computer Novel 2014-02-17│");
  ExpectQuitBy("q");
  // Read again after the exit, so that a write made while quitting cannot change the bytes
  // unnoticed.
  EXPECT_EQ(MainFile(), "x " + line + "\n");
}

// The two tasks differ only in context and project, so a twin looked up by description alone could
// be the first one. Here j picks the second, Space copies it, and x on the copy must tick that
// same task.
TEST_F(NothingLost, TheCopiedTaskIsTheTwinAmongEqualDescriptions) {
  Start("Call mom @home\nCall mom @phone +urgent\n", "");
  Keys("j ");
  Keys("<tab>x");
  EXPECT_EQ(MainFile(), "Call mom @home\nx Call mom @phone +urgent\n");
  EXPECT_EQ(DayFile(), "x Call mom @phone +urgent\n");
  EXPECT_NE(Row(kFirstMainRow).find("  Call mom"), std::string::npos) << term_->ScreenText();
  // No task here has a priority, so the rows have no priority column and two spaces part tick and
  // text. In the 60x12 screens below another task has one, and the gap is three.
  EXPECT_NE(Row(kFirstMainRow + 1).find("✓  Call mom"), std::string::npos) << term_->ScreenText();
}

TEST_F(NothingLost, CompletingKeepsTheCreationDateAcrossRuns) {
  Start("2013-02-22 Pick up milk @GroceryStore\n", "");
  Keys("x");
  // The completion date goes in front of the creation date. Today is read after the key, close to
  // the moment the program dated the line.
  const std::string done = "x " + Today() + " 2013-02-22 Pick up milk @GroceryStore\n";
  EXPECT_EQ(MainFile(), done);
  // After a restart the program knows only what the file says, so the next x must tell the two
  // dates apart by their order: it drops the first and keeps 2013-02-22.
  Restart();
  EXPECT_NE(Row(kFirstMainRow).find("✓  Pick up milk"), std::string::npos) << term_->ScreenText();
  Keys("x");
  EXPECT_EQ(MainFile(), "2013-02-22 Pick up milk @GroceryStore\n");
  ExpectQuitBy("q");
  // Commands on the main list alone must not create a day file.
  EXPECT_FALSE(DayExists());
}

// Tags held in a map by key would keep just one of the two test: values, and the save would drop
// the other.
TEST_F(NothingLost, RepeatedTagKeysAreKept) {
  Start("Test 1 t:2016-12-06 test:group4 test:group5\n", "");
  Keys("x");
  EXPECT_EQ(MainFile(), "x Test 1 t:2016-12-06 test:group4 test:group5\n");
}

// Month 13 makes the second line's start plain text: it is shown as part of the description, and x
// adds no completion date as it would after a real creation date.
TEST_F(NothingLost, ValuesThatAreNotDatesDoNotStopTheStart) {
  Start("Foo @bar due:tod id:1\n2024-13-01 the thirteenth month\n", "");
  EXPECT_NE(Row(kFirstMainRow).find("Foo"), std::string::npos) << term_->ScreenText();
  EXPECT_NE(Row(kFirstMainRow + 1).find("2024-13-01 the thirteenth month"), std::string::npos)
      << term_->ScreenText();
  Keys("xjx");
  EXPECT_EQ(MainFile(), "x Foo @bar due:tod id:1\nx 2024-13-01 the thirteenth month\n");
  Restart();
  // The selection starts on the first task again, so the same keys undo both ticks and must give
  // back the original bytes.
  Keys("xjx");
  EXPECT_EQ(MainFile(), "Foo @bar due:tod id:1\n2024-13-01 the thirteenth month\n");
}

TEST_F(NothingLost, TypedTextIsReadLikeALine) {
  Start("first\n", "");
  Keys("n");
  Keys("(B) New task @x due:2026-12-24<ret>");
  EXPECT_EQ(MainFile(), "first\n(B) New task @x due:2026-12-24\n");
  EXPECT_NE(Row(kFirstMainRow + 1).find("B New task"), std::string::npos) << term_->ScreenText();
  // The new task is on the last row, where j ends; + then raises B to A and leaves the rest of the
  // line alone.
  Keys("j+");
  EXPECT_EQ(MainFile(), "first\n(A) New task @x due:2026-12-24\n");

  // A completed task typed in is reopened by x, not completed twice.
  Keys("n");
  // The typed "x 2026-12-16" is read as a tick with its completion date, so the x pressed next
  // removes both and leaves "sent the card".
  Keys("x 2026-12-16 sent the card<ret>");
  Keys("jx");
  EXPECT_EQ(MainFile(), "first\n(A) New task @x due:2026-12-24\nsent the card\n");

  // A due date typed into an edit replaces the task's own.
  Keys("k");
  // The selection was on the third line, so k goes back to the second. The typed text lands at the
  // end of the description, yet the saved line has one due date, not two.
  Keys("e");
  Keys(" due:2027-01-01<ret>");
  EXPECT_EQ(MainFile(), "first\n(A) New task @x due:2027-01-01\nsent the card\n");
}

// Both the file and the row below the first task are checked, so a blank task that was shown but
// not saved would be caught too.
TEST_F(NothingLost, BlankTextAddsNothing) {
  Start("first\n", "");
  Keys("n");
  Keys("   <ret>");
  EXPECT_EQ(MainFile(), "first\n");
  EXPECT_EQ(Row(kFirstMainRow + 1),
            "║                                                                              ║");
}

TEST_F(NothingLost, APasteLongerThanALineIsCutAndTheListStillReads) {
  Start("first\n", "");
  Keys("n");
  // Of the 100,000 bytes 65,535 fit and 34,465 are dropped. The cut must come before the save: a
  // line that is too long would stop the list from being read at the next start.
  term_->Paste(std::string(100000, 'w'));
  ASSERT_TRUE(term_->WaitSettled());
  EXPECT_NE(term_->ScreenText().find("cut to fit: this text holds at most 65,535 bytes"),
            std::string::npos)
      << term_->ScreenText();
  Keys("<ret>");
  EXPECT_EQ(MainFile(), "first\n" + std::string(65535, 'w') + "\n");
  Restart();
  EXPECT_NE(Row(kFirstMainRow + 1).find("wwww"), std::string::npos) << term_->ScreenText();
  ExpectQuitBy("q");
}

// The comment line is not a task, so j goes from "one" to "two". The added line ends in CR LF like
// three of the four lines before it, although the one just above it ends in LF.
TEST_F(NothingLost, CrLfLinesKeepTheirEnds) {
  Start("# list\r\n(A) one\r\ntwo\r\nthree\n", "");
  Keys("jx");
  EXPECT_EQ(MainFile(), "# list\r\n(A) one\r\nx two\r\nthree\n");
  Keys("n");
  Keys("four<ret>");
  EXPECT_EQ(MainFile(), "# list\r\n(A) one\r\nx two\r\nthree\nfour\r\n");
}

// Notepad starts a file with a byte order mark, and some tools end the last line with a
// bare CR or with nothing: a command leaves both as they were, on the task's twin too, and
// the first task shows its priority. Terminal 60x12: day tasks on rows 1-2, main tasks on
// rows 5-10.
struct KeptBytes {
  // Also becomes the end of the test's name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  std::string main;
  std::string day;  // "" writes no file
  const char* keys;
  std::string mainAfter;
  std::string dayAfter;
  // The titles say {today, short} rather than a date, because these sessions run on whatever day
  // it is.
  std::vector<std::string> screen;  // every row
};

// GoogleTest finds this by the type's namespace; without it a failure would print the struct as
// raw bytes.
void PrintTo(const KeptBytes& s, std::ostream* out) {
  *out << s.name;
}

// Session already brings the test base class, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class FileBytesKept : public Session, public ::testing::WithParamInterface<KeptBytes> {};

TEST_P(FileBytesKept, ByACommandOnAnotherTaskOrOnTheLine) {
  const KeptBytes& s = GetParam();
  Start(s.main, s.day, 60, 12);
  Keys(s.keys);
  EXPECT_EQ(MainFile(), s.mainAfter);
  // A day file that does not exist counts as "", so DayFile is not called for it. The same checks
  // run again after quitting.
  EXPECT_EQ(DayExists() ? DayFile() : "", s.dayAfter);
  ExpectScreen(s.screen);
  ExpectQuitBy("q");
  EXPECT_EQ(MainFile(), s.mainAfter);
  EXPECT_EQ(DayExists() ? DayFile() : "", s.dayAfter);
}

// The UTF-8 byte order mark. As a literal of its own, its last hex escape cannot run on into text
// that starts with a hex digit.
const std::string kMark = "\xEF\xBB\xBF";

// The mark must stay ahead of an added "x ", as in the second case: mark, then "x (A) first".
// There the twins' line ends differ too, LF in the main list and a bare CR in the day list, and
// each keeps its own. In the third case the last line gains "x " but no line end.
INSTANTIATE_TEST_SUITE_P(
    NothingLost, FileBytesKept,
    ::testing::Values(KeptBytes{"x_on_another_task_of_a_CR_LF_list",
                                kMark + "(A) first\r\nsecond\r\nlast +p\r",
                                "",
                                "jx",
                                kMark + "(A) first\r\nx second\r\nlast +p\r",
                                "",
                                {
                                    "┌ Day List · {today, short} ───────────────────────────────┐",
                                    "│                                                          │",
                                    "│                                                          │",
                                    "└──────────────────────────────────────────────────────────┘",
                                    "╔ Main List ═══════════════════════════════════════════════╗",
                                    "║  A first                                                 ║",
                                    "║✓   second                                                ║",
                                    "║    last                                                 p║",
                                    "║                                                          ║",
                                    "║                                                          ║",
                                    "║                                                          ║",
                                    "╚══════════════════════════════════════════════════════════╝",
                                }},
                      KeptBytes{"x_carried_to_the_twin",
                                kMark + "(A) first\nlast @home\r",
                                kMark + "(A) first\r",
                                "x",
                                kMark + "x (A) first\nlast @home\r",
                                kMark + "x (A) first\r",
                                {
                                    "┌ Day List · {today, short} ───────────────────────────────┐",
                                    "│✓ A first                                                 │",
                                    "│                                                          │",
                                    "└──────────────────────────────────────────────────────────┘",
                                    "╔ Main List ═══════════════════════════════════════════════╗",
                                    "║• ✓ A first                                               ║",
                                    "║      last                                           home ║",
                                    "║                                                          ║",
                                    "║                                                          ║",
                                    "║                                                          ║",
                                    "║                                                          ║",
                                    "╚══════════════════════════════════════════════════════════╝",
                                }},
                      KeptBytes{"x_on_the_last_line_without_an_end",
                                kMark + "# my tasks\n(B) first\nlast",
                                "",
                                "jx",
                                kMark + "# my tasks\n(B) first\nx last",
                                "",
                                {
                                    "┌ Day List · {today, short} ───────────────────────────────┐",
                                    "│                                                          │",
                                    "│                                                          │",
                                    "└──────────────────────────────────────────────────────────┘",
                                    "╔ Main List ═══════════════════════════════════════════════╗",
                                    "║  B first                                                 ║",
                                    "║✓   last                                                  ║",
                                    "║                                                          ║",
                                    "║                                                          ║",
                                    "║                                                          ║",
                                    "║                                                          ║",
                                    "╚══════════════════════════════════════════════════════════╝",
                                }}),
    [](const ::testing::TestParamInfo<KeptBytes>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tvk::e2e
