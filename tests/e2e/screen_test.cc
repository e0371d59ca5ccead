// The real program in a pseudo-terminal: start-up, layout, colours, focus, mirroring, the
// help overlay, the prompt, quitting and resizing.
#include <gtest/gtest.h>

#include "tests/e2e/session.h"

namespace tvk::e2e {
namespace {

using test::TermColor;

// Drives tvk with keys, clicks, pastes and resizes, then checks single cells, rows of text and the
// files in the test's directory. Most tests Start the program on given lists; those about a
// missing directory or a failed load Launch it directly. Each step waits until the screen has
// settled, so the checks read a finished screen. Positions count from 0 and follow from the
// terminal's size: at the sizes checked here the day pane takes a third of the rows, rounded down.
const TermColor kSelectedBg = TermColor::Palette(252);  // RGB #D3D3D3 on a 256-colour terminal

class ScreenSession : public Session {};

TEST_F(ScreenSession, StartsOverAFreshDirectoryWithoutCreatingLists) {
  fs::path todo = dir_ / "fresh";
  // Launch and not Start: Start would create exec itself, and the check below could not tell who
  // made it.
  Launch({TVK_BINARY, todo.string()}, 80, 24);
  ASSERT_TRUE(term_->WaitSettled());
  EXPECT_TRUE(term_->altScreen());
  EXPECT_TRUE(Row(0).starts_with(WithDates("┌ Day List · {today, short} ─"))) << term_->ScreenText();
  EXPECT_TRUE(Row(8).starts_with("╔ Main List ═")) << term_->ScreenText();
  EXPECT_TRUE(fs::is_directory(todo / "exec"));
  EXPECT_FALSE(fs::exists(todo / "todo.txt"));
  EXPECT_TRUE(fs::is_empty(todo / "exec"));
  ExpectQuitBy("q");
}

struct LayoutCase {
  // dayRows counts the day pane with both borders: 24 rows give 8, 30 give 10 and 50 give 16. It
  // is therefore also the row of the main pane's top border.
  int cols, rows, dayRows;
};

class LayoutSession : public Session, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutSession, DayPaneAboveMainPaneAtEachSize) {
  const LayoutCase c = GetParam();
  Start("(A) first @home +garden\nsecond\n", "second\n", c.cols, c.rows);
  EXPECT_TRUE(Row(0).starts_with("┌ Day List")) << term_->ScreenText();
  EXPECT_TRUE(Row(c.dayRows - 1).starts_with("└")) << term_->ScreenText();
  // The main pane has the focus: double lines.
  EXPECT_TRUE(Row(c.dayRows).starts_with("╔ Main List")) << term_->ScreenText();
  EXPECT_TRUE(Row(c.rows - 1).starts_with("╚")) << term_->ScreenText();
  EXPECT_EQ(CellAt(c.cols - 1, c.dayRows).text, "╗");
  EXPECT_NE(Row(1).find("second"), std::string::npos);
  EXPECT_NE(Row(c.dayRows + 1).find("first"), std::string::npos);
  EXPECT_NE(Row(c.dayRows + 2).find("second"), std::string::npos);
  ExpectQuitBy("q");
}

INSTANTIATE_TEST_SUITE_P(Sizes, LayoutSession,
                         ::testing::Values(LayoutCase{80, 24, 8}, LayoutCase{80, 30, 10},
                                           LayoutCase{200, 50, 16}));

TEST_F(ScreenSession, ColoursOfEachColumnAndOfTheSelectedRow) {
  Start("first\nx done task\n(A) call Bob @phone @work +home +job\n(H) later\n", "", 100, 30);
  // Main pane tasks from row 11. The selected first row: black on light grey, whole width.
  for (int x = 1; x < 99; ++x) {
    ASSERT_EQ(CellAt(x, 11).bg, kSelectedBg) << "x=" << x;
  }
  EXPECT_EQ(CellAt(3, 11).fg, TermColor::Palette(0));

  // Returns the column where the text begins and checks its row. Missing text fails the test but
  // yields column 0, so the remaining colours are still checked.
  auto at = [&](std::string_view text, int y) {
    auto found = term_->Find(text);
    EXPECT_TRUE(found.has_value()) << text << "\n" << term_->ScreenText();
    EXPECT_EQ(found ? found->second : -1, y) << text;
    return found ? found->first : 0;
  };
  int check = at("✓", 12);
  EXPECT_EQ(CellAt(check, 12).fg, TermColor::Palette(2));
  EXPECT_EQ(CellAt(at("done task", 12), 12).fg, TermColor::Palette(2));
  EXPECT_EQ(CellAt(at("A call", 13), 13).fg, TermColor::Palette(165));
  EXPECT_EQ(CellAt(at("call Bob", 13), 13).fg, TermColor::Default());
  EXPECT_EQ(CellAt(at("phone, work", 13), 13).fg, TermColor::Palette(201));
  EXPECT_EQ(CellAt(at("home, job", 13), 13).fg, TermColor::Palette(202));
  EXPECT_EQ(CellAt(at("H later", 14), 14).fg, TermColor::Palette(172));
  EXPECT_EQ(CellAt(5, 12).bg, TermColor::Default());
  ExpectQuitBy("q");
}

TEST_F(ScreenSession, TabAndMirroringByKeysAndMouse) {
  Start("m1\nm2\nm3\n", "m3\nm1\n", 80, 30);
  // With 30 rows the main tasks are on rows 11 to 13 and the day tasks on rows 1 and 2. Two steps
  // down from m1 reach m3 on row 13, and the day pane selects its own m3 on row 1.
  Keys("jj");  // main m3 → day row 0
  EXPECT_EQ(CellAt(5, 13).bg, kSelectedBg);
  EXPECT_EQ(CellAt(5, 1).bg, kSelectedBg);
  Keys("<tab>j");  // day m1 → main row 0
  EXPECT_EQ(CellAt(5, 2).bg, kSelectedBg);
  EXPECT_EQ(CellAt(5, 11).bg, kSelectedBg);
  EXPECT_EQ(CellAt(5, 13).bg, TermColor::Default());
  Click(10, 13);  // main pane, m3
  EXPECT_EQ(CellAt(5, 13).bg, kSelectedBg);
  EXPECT_EQ(CellAt(5, 1).bg, kSelectedBg);
  // The main pane has the focus now: j moves its selection.
  Keys("k");
  // Row 12 is m2, which the day list lacks: had the focus stayed in the day pane, k could not have
  // brought the selection here.
  EXPECT_EQ(CellAt(5, 12).bg, kSelectedBg);
  ExpectQuitBy("q");
}

TEST_F(ScreenSession, HelpOverlayShowsBindingsAndEscapeCloses) {
  Start("a\nb\n", "a\n", 100, 34);
  Keys("<tab>?");
  // Centred: (100-80)/2 = 10 columns left, (34-30)/2 = 2 rows above.
  EXPECT_EQ(CellAt(10, 2).text, "┌");
  EXPECT_NE(Row(2).find(" Help "), std::string::npos);
  auto bindings = term_->Find("Bindings");
  ASSERT_TRUE(bindings);
  EXPECT_TRUE(CellAt(bindings->first, bindings->second).bold);
  EXPECT_NE(Row(4).find("e,Enter      Edit task"), std::string::npos) << term_->ScreenText();
  EXPECT_EQ(term_->ScreenText().find("[b]"), std::string::npos);
  // More bindings than the box holds: the last shows once the help scrolls to its end.
  Keys("G");
  EXPECT_NE(Row(30).find("Escape,q     Close help"), std::string::npos) << term_->ScreenText();
  Keys("nx<c-q>");  // nothing happens while the help is shown
  EXPECT_FALSE(term_->exited());
  EXPECT_EQ(MainFile(), "a\nb\n");
  Keys("<esc>");
  EXPECT_EQ(term_->ScreenText().find("Bindings"), std::string::npos);
  Keys("j");  // the main pane has the focus again
  // Row 13 is b, which the day list lacks, so the main pane must have taken the key, although the
  // help was opened from the day pane.
  EXPECT_EQ(CellAt(5, 13).bg, kSelectedBg) << term_->ScreenText();
  ExpectQuitBy("q");
}

TEST_F(ScreenSession, PromptGeometryEnterAndEscape) {
  Start("a\n", "", 81, 24);
  Keys("n");
  // An 80-column box in 81 columns starts at (81-80)/2 = 0, rounded down, and ends in column 79.
  // Its three rows start at (24-3)/2 = 10, with the field on row 11.
  EXPECT_EQ(CellAt(0, 10).text, "┌");
  EXPECT_EQ(CellAt(79, 10).text, "┐");
  EXPECT_NE(Row(10).find(" New task "), std::string::npos);
  EXPECT_EQ(CellAt(0, 10).fg, TermColor::Palette(15));
  EXPECT_EQ(CellAt(1, 11).bg, TermColor::Palette(12));
  Keys("hello");
  EXPECT_NE(Row(11).find("hello"), std::string::npos);
  EXPECT_EQ(term_->cursor(), (std::pair{6, 11}));
  Keys("<esc>");
  EXPECT_EQ(Row(10).find("New task"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "todo.txt.new"));
  EXPECT_EQ(MainFile(), "a\n");
  Keys("nworld<ret>");
  EXPECT_EQ(MainFile(), "a\nworld\n");
  EXPECT_NE(Row(10).find("world"), std::string::npos) << term_->ScreenText();
  ExpectQuitBy("q");
}

TEST_F(ScreenSession, PasteIntoThePromptInsertsTextAndIntoAPaneRunsNothing) {
  Start("a\n", "");
  term_->Paste("xDq");
  // Keys waits for the screen by itself; Paste is called on the terminal directly and needs this
  // wait before the checks.
  ASSERT_TRUE(term_->WaitSettled());
  EXPECT_FALSE(term_->exited());
  EXPECT_EQ(MainFile(), "a\n");
  Keys("n");
  term_->Paste("pasted text");
  ASSERT_TRUE(term_->WaitSettled());
  Keys("<ret>");
  EXPECT_EQ(MainFile(), "a\npasted text\n");
  ExpectQuitBy("q");
}

class QuitSession : public Session, public ::testing::WithParamInterface<const char*> {};

TEST_P(QuitSession, QuitAndCtrlCFromEveryState) {
  for (std::string_view quit : {"<c-c>", "q"}) {
    Start("a\n", "a\n");
    Keys(GetParam());
    // q is a letter for the prompt and does nothing in the help: close them first.
    if (quit == "q" && std::string_view(GetParam()).find_first_of("neh") != std::string::npos) {
      Keys("<esc>");
    }
    ExpectQuitBy(quit);
    // Ends this terminal before the next round starts tvk on the same directory; Launch alone
    // would build the new one before dropping the old.
    term_.reset();
  }
}

INSTANTIATE_TEST_SUITE_P(States, QuitSession,
                         ::testing::Values("", "<tab>", "h", "n", "e", "nabc", "<tab>n"));

TEST_F(ScreenSession, ResizeWhileHelpAndPromptAreOpen) {
  Start("a task\n", "a task\n", 80, 24);
  Keys("h");
  Resize(120, 40);
  // Centred again for the new size: (120-80)/2 = 20 and (40-30)/2 = 5. The prompt below moves
  // likewise, to row (20-3)/2 = 8.
  EXPECT_EQ(CellAt(20, 5).text, "┌") << term_->ScreenText();
  Resize(30, 8);
  Keys("<esc>");
  Keys("n");
  Resize(100, 20);
  EXPECT_NE(Row(8).find("New task"), std::string::npos) << term_->ScreenText();
  Keys("abc<ret>");
  EXPECT_EQ(MainFile(), "a task\nabc\n");
  ExpectQuitBy("q");
}

TEST_F(ScreenSession, TinyTerminal) {
  Start("a long task with many words @ctx +proj\n", "a long task with many words\n", 20, 5);
  Keys("jkh");
  Keys("<esc>");
  Keys("nxy");
  // One cell has no room for a frame or a field, yet the typed xy must last until Enter adds it.
  Resize(1, 1);
  Resize(20, 5);
  Keys("<ret>");
  EXPECT_EQ(MainFile(), "a long task with many words @ctx +proj\nxy\n");
  ExpectQuitBy("q");
}

TEST_F(ScreenSession, ALoadFailureStopsBeforeTheScreenAndWritesNothing) {
  fs::create_directories(dir_ / "exec");
  // The third line is the one too long. The two short lines before it, one of them a note, show
  // that the message gives the line's number in the file.
  const std::string broken = "fine\n# note\n" + std::string(70000, 'x') + "\n";
  WriteFile(dir_ / "todo.txt", broken);
  Launch({TVK_BINARY, dir_.string()}, 80, 24);
  ASSERT_TRUE(term_->WaitExit());
  EXPECT_TRUE(term_->ExitedWith(1));
  EXPECT_FALSE(term_->altScreen());
  std::string shown = term_->ScreenText();
  EXPECT_NE(shown.find("todo.txt:3:"), std::string::npos) << shown;
  EXPECT_NE(shown.find("too long"), std::string::npos) << shown;
  EXPECT_EQ(MainFile(), broken);
  EXPECT_TRUE(fs::is_empty(dir_ / "exec"));
}

}  // namespace
}  // namespace tvk::e2e
