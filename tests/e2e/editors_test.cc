// The contexts, projects and due-date editors, search, and undo and redo, as sessions with
// the real program: the lists before, the keys, then the whole screen and both files after.
// Terminal 60x12: the day pane has rows 1-2 for tasks, the main pane rows 5-10, and the
// status line is on the main pane's bottom border (row 11).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/session.h"

namespace tvk::e2e {
namespace {

using test::TermColor;

// Each test runs the program in a terminal of fixed size, sends it keys and compares what it shows
// and saves with what is expected. The EditorSession table drives one parameterised test,
// Editors.Run, which starts the program on two lists, sends the steps one by one, compares both
// files, then the screen, and quits last. The tests after the table use the Session fixture
// directly, because they need what plain rows of text cannot hold: a prompt looked at midway, or
// the colours of cells. Start has to come first, since keys, rows and cells all belong to the
// running terminal.
constexpr int kCols = 60;
// Twelve rows are four for the day pane (0 to 3, borders included) and eight for the main pane (4
// to 11). The screens in the table and the row numbers in the later tests are written for this
// height, so a change here means changing them all.
constexpr int kRows = 12;

// Filled by position in the table. Main comes before day both times, and six neighbouring members
// have the same type or nearly so, so two swapped texts would still compile and show up only as a
// failed comparison. The pointers are to string literals, which live as long as the test program.
struct EditorSession {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores, as GoogleTest requires.
  const char* name;
  // The main list's file before the start, one task per line. A line such as "# list" stays in the
  // file but takes no row on the screen, so file lines and screen rows need not match.
  const char* main;
  // The day list's file before the start. A line that is also in the main list makes the two tasks
  // twins, and the main pane then marks its own with a dot. Sessions that begin with "" here
  // expect "<no file>" at the end, so work on the main list alone must not create a day file.
  const char* day;
  // Text for a prompt goes in the step after the key that opens it, as in {"d", "tomorrow<ret>"},
  // so that it is typed only once the prompt is there. Keys that need no pause may share a step:
  // "jD" moves down one row and deletes there.
  std::vector<const char*> steps;  // each sent at once, then the screen settles
  // May hold placeholders such as {tomorrow} or {in 3 days}, so that the expected text is right on
  // whatever day the test runs. Fixed dates are written out. A session that must change nothing
  // repeats the text from before.
  const char* mainAfter;
  // Takes the same placeholders as the main text. "<no file>" stands for a file that does not
  // exist, which is different from "", an empty one.
  const char* dayAfter;
  // Twelve strings from the top border down. The pane with the double border has the focus, so a
  // session that presses Tab also proves where the focus is. Rows may differ from the file in
  // order: "@phone @home @work" is shown as "home, phone, work". A row with {in 3 days} is a
  // column too wide as written, as the date put in its place has ten characters, not eleven.
  std::vector<const char*> screen;  // every row
};

// GoogleTest finds this by the argument's namespace and calls it to print the parameter. Without
// it a failure would print the raw bytes of the struct, mostly pointers.
void PrintTo(const EditorSession& s, std::ostream* out) {
  *out << s.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second Test base
// beside the one that Session already has.
class Editors : public Session, public ::testing::WithParamInterface<EditorSession> {};

// Runs once for each entry of the table. The checks are EXPECTs, so one run reports a wrong file
// and a wrong screen together, and still goes on to quit.
TEST_P(Editors, Run) {
  const EditorSession& s = GetParam();
  // The lists are given before the program starts, main first, as it has to find them there.
  Start(s.main, s.day, kCols, kRows);
  // The order matters, as each step works on what the last one left. In the wrapping search,
  // "MILK" starts after the selected "milk one" and finds "milk two", whatever the case; "/<ret>"
  // then repeats the last text, passes the end and comes back to "milk one", which gives "search
  // wrapped".
  for (const char* step : s.steps) Keys(step);
  // The file is read while the program is still running, so a change that was written only on
  // quitting would fail here. The existence test keeps a missing file apart from an empty one.
  EXPECT_EQ(MainExists() ? MainFile() : "<no file>", WithDates(s.mainAfter));
  // Shows that a command in one pane reached the other list too: "due_tomorrow_shows_the_column"
  // types in the main pane and expects the date in both files.
  EXPECT_EQ(DayExists() ? DayFile() : "<no file>", WithDates(s.dayAfter));
  // The rows are passed on with their placeholders still in them, unlike the file texts, which go
  // through WithDates above. The iterator pair builds the argument from the const char* rows.
  ExpectScreen({s.screen.begin(), s.screen.end()});
  // Comes last, because the checks above need the program running. A session that ended with a
  // prompt still open would take this key as text.
  ExpectQuitBy("q");
}

// Some entries depend on how a prompt opens. Contexts open with the cursor after the old text, so
// " home @work" needs its leading space and is added to "@phone"; it also shows that a word is
// taken with or without its sign. To replace or clear the old text, "<a-a>" selects it first. The
// undo entry deletes "b" from both lists and expects it back in its old place in each, with "#
// list" kept. The lambda at the end names each test after its entry.
INSTANTIATE_TEST_SUITE_P(
    Sessions, Editors,
    ::testing::Values(
        EditorSession{"contexts_on_main_reach_the_twin",
                      "call Bob @phone\nother\n",
                      "call Bob @phone\n",
                      {"c", " home @work<ret>"},
                      "call Bob @phone @home @work\nother\n",
                      "call Bob @phone @home @work\n",
                      {
                          "┌ Day List · {today, short} ───────────────────────────────┐",
                          "│   call Bob                             home, phone, work │",
                          "│                                                          │",
                          "└──────────────────────────────────────────────────────────┘",
                          "╔ Main List ═══════════════════════════════════════════════╗",
                          "║•    call Bob                           home, phone, work ║",
                          "║     other                                                ║",
                          "║                                                          ║",
                          "║                                                          ║",
                          "║                                                          ║",
                          "║                                                          ║",
                          "╚══════════════════════════════════════════════════════════╝",
                      }},
        EditorSession{"projects_from_the_day_pane",
                      "a +old\n",
                      "a +old\n",
                      {"<tab>p", "<a-a>garden +house<ret>"},
                      "a +garden +house\n",
                      "a +garden +house\n",
                      {
                          "╔ Day List · {today, short} ═══════════════════════════════╗",
                          "║   a                                         garden, house║",
                          "║                                                          ║",
                          "╚══════════════════════════════════════════════════════════╝",
                          "┌ Main List ───────────────────────────────────────────────┐",
                          "│•    a                                       garden, house│",
                          "│                                                          │",
                          "│                                                          │",
                          "│                                                          │",
                          "│                                                          │",
                          "│                                                          │",
                          "└──────────────────────────────────────────────────────────┘",
                      }},
        EditorSession{"contexts_cleared",
                      "a @x @y\n",
                      "",
                      {"c", "<a-a><backspace><ret>"},
                      "a\n",
                      "<no file>",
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
                      }},
        EditorSession{"due_tomorrow_shows_the_column",
                      "a\nb\n",
                      "a\n",
                      {"d", "tomorrow<ret>"},
                      "a due:{tomorrow}\nb\n",
                      "a due:{tomorrow}\n",
                      {
                          "┌ Day List · {today, short} ───────────────────────────────┐",
                          "│   a                                            {tomorrow}│",
                          "│                                                          │",
                          "└──────────────────────────────────────────────────────────┘",
                          "╔ Main List ═══════════════════════════════════════════════╗",
                          "║•    a                                          {tomorrow}║",
                          "║     b                                                    ║",
                          "║                                                          ║",
                          "║                                                          ║",
                          "║                                                          ║",
                          "║                                                          ║",
                          "╚══════════════════════════════════════════════════════════╝",
                      }},
        // The date shown is selected: what is typed replaces it.
        EditorSession{"due_typed_replaces_the_date",
                      "a due:2020-01-01\n",
                      "",
                      {"d", "+3<ret>"},
                      "a due:{in 3 days}\n",
                      "<no file>",
                      {
                          "┌ Day List · {today, short} ───────────────────────────────┐",
                          "│                                                          │",
                          "│                                                          │",
                          "└──────────────────────────────────────────────────────────┘",
                          "╔ Main List ═══════════════════════════════════════════════╗",
                          "║   a                                            {in 3 days}║",
                          "║                                                          ║",
                          "║                                                          ║",
                          "║                                                          ║",
                          "║                                                          ║",
                          "║                                                          ║",
                          "╚══════════════════════════════════════════════════════════╝",
                      }},
        EditorSession{"due_removed_and_the_column_goes",
                      "a due:2030-01-01\n",
                      "",
                      {"d", "<a-a><backspace><ret>"},
                      "a\n",
                      "<no file>",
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
                      }},
        EditorSession{"search_from_the_row_after_then_wraps",
                      "milk one\nbread\nmilk two\n",
                      "",
                      {"/", "MILK<ret>", "/<ret>"},
                      "milk one\nbread\nmilk two\n",
                      "<no file>",
                      {
                          "┌ Day List · {today, short} ───────────────────────────────┐",
                          "│                                                          │",
                          "│                                                          │",
                          "└──────────────────────────────────────────────────────────┘",
                          "╔ Main List ═══════════════════════════════════════════════╗",
                          "║   milk one                                               ║",
                          "║   bread                                                  ║",
                          "║   milk two                                               ║",
                          "║                                                          ║",
                          "║                                                          ║",
                          "║                                                          ║",
                          "╚ search wrapped ══════════════════════════════════════════╝",
                      }},
        EditorSession{"search_without_a_match",
                      "milk\n",
                      "",
                      {"/", "tea<ret>"},
                      "milk\n",
                      "<no file>",
                      {
                          "┌ Day List · {today, short} ───────────────────────────────┐",
                          "│                                                          │",
                          "│                                                          │",
                          "└──────────────────────────────────────────────────────────┘",
                          "╔ Main List ═══════════════════════════════════════════════╗",
                          "║   milk                                                   ║",
                          "║                                                          ║",
                          "║                                                          ║",
                          "║                                                          ║",
                          "║                                                          ║",
                          "║                                                          ║",
                          "╚ no task matches 'tea' ═══════════════════════════════════╝",
                      }},
        EditorSession{"undo_a_deletion_with_its_twin",
                      "# list\na\nb\n",
                      "b\n",
                      {"jD", "u"},
                      "# list\na\nb\n",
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
                          "╚ undone: delete 'b' ══════════════════════════════════════╝",
                      }},
        EditorSession{"redo_from_the_day_pane",
                      "a\n",
                      "a\n",
                      {"<tab>x", "u", "<c-r>"},
                      "x a\n",
                      "x a\n",
                      {
                          "╔ Day List · {today, short} ═══════════════════════════════╗",
                          "║✓  a                                                      ║",
                          "║                                                          ║",
                          "╚══════════════════════════════════════════════════════════╝",
                          "┌ Main List ───────────────────────────────────────────────┐",
                          "│• ✓  a                                                    │",
                          "│                                                          │",
                          "│                                                          │",
                          "│                                                          │",
                          "│                                                          │",
                          "│                                                          │",
                          "└ redone: complete 'a' ────────────────────────────────────┘",
                      }},
        EditorSession{"nothing_to_undo",
                      "a\n",
                      "",
                      {"u"},
                      "a\n",
                      "<no file>",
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
                          "╚ nothing to undo ═════════════════════════════════════════╝",
                      }}),
    [](const auto& info) { return std::string(info.param.name); });

// A text that is no date keeps the prompt open and says why; Escape then changes nothing.
TEST_F(Session, DueDateThatIsNoDateKeepsThePromptOpen) {
  // Wider than the other tests, which does no harm as only parts of rows are looked for. The
  // height stays at kRows, because the prompt is expected on rows 4 to 6.
  Start("a\n", "", 80, kRows);
  // The task has no due date, so the prompt has nothing to be replaced.
  Keys("d");
  // Enter is sent with the text, so the refusal comes from accepting it and not from typing. Forms
  // such as "tomorrow" and "+3" are accepted in the table above.
  Keys("next tuesday<ret>");
  // The prompt's title on its top border; still there after Enter, so the prompt did not close.
  // Each check prints the whole screen when it fails, as the row alone would not show where the
  // prompt went.
  EXPECT_NE(Row(4).find(" Due date "), std::string::npos) << term_->ScreenText();
  // The refused text is kept, so that it can be corrected instead of typed again.
  EXPECT_NE(Row(5).find("next tuesday"), std::string::npos) << term_->ScreenText();
  // The reason is on the prompt's bottom border and quotes the text. The search ends just after
  // the closing quote, so whatever follows on the row is left free.
  EXPECT_NE(Row(6).find(" not a date: 'next tuesday' "), std::string::npos) << term_->ScreenText();
  // Leaves the prompt without accepting its text.
  Keys("<esc>");
  // Neither the refused Enter nor the Escape may have written anything, such as an empty "due:".
  EXPECT_EQ(MainFile(), "a\n");
  // Searches the whole screen and not just row 4, so a prompt drawn elsewhere would be caught as
  // well.
  EXPECT_EQ(term_->ScreenText().find("Due date"), std::string::npos);
  // Works as a command only because the prompt has closed.
  ExpectQuitBy("q");
}

// The selection after a search: on the task found, and on its twin in the other pane.
TEST_F(Session, SearchSelectsTheTaskFoundAndItsTwin) {
  // Puts "one", "two milk" and "three" on rows 5, 6 and 7, and the twin of "two milk" on row 1.
  // The selection starts on "one", so each search below has to move it.
  Start("one\ntwo milk\nthree\n", "two milk\n", kCols, kRows);
  const TermColor selected = TermColor::Palette(252);  // #D3D3D3 on a 256-colour terminal
  Keys("/");
  // The search starts after "one" and stops at the first match, row 6.
  Keys("milk<ret>");
  // CellAt takes the column first, then the row. Only the background is compared, so it does not
  // matter that column 5 is a blank before the text in the main pane and a letter in the day pane.
  EXPECT_EQ(CellAt(5, 6).bg, selected) << term_->ScreenText();
  // The row selected before has lost its colour: the selection moved and did not grow.
  EXPECT_EQ(CellAt(5, 5).bg, TermColor::Default());
  // The day pane does not have the focus, yet its selection follows to the twin.
  EXPECT_EQ(CellAt(5, 1).bg, selected);
  // The prompt opens with the last text, all of it selected: typing replaces it.
  Keys("/");
  // If the old text were not selected, "three" would be added to "milk", match no task and leave
  // the selection on row 6.
  Keys("three<ret>");
  // "three" has no twin, so only the main pane is checked.
  EXPECT_EQ(CellAt(5, 7).bg, selected) << term_->ScreenText();
}

// Past due dates of open tasks are red; others, and done tasks', are not.
TEST_F(Session, PastDueDatesOfOpenTasksAreRed) {
  // The first row is selected (black on grey): the others show the colours.
  Start("first\nlate due:2020-01-01\nx done late due:2020-01-01\nsoon due:2099-01-01\n", "", kCols,
        kRows);
  // The date has ten characters and ends just before the right border: with 60 columns the border
  // is column 59, the date fills 49 to 58, and 60 - 11 = 49 is its first digit.
  const int column = kCols - 11;
  // An ASSERT, because the colour checks mean nothing unless the date really starts at that
  // column.
  ASSERT_TRUE(Row(6).ends_with("2020-01-01║")) << term_->ScreenText();
  // Palette colour 1 is the terminal's red. Row 6 holds the open task with the past date.
  EXPECT_EQ(CellAt(column, 6).fg, TermColor::Palette(1)) << term_->ScreenText();
  // The same past date on a done task, so being done is what makes the difference.
  EXPECT_EQ(CellAt(column, 7).fg, TermColor::Default());
  // An open task again, but with a date still to come: being open is not enough for red.
  EXPECT_EQ(CellAt(column, 8).fg, TermColor::Default());
}

}  // namespace
}  // namespace tvk::e2e
