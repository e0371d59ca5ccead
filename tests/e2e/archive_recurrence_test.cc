// Archiving to the done file, recurring tasks and creation dates on add, as a user's
// sessions with the real program: the lists (and the done file) before, the keys, then the
// files' bytes and the whole screen after. Terminal 60x12: the day pane has rows 1-2 for
// tasks, the main pane rows 5-10; the status line is the main pane's bottom border.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "tasks/date.h"
#include "tests/e2e/session.h"
#include "tovik/local_date.h"

namespace tvk::e2e {
namespace {

// The width shapes the notices too: in the fifo case the status text breaks off after "not", where
// the corner takes the last column. A change here means redrawing the expected screens.
constexpr int kCols = 60;
// A case that gives a screen lists twelve strings, four for the day pane with its borders and
// eight for the main pane, so this count and the drawings must change together.
constexpr int kRows = 12;
// Stands in for the content of a file that does not exist, both in the cases and in what the
// checks read back. One string comparison then covers a missing file, an unwanted file and wrong
// bytes, and a failure prints which of them it was.
constexpr const char* kNoFile = "<no file>";
// Has a meaning only in the `done` field of a case, where Run recognizes it by its characters and
// makes a FIFO instead of writing this text to a file.
constexpr const char* kFifo = "<fifo>";

// Today's date moved by days or calendar months (on the month's last day when the day is
// past its end), worked out here with the calendar of the standard library; the marks are
// "{+7d}", "{+1m}" and the like, besides those of WithDates.
std::string Dated(std::string text) {
  namespace chrono = std::chrono;
  // The clock is read on each call, so the expected dates follow the day on which the test runs
  // instead of being fixed in the cases.
  const tasks::Date today = tovik::LocalDate(chrono::system_clock::now());
  // chrono::month and chrono::day are built from unsigned values, hence the casts. This form keeps
  // year, month and day apart, as the month steps need, and converts to sys_days for the day
  // steps.
  const chrono::year_month_day ymd{chrono::year(today.year), chrono::month(unsigned(today.month)),
                                   chrono::day(unsigned(today.day))};
  // Each pass replaces the first mark left. The search starts over from the beginning because a
  // replacement shifts the positions behind it, and it ends because a formatted date brings no new
  // "{+". Text without such marks, kNoFile included, goes through unchanged.
  for (size_t at; (at = text.find("{+")) != std::string::npos;) {
    const size_t end = text.find('}', at);
    // For "{+14d}" at position 0 the closing brace is at 5, so two characters from position 2 are
    // taken, "14", and the unit is the character at 4. A mark needs at least one digit and its
    // closing brace; std::stoi throws when there is no number.
    const int n = std::stoi(text.substr(at + 2, end - at - 3));
    const char unit = text[end - 1];
    chrono::year_month_day next = ymd;
    // Only 'd' and 'y' are told apart; another letter counts as months. There is no unit for
    // weeks, which is why the rec:2w case writes its expected date as {+14d}.
    if (unit == 'd') {
      // sys_days is a plain count of days, so the sum carries over the ends of months and years by
      // itself: March 30 plus 3 days is April 2.
      next = chrono::year_month_day(chrono::sys_days(ymd) + chrono::days(n));
    } else {
      // The sum is made on year and month alone, without the day, so it cannot meet a day that the
      // target month lacks, and it carries the year: November 2024 plus 3 months is February 2025.
      // A year is 12 such steps. year_month_day_last then knows how long the target month is, leap
      // years included.
      const chrono::year_month_day_last last{
          (ymd.year() / ymd.month() + chrono::months(unit == 'y' ? 12 * n : n)).year(),
          chrono::month_day_last{
              (ymd.year() / ymd.month() + chrono::months(unit == 'y' ? 12 * n : n)).month()}};
      // January 31 plus one month gives the smaller of 31 and 28, or 29 in a leap year; January 15
      // stays on the 15th. Without the minimum the result would be February 31, which is not a
      // valid date. The day comes from today and is cut once, so two months from January 31 is
      // March 31, not March 28.
      next = last.year() / last.month() / std::min(ymd.day(), last.day());
    }
    // The chrono types convert to numbers only when asked, the year to int and the month and day
    // to unsigned. The outer casts are needed as well, since braces reject a narrowing conversion.
    const tasks::Date date{int16_t(int(next.year())), int8_t(unsigned(next.month())),
                           int8_t(unsigned(next.day()))};
    // The length takes in both braces. A mark such as {+1m} has 5 characters and the date put in
    // its place 10, so an expected screen row holding one is written 5 columns short and lines up
    // with its neighbours only after this step.
    text.replace(at, end - at + 1, tasks::FormatDate(date));
  }
  // Marks such as {today} and {today, short} do not begin with "{+", so the loop has left them for
  // this call.
  return WithDates(text);
}

// One case of the tests below: the state before, the keys, and the state after. The cases fill the
// fields by position, so a field added or moved here shifts the values of every case. The pointers
// own nothing; the cases pass string literals, which live as long as the program.
struct StoreSession {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores
  // and must be unique within its group. The name from_the_day_pane can occur in all three groups
  // because the group's prefix keeps them apart.
  const char* name;
  const char* main;  // "" writes no file
  // The day list before the start. Where this is "" and the keys leave the day list alone, the
  // cases expect kNoFile for it afterwards, not an empty file.
  const char* day;
  const char* done;  // kNoFile: none; kFifo: a FIFO in its place
  // Variables for the program under test. Setting DONE_FILE does not move the check: Run still
  // looks at done.txt beside the lists, so kNoFile in that case also shows that the program did
  // not fall back to the usual place.
  std::map<std::string, std::string> env;
  // Each string is handed over by one call of Keys and may hold a single command or a whole line
  // of typing. A "\t" moves from the main pane to the day pane, and the "\r" at the end of a typed
  // task confirms it.
  std::vector<const char*> steps;
  // Compared byte for byte, so line ends count: a CR LF file has to keep its CR LF, and a last
  // line without a line end has to come back without one after an undo. The marks of Dated may be
  // used here, in the two fields below and in the screen rows; Run does not pass the fields before
  // the keys through Dated.
  const char* mainAfter;
  const char* dayAfter;
  // Not read when `done` is kFifo: Run then checks that the FIFO is still there instead of
  // comparing content.
  const char* doneAfter;
  std::vector<const char*> screen;  // every row; empty: not looked at
};

// GoogleTest finds this function through the namespace of its argument, so it must stay in the
// namespace of StoreSession. Without it, a failure message would show the bytes of the struct,
// which are mostly pointers, instead of the name of the case.
void PrintTo(const StoreSession& s, std::ostream* out) {
  *out << s.name;
}

// Given to each group of cases as its name generator, so that a test is called
// Archive/StoreSessions.Run/undo, for instance, rather than ending in an index that changes when a
// case is inserted before it.
std::string SessionName(const ::testing::TestParamInfo<StoreSession>& info) {
  return info.param.name;
}

// Session already brings the GoogleTest base class, so only the parameter interface is added;
// TestWithParam would bring that base a second time. The fixture also serves a plain TEST_F, which
// has no parameter and therefore must not call GetParam.
class StoreSessions : public Session, public ::testing::WithParamInterface<StoreSession> {
 protected:
  // The done file beside the lists in the session's directory, where the cases that leave
  // DONE_FILE unset expect archived tasks to arrive.
  fs::path DonePath() const { return dir_ / "done.txt"; }
};

// The order matters: the done file and the environment are prepared before the program starts, the
// files and the screen are examined while it still runs, and quitting comes last. The checks on
// the lists, the done file's content and the screen do not stop the test, so one run reports all
// that differ.
TEST_P(StoreSessions, Run) {
  const StoreSession& s = GetParam();
  // The string_view makes this a comparison of characters; two const char* would be compared by
  // address. The FIFO has to be asked for first, because its marker also differs from kNoFile and
  // would otherwise be written to done.txt as ordinary text.
  if (s.done == std::string_view(kFifo)) {
    // Stops the test if the FIFO cannot be made, since the case would then run with no done file
    // at all and test something else. Mode 0600 lets the owner read and write, so a refusal by the
    // program comes from the kind of file and not from its permissions.
    ASSERT_EQ(::mkfifo(DonePath().c_str(), 0600), 0);
  } else if (s.done != std::string_view(kNoFile)) {
    WriteFile(DonePath(), s.done);
  }
  // Has to come before Start, because a process receives its environment when it is launched. The
  // whole map is replaced, so nothing assigned to it earlier remains.
  terminal_.env = s.env;
  Start(s.main, s.day, kCols, kRows);
  // Only the state after the last step is examined. In undo_then_redo, A archives, u takes that
  // back and r archives again, so the expected files are those of one archiving, with the
  // completed task once in the done file.
  for (const char* step : s.steps) Keys(step);
  // The program has not been told to quit yet, so a change must already be on disk after the keys
  // and cannot wait for the end of the session.
  EXPECT_EQ(MainExists() ? MainFile() : kNoFile, Dated(s.mainAfter));
  // Checked even when the keys act on the main list: archiving must leave a completed task on the
  // day list, while completing a task or adding one from the day pane must change both files.
  EXPECT_EQ(DayExists() ? DayFile() : kNoFile, Dated(s.dayAfter));
  // The FIFO is examined without opening it. Opening one for reading waits until someone opens it
  // for writing, so ReadFile would hang the test here.
  if (s.done == std::string_view(kFifo)) {
    // The word `struct` is required: the function stat has the same name and hides the type.
    struct stat info {};
    // Stops the test if nothing is there any more, as st_mode would then still be the zero from
    // the initializer and say nothing about the file.
    ASSERT_EQ(::stat(DonePath().c_str(), &info), 0);
    // Fails if the program has put a regular file in the FIFO's place, for instance by writing a
    // new file and renaming it over the old one.
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
  } else {
    // In the undo case the done file did not exist before, so after A and u it has to be gone
    // again, not merely empty. In undo_then_redo the old content "x old" has no line end, and the
    // expected "x old\nx done one\n" shows that one is put in before the archived task, so that
    // the two do not run together.
    EXPECT_EQ(fs::exists(DonePath()) ? ReadFile(DonePath()) : kNoFile, Dated(s.doneAfter));
  }
  // Must come before quitting, while the program's screen is still up. A case without rows checks
  // just the files, mostly where another case of its group already shows a similar screen.
  if (!s.screen.empty()) {
    std::vector<std::string> rows;
    // The rows hold marks of both kinds: {today, short} in the title of the day pane, and {+1m} in
    // a due date and in the notice about the next instance.
    for (const char* row : s.screen) rows.push_back(Dated(row));
    // The last row holds the status line, so this also checks the notice of the last action, or
    // that there is none, as after adding tasks.
    ExpectScreen(rows);
  }
  // Shows that the program still answers keys after the session, including the cases where
  // archiving was refused.
  ExpectQuitBy("q");
}

// In crlf_with_comments two of the six lines are completed tasks, hence the 2 in the notice. One
// of them is indented and still counts, and it reaches the done file with its two leading spaces.
// The comment lines stay in the file but take no row on the screen. In the cases that refuse to
// archive, both lists must be as before and the reason must appear in the status line.
INSTANTIATE_TEST_SUITE_P(
    Archive, StoreSessions,
    ::testing::Values(
        // CR LF lines and comments: the completed tasks go byte for byte, the comments stay,
        // and the day list keeps its completed task.
        StoreSession{"crlf_with_comments",
                     "# home\r\nx 2024-06-01 2024-05-20 buy milk @shop\r\n(A) call Bob\r\n"
                     "# work\r\n  x write report +work\r\nplan trip\r\n",
                     "x 2024-06-01 2024-05-20 buy milk @shop\r\n",
                     "x 2024-05-01 old thing\n",
                     {},
                     {"A"},
                     "# home\r\n(A) call Bob\r\n# work\r\nplan trip\r\n",
                     "x 2024-06-01 2024-05-20 buy milk @shop\r\n",
                     "x 2024-05-01 old thing\nx 2024-06-01 2024-05-20 buy milk @shop\r\n"
                     "  x write report +work\r\n",
                     {
                         "┌ Day List · {today, short} ───────────────────────────────┐",
                         "│✓  buy milk                                          shop │",
                         "│                                                          │",
                         "└──────────────────────────────────────────────────────────┘",
                         "╔ Main List ═══════════════════════════════════════════════╗",
                         "║  A call Bob                                              ║",
                         "║    plan trip                                             ║",
                         "║                                                          ║",
                         "║                                                          ║",
                         "║                                                          ║",
                         "║                                                          ║",
                         "╚ archived 2 tasks to done.txt ════════════════════════════╝",
                     }},
        // One u takes it back: both files byte for byte (the done file it made is gone).
        StoreSession{"undo",
                     "x done one\nopen one\n# note\nx done two",
                     "",
                     kNoFile,
                     {},
                     {"A", "u"},
                     "x done one\nopen one\n# note\nx done two",
                     kNoFile,
                     kNoFile,
                     {
                         "┌ Day List · {today, short} ───────────────────────────────┐",
                         "│                                                          │",
                         "│                                                          │",
                         "└──────────────────────────────────────────────────────────┘",
                         "╔ Main List ═══════════════════════════════════════════════╗",
                         "║✓  done one                                               ║",
                         "║   open one                                               ║",
                         "║✓  done two                                               ║",
                         "║                                                          ║",
                         "║                                                          ║",
                         "║                                                          ║",
                         "╚ undone: archive 2 tasks to done.txt ═════════════════════╝",
                     }},
        StoreSession{"undo_then_redo",
                     "x done one\nopen one\n",
                     "",
                     "x old",
                     {},
                     {"A", "u", "r"},
                     "open one\n",
                     kNoFile,
                     "x old\nx done one\n",
                     {}},
        // A FIFO in the done file's place: a notice, nothing moves, nothing blocks.
        StoreSession{"fifo",
                     "x done one\nopen one\n",
                     "",
                     kFifo,
                     {},
                     {"A"},
                     "x done one\nopen one\n",
                     kNoFile,
                     kNoFile,
                     {
                         "┌ Day List · {today, short} ───────────────────────────────┐",
                         "│                                                          │",
                         "│                                                          │",
                         "└──────────────────────────────────────────────────────────┘",
                         "╔ Main List ═══════════════════════════════════════════════╗",
                         "║✓  done one                                               ║",
                         "║   open one                                               ║",
                         "║                                                          ║",
                         "║                                                          ║",
                         "║                                                          ║",
                         "║                                                          ║",
                         "╚ not archived: done.txt is a FIFO, not a regular file; not╝",
                     }},
        // From the day pane too, with a day twin whose main task is archived: the day list
        // keeps it.
        StoreSession{"from_the_day_pane",
                     "x 2024-06-01 2024-05-20 call Bob\nopen one\n",
                     "x 2024-06-01 2024-05-20 call Bob\n",
                     kNoFile,
                     {},
                     {"\t", "A"},
                     "open one\n",
                     "x 2024-06-01 2024-05-20 call Bob\n",
                     "x 2024-06-01 2024-05-20 call Bob\n",
                     {}},
        StoreSession{"nothing_to_archive",
                     "open one\n",
                     "",
                     kNoFile,
                     {},
                     {"A"},
                     "open one\n",
                     kNoFile,
                     kNoFile,
                     {
                         "┌ Day List · {today, short} ───────────────────────────────┐",
                         "│                                                          │",
                         "│                                                          │",
                         "└──────────────────────────────────────────────────────────┘",
                         "╔ Main List ═══════════════════════════════════════════════╗",
                         "║   open one                                               ║",
                         "║                                                          ║",
                         "║                                                          ║",
                         "║                                                          ║",
                         "║                                                          ║",
                         "║                                                          ║",
                         "╚ nothing to archive: no task is completed ════════════════╝",
                     }},
        // $DONE_FILE names a file that cannot be made: a notice, nothing moves.
        StoreSession{"done_file_that_cannot_be_written",
                     "x done one\nopen one\n",
                     "",
                     kNoFile,
                     {{"DONE_FILE", "/dev/null/none"}},
                     {"A"},
                     "x done one\nopen one\n",
                     kNoFile,
                     kNoFile,
                     {
                         "┌ Day List · {today, short} ───────────────────────────────┐",
                         "│                                                          │",
                         "│                                                          │",
                         "└──────────────────────────────────────────────────────────┘",
                         "╔ Main List ═══════════════════════════════════════════════╗",
                         "║✓  done one                                               ║",
                         "║   open one                                               ║",
                         "║                                                          ║",
                         "║                                                          ║",
                         "║                                                          ║",
                         "║                                                          ║",
                         "╚ not archived: stat none: not a directory; nothing moved ═╝",
                     }}),
    SessionName);

// The next morning (the same day list): a completed day task whose main twin was archived
// stays off the main list; the done file holds it.
TEST_F(StoreSessions, ArchivedTwinsOfTheDayListStayArchivedAtTheNextStart) {
  // The completed task stands on both lists with the same bytes, which makes the two lines twins.
  // No done file is written beforehand, so the one read at the end was made by this session.
  Start("x 2024-06-01 2024-05-20 call Bob\nopen one\n", "x 2024-06-01 2024-05-20 call Bob\n", kCols,
        kRows);
  Keys("A");
  // An ASSERT, because the rest is about what the next start does with an archived task; had the
  // task not left the main list, the checks after the restart would prove nothing.
  ASSERT_EQ(MainFile(), "open one\n");
  // Takes the terminal size but no list contents, so the program begins again with the files that
  // the first run left behind.
  Restart(kCols, kRows);
  // A second line would appear here if the start took the day task for one missing from the main
  // list and added it back.
  EXPECT_EQ(MainFile(), "open one\n");
  // The day list keeps the completed task through both the archiving and the new start, since the
  // day is still the same.
  EXPECT_EQ(DayFile(), "x 2024-06-01 2024-05-20 call Bob\n");
  // Compares the whole file, so it also fails if the start archives the task again and the line
  // stands there twice.
  EXPECT_EQ(ReadFile(DonePath()), "x 2024-06-01 2024-05-20 call Bob\n");
  // The main file has just been found without this task, so the day pane is the list left to show
  // it.
  EXPECT_TRUE(ListsShow("call Bob"));  // on the day list
  ExpectQuitBy("q");
}

// Each rec: form, completed with x on the main pane: the next instance follows the task.
INSTANTIATE_TEST_SUITE_P(
    Recurrence, StoreSessions,
    ::testing::Values(
        StoreSession{"days_from_today",
                     "water plants due:2024-01-01 rec:3d\n",
                     "",
                     kNoFile,
                     {},
                     {"x"},
                     "x water plants due:2024-01-01 rec:3d\nwater plants due:{+3d} rec:3d\n",
                     kNoFile,
                     kNoFile,
                     {}},
        StoreSession{"weeks_from_today",
                     "water plants due:2030-01-01 rec:2w\n",
                     "",
                     kNoFile,
                     {},
                     {"x"},
                     "x water plants due:2030-01-01 rec:2w\nwater plants due:{+14d} rec:2w\n",
                     kNoFile,
                     kNoFile,
                     {}},
        StoreSession{"months_from_today",
                     "pay bill due:2024-01-01 rec:1m\n",
                     "",
                     kNoFile,
                     {},
                     {"x"},
                     "x pay bill due:2024-01-01 rec:1m\npay bill due:{+1m} rec:1m\n",
                     kNoFile,
                     kNoFile,
                     {
                         "┌ Day List · {today, short} ───────────────────────────────┐",
                         "│                                                          │",
                         "│                                                          │",
                         "└──────────────────────────────────────────────────────────┘",
                         "╔ Main List ═══════════════════════════════════════════════╗",
                         "║✓  pay bill                                     2024-01-01║",
                         "║   pay bill                                     {+1m}║",
                         "║                                                          ║",
                         "║                                                          ║",
                         "║                                                          ║",
                         "║                                                          ║",
                         "╚ next 'pay bill' due {+1m} ══════════════════════════╝",
                     }},
        StoreSession{"years_from_today",
                     "renew due:2024-01-01 rec:1y\n",
                     "",
                     kNoFile,
                     {},
                     {"x"},
                     "x renew due:2024-01-01 rec:1y\nrenew due:{+1y} rec:1y\n",
                     kNoFile,
                     kNoFile,
                     {}},
        // Strict: from the old due date. Jan 31 + 1m is the last day of February.
        StoreSession{"strict_month_end_leap_year",
                     "pay rent due:2024-01-31 rec:+1m\n",
                     "",
                     kNoFile,
                     {},
                     {"x"},
                     "x pay rent due:2024-01-31 rec:+1m\npay rent due:2024-02-29 rec:+1m\n",
                     kNoFile,
                     kNoFile,
                     {}},
        StoreSession{"strict_month_end",
                     "pay rent due:2023-01-31 rec:+1m\n",
                     "",
                     kNoFile,
                     {},
                     {"x"},
                     "x pay rent due:2023-01-31 rec:+1m\npay rent due:2023-02-28 rec:+1m\n",
                     kNoFile,
                     kNoFile,
                     {}},
        StoreSession{"strict_days",
                     "a due:2024-03-30 rec:+3d\n",
                     "",
                     kNoFile,
                     {},
                     {"x"},
                     "x a due:2024-03-30 rec:+3d\na due:2024-04-02 rec:+3d\n",
                     kNoFile,
                     kNoFile,
                     {}},
        StoreSession{"strict_weeks",
                     "a due:2024-12-28 rec:+1w\n",
                     "",
                     kNoFile,
                     {},
                     {"x"},
                     "x a due:2024-12-28 rec:+1w\na due:2025-01-04 rec:+1w\n",
                     kNoFile,
                     kNoFile,
                     {}},
        StoreSession{"strict_years_from_feb_29",
                     "a due:2024-02-29 rec:+1y\n",
                     "",
                     kNoFile,
                     {},
                     {"x"},
                     "x a due:2024-02-29 rec:+1y\na due:2025-02-28 rec:+1y\n",
                     kNoFile,
                     kNoFile,
                     {}},
        // Business days: Friday + 1b is Monday.
        StoreSession{"strict_business_days",
                     "standup due:2024-06-14 rec:+1b\n",
                     "",
                     kNoFile,
                     {},
                     {"x"},
                     "x standup due:2024-06-14 rec:+1b\nstandup due:2024-06-17 rec:+1b\n",
                     kNoFile,
                     kNoFile,
                     {}},
        // Threshold and creation dates; the words stay where they stand; CR LF.
        StoreSession{
            "threshold_and_creation_date",
            "(B) 2024-01-02 file taxes @home t:2024-03-25 due:2024-04-01 +money rec:+1y\r\n",
            "",
            kNoFile,
            {},
            {"x"},
            "x {today} (B) 2024-01-02 file taxes @home t:2024-03-25 due:2024-04-01 +money "
            "rec:+1y\r\n"
            "(B) {today} file taxes @home t:2025-03-25 due:2025-04-01 +money rec:+1y\r\n",
            kNoFile,
            kNoFile,
            {}},
        // No due date: one is added, a step from today.
        StoreSession{"no_due_date",
                     "stretch rec:1d\n",
                     "",
                     kNoFile,
                     {},
                     {"x"},
                     "x stretch rec:1d\nstretch rec:1d due:{+1d}\n",
                     kNoFile,
                     kNoFile,
                     {}},
        StoreSession{"bad_value_left_alone",
                     "stretch rec:daily\n",
                     "",
                     kNoFile,
                     {},
                     {"x"},
                     "x stretch rec:daily\n",
                     kNoFile,
                     kNoFile,
                     {}},
        // From the day pane: the main twin recurs; the next instance is not on the day list.
        // One u takes back the completion and the new instance.
        StoreSession{"from_the_day_pane",
                     "pay rent due:2024-01-31 rec:+1m\nother\n",
                     "pay rent due:2024-01-31 rec:+1m\n",
                     kNoFile,
                     {},
                     {"\t", "x"},
                     "x pay rent due:2024-01-31 rec:+1m\npay rent due:2024-02-29 rec:+1m\nother\n",
                     "x pay rent due:2024-01-31 rec:+1m\n",
                     kNoFile,
                     {
                         "╔ Day List · {today, short} ═══════════════════════════════╗",
                         "║✓  pay rent rec:+1m                             2024-01-31║",
                         "║                                                          ║",
                         "╚══════════════════════════════════════════════════════════╝",
                         "┌ Main List ───────────────────────────────────────────────┐",
                         "│• ✓  pay rent rec:+1m                           2024-01-31│",
                         "│     pay rent rec:+1m                           2024-02-29│",
                         "│     other                                                │",
                         "│                                                          │",
                         "│                                                          │",
                         "│                                                          │",
                         "└ next 'pay rent rec:+1m' due 2024-02-29 ──────────────────┘",
                     }},
        StoreSession{"undo_takes_both_back",
                     "pay rent due:2024-01-31 rec:+1m\nother\n",
                     "pay rent due:2024-01-31 rec:+1m\n",
                     kNoFile,
                     {},
                     {"\t", "x", "u"},
                     "pay rent due:2024-01-31 rec:+1m\nother\n",
                     "pay rent due:2024-01-31 rec:+1m\n",
                     kNoFile,
                     {
                         "╔ Day List · {today, short} ═══════════════════════════════╗",
                         "║   pay rent rec:+1m                             2024-01-31║",
                         "║                                                          ║",
                         "╚══════════════════════════════════════════════════════════╝",
                         "┌ Main List ───────────────────────────────────────────────┐",
                         "│•    pay rent rec:+1m                           2024-01-31│",
                         "│     other                                                │",
                         "│                                                          │",
                         "│                                                          │",
                         "│                                                          │",
                         "│                                                          │",
                         "└ undone: complete 'pay rent rec:+1m' ─────────────────────┘",
                     }}),
    SessionName);

// TODOTXT_DATE_ON_ADD=1: n writes today's date as the creation date, unless the text has one;
// from the day pane both lists get the same line. Other values leave new tasks undated.
INSTANTIATE_TEST_SUITE_P(
    DateOnAdd, StoreSessions,
    ::testing::Values(
        StoreSession{"on",
                     "",
                     "",
                     kNoFile,
                     {{"TODOTXT_DATE_ON_ADD", "1"}},
                     {"n", "(A) call Bob @phone\r", "n", "2024-01-01 dated\r"},
                     "(A) {today} call Bob @phone\n2024-01-01 dated\n",
                     kNoFile,
                     kNoFile,
                     {
                         "┌ Day List · {today, short} ───────────────────────────────┐",
                         "│                                                          │",
                         "│                                                          │",
                         "└──────────────────────────────────────────────────────────┘",
                         "╔ Main List ═══════════════════════════════════════════════╗",
                         "║  A call Bob                                        phone ║",
                         "║    dated                                                 ║",
                         "║                                                          ║",
                         "║                                                          ║",
                         "║                                                          ║",
                         "║                                                          ║",
                         "╚══════════════════════════════════════════════════════════╝",
                     }},
        StoreSession{"from_the_day_pane",
                     "",
                     "",
                     kNoFile,
                     {{"TODOTXT_DATE_ON_ADD", "1"}},
                     {"\t", "n", "water plants\r"},
                     "{today} water plants\n",
                     "{today} water plants\n",
                     kNoFile,
                     {
                         "╔ Day List · {today, short} ═══════════════════════════════╗",
                         "║   water plants                                           ║",
                         "║                                                          ║",
                         "╚══════════════════════════════════════════════════════════╝",
                         "┌ Main List ───────────────────────────────────────────────┐",
                         "│•    water plants                                         │",
                         "│                                                          │",
                         "│                                                          │",
                         "│                                                          │",
                         "│                                                          │",
                         "│                                                          │",
                         "└──────────────────────────────────────────────────────────┘",
                     }},
        StoreSession{"other_values_leave_it_off",
                     "",
                     "",
                     kNoFile,
                     {{"TODOTXT_DATE_ON_ADD", "yes"}},
                     {"n", "call Bob\r"},
                     "call Bob\n",
                     kNoFile,
                     kNoFile,
                     {}}),
    SessionName);

}  // namespace
}  // namespace tvk::e2e
