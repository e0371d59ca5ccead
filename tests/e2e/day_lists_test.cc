// The day lists over the days, as sessions with the real program: the title and its date,
// moving between earlier day lists and back to today's, bringing open tasks forward and
// taking that back, the start-up's word on what an earlier list left open, and the main
// pane's mark of planned tasks. Earlier lists lie at dates counted back from today, with
// gaps between them; none of them is written, and no file is made for a date only looked at.
// Terminal 60x12: the day pane has rows 1-2 for tasks, the main pane rows 5-10.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/session.h"
#include "tovik/day_lists.h"
#include "tovik/local_date.h"

namespace tvk::e2e {
namespace {

// The expected rows in the cases are drawn for exactly this size, so changing either number means
// redrawing the screens. A row is two border characters around 58 columns of content.
constexpr int kCols = 60;
// Twelve rows split into four for the day pane (two borders, two task rows) and eight for the main
// pane (two borders, six task rows). A case with more than two planned tasks or six main tasks
// would not fit without scrolling.
constexpr int kRows = 12;
// Stands in for a file's text when the file does not exist, so that a missing file and an empty
// one compare as different. It passes through WithDates on the expected side, so it has to stay
// free of the {...} placeholders used in the lists.
constexpr const char* kNoFile = "<no file>";

// One session from start to finish: the files laid down, the keys sent, then the files and the
// screen expected. The texts are held as pointers and not copied, while gtest keeps the cases
// until the tests run, so they must be string literals or other storage that lasts as long as the
// program.
struct DaySession {
  // Shown by PrintTo when gtest prints the parameter. It is not part of the test's own name, which
  // carries the case's index.
  const char* name;
  // Expanded by WithDates before it is written, so a completion date such as {-1d} follows the day
  // of the run.
  const char* main;
  const char* day;  // today's; "" writes no file
  // The day counts must be above zero, because 0 would name today's own file, and must differ
  // within a case, because two equal counts give the same path. Each list is expanded by WithDates
  // when it is written and again when it is compared.
  std::vector<std::pair<int, const char*>> earlier;  // days before today, and the list
  // Each string is one call to Keys, so "[[[" sends three presses together, while a following "["
  // is a separate step. An empty vector sends nothing and leaves the start-up message on the
  // screen to be checked; {""} still makes one call, with no keys in it.
  std::vector<const char*> steps;
  // Where a session must leave the main list alone, this repeats the text of main, so an unwanted
  // write shows up as a difference.
  const char* mainAfter;
  // "" and kNoFile mean different things here. After b and then u the file has been created and is
  // expected to remain, empty, so that case says ""; a session that merely looks at other days
  // expects kNoFile. This differs from day above, where "" means that no file is written.
  const char* dayAfter;
  // Top to bottom, kRows entries, borders included, since the messages appear in the bottom border
  // of the main pane. A border without text therefore also checks that no message is left
  // standing.
  std::vector<const char*> screen;  // every row
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of DaySession.
// Without it a failure would print the struct as raw bytes, mostly pointers, which say nothing
// about which case failed.
void PrintTo(const DaySession& s, std::ostream* out) {
  *out << s.name;
}

// Session already brings the gtest fixture base, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second ::testing::Test base. The helpers are
// protected because TEST_P generates a subclass that calls them.
class DayLists : public Session, public ::testing::WithParamInterface<DaySession> {
 protected:
  // Builds the path through the program's own DayFileName and LocalDate, so the files laid down
  // carry the names the program looks for, whatever the naming scheme is.
  fs::path EarlierPath(int daysBack) const {
    // The step back is made on the time point, in hours, before it becomes a date: 5 days back is
    // 120 hours before now, and LocalDate then picks the calendar day. This leaves month and year
    // ends to the date conversion.
    const auto when = std::chrono::system_clock::now() - std::chrono::hours(24 * daysBack);
    return dir_ / "exec" / tovik::DayFileName(tovik::LocalDate(when));
  }
  // Returns bare file names, not paths, for the before and after comparison in Run. It throws if
  // the exec directory is missing, so Run creates that directory first.
  std::vector<std::string> ExecNames() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ / "exec")) {
      names.push_back(e.path().filename().string());
    }
    // directory_iterator gives entries in no specified order, so without sorting two equal
    // directories could compare as different.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The files are checked while the program is still running and before q is sent, so a change has
// to be on disk by the end of the steps; a save put off until exit would fail here.
TEST_P(DayLists, Run) {
  const DaySession& s = GetParam();
  // Needed even when a case has no earlier lists, since ExecNames reads the directory in any case.
  fs::create_directories(dir_ / "exec");
  // The earlier lists have to be in place before Start, because the program reports on them at
  // start-up: one case sends no keys at all and expects that message.
  for (const auto& [days, list] : s.earlier) WriteFile(EarlierPath(days), WithDates(list));
  // Taken before the program runs, so it holds the earlier lists and not today's file, which is
  // dealt with separately after the run.
  const std::vector<std::string> namesBefore = ExecNames();
  Start(WithDates(s.main), WithDates(s.day), kCols, kRows);
  for (const char* step : s.steps) Keys(step);
  // The existence check comes first so that a missing file gives a readable mismatch against
  // kNoFile instead of an attempt to read it.
  EXPECT_EQ(MainExists() ? MainFile() : kNoFile, WithDates(s.mainAfter));
  EXPECT_EQ(DayExists() ? DayFile() : kNoFile, WithDates(s.dayAfter));
  // The rows are handed over with their {...} placeholders still in them, unlike the file texts,
  // which go through WithDates here.
  ExpectScreen({s.screen.begin(), s.screen.end()});
  // The earlier lists are read, never written; a date looked at gets no file.
  for (const auto& [days, list] : s.earlier) EXPECT_EQ(ReadFile(EarlierPath(days)), WithDates(list)) << days;
  // (Today's file is held to dayAfter above.)
  std::vector<std::string> namesAfter = ExecNames();
  // Today's file may or may not exist by now, depending on the case, and erasing a name that is
  // not there does nothing. The filename alone is compared because ExecNames returns names without
  // directories.
  std::erase(namesAfter, fs::path(dayPath_).filename().string());
  // Catches any additional entry in the directory as well as a lost one, for example a file
  // created for a day that was merely shown.
  EXPECT_EQ(namesAfter, namesBefore);
  ExpectQuitBy("q");
}

// Three earlier lists, 2, 5 and 9 days back.
const std::vector<std::pair<int, const char*>> kThreeDays = {
    {2, "two days back\n"}, {5, "five days back\n"}, {9, "nine days back\n"}};
// Holds one task for each earlier list and one for today's, so whichever day is shown, a single
// row of the main pane carries the planned mark. The mark moving from row to row proves that it
// follows the day shown and not always today's.
constexpr const char* kMainOfThree =
    "today's\ntwo days back\nfive days back\nnine days back\n";

// Without a name generator the cases are numbered by position, so inserting one in the middle
// renumbers those after it. Two cases show how open tasks are counted. With "a, b, x c" three days
// back, b brings two tasks and a single u removes both. At start-up, "x a, c" one day back gives
// one open task, and the older list with a and b adds nothing. In both, a task completed on the
// earlier list is left out although the main list still has it open.
INSTANTIATE_TEST_SUITE_P(
    Sessions, DayLists,
    ::testing::Values(
        DaySession{"the_title_names_today",
                   "a\nb\n",
                   "b\n",
                   {},
                   {""},
                   "a\nb\n",
                   "b\n",
                   {
                       "┌ Day List · {today, short} ───────────────────────────────┐",
                       "│   b                                                      │",
                       "│                                                          │",
                       "└──────────────────────────────────────────────────────────┘",
                       "╔ Main List ═══════════════════════════════════════════════╗",
                       "║     a                                                    ║",
                       "║•    b                                                    ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "╚══════════════════════════════════════════════════════════╝",
                   }},
        DaySession{"open_bracket_shows_the_nearest_earlier_list",
                   kMainOfThree,
                   "today's\n",
                   kThreeDays,
                   {"["},
                   kMainOfThree,
                   "today's\n",
                   {
                       "┌ Day List · {-2d, weekday} · 2 days ago ──────────────────┐",
                       "│   two days back                                          │",
                       "│                                                          │",
                       "└──────────────────────────────────────────────────────────┘",
                       "╔ Main List ═══════════════════════════════════════════════╗",
                       "║     today's                                              ║",
                       "║•    two days back                                        ║",
                       "║     five days back                                       ║",
                       "║     nine days back                                       ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "╚══════════════════════════════════════════════════════════╝",
                   }},
        DaySession{"open_bracket_skips_the_gaps",
                   kMainOfThree,
                   "today's\n",
                   kThreeDays,
                   {"[", "["},
                   kMainOfThree,
                   "today's\n",
                   {
                       "┌ Day List · {-5d, weekday} · 5 days ago ──────────────────┐",
                       "│   five days back                                         │",
                       "│                                                          │",
                       "└──────────────────────────────────────────────────────────┘",
                       "╔ Main List ═══════════════════════════════════════════════╗",
                       "║     today's                                              ║",
                       "║     two days back                                        ║",
                       "║•    five days back                                       ║",
                       "║     nine days back                                       ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "╚══════════════════════════════════════════════════════════╝",
                   }},
        DaySession{"open_bracket_stops_at_the_earliest_list",
                   kMainOfThree,
                   "today's\n",
                   kThreeDays,
                   {"[[[", "["},
                   kMainOfThree,
                   "today's\n",
                   {
                       "┌ Day List · {-9d, weekday} · 9 days ago ──────────────────┐",
                       "│   nine days back                                         │",
                       "│                                                          │",
                       "└──────────────────────────────────────────────────────────┘",
                       "╔ Main List ═══════════════════════════════════════════════╗",
                       "║     today's                                              ║",
                       "║     two days back                                        ║",
                       "║     five days back                                       ║",
                       "║•    nine days back                                       ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "╚ no earlier day list ═════════════════════════════════════╝",
                   }},
        DaySession{"close_bracket_goes_back_the_same_way",
                   kMainOfThree,
                   "today's\n",
                   kThreeDays,
                   {"[[[", "]"},
                   kMainOfThree,
                   "today's\n",
                   {
                       "┌ Day List · {-5d, weekday} · 5 days ago ──────────────────┐",
                       "│   five days back                                         │",
                       "│                                                          │",
                       "└──────────────────────────────────────────────────────────┘",
                       "╔ Main List ═══════════════════════════════════════════════╗",
                       "║     today's                                              ║",
                       "║     two days back                                        ║",
                       "║•    five days back                                       ║",
                       "║     nine days back                                       ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "╚══════════════════════════════════════════════════════════╝",
                   }},
        DaySession{"t_returns_to_today_which_has_no_file_yet",
                   kMainOfThree,
                   "",
                   kThreeDays,
                   {"[[", "t"},
                   kMainOfThree,
                   kNoFile,
                   {
                       "┌ Day List · {today, short} ───────────────────────────────┐",
                       "│                                                          │",
                       "│                                                          │",
                       "└──────────────────────────────────────────────────────────┘",
                       "╔ Main List ═══════════════════════════════════════════════╗",
                       "║   today's                                                ║",
                       "║   two days back                                          ║",
                       "║   five days back                                         ║",
                       "║   nine days back                                         ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "╚══════════════════════════════════════════════════════════╝",
                   }},
        DaySession{"close_bracket_on_today_says_so",
                   kMainOfThree,
                   "",
                   kThreeDays,
                   {"[", "]", "]"},
                   kMainOfThree,
                   kNoFile,
                   {
                       "┌ Day List · {today, short} ───────────────────────────────┐",
                       "│                                                          │",
                       "│                                                          │",
                       "└──────────────────────────────────────────────────────────┘",
                       "╔ Main List ═══════════════════════════════════════════════╗",
                       "║   today's                                                ║",
                       "║   two days back                                          ║",
                       "║   five days back                                         ║",
                       "║   nine days back                                         ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "╚ no later day list: this is today's ══════════════════════╝",
                   }},
        // b: the open tasks of the latest earlier list that has any; not the completed one,
        // not the one already planned, not the one deleted from the main list since.
        DaySession{"b_brings_the_open_tasks_forward",
                   "(A) call Bob @phone\nwrite report +work\nx {-1d} pay rent\n",
                   "write report +work\n",
                   {{1, "x {-1d} pay rent\n(A) call Bob @phone\nwrite report +work\ngone\n"},
                    {4, "older\n"}},
                   {"b"},
                   "(A) call Bob @phone\nwrite report +work\nx {-1d} pay rent\n",
                   "write report +work\n(A) call Bob @phone\n",
                   {
                       "┌ Day List · {today, short} ───────────────────────────────┐",
                       "│    write report                                      work│",
                       "│  A call Bob                                    phone     │",
                       "└──────────────────────────────────────────────────────────┘",
                       "╔ Main List ═══════════════════════════════════════════════╗",
                       "║•   A call Bob                                  phone     ║",
                       "║•     write report                                    work║",
                       "║  ✓   pay rent                                            ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "╚ brought forward 1 task from {-1d date} ══════════════════╝",
                   }},
        DaySession{"u_takes_the_whole_bring_forward_back",
                   "a\nb\nc\n",
                   "",
                   {{3, "a\nb\nx c\n"}},
                   {"b", "u"},
                   "a\nb\nc\n",
                   "",
                   {
                       "┌ Day List · {today, short} ───────────────────────────────┐",
                       "│                                                          │",
                       "│                                                          │",
                       "└──────────────────────────────────────────────────────────┘",
                       "╔ Main List ═══════════════════════════════════════════════╗",
                       "║   a                                                      ║",
                       "║   b                                                      ║",
                       "║   c                                                      ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "╚ undone: bring forward 2 tasks from {-3d date} ═══════════╝",
                   }},
        DaySession{"the_start_says_what_an_earlier_list_left_open",
                   "a\nb\nc\n",
                   "",
                   {{1, "x a\nc\n"}, {3, "a\nb\n"}},
                   {},
                   "a\nb\nc\n",
                   kNoFile,
                   {
                       "┌ Day List · {today, short} ───────────────────────────────┐",
                       "│                                                          │",
                       "│                                                          │",
                       "└──────────────────────────────────────────────────────────┘",
                       "╔ Main List ═══════════════════════════════════════════════╗",
                       "║   a                                                      ║",
                       "║   b                                                      ║",
                       "║   c                                                      ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "╚ 1 open task on {-1d, weekday}: b brings it forward ══════╝",
                   }},
        DaySession{"space_on_a_planned_task_says_so",
                   "a\nb\nc\n",
                   "b\n",
                   {},
                   {"j", " "},
                   "a\nb\nc\n",
                   "b\n",
                   {
                       "┌ Day List · {today, short} ───────────────────────────────┐",
                       "│   b                                                      │",
                       "│                                                          │",
                       "└──────────────────────────────────────────────────────────┘",
                       "╔ Main List ═══════════════════════════════════════════════╗",
                       "║     a                                                    ║",
                       "║•    b                                                    ║",
                       "║     c                                                    ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "╚ already on the day list ═════════════════════════════════╝",
                   }}));

}  // namespace
}  // namespace tvk::e2e
