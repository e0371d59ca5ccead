// The screen as a user meets it, whole: opaque overlays that scroll on a small screen, the
// border of the pane with the focus, columns that do not fit, emoji sequences, terminals
// without colours, cursor addressing or an alternate screen, and Ctrl-Z.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/session.h"

namespace tvk::e2e {
namespace {

using test::TermColor;

class ScreenLook : public Session {
 protected:
  // The whole screen, row by row, its marks of dates replaced (see WithDates); a difference
  // shows both screens as they read.
  void ExpectScreen(const std::vector<std::string>& rows) const {
    // The drawings hold on any day because a mark such as {today, short} is replaced here and not
    // in the tests. The mark is 14 characters long, so a drawn row that contains it still measures
    // the full 40 columns in the source.
    std::vector<std::string> want;
    for (const std::string& row : rows) want.push_back(WithDates(row));
    const std::vector<std::string> got = Screen();
    // The lists are compared as a whole, so a missing or extra row fails as well as a changed one.
    // A drawing therefore needs as many rows as the terminal has, blank ones included.
    if (got == want) return;
    std::string shown = "--- screen\n", wanted = "--- expected\n";
    for (const std::string& row : got) shown += row + "\n";
    for (const std::string& row : want) wanted += row + "\n";
    // This failure is not fatal: the test goes on to its later keys and file checks, so failures
    // that follow this one may come from the same wrong screen.
    ADD_FAILURE() << shown << wanted;
  }
  // True when the terminal reads line by line and echoes what is typed, the state a shell expects.
  // A full-screen program turns both off, so finding both on after a stop or a refused start shows
  // that the terminal was given back or was left alone.
  bool Cooked() const {
    termios modes = term_->TerminalModes();
    return (modes.c_lflag & ICANON) && (modes.c_lflag & ECHO);
  }
};

// A list whose words would show through any blank cell of a box laid over it.
std::string Filler(const std::string& word, int tasks) {
  std::string list;
  for (int i = 0; i < tasks; ++i) {
    // Filler("day", 2) gives "day 0 day day @day +day" and the same with 1. The context and the
    // project repeat the word, so the columns at the right edge have text to show through too.
    list +=
        word + " " + std::to_string(i) + " " + word + " " + word + " @" + word + " +" + word + "\n";
  }
  return list;
}

// ---- overlays ----

TEST_F(ScreenLook, TheHelpHidesThePanesBehindEveryCellOfItsBox) {
  // The day list's tasks are in the main list too, after the ones shown.
  const std::string dayList = Filler("day", 11), mainList = Filler("main", 25) + dayList;
  // The sizes make both panes exactly full: 11 day tasks and two borders take rows 0 to 12, and 25
  // main tasks with their borders take rows 13 to 39.
  Start(mainList, dayList, 100, 40);
  Keys("?");
  // The box is 80x30 and centred: its left edge is at (100 - 80) / 2 = 10 and its top at (40 - 30)
  // / 2 = 5, so it lies over both panes and the borders between them. Neither pane has the double
  // border while the help is open.
  ExpectScreen({
      "┌ Day List · {today, short} "
      "───────────────────────────────────────────────────────────────────────┐",
      "│   day 0 day day                                                                           "
      "day day│",
      "│   day 1 day day                                                                           "
      "day day│",
      "│   day 2 day day                                                                           "
      "day day│",
      "│   day 3 day day                                                                           "
      "day day│",
      "│   day 4 ┌──────────────────────────────────── Help ────────────────────────────────────┐  "
      "day day│",
      "│   day 5 │Bindings                              Operation                               │  "
      "day day│",
      "│   day 6 │e,Enter      Edit task                Keys are the same for both lists. If a  │  "
      "day day│",
      "│   day 7 │Space        Copy to day list         task is changed in the main list and it │  "
      "day day│",
      "│   day 8 │Tab          Jump between lists       exists in the day list, the day list    │  "
      "day day│",
      "│   day 9 │D,Delete     Delete task              will also be changed. If a task is added│  "
      "day day│",
      "│   day 10│J            Move task down           to the day list, it's also added to the │  "
      "day day│",
      "└─────────│K            Move task up             main list. If a task is deleted from "
      "the│─────────┘",
      "┌ Main Lis│j,↓          Next task                main list, it's deleted from both "
      "lists.│─────────┐",
      "│     main│k,↑          Previous task            If a task is deleted from the day list, "
      "│main main│",
      "│     main│g,Home       First task               it's only deleted from the day list.    "
      "│main main│",
      "│     main│G,End        Last task                                                        "
      "│main main│",
      "│     main│PgDn,Ctrl-F  Page down                                                        "
      "│main main│",
      "│     main│PgUp,Ctrl-B  Page up                                                          "
      "│main main│",
      "│     main│←            Scroll left                                                      "
      "│main main│",
      "│     main│→,l          Scroll right                                                     "
      "│main main│",
      "│     main│q,Ctrl-C     Quit                                                             "
      "│main main│",
      "│     main│n            Add new task                                                     "
      "│main main│",
      "│     main│c            Edit contexts                                                    "
      "│main main│",
      "│     main│p            Edit projects                                                    "
      "│main main│",
      "│     main│d            Set due date                                                     "
      "│main main│",
      "│     main│x            Toggle complete                                                  "
      "│main main│",
      "│     main│A            Archive completed                                                "
      "│main main│",
      "│     main│+            Increase priority                                                "
      "│main main│",
      "│     main│-            Lower priority, H: none                                          "
      "│main main│",
      "│     main│/            Search (wraps)                                                   "
      "│main main│",
      "│     main│[            Earlier day list                                                 "
      "│main main│",
      "│     main│]            Later day list                                                   "
      "│main main│",
      "│     main│t            Today's day list                                                 "
      "│main main│",
      "│     mai"
      "n└ ↓ more ──────────────────────────────────────────────────────────────────────┘main main│",
      "│     main 21 main main                                                                   "
      "main main│",
      "│     main 22 main main                                                                   "
      "main main│",
      "│     main 23 main main                                                                   "
      "main main│",
      "│     main 24 main main                                                                   "
      "main main│",
      "└───────────────────────────────────────────────────────────────────────────────────────────"
      "───────┘",
  });
  Keys("<esc>");
  // The double border is back on the main pane, so closing the help returned the focus to it.
  EXPECT_TRUE(Row(13).starts_with("╔ Main List ═")) << Row(13);
  // Main tasks start on row 14, so row 25 holds number 11, a row whose middle was under the box.
  // It must be drawn again in full.
  EXPECT_EQ(Row(25),
            "║     main 11 main main                                                               "
            "    main main║");
  // The day tasks were put in the main list from the start, so the program has nothing to add to
  // it and the file can be compared byte for byte.
  EXPECT_EQ(MainFile(), mainList);
  EXPECT_EQ(DayFile(), dayList);
  ExpectQuitBy("q");
}

// The 80x30 box does not fit in 50x15, so it fills the screen and leaves 13 rows for text. The two
// columns of the large box become one, with the Operation text after the bindings.
TEST_F(ScreenLook, OnASmallScreenTheHelpTakesItsSizeAndScrollsToItsLastLine) {
  const std::string dayList = Filler("day", 3), mainList = Filler("main", 6) + dayList;
  Start(mainList, dayList, 50, 15);
  Keys("?");
  ExpectScreen({
      "┌───────────────────── Help ─────────────────────┐",
      "│Bindings                                        │",
      "│e,Enter      Edit task                          │",
      "│Space        Copy to day list                   │",
      "│Tab          Jump between lists                 │",
      "│D,Delete     Delete task                        │",
      "│J            Move task down                     │",
      "│K            Move task up                       │",
      "│j,↓          Next task                          │",
      "│k,↑          Previous task                      │",
      "│g,Home       First task                         │",
      "│G,End        Last task                          │",
      "│PgDn,Ctrl-F  Page down                          │",
      "│PgUp,Ctrl-B  Page up                            │",
      "└ ↓ more ────────────────────────────────────────┘",
  });
  // Page Down, then j and the arrow to the end; one more step changes nothing.
  Keys("<pgdn>jjjjjjjjjj<down><down><down><down><down><down>j");
  // The page moves the text 13 lines and the 17 single steps move it 17 more, so the 31st line is
  // at the top. The arrows in the lower border tell which way there is more text: down alone at
  // first, both ways here.
  ExpectScreen({
      "┌───────────────────── Help ─────────────────────┐",
      "│H            Hide/show done, waiting            │",
      "│u            Undo                               │",
      "│r,Ctrl-R     Redo                               │",
      "│h,?          Open help                          │",
      "│Escape,q     Close help                         │",
      "│                                                │",
      "│Operation                                       │",
      "│Keys are the same for both lists. If a task is  │",
      "│changed in the main list and it exists in the   │",
      "│day list, the day list will also be changed. If │",
      "│a task is added to the day list, it's also added│",
      "│to the main list. If a task is deleted from the │",
      "│main list, it's deleted from both lists. If a   │",
      "└ ↑↓ more ───────────────────────────────────────┘",
  });
  // Back up by the arrow, k and Page Up; no list command runs meanwhile.
  Keys("<up>kxD<pgup><pgup><pgup>");
  // Two steps and three pages of 13 add up to 41 lines, more than the 30 scrolled so far, so this
  // also shows that scrolling up stops at the first line. Had x or D reached the list behind, the
  // file comparison at the end would fail.
  EXPECT_EQ(Row(1), "│Bindings                                        │");
  Keys("<pgdn>");
  // A page is the full 13 text rows: the first screen ended with the PgUp line, and the next one
  // begins with the line after it, with none skipped or shown twice.
  EXPECT_EQ(Row(1), "│←            Scroll left                        │");
  EXPECT_EQ(Row(14), "└ ↑↓ more ───────────────────────────────────────┘");
  // G and g: to the end and back to the top.
  Keys("G");
  EXPECT_EQ(Row(14), "└ ↑ more ────────────────────────────────────────┘");
  Keys("g");
  EXPECT_EQ(Row(1), "│Bindings                                        │");
  Keys("<esc>");
  // The main pane has room for 8 of its 9 tasks, so the last day task is below the edge. The dot
  // marks a main task that is also in the day list, and the word day is padded to the width of
  // main in the context and project columns.
  ExpectScreen({
      "┌ Day List · {today, short} ─────────────────────┐",
      "│   day 0 day day                         day day│",
      "│   day 1 day day                         day day│",
      "│   day 2 day day                         day day│",
      "└────────────────────────────────────────────────┘",
      "╔ Main List ═════════════════════════════════════╗",
      "║     main 0 main main                  main main║",
      "║     main 1 main main                  main main║",
      "║     main 2 main main                  main main║",
      "║     main 3 main main                  main main║",
      "║     main 4 main main                  main main║",
      "║     main 5 main main                  main main║",
      "║•    day 0 day day                     day  day ║",
      "║•    day 1 day day                     day  day ║",
      "╚════════════════════════════════════════════════╝",
  });
  EXPECT_EQ(MainFile(), mainList);
  EXPECT_EQ(DayFile(), dayList);
  ExpectQuitBy("q");
}

// On a 40-column screen the box has 38 columns for text, and the text typed is 48 characters long,
// so the prompt has to scroll sideways.
TEST_F(ScreenLook, ANarrowPromptTakesTheScreensWidthAndKeepsTheCursorInside) {
  Start("first task\n", "", 40, 12);
  Keys("n");
  Keys("a new task with more words than the box can hold");
  ExpectScreen({
      "┌ Day List · {today, short} ───────────┐",
      "│                                      │",
      "│                                      │",
      "└──────────────────────────────────────┘",
      "┌────────────── New task ──────────────┐",
      "│with more words than the box can hold │",
      "└──────────────────────────────────────┘",
      "│                                      │",
      "│                                      │",
      "│                                      │",
      "│                                      │",
      "└──────────────────────────────────────┘",
  });
  // The view starts at the 12th character: the 37 that remain fill columns 1 to 37, and the cursor
  // needs the blank after them, column 38, the last one inside the border.
  EXPECT_EQ(term_->cursor(), (std::pair{38, 5}));
  EXPECT_TRUE(term_->cursorVisible());
  Keys("<home>");
  // With the cursor at the start the view goes back to the first 38 characters, which end in the
  // middle of "box".
  EXPECT_EQ(Row(5), "│a new task with more words than the bo│");
  EXPECT_EQ(term_->cursor(), (std::pair{1, 5}));
  Keys("<ret>");
  // Enter is pressed with the cursor at the start and the end of the text out of view. The whole
  // text is saved, not the part that shows or the part before the cursor.
  EXPECT_EQ(MainFile(), "first task\na new task with more words than the box can hold\n");
  // The prompt was opened from the main pane, so the new task goes to the main list and the day
  // list stays empty.
  EXPECT_EQ(DayFile(), "");
  ExpectQuitBy("q");
}

// ---- focus ----

TEST_F(ScreenLook, ThePaneWithTheFocusHasADoubleBorder) {
  // d1 is in the day list but not in the main list given here. The program adds it to the main
  // list, which is why the main pane shows it with a dot and the file checked at the end has it as
  // third line.
  Start("m1 @a\nm2\n", "d1\n", 40, 10);
  ExpectScreen({
      "┌ Day List · {today, short} ───────────┐",
      "│   d1                                 │",
      "└──────────────────────────────────────┘",
      "╔ Main List ═══════════════════════════╗",
      "║     m1                             a ║",
      "║     m2                               ║",
      "║•    d1                               ║",
      "║                                      ║",
      "║                                      ║",
      "╚══════════════════════════════════════╝",
  });
  // Compared with the drawing before, the borders alone differ: the double one moves to the day
  // pane, and no text shifts.
  Keys("<tab>");
  ExpectScreen({
      "╔ Day List · {today, short} ═══════════╗",
      "║   d1                                 ║",
      "╚══════════════════════════════════════╝",
      "┌ Main List ───────────────────────────┐",
      "│     m1                             a │",
      "│     m2                               │",
      "│•    d1                               │",
      "│                                      │",
      "│                                      │",
      "└──────────────────────────────────────┘",
  });
  // n from the day pane, which the border shows, adds to both lists.
  Keys("nboth<ret>");
  // Adding from the day pane writes two files. Both are checked, because a task in the day list
  // must be in the main list as well.
  EXPECT_EQ(DayFile(), "d1\nboth\n");
  EXPECT_EQ(MainFile(), "m1 @a\nm2\nd1\nboth\n");
  ExpectQuitBy("q");
}

// ---- columns and characters ----

TEST_F(ScreenLook, ALongDescriptionIsCutWithAnEllipsisAndTheColumnsAfterItStay) {
  const std::string mainList =
      "(A) a description much wider than the pane itself @home +garden\nshort @x\n";
  Start(mainList, "", 40, 10);
  // The description gets what the other columns leave: of 38 columns, 4 go to the marks and the
  // priority, 4 to "home", 6 to "garden" and 2 to the blanks between, so 22 remain, 21 characters
  // and the ellipsis. The x of the second task starts in the same column as "home".
  ExpectScreen({
      "┌ Day List · {today, short} ───────────┐",
      "│                                      │",
      "└──────────────────────────────────────┘",
      "╔ Main List ═══════════════════════════╗",
      "║  A a description much wi… home garden║",
      "║    short                  x          ║",
      "║                                      ║",
      "║                                      ║",
      "║                                      ║",
      "╚══════════════════════════════════════╝",
  });
  // The cut is for the screen alone; the file keeps the full description.
  EXPECT_EQ(MainFile(), mainList);
  // Showing the lists and nothing more must not create a day file.
  EXPECT_FALSE(DayExists());
  ExpectQuitBy("q");
}

TEST_F(ScreenLook, EmojiSequencesAreDrawnWholeWithTheColumnsAfterThemAligned) {
  // Three emoji joined by U+200D, the zero width joiner. The joiners take no cell of their own but
  // must stay in the text, or the sequence would fall apart.
  const std::string family = "👨\u200D👩\u200D👧";
  const std::string mainList = family + " family dinner @home +kids\nflag 🇫🇷 trip @travel +fr\n" +
                               "e\u0301te\u0301\ttab @home +kids\n";
  Start(mainList, "", 40, 10);
  // The family takes six cells (libvterm draws one glyph per emoji), the flag two, é one, and
  // the tab is a blank.
  ExpectScreen({
      "┌ Day List · {today, short} ───────────┐",
      "│                                      │",
      "└──────────────────────────────────────┘",
      "╔ Main List ═══════════════════════════╗",
      "║   " + family + " family dinner    home   kids║",
      "║   flag 🇫🇷 trip            travel fr  ║",
      "║   e\u0301te\u0301 tab                 home   kids║",
      "║                                      ║",
      "║                                      ║",
      "╚══════════════════════════════════════╝",
  });
  // Each emoji sits in a cell with its joiner, and the next cell is its second half. From column
  // 4, three of them reach column 9, then comes the blank, and the f of "family" is at 11.
  EXPECT_EQ(CellAt(4, 4).text, "👨\u200D");
  EXPECT_EQ(CellAt(6, 4).text, "👩\u200D");
  EXPECT_EQ(CellAt(8, 4).text, "👧");
  EXPECT_EQ(CellAt(11, 4).text, "f");
  // The right-hand columns must not depend on what stands before them. "travel" and "kids" are the
  // widest context and project, so contexts start at 28 and projects at 35 on all three rows; the
  // middle row has "travel" and "fr", the others "home" and "kids".
  for (int y : {4, 5, 6}) {
    EXPECT_EQ(CellAt(28, y).text, y == 5 ? "t" : "h") << "row " << y;
    EXPECT_EQ(CellAt(35, y).text, y == 5 ? "f" : "k") << "row " << y;
  }
  // Drawn again when the selection moves over them, they stay where they are.
  Keys("jj");
  EXPECT_EQ(Row(4), "║   " + family + " family dinner    home   kids║");
  EXPECT_EQ(CellAt(11, 4).text, "f");
  // Two steps down took the selection from row 4 to row 6. The family's row has lost the
  // highlight, and on row 6 it also covers column 11, a blank after the end of the text.
  EXPECT_EQ(CellAt(4, 4).bg, TermColor::Default());
  EXPECT_EQ(CellAt(11, 6).bg, TermColor::Palette(252));
  // The tab drawn as a blank and the accents written as separate characters are still in the file
  // as they were.
  EXPECT_EQ(MainFile(), mainList);
  ExpectQuitBy("q");
}

TEST_F(ScreenLook, AnEmojiSequenceBeneathTheHelpIsHiddenAndComesBack) {
  const std::string family = "👨\u200D👩\u200D👧";
  // Not on the selected row: the help's blanks then look like the blanks curses drew there.
  Start("first\nsecond\n" + family + " dinner\n", "", 40, 10);
  // The screen before the help was opened serves as the expected one afterwards, so any cell left
  // over from the help or missing from the sequence shows as a difference.
  const std::vector<std::string> list = Screen();
  EXPECT_EQ(list[6], "║   " + family + " dinner                      ║");
  Keys("?");
  EXPECT_EQ(term_->Find("👨"), std::nullopt) << term_->ScreenText();
  // The border character is three bytes long in UTF-8, hence substr(0, 3). On this small screen
  // the help covers everything, so its left border is in column 0.
  for (int y = 1; y < 9; ++y) EXPECT_EQ(Row(y).substr(0, 3), "│") << "row " << y;
  // This is the row where the sequence was. Its cells are wider than the help's characters, so a
  // half left behind would shift or break this text.
  EXPECT_EQ(Row(6), "│J            Move task down           │");
  Keys("<esc>");
  ExpectScreen(list);
  ExpectQuitBy("q");
}

// ---- terminals ----

struct PlainCase {
  // Becomes the last part of the test's name, so it has to be unique among the cases and made of
  // characters GoogleTest accepts there.
  const char* name;
  std::string term;
  std::map<std::string, std::string> env;
};

// GoogleTest finds this function by the type's namespace, so it must stay in the same one as
// PlainCase. Without it a failure would print the bytes of the struct instead of the name.
void PrintTo(const PlainCase& c, std::ostream* os) {
  *os << c.name;
}

class PlainTerminal : public ScreenLook, public ::testing::WithParamInterface<PlainCase> {};

// Runs once for each case. Without colours, reverse video is what shows the selection, and it must
// cover the selected rows and nothing else.
TEST_P(PlainTerminal, TheSelectedRowIsInReverseVideoAndNothingIsColoured) {
  terminal_.term = GetParam().term;
  terminal_.env = GetParam().env;
  const std::string mainList = "(A) call Bob @phone +job\nx done\n";
  Start(mainList, "(A) call Bob @phone +job\n", 40, 10);
  ExpectScreen({
      "┌ Day List · {today, short} ───────────┐",
      "│  A call Bob                 phone job│",
      "└──────────────────────────────────────┘",
      "╔ Main List ═══════════════════════════╗",
      "║•   A call Bob               phone job║",
      "║  ✓   done                            ║",
      "║                                      ║",
      "║                                      ║",
      "║                                      ║",
      "╚══════════════════════════════════════╝",
  });
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 40; ++x) {
      const test::ScreenCell cell = CellAt(x, y);
      // These checks are fatal on purpose: one wrong attribute often covers many cells, and the
      // test stops at the first instead of reporting up to 400.
      ASSERT_EQ(cell.fg, TermColor::Default()) << x << "," << y;
      ASSERT_EQ(cell.bg, TermColor::Default()) << x << "," << y;
      // The selected rows of both panes, from border to border.
      const bool selected = (y == 1 || y == 4) && x > 0 && x < 39;
      // Rows 1 and 4 are the first tasks of the day pane and the main pane. The day pane shows its
      // selection although the main pane has the focus; the borders in columns 0 and 39 are not
      // reversed.
      ASSERT_EQ(cell.reverse, selected) << x << "," << y;
    }
  }
  Keys("j");
  // The reverse video must leave the old row as well as reach the new one.
  EXPECT_FALSE(CellAt(5, 4).reverse);
  EXPECT_TRUE(CellAt(5, 5).reverse);
  EXPECT_EQ(MainFile(), mainList);
  ExpectQuitBy("q");
}

// Two ways to have no colours: a terminal that has them, with NO_COLOR set in the environment, and
// a terminal type that has none.
INSTANTIATE_TEST_SUITE_P(
    Terminals, PlainTerminal,
    ::testing::Values(PlainCase{"NoColor", "xterm-256color", {{"NO_COLOR", "1"}}},
                      PlainCase{"Monochrome", "xterm-mono", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The program must refuse before it touches the terminal or the files. It never shows a screen, so
// the test lays out the folder itself and uses Launch instead of Start.
TEST_F(ScreenLook, ATerminalThatCannotMoveTheCursorIsRefused) {
  terminal_.term = "dumb";
  fs::create_directories(dir_ / "exec");
  WriteFile(dir_ / "todo.txt", "a task\n");
  Launch({TVK_BINARY, dir_.string()}, 40, 10);
  ASSERT_TRUE(term_->WaitExit());
  EXPECT_TRUE(term_->ExitedWith(1)) << term_->waitStatus();
  // The entire output is compared, so a control sequence sent before or after the message would
  // fail the test. The carriage return comes from the terminal, which turns a newline into both
  // characters.
  EXPECT_EQ(term_->output(),
            "tvk: cannot use the terminal type \"dumb\": it cannot move the cursor, and a full "
            "screen needs that\r\n");
  EXPECT_TRUE(Cooked());
  EXPECT_EQ(MainFile(), "a task\n");
  // The folder was created empty above, so anything in it now was left by the refused start. It
  // has to exist for this check, because is_empty throws on a missing path.
  EXPECT_TRUE(fs::is_empty(dir_ / "exec"));
}

// This terminal type has no second screen to go back to, so the program draws over the user's own
// and must leave it blank, with the cursor at the top left where the shell goes on.
TEST_F(ScreenLook, WithoutAnAlternateScreenTheScreenIsClearedAtTheEnd) {
  terminal_.term = "linux";
  Start("a task @home\n", "", 40, 9);
  EXPECT_FALSE(term_->altScreen());
  ExpectScreen({
      "┌ Day List · {today, short} ───────────┐",
      "│                                      │",
      "└──────────────────────────────────────┘",
      "╔ Main List ═══════════════════════════╗",
      "║   a task                        home ║",
      "║                                      ║",
      "║                                      ║",
      "║                                      ║",
      "╚══════════════════════════════════════╝",
  });
  ExpectQuitBy("q");
  // One empty string for each of the 9 rows: nothing of the panes may remain.
  ExpectScreen({"", "", "", "", "", "", "", "", ""});
  EXPECT_EQ(term_->cursor(), (std::pair{0, 0}));
  EXPECT_EQ(MainFile(), "a task @home\n");
}

// ---- Ctrl-Z ----

TEST_F(ScreenLook, CtrlZStopsTvkWithTheTerminalGivenBackAndFgBringsTheScreenBack) {
  terminal_.jobControl = true;
  Start("first\n", "", 40, 10);
  // The n opens the prompt and the rest is typed into it, so the stop comes while a text is half
  // entered.
  Keys("nhalf");
  const std::vector<std::string> withPrompt = Screen();
  EXPECT_EQ(withPrompt[4], "│half                                  │");
  term_->SendKeys("<c-z>");
  ASSERT_TRUE(term_->WaitStopped());
  // What the shell finds: its own screen, the cursor shown, the modes it had.
  EXPECT_FALSE(term_->altScreen());
  // All ten rows are blank because nothing had been written on the shell's screen before the
  // program started; no part of the panes may have leaked onto it.
  ExpectScreen({"", "", "", "", "", "", "", "", "", ""});
  EXPECT_TRUE(term_->cursorVisible());
  EXPECT_TRUE(Cooked());
  // Private modes belong to the terminal and not to the process, so one left on would stay on for
  // the shell while the program is stopped.
  EXPECT_FALSE(term_->PrivateMode(1000));
  EXPECT_FALSE(term_->PrivateMode(2004));

  term_->Continue();
  ASSERT_TRUE(term_->WaitSettled());
  EXPECT_TRUE(term_->altScreen());
  // The shell may have written anything meanwhile, so the program has to draw everything again,
  // the open prompt included.
  ExpectScreen(withPrompt);
  // The text starts in column 1, so after the four letters of "half" the cursor is at column 5.
  EXPECT_EQ(term_->cursor(), (std::pair{5, 4}));
  // Typing on shows that the prompt itself survived and not just its picture: the new words join
  // the ones typed before the stop.
  Keys(" done<ret>");
  EXPECT_EQ(MainFile(), "first\nhalf done\n");

  // In the help too; the help is still there once continued.
  Keys("?");
  // This second stop in the same run also shows that the first one left the program able to stop
  // and come back again.
  const std::vector<std::string> withHelp = Screen();
  term_->SendKeys("<c-z>");
  ASSERT_TRUE(term_->WaitStopped());
  term_->Continue();
  ASSERT_TRUE(term_->WaitSettled());
  ExpectScreen(withHelp);
  Keys("<esc>");
  ExpectQuitBy("q");
  EXPECT_EQ(MainFile(), "first\nhalf done\n");
}

TEST_F(ScreenLook, AStormOfStopsAndContinuesStopsTvkOnceAndOneFgBringsItBack) {
  terminal_.jobControl = true;
  Start("first\nsecond\n", "", 40, 9);
  ExpectScreen({
      "┌ Day List · {today, short} ───────────┐",
      "│                                      │",
      "└──────────────────────────────────────┘",
      "╔ Main List ═══════════════════════════╗",
      "║   first                              ║",
      "║   second                             ║",
      "║                                      ║",
      "║                                      ║",
      "╚══════════════════════════════════════╝",
  });
  const std::vector<std::string> before = Screen();
  // Each stop is undone by the continue after it; the last word is a stop, as a Ctrl-Z
  // typed at the shell. Sent at a script's pace: signals sent back to back are merged by the
  // kernel before tvk sees them.
  constexpr auto kScriptPace = std::chrono::microseconds(500);
  // A stop that is remembered and carried out late would add up here: 200 pairs, each stop already
  // answered by its continue.
  for (int i = 0; i < 200; ++i) {
    term_->Kill(SIGTSTP);
    std::this_thread::sleep_for(kScriptPace);
    term_->Continue();
    std::this_thread::sleep_for(kScriptPace);
  }
  // With this one there are 201 stops and 200 continues, so the program must end up stopped.
  term_->Kill(SIGTSTP);
  ASSERT_TRUE(term_->WaitStopped());
  EXPECT_FALSE(term_->altScreen());

  // One fg, and tvk stays: it answers keys and stops no more.
  term_->Continue();
  // A stop still waiting from the storm would take effect now, and the program would not answer
  // the keys below.
  ASSERT_TRUE(term_->WaitSettled());
  ExpectScreen(before);
  // Both keys must arrive, and in order: j selects the second task and x completes it. Had j been
  // lost, the tick would be on "first".
  Keys("jx");
  EXPECT_EQ(Row(5), "║✓  second                             ║");
  EXPECT_EQ(SelectedRows(), (std::vector<int>{5}));
  EXPECT_EQ(MainFile(), "first\nx second\n");
  ExpectQuitBy("q");
}

}  // namespace
}  // namespace tvk::e2e
