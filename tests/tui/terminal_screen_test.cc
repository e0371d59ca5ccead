// The terminal backend end to end: tui_probe drives a TerminalScreen in a pseudo-terminal and
// the emulator behind it shows what really reached the terminal.

#include "tui/terminal_screen.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/pty_terminal.h"

namespace tui {
namespace {

using tvk::test::PtyOptions;
using tvk::test::PtyTerminal;
using tvk::test::TermColor;

// Turns the arguments into a command line for the probe on a terminal of 60 by 16 cells; tests
// change the returned options before starting it.
PtyOptions Probe(std::vector<std::string> args, std::string term = "xterm-256color") {
  PtyOptions options;
  options.argv = {std::string(TVK_PROGRAMS_DIR) + "/tui_probe"};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  // Expected texts such as "size 60x16" depend on these two numbers, and so do the positions of
  // the log lines.
  options.cols = 60;
  options.rows = 16;
  options.term = std::move(term);
  return options;
}

// The probe logs events at the bottom of the screen, the newest last.
std::string LastEvent(const PtyTerminal& term, int back = 0) {
  // Counts upwards from the last line: back = 0 is the newest event, 1 the one before it.
  return term.RowText(term.rows() - 1 - back);
}

// Wants both line editing and echo switched off. CookedMode wants both on, so neither test is the
// plain opposite of the other: with one flag on and one off, both return false.
bool RawMode(const PtyTerminal& term) {
  termios modes = term.TerminalModes();
  return (modes.c_lflag & (ICANON | ECHO)) == 0;
}

bool CookedMode(const PtyTerminal& term) {
  termios modes = term.TerminalModes();
  return (modes.c_lflag & ICANON) && (modes.c_lflag & ECHO);
}

// ---- drawing ----

class DrawingTest : public ::testing::Test {
 protected:
  // Each argument is a style, a colon and a text, and becomes one row, counted from 0; nothing
  // before the colon means the default style. The last literal is split because "\x07c" would be
  // read as a single, longer hex escape.
  PtyTerminal term{Probe({
      "fg=165:violet",
      "bg=#D3D3D3,fg=0:grey",
      "bold:strong",
      ":日本語",
      ":x😀y",
      "fg=2:a\x1b[31mb\x07"
      "c",
  })};

  // A failed assertion here keeps the test body from running, so no test reads a half-drawn
  // screen.
  void SetUp() override { ASSERT_TRUE(term.WaitSettled()); }
};

TEST_F(DrawingTest, RowsShowTheText) {
  EXPECT_EQ(term.RowText(0), "violet");
  EXPECT_EQ(term.RowText(1), "grey");
  EXPECT_EQ(term.RowText(2), "strong");
  EXPECT_EQ(term.RowText(3), "日本語");
  EXPECT_EQ(term.RowText(4), "x😀y");
  // The probe's status line comes right after the six texts. Its size and event count let other
  // tests see what the program believes.
  EXPECT_EQ(term.RowText(6), "size 60x16 events 0");
}

// The word fills cells 0 to 5; cell 6 shows that the colour ends with the text.
TEST_F(DrawingTest, PaletteColourArrivesAsThatPaletteEntry) {
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(term.Cell(x, 0).fg, TermColor::Palette(165)) << "x=" << x;
    EXPECT_EQ(term.Cell(x, 0).bg, TermColor::Default()) << "x=" << x;
  }
  EXPECT_EQ(term.Cell(6, 0).fg, TermColor::Default());
}

// The terminal type has 256 colours and no direct ones, so #D3D3D3 is sent as grey 252, while the
// foreground, already a palette entry, goes through as 0.
TEST_F(DrawingTest, RgbBecomesTheNearestPaletteEntry) {
  EXPECT_EQ(term.Cell(0, 1).bg, TermColor::Palette(252));
  EXPECT_EQ(term.Cell(0, 1).fg, TermColor::Palette(0));
  EXPECT_EQ(term.Cell(4, 1).bg, TermColor::Default());
}

TEST_F(DrawingTest, BoldOnlyWhereAsked) {
  EXPECT_TRUE(term.Cell(0, 2).bold);
  EXPECT_TRUE(term.Cell(5, 2).bold);
  EXPECT_FALSE(term.Cell(0, 0).bold);
  EXPECT_FALSE(term.Cell(6, 2).bold);
}

// The first cell of a wide character holds its text and the second is a continuation, so the three
// characters start at 0, 2 and 4 and the blank follows at 6. With the one-cell x in front, the
// emoji takes 1 and 2, and y is at 3.
TEST_F(DrawingTest, WideCharactersTakeTwoCells) {
  EXPECT_EQ(term.Cell(0, 3).text, "日");
  EXPECT_EQ(term.Cell(0, 3).width, 2);
  EXPECT_TRUE(term.Cell(1, 3).continuation());
  EXPECT_EQ(term.Cell(2, 3).text, "本");
  EXPECT_EQ(term.Cell(4, 3).text, "語");
  EXPECT_EQ(term.Cell(6, 3).text, " ");

  EXPECT_EQ(term.Cell(1, 4).text, "😀");
  EXPECT_EQ(term.Cell(1, 4).width, 2);
  EXPECT_EQ(term.Cell(3, 4).text, "y");
}

TEST_F(DrawingTest, ControlBytesInTextNeverReachTheTerminal) {
  // Sent raw, ESC [31m would turn the b red and vanish, and BEL would ring.
  EXPECT_EQ(term.Cell(0, 5).text, "a");
  EXPECT_NE(term.Cell(1, 5).text, "\x1b");
  EXPECT_NE(term.Cell(1, 5).text, " ");
  // find counts bytes, not cells, and the sign may take several bytes in UTF-8, so the expected
  // position is the sum of the sizes of the first two texts.
  EXPECT_EQ(term.RowText(5).find("[31mb"),
            term.Cell(0, 5).text.size() + term.Cell(1, 5).text.size());
  EXPECT_EQ(term.Cell(6, 5).text, "b");
  EXPECT_EQ(term.Cell(6, 5).fg, TermColor::Palette(2));
  EXPECT_EQ(term.Cell(8, 5).text, "c");
  // Searches the raw bytes the program sent, since a bell would leave no trace on the screen.
  EXPECT_EQ(term.output().find('\x07'), std::string::npos);
}

// What the program changes when it starts; RestoreTest checks that the same things are undone at
// the end.
TEST_F(DrawingTest, TakesOverTheTerminal) {
  EXPECT_TRUE(term.altScreen());
  EXPECT_FALSE(term.cursorVisible());
  EXPECT_TRUE(RawMode(term));
  EXPECT_TRUE(term.PrivateMode(2004)) << "bracketed paste";
  EXPECT_FALSE(term.PrivateMode(1000)) << "mouse reporting was not asked for";
}

// The cursor is hidden unless the program places it, as the drawing tests show; asking for a
// position makes it visible.
TEST(TerminalScreenCursorTest, CursorShowsWhereItWasPut) {
  PtyTerminal term(Probe({"--cursor=5,2", "hello"}));
  ASSERT_TRUE(term.WaitSettled());
  EXPECT_TRUE(term.cursorVisible());
  EXPECT_EQ(term.cursor(), std::pair(5, 2));
}

TEST(TerminalScreenSizeTest, SizeComesFromTheTerminalNotFromTheEnvironment) {
  PtyOptions options = Probe({"hello"});
  // By default curses trusts these variables more than the size the terminal reports. A shell's
  // outdated values would then give a wrong layout, so the 60x16 must win.
  options.env = {{"LINES", "30"}, {"COLUMNS", "100"}};
  PtyTerminal term(options);
  ASSERT_TRUE(term.WaitSettled());
  EXPECT_EQ(term.RowText(1), "size 60x16 events 0");
}

// ---- colours by terminal type ----

struct ColorCase {
  // The terminal type given to the probe, and, with its other signs replaced, the name of the
  // test.
  std::string term;
  TermColor violet;  // palette 165
  TermColor grey;    // RGB #D3D3D3
};

// Lets GoogleTest name the terminal type in failure messages instead of dumping the struct's
// bytes.
void PrintTo(const ColorCase& c, std::ostream* os) {
  *os << c.term;
}

class TerminalColorsTest : public ::testing::TestWithParam<ColorCase> {};

// The same program and styles for each type; the expected colours differ because one has 256
// colours and the other 8.
TEST_P(TerminalColorsTest, ColoursAreTheNearestTheTerminalHas) {
  const ColorCase& c = GetParam();
  PtyTerminal term(Probe({"fg=165:violet", "bg=#D3D3D3:grey", "fg=2:green"}, c.term));
  ASSERT_TRUE(term.WaitSettled());
  EXPECT_EQ(term.Cell(0, 0).fg, c.violet);
  EXPECT_EQ(term.Cell(0, 1).bg, c.grey);
  EXPECT_EQ(term.Cell(0, 2).fg, TermColor::Palette(2)) << "system colours pass unchanged";
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TerminalColorsTest,
    ::testing::Values(ColorCase{"xterm-256color", TermColor::Palette(165), TermColor::Palette(252)},
                      ColorCase{"xterm", TermColor::Palette(5), TermColor::Palette(7)}),
    [](const auto& info) {
      std::string name = info.param.term;
      // GoogleTest accepts letters, digits and underscores in these names, so "xterm-256color"
      // becomes "xterm_256color". The cast is needed since isalnum must not be given a negative
      // char.
      for (char& ch : name) {
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// A direct-colour terminal reads colour numbers from 8 up as RGB values: palette entries must
// reach it as their RGB values, or palette 165 would show as the dark blue 0x0000A5.
TEST(TerminalScreenDirectColorTest, PaletteEntriesArriveAsTheirRgbValues) {
  std::string dir = ::testing::TempDir() + "terminfo-XXXXXX";
  // mkdtemp writes the final name over the XXXXXX in place, so dir holds the real directory from
  // here on and the paths built below must come after it.
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  std::string source = dir + "/direct.src";
  // The stream is a temporary, destroyed at the end of this statement, so the file is written and
  // closed before tic reads it. The two colour strings send numbers below 8 as system colours and
  // split larger ones into red, green and blue: 0xD700FF gives 215, 0 and 255.
  std::ofstream(source) << "tvk-direct|direct colour test terminal,\n"
                           "\tcolors#0x1000000, pairs#0x10000,\n"
                           "\tsetab=\\E[%?%p1%{8}%<%t4%p1%d%e48;2;%p1%{65536}%/%d;"
                           "%p1%{256}%/%{255}%&%d;%p1%{255}%&%d%;m,\n"
                           "\tsetaf=\\E[%?%p1%{8}%<%t3%p1%d%e38;2;%p1%{65536}%/%d;"
                           "%p1%{256}%/%{255}%&%d;%p1%{255}%&%d%;m,\n"
                           "\tuse=xterm-256color,\n";
  std::string compile = "tic -o '" + dir + "' '" + source + "' 2>/dev/null";
  if (std::system(compile.c_str()) != 0) {
    // The skip below leaves the function, so the directory has to be removed first.
    std::filesystem::remove_all(dir);
    GTEST_SKIP() << "tic cannot compile a terminal description here";
  }
  {
    PtyOptions options = Probe({"fg=165:violet", "bg=#D3D3D3:grey", "fg=2:green"}, "tvk-direct");
    // Makes the terminal library look in this directory, the one place where the description just
    // compiled can be found.
    options.env["TERMINFO"] = dir;
    // Lives in a block of its own, so the terminal is gone before the directory with its
    // description is removed.
    PtyTerminal term(options);
    ASSERT_TRUE(term.WaitSettled());
    EXPECT_EQ(term.Cell(0, 0).fg, TermColor::Rgb(215, 0, 255));
    EXPECT_EQ(term.Cell(0, 1).bg, TermColor::Rgb(211, 211, 211));
    // Number 2 is below 8, so it stays a palette entry even here, where larger numbers are read as
    // RGB.
    EXPECT_EQ(term.Cell(0, 2).fg, TermColor::Palette(2));
  }
  std::filesystem::remove_all(dir);
}

// ---- input ----

class InputTest : public ::testing::Test {
 protected:
  // Without any text arguments the status line is row 0, which the paste test relies on.
  PtyTerminal term{Probe({"--mouse"})};

  void SetUp() override { ASSERT_TRUE(term.WaitSettled()); }
};

TEST_F(InputTest, KeysArriveDecoded) {
  struct Case {
    std::string keys;
    std::string event;
  };
  const Case cases[] = {
      {"j", "key j"},           {"é", "key é"},       {"<up>", "key up"},
      {"<pgdn>", "key pgdn"},   {"<c-x>", "key c-x"}, {"<a-x>", "key a-x"},
      {"<s-tab>", "key s-tab"}, {"<del>", "key del"}, {"<ret>", "key enter"},
      {"<f5>", "key f5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // The keys go out one case at a time and the screen settles in between, so the newest line
    // belongs to this case.
    term.SendKeys(c.keys);
    ASSERT_TRUE(term.WaitSettled());
    EXPECT_EQ(LastEvent(term), c.event);
  }
}

// ESC is also the first byte of longer key sequences, so the program cannot report it until it has
// waited for more bytes.
TEST_F(InputTest, ALoneEscapeArrivesOnceItsTimeoutHasPassed) {
  term.SendKeys("<esc>");
  ASSERT_TRUE(term.WaitSettled());
  EXPECT_EQ(LastEvent(term), "key esc");
}

// A click sends two reports, so the press is one line above the release. The positions come back
// as they were sent, without the offset of 1 that the terminal protocol uses.
TEST_F(InputTest, MouseReportsArriveInCellCoordinates) {
  term.Click(7, 3);
  ASSERT_TRUE(term.WaitSettled());
  EXPECT_EQ(LastEvent(term, 1), "mouse press left 7,3");
  EXPECT_EQ(LastEvent(term), "mouse release left 7,3");

  term.Wheel(2, 4, /*up=*/false);
  ASSERT_TRUE(term.WaitSettled());
  EXPECT_EQ(LastEvent(term), "mouse wheel down 2,4");
}

TEST_F(InputTest, PasteArrivesAsOneEvent) {
  term.Paste("one j\nq two");
  ASSERT_TRUE(term.WaitSettled());
  // The log writes the line break as a backslash and an n, which keeps the event on one line.
  EXPECT_EQ(LastEvent(term), "paste one j\\nq two");
  EXPECT_EQ(term.RowText(0), "size 60x16 events 1") << "the q inside the paste is no key";
}

TEST_F(InputTest, MouseReportingFollowsEnableMouse) {
  // The modes are xterm's: 1000 reports buttons, 1002 also motion with a button held, and 1006
  // selects the decimal form of the reports. They are switched on and off together.
  for (int mode : {1000, 1002, 1006}) EXPECT_TRUE(term.PrivateMode(mode)) << mode;
  term.SendKeys("m");
  ASSERT_TRUE(term.WaitSettled());
  for (int mode : {1000, 1002, 1006}) EXPECT_FALSE(term.PrivateMode(mode)) << mode;
}

// No terminal input follows the w, so the wake line can appear only if the post itself ends the
// loop's waiting.
TEST_F(InputTest, EventPostedFromAnotherThreadWakesTheLoop) {
  term.SendKeys("w");
  ASSERT_TRUE(term.WaitSettled());
  EXPECT_EQ(LastEvent(term, 1), "key w");
  EXPECT_EQ(LastEvent(term), "wake");
}

// ---- emoji sequences ----

// A sequence that some terminals join into one glyph and others draw glyph by glyph takes the
// cells of all its pieces; libvterm draws it glyph by glyph, and what follows stays in its
// column also on rows drawn again.
TEST(TerminalScreenEmojiTest, SequencesKeepTheColumnsAfterThem) {
  // Three emoji of two cells each, linked by zero-width joiners that take no cell of their own: 6
  // cells in all.
  const std::string family = "👨\u200D👩\u200D👧";
  // The family starts at cell 1, so b is at 1 + 6 = 7. The flag's two letters take one cell each,
  // which puts the bar at 2. The thumb and its skin tone take two each, which puts it at 4.
  PtyTerminal term(Probe({":a" + family + "b|", ":🇫🇷|", "fg=2:👍🏽|"}));
  ASSERT_TRUE(term.WaitSettled());
  EXPECT_EQ(term.RowText(0), "a" + family + "b|");
  EXPECT_EQ(term.Cell(1, 0).text, "👨\u200D");
  EXPECT_EQ(term.Cell(3, 0).text, "👩\u200D");
  EXPECT_EQ(term.Cell(5, 0).text, "👧");
  EXPECT_EQ(term.Cell(7, 0).text, "b");
  EXPECT_EQ(term.Cell(8, 0).text, "|");
  EXPECT_EQ(term.Cell(2, 1).text, "|");
  EXPECT_EQ(term.Cell(4, 2).text, "|");
  EXPECT_EQ(term.Cell(0, 2).fg, TermColor::Palette(2));
  EXPECT_EQ(term.Cell(2, 2).fg, TermColor::Palette(2));

  // Pastes are logged at the bottom and move up with every new one: rows with a sequence are
  // drawn again and again.
  for (int i = 0; i < 3; ++i) {
    term.Paste("x" + family + "y" + std::to_string(i));
    ASSERT_TRUE(term.WaitSettled());
  }
  for (int back = 0; back < 3; ++back) {
    // The newest paste is at the bottom, so counting back from it gives the numbers 2, 1, 0.
    EXPECT_EQ(LastEvent(term, back), "paste x" + family + "y" + std::to_string(2 - back));
    // "paste x" fills cells 0 to 6 and the family 7 to 12, so y must stand at 13, also on rows
    // that have moved up.
    EXPECT_EQ(term.Cell(13, term.rows() - 1 - back).text, "y");
  }
  EXPECT_EQ(term.RowText(0), "a" + family + "b|");
  // The cursor was never asked for, so the repeated drawing of these rows must not leave it
  // showing.
  EXPECT_FALSE(term.cursorVisible());
}

// ---- terminals without colours ----

struct MonoCase {
  const char* name;
  std::string term;
  // Added to the probe's environment; with it the same terminal type can be tested with and
  // without colours.
  std::map<std::string, std::string> env;
  bool colours;
};

void PrintTo(const MonoCase& c, std::ostream* os) {
  *os << c.name;
}

class TerminalColoursTest : public ::testing::TestWithParam<MonoCase> {};

// Where there are no colours, a background turns into reverse video, so a highlighted row stays
// visible. A style with both a background and reverse cancels out: row 2 is plain there, and
// reversed where colours work.
TEST_P(TerminalColoursTest, WithoutColoursABackgroundShowsAsReverseVideo) {
  const MonoCase& c = GetParam();
  PtyOptions options =
      Probe({"bg=#D3D3D3,fg=0:grey", "fg=165:violet", "bg=4,reverse:both"}, c.term);
  options.env = c.env;
  PtyTerminal term(options);
  ASSERT_TRUE(term.WaitSettled());
  EXPECT_EQ(term.RowText(0), "grey");
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(term.Cell(x, 0).reverse, !c.colours) << "x=" << x;
    EXPECT_EQ(term.Cell(x, 2).reverse, c.colours) << "reverse on a background, x=" << x;
  }
  EXPECT_FALSE(term.Cell(4, 0).reverse);
  EXPECT_FALSE(term.Cell(0, 1).reverse);
  if (c.colours) {
    EXPECT_EQ(term.Cell(0, 0).bg, TermColor::Palette(252));
    EXPECT_EQ(term.Cell(0, 1).fg, TermColor::Palette(165));
  } else {
    // With colours off, no colour at all may arrive, neither for the backgrounds nor for the
    // violet text of row 1.
    for (int y = 0; y < 3; ++y) {
      EXPECT_EQ(term.Cell(0, y).fg, TermColor::Default()) << "row " << y;
      EXPECT_EQ(term.Cell(0, y).bg, TermColor::Default()) << "row " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TerminalColoursTest,
    ::testing::Values(MonoCase{"Colours", "xterm-256color", {}, true},
                      MonoCase{"NoColor", "xterm-256color", {{"NO_COLOR", "1"}}, false},
                      MonoCase{
                          "EmptyNoColorChangesNothing", "xterm-256color", {{"NO_COLOR", ""}}, true},
                      MonoCase{"Monochrome", "xterm-mono", {}, false}),
    [](const auto& info) { return info.param.name; });

// ---- terminal types ----

TEST(TerminalTypeTest, ATerminalThatCannotMoveTheCursorIsRefusedBeforeAnythingIsDrawn) {
  for (std::string type : {"dumb"}) {
    PtyTerminal term(Probe({"hello"}, type));
    ASSERT_TRUE(term.WaitExit());
    EXPECT_TRUE(term.ExitedWith(3)) << term.waitStatus();
    // Comparing the whole output shows that no control sequence was sent before the message. The
    // terminal driver turns the final newline into \r\n.
    EXPECT_EQ(term.output(), "tui_probe: cannot use the terminal type \"" + type +
                                 "\": it cannot move the cursor, and a full screen needs "
                                 "that\r\n");
    // The refusal comes before the terminal's modes are touched, or after they are put back: the
    // shell gets line editing and echo.
    EXPECT_TRUE(CookedMode(term));
  }
}

// vt100's descriptions ask for delays ($<5>): none of them reaches the screen as text, also
// from the bytes written outside curses (the emoji sequence, the clearing).
TEST(TerminalTypeTest, WithoutAnAlternateScreenTheScreenIsClearedAtTheEnd) {
  const std::string family = "👨\u200D👩\u200D👧";
  for (std::string type : {"linux", "vt100"}) {
    SCOPED_TRACE(type);
    PtyTerminal term(Probe({"hello", "bg=4:a" + family + "b"}, type));
    ASSERT_TRUE(term.WaitSettled());
    // These types cannot switch to a second screen, so the program draws over the normal one and
    // has to clean up itself.
    EXPECT_FALSE(term.altScreen());
    EXPECT_EQ(term.RowText(0), "hello");
    EXPECT_EQ(term.RowText(1), "a" + family + "b");
    term.SendKeys("q");
    ASSERT_TRUE(term.WaitExit());
    EXPECT_TRUE(term.ExitedWith(0));
    // The farewell lands on the first row because the screen was cleared and the cursor sent home
    // before it was written; the rows below must be empty.
    EXPECT_EQ(term.RowText(0), "bye");
    for (int y = 1; y < term.rows(); ++y) EXPECT_EQ(term.RowText(y), "") << "row " << y;
    EXPECT_TRUE(CookedMode(term));
    EXPECT_EQ(term.output().find("$<"), std::string::npos);
  }
}

// ---- suspending ----

PtyOptions AsJob(PtyOptions options) {
  // Runs the probe as a job that can be stopped and continued. Without this option it leads its
  // session and a stop has no effect, as the last test of this group shows.
  options.jobControl = true;
  return options;
}

// The terminal as a shell finds it after a job stopped, and the job's screen once continued.
void ExpectStoppedThenBack(PtyTerminal& term, std::string_view lastEvent) {
  // Callers must start the probe with --mouse and "hello" as first text, since both are checked
  // once it is back. A failed assertion leaves this helper but not the test that called it.
  ASSERT_TRUE(term.WaitStopped());
  EXPECT_FALSE(term.altScreen());
  EXPECT_TRUE(term.cursorVisible());
  EXPECT_TRUE(CookedMode(term));
  // Left on, these would send mouse reports and paste marks to the shell while the program is
  // stopped.
  for (int mode : {1000, 1002, 1006, 2004}) EXPECT_FALSE(term.PrivateMode(mode)) << mode;

  term.Continue();
  ASSERT_TRUE(term.WaitSettled());
  EXPECT_TRUE(term.altScreen());
  EXPECT_TRUE(RawMode(term));
  EXPECT_TRUE(term.PrivateMode(2004));
  EXPECT_TRUE(term.PrivateMode(1000));
  EXPECT_EQ(term.RowText(0), "hello");
  EXPECT_EQ(LastEvent(term), lastEvent);
}

TEST(TerminalScreenSuspendTest, CtrlZStopsWithTheTerminalGivenBackAndSigcontDrawsAgain) {
  PtyTerminal term(AsJob(Probe({"--mouse", "hello"})));
  ASSERT_TRUE(term.WaitSettled());
  term.SendKeys("<c-z>");
  ExpectStoppedThenBack(term, "key c-z");
  // The key that stopped the program is counted as one event, and continuing adds none.
  EXPECT_EQ(term.RowText(1), "size 60x16 events 1");
  // And again, with keys typed before and after.
  term.SendKeys("a<c-z>");
  ExpectStoppedThenBack(term, "key c-z");
  term.SendKeys("b");
  ASSERT_TRUE(term.WaitSettled());
  // The log now ends with a, c-z and b, so a is two lines above the newest: nothing typed around
  // the stop was lost.
  EXPECT_EQ(LastEvent(term, 2), "key a");
  EXPECT_EQ(LastEvent(term), "key b");
  term.SendKeys("q");
  ASSERT_TRUE(term.WaitExit());
  EXPECT_TRUE(term.ExitedWith(0));
}

// A signal from outside is logged as the same key event as Ctrl-Z, so both ways of stopping give
// the terminal back before the process stops.
TEST(TerminalScreenSuspendTest, AStopAskedBySignalGivesTheTerminalBackFirst) {
  PtyTerminal term(AsJob(Probe({"--mouse", "hello"})));
  ASSERT_TRUE(term.WaitSettled());
  term.Kill(SIGTSTP);
  ExpectStoppedThenBack(term, "key c-z");
}

TEST(TerminalScreenSuspendTest, AWindowResizedWhileStoppedIsDrawnAtItsNewSize) {
  PtyTerminal term(AsJob(Probe({"--mouse", "hello"})));
  ASSERT_TRUE(term.WaitSettled());
  term.SendKeys("<c-z>");
  ASSERT_TRUE(term.WaitStopped());
  // The program is stopped and cannot react now; the new size has to be noticed after it
  // continues, and arrives as a resize event after the c-z.
  term.Resize(44, 12);
  term.Continue();
  ASSERT_TRUE(term.WaitSettled());
  // Compares the first 10 characters, "size 44x12", and leaves the event count after them open.
  EXPECT_EQ(term.RowText(1).substr(0, 10), "size 44x12");
  EXPECT_EQ(LastEvent(term), "resize 44x12");
}

TEST(TerminalScreenSuspendTest, WithNoShellToContinueItTheProgramGoesOn) {
  // The program leads its session: the kernel does not stop it, and the screen comes back.
  PtyTerminal term(Probe({"hello"}));
  ASSERT_TRUE(term.WaitSettled());
  // The x after the c-z shows that the program still reads its input once the stop has come to
  // nothing.
  term.SendKeys("<c-z>x");
  ASSERT_TRUE(term.WaitSettled());
  EXPECT_TRUE(term.altScreen());
  EXPECT_EQ(term.RowText(0), "hello");
  EXPECT_EQ(LastEvent(term), "key x");
}

// ---- resize ----

TEST(TerminalScreenResizeTest, NewSizeReachesTheProgramAndEveryCellIsDrawnAgain) {
  PtyTerminal term(Probe({"fg=165:violet"}));
  ASSERT_TRUE(term.WaitSettled());
  // First smaller, then larger than the 60 by 16 at the start, so both cut-off and newly added
  // cells are covered.
  for (auto [cols, rows] : {std::pair(40, 10), std::pair(72, 20)}) {
    SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
    term.Resize(cols, rows);
    ASSERT_TRUE(term.WaitSettled());
    std::string size = std::to_string(cols) + "x" + std::to_string(rows);
    EXPECT_EQ(LastEvent(term), "resize " + size);
    // "size " has 5 characters, so for 40x10 the first 10 are compared and the event count is left
    // out.
    EXPECT_EQ(term.RowText(1).substr(0, 5 + size.size()), "size " + size);
    EXPECT_EQ(term.RowText(0), "violet");
    EXPECT_EQ(term.Cell(0, 0).fg, TermColor::Palette(165));
  }
}

// ---- giving the terminal back ----

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerTakesSegv = true;
#else
// In a plain build a segmentation fault ends the process by its signal, and RestoreTest accepts
// nothing else.
constexpr bool kSanitizerTakesSegv = false;
#endif

struct ExitCase {
  std::string name;
  // Brings the program to its end, by a key or a signal; RestoreTest then waits for the exit.
  std::function<void(PtyTerminal&)> end;
  int signal;  // 0: a normal exit with status 0
};

void PrintTo(const ExitCase& c, std::ostream* os) {
  *os << c.name;
}

class RestoreTest : public ::testing::TestWithParam<ExitCase> {};

// Whatever ends the program, the terminal must come back the same. The state is asserted before
// the end too, or the checks afterwards would pass even if nothing had been switched on.
TEST_P(RestoreTest, TerminalIsGivenBackAsItWas) {
  const ExitCase& c = GetParam();
  PtyTerminal term(Probe({"--mouse", "hello"}));
  ASSERT_TRUE(term.WaitSettled());
  ASSERT_TRUE(term.altScreen());
  ASSERT_FALSE(term.cursorVisible());
  ASSERT_TRUE(term.PrivateMode(1000));
  ASSERT_TRUE(term.PrivateMode(2004));
  ASSERT_TRUE(RawMode(term));

  c.end(term);
  ASSERT_TRUE(term.WaitExit());
  if (c.signal == 0) {
    EXPECT_TRUE(term.ExitedWith(0)) << term.waitStatus();
    // The word is written after the alternate screen is left; written earlier, it would have
    // vanished with it.
    EXPECT_TRUE(term.Find("bye").has_value())
        << "the program writes on the normal screen after Fini";
  } else {
    // The action from before the backend's own ends the program: the default, or in a
    // sanitizer build the sanitizer's crash report, which exits.
    bool sanitizerReport = kSanitizerTakesSegv && c.signal == SIGSEGV && !term.ExitedWith(0);
    // The program must still die by the original signal, so that a shell sees the true cause and
    // not a normal exit.
    EXPECT_TRUE(term.KilledBy(c.signal) || sanitizerReport) << "status " << term.waitStatus();
  }
  // From here on the checks hold for a normal exit and for a signal alike.
  EXPECT_FALSE(term.altScreen());
  EXPECT_FALSE(term.Find("hello").has_value()) << "the alternate screen's text is gone";
  EXPECT_TRUE(term.cursorVisible());
  for (int mode : {1000, 1002, 1006, 2004}) EXPECT_FALSE(term.PrivateMode(mode)) << mode;
  EXPECT_TRUE(CookedMode(term));
}

// The signals come from outside by Kill, while "!" and "^" make the probe crash or abort by
// itself, so the terminal also has to be restored from inside a failing program.
INSTANTIATE_TEST_SUITE_P(
    Exits, RestoreTest,
    ::testing::Values(ExitCase{"QuitKey", [](PtyTerminal& t) { t.SendKeys("q"); }, 0},
                      ExitCase{"Sigterm", [](PtyTerminal& t) { t.Kill(SIGTERM); }, SIGTERM},
                      ExitCase{"Sighup", [](PtyTerminal& t) { t.Kill(SIGHUP); }, SIGHUP},
                      ExitCase{"SigintAsSignal", [](PtyTerminal& t) { t.Kill(SIGINT); }, SIGINT},
                      ExitCase{"Segfault", [](PtyTerminal& t) { t.SendKeys("!"); }, SIGSEGV},
                      ExitCase{"Abort", [](PtyTerminal& t) { t.SendKeys("^"); }, SIGABRT}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tui
