// The key commands as a user's sessions with the real program: the lists before, the keys,
// then both files' bytes, the whole screen and the rows drawn selected after. What a key
// does to the store alone is tested in-process (tests/tvk/ui_commands_test.cc); these keep
// what needs the program: the files on disk, the terminal's bytes and the drawn screen.
// Terminal 60x12: the day pane has rows 1-2 for tasks, the main pane rows 5-10; the pane
// with the focus has the double border.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/session.h"

namespace tvk::e2e {
namespace {

// Two suites of table-driven sessions run the real program through the Session fixture and compare
// what it leaves behind with literal expectations. A Commands case starts the program on given
// lists, sends its key steps in order, then checks the two files, the drawn screen and the
// selected rows before quitting. A Dismissed case takes its expectations from the run itself: it
// records the screen and the selection, opens a prompt, types an answer, leaves with Escape and
// checks that files, screen and selection match the record. The files are read while the program
// still runs, so a change saved only on exit would fail in both suites.
constexpr int kCols = 60;
// Twelve is also the length of the screen list in a case: four rows for the day pane with its
// borders and eight for the main pane, 4 + 8 = 12. Screen rows count from 0 at the day pane's top
// border, so the main pane's first task is on row 5 and its third on row 7. Another size here
// would invalidate the drawn rows and the selected row numbers of the cases below.
constexpr int kRows = 12;
// Stands in for the contents of a file that does not exist, so that a missing file and an empty
// one compare differently: an empty file reads as "", which is not this text. Cases whose day list
// must never be created, such as plus_on_A_stays_A, give it as dayAfter.
constexpr const char* kNoFile = "<no file>";

// One session and what it must leave behind. The cases fill this in by position, without field
// names, so the order of the fields is part of the format: main and day, or mainAfter and
// dayAfter, could be swapped and still compile. The pointers refer to string literals, which live
// as long as the program, so copies of a case stay valid.
struct CommandSession {
  // Becomes the last part of the test's name, so it has to be unique among the cases and made of
  // letters, digits and underscores only; googletest refuses other names.
  const char* name;
  // Bytes of the main list before the start, each task ending in its newline. The start itself can
  // already change them: in a_missing_twin_is_restored_at_start the list begins as a alone and
  // ends as a and b, though no key is sent.
  const char* main;  // "" writes no file
  // Bytes of the day list, with the empty string meaning no file here too. A line need not equal
  // its main line to be the twin: "2026-01-02 t" pairs with "2026-01-02 t @c", and completing the
  // one completes the other.
  const char* day;
  // Splitting matters where a key opens a prompt: {"n", "both<ret>"} lets the prompt be drawn
  // before its text arrives, while {"JJJ"} sends three moves in one burst. An empty list is
  // allowed and leaves just the work done at the start to check.
  std::vector<const char*> steps;  // each sent at once, then the screen settles
  // Exact bytes, not a list of tasks, so a lost final newline or a reordered field fails. A
  // {today} in the text stands for the date of the run, as in "x {today} 2026-01-02 t @c", where a
  // task with a creation date is completed.
  const char* mainAfter;
  // Differs from mainAfter where a command is meant for one list or where the twins carry
  // different fields. Deleting a from the day pane leaves "a\nb\n" in the main list and "b\n"
  // here, while D in the main pane takes a out of both.
  const char* dayAfter;
  // A pane lines up its rows by what any of its tasks has, so changing one task can shift the
  // others. A bullet for a day twin moves the main rows two columns right: with no twin, b is
  // drawn at column 4, and in K_moves_up_and_the_twin_stays_selected at column 6. A priority moves
  // them one more: adding (B) call mom puts the plain task a at column 5.
  std::vector<const char*> screen;  // every row
  // Ascending order, the day pane's row before the main pane's; a pane without tasks adds none,
  // hence {5} alone with no day list. The two rows need not be twins: after the space key on the
  // first of two tasks, {1, 6} is the new day copy on row 1 and the following main task on row 6,
  // since the main selection has moved on.
  std::vector<int> selected;        // the rows drawn selected, in both panes
};

// Googletest finds this by the argument's type, so it has to stay in the same namespace as the
// struct. It makes a failure report give the case's name; without it the report would dump the raw
// bytes of the struct.
void PrintTo(const CommandSession& s, std::ostream* out) {
  *out << s.name;
}


// The parameter comes in through WithParamInterface and not TestWithParam because Session already
// brings the googletest base class, and TestWithParam would add a second one. Each case runs on a
// fixture object of its own, so no selection or prompt carries over from one case to the next.
class Commands : public Session, public ::testing::WithParamInterface<CommandSession> {};

// Runs one case from start to quit. The checks are EXPECTs, so a wrong file does not hide a wrong
// screen: a failure shows the files, the rows and the selection together, and the program is still
// asked to quit.
TEST_P(Commands, Run) {
  // The reference points at the parameter googletest keeps for the whole run of this test, so the
  // case is not copied and its lists can be read until the end.
  const CommandSession& s = GetParam();
  // The size has to be passed on, because the expected rows are drawn for this small terminal. The
  // missing twin of a day task is already back in the main list when the first step is sent.
  Start(s.main, s.day, kCols, kRows);
  // The steps depend on each other and have to run in order, each one settled before the next: in
  // {"e", "<c-u>(B) 2026-01-05 new @work due:2027-01-05<ret>"} the second is text for the prompt
  // that the first opened. With no steps the loop does nothing and the checks see the state after
  // the start.
  for (const char* step : s.steps) Keys(step);
  // Asking whether the file exists first turns a missing main list into the marker text, which
  // then shows in the failure message. No case expects that marker here, so a main list that
  // vanished fails whatever the keys were. WithDates is applied to the expected side only; the
  // file's bytes are compared as they are.
  EXPECT_EQ(MainExists() ? MainFile() : kNoFile, WithDates(s.mainAfter));
  // The marker goes through WithDates as well and has no date in it to fill in. This line is what
  // proves that a command on a main task without a twin does not create a day file: after "+" on
  // "(A) t" the day list must still be missing, and an empty file would fail.
  EXPECT_EQ(DayExists() ? DayFile() : kNoFile, WithDates(s.dayAfter));
  // The two iterators build the strings from the case's literals, giving the same kind of list
  // that Screen() returns in the test further down. The {today, short} in the day pane's title is
  // handed over unfilled. The screen is needed beside the files because each shows what the other
  // lacks: k:v and the creation date are in the file but not drawn, while focus is drawn but not
  // saved.
  ExpectScreen({s.screen.begin(), s.screen.end()});
  // The selection is drawn as a style and is not part of the row texts, so the screen check alone
  // would miss it. For JJJ on a, b, c it has to be {7}: the selection followed a from row 5 to row
  // 7, and the third J had nowhere left to go.
  EXPECT_EQ(SelectedRows(), s.selected);
  // Comes last because the program has to be running for the screen to be read. It also shows that
  // the steps left no prompt open, since q would then be taken as text.
  ExpectQuitBy("q");
}

// Every case becomes a test named Sessions/Commands.Run/ and the case's name, through the function
// at the end. To see how a case proves its point, take ctrl_letters_are_not_their_letters: read as
// plain j and x, the keys would select b and complete it, giving "a\nx b\n" and row 6. The
// expected "a\nb\n" and {5} rule out both halves. A new case needs all twelve rows written out,
// and rows as wide as the terminal.
INSTANTIATE_TEST_SUITE_P(
    Sessions, Commands,
    ::testing::Values(
        // Moving: the selection goes with the task, and the twin's with it.
        CommandSession{"J_follows_the_task_to_the_last_row",
                       "a\nb\nc\n",
                       "",
                       {"JJJ"},
                       "b\nc\na\n",
                       kNoFile,
                       {
                           "┌ Day List · {today, short} ───────────────────────────────┐",
                           "│                                                          │",
                           "│                                                          │",
                           "└──────────────────────────────────────────────────────────┘",
                           "╔ Main List ═══════════════════════════════════════════════╗",
                           "║   b                                                      ║",
                           "║   c                                                      ║",
                           "║   a                                                      ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "╚══════════════════════════════════════════════════════════╝",
                       },
                       {7}},
        CommandSession{"K_moves_up_and_the_twin_stays_selected",
                       "a\nb\nc\n",
                       "b\n",
                       {"jK"},
                       "b\na\nc\n",
                       "b\n",
                       {
                           "┌ Day List · {today, short} ───────────────────────────────┐",
                           "│   b                                                      │",
                           "│                                                          │",
                           "└──────────────────────────────────────────────────────────┘",
                           "╔ Main List ═══════════════════════════════════════════════╗",
                           "║•    b                                                    ║",
                           "║     a                                                    ║",
                           "║     c                                                    ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "╚══════════════════════════════════════════════════════════╝",
                       },
                       {1, 5}},
        CommandSession{"J_in_the_day_pane_moves_only_the_day_task",
                       "a\nb\n",
                       "a\nb\n",
                       {"<tab>J"},
                       "a\nb\n",
                       "b\na\n",
                       {
                           "╔ Day List · {today, short} ═══════════════════════════════╗",
                           "║   b                                                      ║",
                           "║   a                                                      ║",
                           "╚══════════════════════════════════════════════════════════╝",
                           "┌ Main List ───────────────────────────────────────────────┐",
                           "│•    a                                                    │",
                           "│•    b                                                    │",
                           "│                                                          │",
                           "│                                                          │",
                           "│                                                          │",
                           "│                                                          │",
                           "└──────────────────────────────────────────────────────────┘",
                       },
                       {2, 5}},
        // Priorities: + stops at A, - takes the priority away after H; the twin gets the same.
        CommandSession{"plus_on_A_stays_A",
                       "(A) t\n",
                       "",
                       {"+"},
                       "(A) t\n",
                       kNoFile,
                       {
                           "┌ Day List · {today, short} ───────────────────────────────┐",
                           "│                                                          │",
                           "│                                                          │",
                           "└──────────────────────────────────────────────────────────┘",
                           "╔ Main List ═══════════════════════════════════════════════╗",
                           "║  A t                                                     ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "╚══════════════════════════════════════════════════════════╝",
                       },
                       {5}},
        CommandSession{"minus_on_H_removes_the_priority_on_both_twins",
                       "(H) t\n",
                       "(H) t\n",
                       {"-"},
                       "t\n",
                       "t\n",
                       {
                           "┌ Day List · {today, short} ───────────────────────────────┐",
                           "│   t                                                      │",
                           "│                                                          │",
                           "└──────────────────────────────────────────────────────────┘",
                           "╔ Main List ═══════════════════════════════════════════════╗",
                           "║•    t                                                    ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "╚══════════════════════════════════════════════════════════╝",
                       },
                       {1, 5}},
        CommandSession{"priority_carried_to_the_twin",
                       "t\n",
                       "t\n",
                       {"+"},
                       "(H) t\n",
                       "(H) t\n",
                       {
                           "┌ Day List · {today, short} ───────────────────────────────┐",
                           "│  H t                                                     │",
                           "│                                                          │",
                           "└──────────────────────────────────────────────────────────┘",
                           "╔ Main List ═══════════════════════════════════════════════╗",
                           "║•   H t                                                   ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "╚══════════════════════════════════════════════════════════╝",
                       },
                       {1, 5}},
        // Completion: a task with a creation date gets today's date, on the twin too.
        CommandSession{"x_marks_both_twins",
                       "o\nt\n",
                       "t\n",
                       {"jx"},
                       "o\nx t\n",
                       "x t\n",
                       {
                           "┌ Day List · {today, short} ───────────────────────────────┐",
                           "│✓  t                                                      │",
                           "│                                                          │",
                           "└──────────────────────────────────────────────────────────┘",
                           "╔ Main List ═══════════════════════════════════════════════╗",
                           "║     o                                                    ║",
                           "║• ✓  t                                                    ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "╚══════════════════════════════════════════════════════════╝",
                       },
                       {1, 6}},
        CommandSession{"x_on_a_task_with_a_creation_date_writes_today",
                       "2026-01-02 t @c\n",
                       "2026-01-02 t\n",
                       {"<tab>x"},
                       "x {today} 2026-01-02 t @c\n",
                       "x {today} 2026-01-02 t\n",
                       {
                           "╔ Day List · {today, short} ═══════════════════════════════╗",
                           "║✓  t                                                      ║",
                           "║                                                          ║",
                           "╚══════════════════════════════════════════════════════════╝",
                           "┌ Main List ───────────────────────────────────────────────┐",
                           "│• ✓  t                                                  c │",
                           "│                                                          │",
                           "│                                                          │",
                           "│                                                          │",
                           "│                                                          │",
                           "│                                                          │",
                           "└──────────────────────────────────────────────────────────┘",
                       },
                       {1, 5}},
        CommandSession{"x_again_drops_the_completion_date",
                       "x 2026-01-03 2026-01-02 t\n",
                       "",
                       {"x"},
                       "2026-01-02 t\n",
                       kNoFile,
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
        // Editing: the prompt holds the line after its front, and what is typed is read as a
        // line; the twin, whose line read otherwise, gets what changed.
        CommandSession{"edit_with_typed_front_fields_reaches_the_twin",
                       "old @c\nother\n",
                       "old\n",
                       {"e", "<c-u>(B) 2026-01-05 new @work due:2027-01-05<ret>"},
                       "(B) 2026-01-05 new @work due:2027-01-05\nother\n",
                       "(B) 2026-01-05 new @work due:2027-01-05\n",
                       {
                           "┌ Day List · {today, short} ───────────────────────────────┐",
                           "│  B new                                   work  2027-01-05│",
                           "│                                                          │",
                           "└──────────────────────────────────────────────────────────┘",
                           "╔ Main List ═══════════════════════════════════════════════╗",
                           "║•   B new                                 work  2027-01-05║",
                           "║      other                                               ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "╚══════════════════════════════════════════════════════════╝",
                       },
                       {1, 5}},
        // The front stays: an x typed after it is a word of the description.
        CommandSession{"edit_typed_x_after_the_front_is_a_word",
                       "2026-01-02 call\n",
                       "",
                       {"e", "<home>x <ret>"},
                       "2026-01-02 x call\n",
                       kNoFile,
                       {
                           "┌ Day List · {today, short} ───────────────────────────────┐",
                           "│                                                          │",
                           "│                                                          │",
                           "└──────────────────────────────────────────────────────────┘",
                           "╔ Main List ═══════════════════════════════════════════════╗",
                           "║   x call                                                 ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "╚══════════════════════════════════════════════════════════╝",
                       },
                       {5}},
        CommandSession{"edit_from_the_day_pane",
                       "x\nold\n",
                       "old\n",
                       {"<tab>e", "<backspace>D<ret>"},
                       "x\nolD\n",
                       "olD\n",
                       {
                           "╔ Day List · {today, short} ═══════════════════════════════╗",
                           "║   olD                                                    ║",
                           "║                                                          ║",
                           "╚══════════════════════════════════════════════════════════╝",
                           "┌ Main List ───────────────────────────────────────────────┐",
                           "│     x                                                    │",
                           "│•    olD                                                  │",
                           "│                                                          │",
                           "│                                                          │",
                           "│                                                          │",
                           "│                                                          │",
                           "└──────────────────────────────────────────────────────────┘",
                       },
                       {1, 5}},
        // Space: the day list gets the line with every field, and the main selection walks down.
        CommandSession{"space_copies_every_field_and_walks_down",
                       "(B) 2026-01-02 call Bob @phone +job due:2027-01-05 k:v\nnext\n",
                       "",
                       {" "},
                       "(B) 2026-01-02 call Bob @phone +job due:2027-01-05 k:v\nnext\n",
                       "(B) 2026-01-02 call Bob @phone +job due:2027-01-05 k:v\n",
                       {
                           "┌ Day List · {today, short} ───────────────────────────────┐",
                           "│  B call Bob                          phone job 2027-01-05│",
                           "│                                                          │",
                           "└──────────────────────────────────────────────────────────┘",
                           "╔ Main List ═══════════════════════════════════════════════╗",
                           "║•   B call Bob                        phone job 2027-01-05║",
                           "║      next                                                ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "╚══════════════════════════════════════════════════════════╝",
                       },
                       {1, 6}},
        // Deleting: from the main pane the twin goes too; from the day pane only the day task.
        CommandSession{"D_on_the_main_pane_removes_the_twin",
                       "a\nb\n",
                       "b\na\n",
                       {"D"},
                       "b\n",
                       "b\n",
                       {
                           "┌ Day List · {today, short} ───────────────────────────────┐",
                           "│   b                                                      │",
                           "│                                                          │",
                           "└──────────────────────────────────────────────────────────┘",
                           "╔ Main List ═══════════════════════════════════════════════╗",
                           "║•    b                                                    ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "╚══════════════════════════════════════════════════════════╝",
                       },
                       {1, 5}},
        // The day pane's row now shows b: its twin is shown selected in the main pane.
        CommandSession{"delete_key_on_the_day_pane_keeps_the_main_task",
                       "a\nb\n",
                       "a\nb\n",
                       {"<tab><del>"},
                       "a\nb\n",
                       "b\n",
                       {
                           "╔ Day List · {today, short} ═══════════════════════════════╗",
                           "║   b                                                      ║",
                           "║                                                          ║",
                           "╚══════════════════════════════════════════════════════════╝",
                           "┌ Main List ───────────────────────────────────────────────┐",
                           "│     a                                                    │",
                           "│•    b                                                    │",
                           "│                                                          │",
                           "│                                                          │",
                           "│                                                          │",
                           "│                                                          │",
                           "└──────────────────────────────────────────────────────────┘",
                       },
                       {1, 6}},
        // New tasks: the line as typed, selected; from the day pane on both lists, the twin
        // selected too.
        CommandSession{"n_on_the_main_pane_writes_the_line_as_typed",
                       "a\n",
                       "",
                       {"n", "(B) call mom @phone due:2027-01-05<ret>"},
                       "a\n(B) call mom @phone due:2027-01-05\n",
                       kNoFile,
                       {
                           "┌ Day List · {today, short} ───────────────────────────────┐",
                           "│                                                          │",
                           "│                                                          │",
                           "└──────────────────────────────────────────────────────────┘",
                           "╔ Main List ═══════════════════════════════════════════════╗",
                           "║    a                                                     ║",
                           "║  B call mom                             phone  2027-01-05║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "╚══════════════════════════════════════════════════════════╝",
                       },
                       {6}},
        CommandSession{"n_on_the_day_pane_adds_to_both",
                       "a\n",
                       "",
                       {"<tab>n", "both<ret>"},
                       "a\nboth\n",
                       "both\n",
                       {
                           "╔ Day List · {today, short} ═══════════════════════════════╗",
                           "║   both                                                   ║",
                           "║                                                          ║",
                           "╚══════════════════════════════════════════════════════════╝",
                           "┌ Main List ───────────────────────────────────────────────┐",
                           "│     a                                                    │",
                           "│•    both                                                 │",
                           "│                                                          │",
                           "│                                                          │",
                           "│                                                          │",
                           "│                                                          │",
                           "└──────────────────────────────────────────────────────────┘",
                       },
                       {1, 6}},
        // No key: a day task whose twin is missing goes back on the main list at start.
        CommandSession{"a_missing_twin_is_restored_at_start",
                       "a\n",
                       "b\n",
                       {},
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
                       },
                       {1, 5}},
        // A control letter is a key of its own, and none is bound.
        CommandSession{"ctrl_letters_are_not_their_letters",
                       "a\nb\n",
                       "",
                       {"<c-j><c-x>"},
                       "a\nb\n",
                       kNoFile,
                       {
                           "┌ Day List · {today, short} ───────────────────────────────┐",
                           "│                                                          │",
                           "│                                                          │",
                           "└──────────────────────────────────────────────────────────┘",
                           "╔ Main List ═══════════════════════════════════════════════╗",
                           "║   a                                                      ║",
                           "║   b                                                      ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "║                                                          ║",
                           "╚══════════════════════════════════════════════════════════╝",
                       },
                       {5}}),
    [](const auto& info) { return std::string(info.param.name); });

// c, p and d open their prompt; dismissed with Escape, what was typed there is dropped:
// nothing is written and the screen, the selection included, is as it was.
struct DismissedCase {
  // Used as the test's name after Prompts/Dismissed.WritesNothingAndLeavesTheScreen/, under the
  // same limits as the names of the sessions above.
  const char* name;
  // Sent before the screen is recorded, because moving the focus changes the borders and that
  // change is no part of what Escape has to undo. It must not be null: its first character is read
  // to see whether there is anything to send.
  const char* pane;   // keys before the command: "" or "<tab>"
  // Goes out by itself, without any of the answer, so that the prompt is on the screen before the
  // text is typed.
  const char* key;    // the command
  // Written with the blanks around it, as it stands in a border. The panes are titled Day List and
  // Main List, so finding it means the prompt is open.
  const char* title;  // the prompt's
  // It has to differ from what the task already has, or a prompt that wrongly saved on Escape
  // would leave the same bytes and pass. For contexts, " @home" adds to the @phone the task starts
  // with.
  const char* typed;  // an answer that would change the task
  // Must not occur on the screen without the prompt, or the check would prove nothing. "@phone
  // @home" meets this because the panes draw a context without its @ sign; it also shows that the
  // contexts prompt opens with the task's present value in it and that typing continues after it.
  const char* shown;  // how the prompt shows it
};

// Gives failure reports the case's name in place of six pointer values, which would differ from
// run to run.
void PrintTo(const DismissedCase& c, std::ostream* out) {
  *out << c.name;
}

// Kept apart from Commands because these cases have no drawn screen to compare with: the expected
// rows are recorded during the run, so a change in how the lists are drawn needs no edit here.
class Dismissed : public Session, public ::testing::WithParamInterface<DismissedCase> {};

// Compares the state before a prompt with the state after leaving it. The two lookups in the
// middle carry the test: without them a command key that did nothing at all would pass, as nothing
// would have changed either.
TEST_P(Dismissed, WritesNothingAndLeavesTheScreen) {
  // The lists are the same for all cases, so the case holds only the pane, the command and the
  // answer. Its six fields are all plain pointers filled in by position, and a swapped pair would
  // compile.
  const DismissedCase& c = GetParam();
  // The first task is the one selected, and it has a context, a project and a due date, so each of
  // the three prompts has something it could change. The second task has none of them.
  const std::string mainList = "call Bob @phone +job due:2027-01-05\nother\n";
  // A twin with fewer fields than the main task. The two must still pair up, or the start would
  // add this line to the main list and the comparison with mainList below would fail. It also
  // means that an answer wrongly saved could show in either file.
  const std::string dayList = "call Bob @phone\n";
  // The same small terminal as in the sessions above, so a prompt and both panes share twelve rows
  // and whatever the prompt covered has to be drawn again after it closes.
  Start(mainList, dayList, kCols, kRows);
  // An empty string has the terminating zero as its first character, so the call is skipped and
  // the focus stays in the main pane, where the program starts.
  if (*c.pane) Keys(c.pane);
  // Has to be taken after the pane switch and before the command: earlier it would hold the wrong
  // focus borders, later it would hold the prompt itself.
  const std::vector<std::string> before = Screen();
  // Recorded apart from the rows because their text does not tell which of them is selected. Both
  // panes have a task here, so this can hold a row of each.
  const std::vector<int> selected = SelectedRows();
  // Returns once the screen has settled, so the prompt is drawn by the time the answer is sent.
  Keys(c.key);
  // No <ret> is in the typed answers, so nothing here accepts the prompt; the text is left pending
  // for Escape to drop.
  Keys(c.typed);
  // Find returns an optional, so what counts is that the title was found, wherever it stands. It
  // has to be asked before Escape, while the prompt is still on the screen.
  EXPECT_TRUE(term_->Find(c.title)) << term_->ScreenText();
  // Shows that the keys reached the prompt as text. If the answer had been lost, the unchanged
  // files below would say nothing about dropping it.
  EXPECT_TRUE(term_->Find(c.shown)) << term_->ScreenText();
  // A step of its own, so that the prompt is seen with its text first and the screen has settled
  // again before the files and rows are read.
  Keys("<esc>");
  // Compared with the very string the program was started on, so the start, the prompt and Escape
  // together must leave each byte alone. A saved " @home" would show here as an extra field on the
  // first line.
  EXPECT_EQ(MainFile(), mainList);
  // Checked separately because changes are carried between twins: the projects case works from the
  // day pane, where this is the list that a wrongly saved answer would be typed for.
  EXPECT_EQ(DayFile(), dayList);
  // Compares all twelve rows, so a leftover piece of the prompt or a pane that was not redrawn
  // fails, as does a focus that moved to the other pane. The rows recorded above already hold the
  // real date, unlike the literal rows of the sessions.
  ExpectScreen(before);
  // The prompt must give the selection back on the same rows, in both panes. Losing it would leave
  // the row texts equal and be caught only here.
  EXPECT_EQ(SelectedRows(), selected);
  // With the prompt still open, q would be one more typed letter and the program would go on
  // running, so this also confirms that Escape gave the keys back to the lists.
  ExpectQuitBy("q");
}

// One case for each of the three prompts, with projects opened from the day pane so that the other
// pane is covered too. In the contexts case the typed " @home" follows the @phone already there,
// hence "@phone @home"; the other two send <a-a> first and look only for the new word, which
// neither list contains.
INSTANTIATE_TEST_SUITE_P(
    Prompts, Dismissed,
    ::testing::Values(DismissedCase{"contexts", "", "c", " Contexts ", " @home", "@phone @home"},
                      DismissedCase{"projects_from_the_day_pane", "<tab>", "p", " Projects ",
                                    "<a-a><backspace>garden", "garden"},
                      DismissedCase{"due_date", "", "d", " Due date ", "<a-a>tomorrow",
                                    "tomorrow"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tvk::e2e
