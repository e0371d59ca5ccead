// Keys as written, with the real program: a letter with Ctrl or Alt is another key and does
// nothing unless the table of commands binds it, while the plain letters go on working; -
// never gives a priority and takes one away after H; q closes the help. Each session: the
// lists before, the keys, then both files' bytes, the whole screen and the rows drawn
// selected. Terminal 60x12: the day pane has rows 1-2 for tasks, the main pane rows 5-10.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/session.h"

namespace tvk::e2e {
namespace {

// The literal rows below are drawn for this width: one frame cell, 58 cells of content and one
// frame cell. Another width moves the right-aligned contexts and due dates, so the rows would have
// to be drawn again with it.
constexpr int kCols = 60;
// Twelve rows split into rows 0-3 for the day pane and 4-11 for the main pane, frames included.
// The expected screens have one string for each of them, and the numbers in selected count from
// the same row 0.
constexpr int kRows = 12;

// An aggregate filled by position, so the order of the fields is part of every session below.
// Neighbours of the same type, such as main and day, can be swapped without the compiler noticing.
// The pointers refer to string literals, which live as long as the program, so copies of a session
// stay valid.
struct KeySession {
  // Becomes the last part of the test's name, so it must be unique among the sessions and hold
  // only ASCII letters, digits and underscores, as GoogleTest demands.
  const char* name;
  const char* main;
  const char* day;
  // Keys that depend on each other go in separate steps: in j, x, u, D the selection has moved
  // before x acts on it, and x has been taken back before D deletes. Names in angle brackets stand
  // for a key with a modifier, or for a named key such as space.
  std::vector<const char*> steps;  // each sent at once, then the screen settles
  // Compared while the program still runs, so a change has to be in the file by the time the last
  // step has settled, not merely at quitting.
  const char* mainAfter;
  const char* dayAfter;
  std::vector<const char*> screen;  // every row
  // In order from the top, with no entry for a pane without a selected task. {1, 5} is the first
  // task of each pane; these may be different tasks, as b in the day list and a in the main list.
  // {6} is the second main row beside an empty day pane.
  std::vector<int> selected;        // the rows drawn selected, in both panes
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// KeySession. Without it a failing session would be shown as the raw bytes of the struct.
void PrintTo(const KeySession& s, std::ostream* out) {
  *out << s.name;
}


// Session is already a test fixture, so only the parameter interface is added; TestWithParam would
// bring in a second testing::Test base. The class has the same name as the member function that
// sends keys and hides it within its own scope.
class Keys : public Session, public ::testing::WithParamInterface<KeySession> {};

// Runs once for each session. The checks are EXPECT, not ASSERT, so that a wrong file still leaves
// the screen and selection to be reported, and the quit at the end is tried in any case.
TEST_P(Keys, Run) {
  const KeySession& s = GetParam();
  Start(s.main, s.day, kCols, kRows);
  // The qualification is needed: here a bare Keys means the fixture class, and Keys(step) would be
  // read as a declaration of a variable, not as a call.
  for (const char* step : s.steps) Session::Keys(step);
  EXPECT_EQ(MainFile(), s.mainAfter);
  // A command given in the main pane can change the twin as well, so the day file is checked even
  // when the keys never leave the main list. D on b, for example, must empty it.
  EXPECT_EQ(DayFile(), s.dayAfter);
  // The braces pass the whole range of literals, converted to the type the callee takes.
  ExpectScreen({s.screen.begin(), s.screen.end()});
  // The expected rows are text alone and cannot tell which one is highlighted. Comparing the whole
  // vector also catches a selection too many or one missing. After j and D on b, c moves up from
  // row 7 to row 6 and is the one selected.
  EXPECT_EQ(SelectedRows(), s.selected);
  // Whatever came before, plain q still quits.
  ExpectQuitBy("q");
}

// Used both as the list before and as the list after where nothing may change. The second line is
// the same as the day list's task, which makes the two twins and gives b its • on the screen. One
// j from the start reaches it.
constexpr const char* kMain = "(B) a @home\nb due:2027-01-01\nc\n";
// Keep this equal to the second line of kMain. Once D has removed both, no twin is left, and the
// main rows are expected two columns further left, without the column for the •.
constexpr const char* kDay = "b due:2027-01-01\n";

// The sessions with - cover its edges: (G) becomes (H) on the first press and loses its priority
// on the second, while a task without one stays as it was. In the help session the order tells the
// keys apart: had Ctrl-Q closed the help, the following q would quit the program before the lists
// are compared on the screen. The closing lambda names each test after its session, where
// GoogleTest would otherwise number them.
INSTANTIATE_TEST_SUITE_P(
    Sessions, Keys,
    ::testing::Values(
        // Each of these once ran its letter's command: toggle, delete, undo, next, quit,
        // copy to the day list.
        KeySession{"ctrl_and_alt_letters_change_nothing",
                   kMain,
                   kDay,
                   {"<c-x>", "<a-x>", "<a-d>", "<a-D>", "<c-u>", "<c-j>", "<a-j>", "<c-q>",
                    "<c-space>", "<c-n>", "<a-h>"},
                   kMain,
                   kDay,
                   {
                       "┌ Day List · {today, short} ───────────────────────────────┐",
                       "│   b                                            2027-01-01│",
                       "│                                                          │",
                       "└──────────────────────────────────────────────────────────┘",
                       "╔ Main List ═══════════════════════════════════════════════╗",
                       "║    B a                                   home            ║",
                       "║•     b                                         2027-01-01║",
                       "║      c                                                   ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "╚══════════════════════════════════════════════════════════╝",
                   },
                   {1, 5}},
        KeySession{"the_plain_letters_still_act",
                   kMain,
                   kDay,
                   {"j", "x", "u", "D"},
                   "(B) a @home\nc\n",
                   "",
                   {
                       "┌ Day List · {today, short} ───────────────────────────────┐",
                       "│                                                          │",
                       "│                                                          │",
                       "└──────────────────────────────────────────────────────────┘",
                       "╔ Main List ═══════════════════════════════════════════════╗",
                       "║  B a                                                home ║",
                       "║    c                                                     ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "╚══════════════════════════════════════════════════════════╝",
                   },
                   {6}},
        // The terminal's flow control is off: Ctrl-S reaches the program (which binds it
        // to nothing) and the screen goes on being drawn.
        KeySession{"ctrl_s_does_not_stop_the_screen",
                   "a\n",
                   "",
                   {"<c-s>", "x"},
                   "x a\n",
                   "",
                   {
                       "┌ Day List · {today, short} ───────────────────────────────┐",
                       "│                                                          │",
                       "│                                                          │",
                       "└──────────────────────────────────────────────────────────┘",
                       "╔ Main List ═══════════════════════════════════════════════╗",
                       "║✓  a                                                      ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "╚══════════════════════════════════════════════════════════╝",
                   },
                   {5}},
        KeySession{"minus_without_a_priority_writes_nothing",
                   "t @home\n",
                   "t @home\n",
                   {"-", "-"},
                   "t @home\n",
                   "t @home\n",
                   {
                       "┌ Day List · {today, short} ───────────────────────────────┐",
                       "│   t                                                 home │",
                       "│                                                          │",
                       "└──────────────────────────────────────────────────────────┘",
                       "╔ Main List ═══════════════════════════════════════════════╗",
                       "║•    t                                               home ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "╚══════════════════════════════════════════════════════════╝",
                   },
                   {1, 5}},
        KeySession{"minus_steps_G_to_H_then_takes_it_away",
                   "(G) t\n",
                   "",
                   {"-", "-"},
                   "t\n",
                   "",
                   {
                       "┌ Day List · {today, short} ───────────────────────────────┐",
                       "│                                                          │",
                       "│                                                          │",
                       "└──────────────────────────────────────────────────────────┘",
                       "╔ Main List ═══════════════════════════════════════════════╗",
                       "║   t                                                      ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "╚══════════════════════════════════════════════════════════╝",
                   },
                   {5}},
        // A letter after H, as another program may write it, goes at once, on the twin too;
        // the rest of each line stays as written.
        KeySession{"minus_after_H_removes_the_priority_on_both_twins",
                   "(K) 2026-01-02 call  Bo due:2027-01-03 @home\n",
                   "(K) 2026-01-02 call  Bo due:2027-01-03 @home\n",
                   {"-"},
                   "2026-01-02 call  Bo due:2027-01-03 @home\n",
                   "2026-01-02 call  Bo due:2027-01-03 @home\n",
                   {
                       "┌ Day List · {today, short} ───────────────────────────────┐",
                       "│   call  Bo                               home  2027-01-03│",
                       "│                                                          │",
                       "└──────────────────────────────────────────────────────────┘",
                       "╔ Main List ═══════════════════════════════════════════════╗",
                       "║•    call  Bo                             home  2027-01-03║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "╚══════════════════════════════════════════════════════════╝",
                   },
                   {1, 5}},
        KeySession{"q_closes_the_help_and_ctrl_q_does_not",
                   "a\n",
                   "",
                   {"h", "<c-q>", "q"},
                   "a\n",
                   "",
                   {
                       "┌ Day List · {today, short} ───────────────────────────────┐",
                       "│                                                          │",
                       "│                                                          │",
                       "└──────────────────────────────────────────────────────────┘",
                       "╔ Main List ═══════════════════════════════════════════════╗",
                       "║   a                                                      ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "║                                                          ║",
                       "╚══════════════════════════════════════════════════════════╝",
                   },
                   {5}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tvk::e2e
