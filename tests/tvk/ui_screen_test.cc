// The main screen on an in-memory terminal: layout, columns and colours, focus, mirroring,
// the help overlay and the prompt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmd/tvk/help_overlay.h"
#include "tests/tvk/ui_fixture.h"

namespace tvk::testing {
namespace {

using tui::Color;

constexpr Color kSelectedBg = Color::Rgb(0xD3, 0xD3, 0xD3);

class ScreenTest : public UiFixture {};

TEST_F(ScreenTest, EmptyListsShowTwoFramedPanesWithTitles) {
  Start("", "", 80, 30);
  // The main pane has the focus: its border is drawn with double lines.
  EXPECT_TRUE(Row(0).starts_with("┌ Day List ─")) << Row(0);
  EXPECT_TRUE(Row(10).starts_with("╔ Main List ═")) << Row(10);
  EXPECT_EQ(Row(9).substr(0, 3), "└");
  EXPECT_EQ(Row(29).substr(0, 3), "╚");
  // Nothing is created by looking.
  EXPECT_FALSE(MainFileExists());
  EXPECT_FALSE(DayFileExists());
  Keys("<tab>");
  EXPECT_TRUE(DayFocused());
  Keys("jk<down><up><home><end>");
  Click(5, 3);
  EXPECT_TRUE(DayFocused());
}

struct LayoutCase {
  int width, height;
  int dayRows;  // frames included
};

class LayoutTest : public UiFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, DayPaneTakesAThirdOfTheHeight) {
  const LayoutCase c = GetParam();
  Start("a\nb\n", "a\n", c.width, c.height);
  EXPECT_EQ(Row(0).substr(0, 3), "┌");
  EXPECT_EQ(Row(c.dayRows - 1).substr(0, 3), "└");
  EXPECT_EQ(Row(c.dayRows).substr(0, 3), "╔");
  EXPECT_EQ(Row(c.height - 1).substr(0, 3), "╚");
  // The right border stands in the last column.
  EXPECT_EQ(CellAt(c.width - 1, 0).text, "┐");
}

INSTANTIATE_TEST_SUITE_P(Sizes, LayoutTest,
                         ::testing::Values(LayoutCase{80, 24, 8}, LayoutCase{80, 30, 10},
                                           LayoutCase{200, 50, 16}));

TEST_F(ScreenTest, ColumnsShowMarkerPriorityTextContextsAndProjects) {
  Start("x done thing\n(A) call Bob @phone @work +home +job\n(H) plain\n", "", 80, 30);
  // Main pane rows start at 11.
  int y = 11;
  int check = Find(y, "✓");
  ASSERT_GE(check, 0);
  EXPECT_EQ(CellAt(check, y).style.fg, Color::Palette(0)) << "selected row is black";
  int done = Find(y, "done thing");
  ASSERT_GT(done, check);

  y = 12;
  int pri = Find(y, "A call");
  ASSERT_GE(pri, 0);
  EXPECT_EQ(CellAt(pri, y).style.fg, Color::Palette(165));
  int ctx = Find(y, "phone, work");
  ASSERT_GT(ctx, pri);
  EXPECT_EQ(CellAt(ctx, y).style.fg, Color::Palette(201));
  int prj = Find(y, "home, job");
  ASSERT_GT(prj, ctx);
  EXPECT_EQ(CellAt(prj, y).style.fg, Color::Palette(202));
  EXPECT_EQ(CellAt(Find(y, "call"), y).style.fg, Color::Default());

  EXPECT_EQ(CellAt(Find(13, "H plain"), 13).style.fg, Color::Palette(172));

  // Move off the completed task: it then shows in green.
  Keys("j");
  EXPECT_EQ(CellAt(check, 11).style.fg, Color::Palette(2));
  EXPECT_EQ(CellAt(done, 11).style.fg, Color::Palette(2));
}

struct NarrowCase {
  int width;
  std::vector<std::string> screen;
};

class NarrowTest : public UiFixture, public ::testing::WithParamInterface<NarrowCase> {};

TEST_P(NarrowTest, TheDescriptionKeepsAThirdAndTheDueDateLeavesLast) {
  const NarrowCase& c = GetParam();
  Start(
      "(A) call the plumber about the leak @errands @home @store +house due:2026-12-20\n"
      "water the plants +garden\n",
      "", c.width, 8);
  std::vector<std::string> shown;
  for (int y = 0; y < 8; ++y) shown.push_back(Row(y));
  EXPECT_EQ(shown, c.screen);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, NarrowTest,
    ::testing::Values(
        NarrowCase{
            80,
            // wide: the description takes what is free
            {
                "┌ Day List ────────────────────────────────────────────────────────────────────┐",
                "└──────────────────────────────────────────────────────────────────────────────┘",
                "╔ Main List ═══════════════════════════════════════════════════════════════════╗",
                "║  A call the plumber about the leak     errands, home, store house  2026-12-20║",
                "║    water the plants                                         garden           ║",
                "║                                                                              ║",
                "║                                                                              ║",
                "╚══════════════════════════════════════════════════════════════════════════════╝",
            }},
        NarrowCase{50,
                   // a third (16) for the description, then the contexts and projects shrink
                   {
                       "┌ Day List ──────────────────────────────────────┐",
                       "└────────────────────────────────────────────────┘",
                       "╔ Main List ═════════════════════════════════════╗",
                       "║  A call the plumbe… errands, … house 2026-12-20║",
                       "║    water the plants            gard…           ║",
                       "║                                                ║",
                       "║                                                ║",
                       "╚════════════════════════════════════════════════╝",
                   }},
        NarrowCase{36,
                   // the projects leave; the due date stays
                   {
                       "┌ Day List ────────────────────────┐",
                       "└──────────────────────────────────┘",
                       "╔ Main List ═══════════════════════╗",
                       "║  A call the pl… erran… 2026-12-20║",
                       "║    water the p…                  ║",
                       "║                                  ║",
                       "║                                  ║",
                       "╚══════════════════════════════════╝",
                   }},
        NarrowCase{30,
                   // the contexts leave too; the due date still stays
                   {
                       "┌ Day List ──────────────────┐",
                       "└────────────────────────────┘",
                       "╔ Main List ═════════════════╗",
                       "║  A call the plu… 2026-12-20║",
                       "║    water the pl…           ║",
                       "║                            ║",
                       "║                            ║",
                       "╚════════════════════════════╝",
                   }}));

TEST_F(ScreenTest, SelectedRowIsBlackOnLightGrayInBothPanes) {
  Start("one\ntwo\n", "two\n", 80, 30);
  for (int x = 1; x < 79; ++x) {
    EXPECT_EQ(CellAt(x, 11).style.bg, kSelectedBg) << "main x=" << x;
    EXPECT_EQ(CellAt(x, 1).style.bg, kSelectedBg) << "day x=" << x;
  }
  EXPECT_EQ(CellAt(5, 12).style.bg, Color::Default());
}

TEST_F(ScreenTest, NoPriorityColumnTakesNoWidth) {
  Start("alpha\n", "", 80, 30);
  std::string row = Row(11);
  // Border, blank first column, separator, then the text (an empty priority column may add
  // one separator at most).
  int at = Find(11, "alpha");
  EXPECT_LE(at, 4);
}

TEST_F(ScreenTest, TaskTextShowsLiterallyWithBrackets) {
  Start("see [b]bold[-] and [[x]]\n", "", 80, 30);
  EXPECT_NE(Row(11).find("see [b]bold[-] and [[x]]"), std::string::npos);
}

TEST_F(ScreenTest, TabSwitchesPanesAndShiftTabDoesNot) {
  Start("a\n", "a\n");
  EXPECT_TRUE(MainFocused());
  Keys("<tab>");
  EXPECT_TRUE(DayFocused());
  Keys("<s-tab>");
  EXPECT_TRUE(DayFocused());
  Keys("<tab>");
  EXPECT_TRUE(MainFocused());
}

TEST_F(ScreenTest, SelectingATaskSelectsItsTwin) {
  Start("m1\nm2\nm3\nm4\n", "m3\nm1\n");
  EXPECT_EQ(DayRow(), 0);
  Keys("jj");  // main row 2: m3, twin at day row 0
  EXPECT_EQ(MainRow(), 2);
  EXPECT_EQ(DayRow(), 0);
  Keys("k");  // m2 has no twin: the day pane keeps its row
  EXPECT_EQ(DayRow(), 0);
  Keys("k");  // m1: twin at day row 1
  EXPECT_EQ(DayRow(), 1);
  // From the day pane the other way.
  Keys("<tab>k");
  EXPECT_EQ(DayRow(), 0);
  EXPECT_EQ(MainRow(), 2);
  Keys("<down>");
  EXPECT_EQ(MainRow(), 0);
}

TEST_F(ScreenTest, ClickSelectsRowFocusesPaneAndMirrors) {
  Start("m1\nm2\nm3\n", "m3\nm2\n", 80, 30);
  Click(10, 2);  // day pane, second task: m2
  EXPECT_TRUE(DayFocused());
  EXPECT_EQ(DayRow(), 1);
  EXPECT_EQ(MainRow(), 1);
  Click(10, 13);  // main pane, third task: m3
  EXPECT_TRUE(MainFocused());
  EXPECT_EQ(MainRow(), 2);
  EXPECT_EQ(DayRow(), 0);
  // A click below the last task changes nothing, in either pane.
  Click(10, 20);
  EXPECT_EQ(MainRow(), 2);
  EXPECT_EQ(DayRow(), 0);
  EXPECT_EQ(CellAt(5, 13).style.bg, kSelectedBg);
  Click(10, 5);
  EXPECT_TRUE(DayFocused());
  EXPECT_EQ(DayRow(), 0);
  EXPECT_EQ(MainRow(), 2);
}

TEST_F(ScreenTest, WheelScrollsWithoutSelecting) {
  std::string many;
  for (int i = 0; i < 40; ++i) many += "task" + std::to_string(i) + "\n";
  Start(many, "", 80, 30);
  Mouse(tui::MouseAction::Wheel, tui::MouseButton::WheelDown, 10, 15);
  EXPECT_EQ(MainRow(), 0);
  EXPECT_NE(Row(11).find("task1 "), std::string::npos);
}

TEST_F(ScreenTest, HelpOpensOverThePanesAndEscapeGivesFocusToMainPane) {
  Start("a\nb\n", "a\n", 80, 30);
  Keys("<tab>h");
  EXPECT_TRUE(ui_->help().visible());
  // The 80x30 box fills the 80x30 screen: title centred on the top border.
  EXPECT_NE(Row(0).find(" Help "), std::string::npos);
  EXPECT_NE(Row(1).find("Bindings"), std::string::npos);
  EXPECT_NE(Row(1).find("Operation"), std::string::npos);
  int b = Find(1, "Bindings");
  EXPECT_TRUE(tui::Has(CellAt(b, 1).style.attrs, tui::Attr::Bold));
  EXPECT_NE(Row(2).find("e,Enter      Edit task"), std::string::npos);
  EXPECT_NE(Row(2).find("Keys are the same for both"), std::string::npos);
  // The bindings are more than the box holds: the last shows once the help scrolls to it.
  Keys("G");
  EXPECT_NE(Row(28).find("Escape,q     Close help"), std::string::npos);

  // Nothing runs while the help is shown.
  Keys("njk<tab>h?xD<c-q>");
  EXPECT_FALSE(ui_->app().stopped());
  EXPECT_FALSE(ui_->pages().HasPage("prompt"));
  EXPECT_TRUE(ui_->help().visible());
  EXPECT_EQ(MainRow(), 0);
  EXPECT_EQ(MainFile(), "a\nb\n");

  Keys("<esc>");
  EXPECT_FALSE(ui_->help().visible());
  EXPECT_TRUE(MainFocused());
  EXPECT_EQ(Row(0).find(" Help "), std::string::npos);
  // And again, closed with q: the help's q is not the panes' quit.
  Keys("<tab>?");
  EXPECT_TRUE(ui_->help().visible());
  Keys("q");
  EXPECT_FALSE(ui_->help().visible());
  EXPECT_FALSE(ui_->app().stopped());
  EXPECT_TRUE(MainFocused());
}

TEST_F(ScreenTest, HelpOnALargeScreenIsCentredWithTheListsAround) {
  Start("a\n", "", 200, 50);
  Keys("h");
  // Columns (200-80)/2 = 60 on the left, rows (50-30)/2 = 10 above.
  EXPECT_EQ(CellAt(60, 10).text, "┌");
  EXPECT_EQ(CellAt(139, 39).text, "┘");
  EXPECT_EQ(Row(0).substr(0, 3), "┌");  // the day pane still shows
}

TEST_F(ScreenTest, AClickBesideTheHelpOrThePromptReachesNoPane) {
  Start("a\nb\nc\n", "a\n", 100, 34);
  Keys("<tab>?");
  Click(3, 14);  // the main pane's second task, left of the help box
  EXPECT_TRUE(ui_->help().visible());
  EXPECT_FALSE(MainFocused());
  EXPECT_EQ(MainRow(), 0);
  Keys("<esc>");
  Keys("n");
  Click(3, 13);
  Type("x");
  EXPECT_TRUE(ui_->pages().HasPage("prompt"));
  EXPECT_EQ(MainRow(), 0);
  Keys("<ret>");
  EXPECT_EQ(MainFile(), "a\nb\nc\nx\n");
}

TEST_F(ScreenTest, EscapeWithoutHelpPassesToThePane) {
  Start("a\nb\n", "");
  Keys("j<esc>");
  EXPECT_EQ(MainRow(), 1);
  EXPECT_TRUE(MainFocused());
}

TEST_F(ScreenTest, PromptIsAnEightyByThreeBoxInTheMiddle) {
  Start("a\n", "", 81, 24);
  Keys("n");
  ASSERT_TRUE(ui_->pages().HasPage("prompt"));
  // Left margin (81-80)/2 = 0, top (24-3)/2 = 10.
  EXPECT_EQ(CellAt(0, 10).text, "┌");
  EXPECT_EQ(CellAt(79, 10).text, "┐");
  EXPECT_EQ(CellAt(0, 12).text, "└");
  EXPECT_NE(Row(10).find(" New task "), std::string::npos);
  EXPECT_EQ(CellAt(0, 10).style.fg, Color::Palette(15));
  // The field: 78 cells of blue inside the border.
  EXPECT_EQ(CellAt(1, 11).style.bg, Color::Palette(12));
  EXPECT_EQ(CellAt(78, 11).style.bg, Color::Palette(12));
  Keys("<esc>");
  EXPECT_FALSE(ui_->pages().HasPage("prompt"));
  EXPECT_TRUE(MainFocused());
}

TEST_F(ScreenTest, PromptOnANarrowScreenTakesItsWidthAndKeepsTheCursorInside) {
  Start("a\n", "", 40, 10);
  Keys("n");
  EXPECT_EQ(CellAt(0, 3).text, "┌");
  EXPECT_EQ(CellAt(39, 3).text, "┐");
  EXPECT_EQ(CellAt(39, 5).text, "┘");
  Type("hello");
  EXPECT_NE(Row(4).find("hello"), std::string::npos);
  EXPECT_EQ(screen_->shownCursor(), (std::pair{6, 4}));
  // A text longer than the field scrolls: the cursor stays on the field's last cell.
  Type(" and a great many more words than the box holds");
  EXPECT_EQ(screen_->shownCursor(), (std::pair{38, 4}));
  EXPECT_EQ(Row(4), "│at many more words than the box holds │");
}

TEST_F(ScreenTest, EditPromptHoldsTheTextAndTabDoesNotSwitchPanes) {
  Start("write report\n", "");
  Keys("e");
  EXPECT_NE(Row(14).find("write report"), std::string::npos);
  Keys("<tab>");
  EXPECT_FALSE(MainFocused());
  EXPECT_FALSE(DayFocused());
  Keys("<ret>");
  EXPECT_TRUE(MainFocused());
  EXPECT_EQ(todos_->List(tovik::Side::Main)[0]->Todo, "write report");
}

TEST_F(ScreenTest, CtrlCStopsFromEveryState) {
  for (std::string_view before : {"", "h", "n", "<tab>", "e"}) {
    Start("a\n", "a\n");
    Keys(before);
    Keys("<c-c>");
    EXPECT_TRUE(ui_->app().stopped()) << before;
    TearDown();
  }
}

TEST_F(ScreenTest, TinyTerminalDrawsWithoutCrashing) {
  Start("a long task with words\n", "a long task with words\n", 20, 5);
  Keys("h<esc>n");
  Type("x");
  screen_->Resize(1, 1);
  ui_->app().Dispatch(tui::ResizeEvent{{1, 1}});
  ui_->app().Draw();
  Keys("<esc>");
  EXPECT_TRUE(MainFocused());
}

}  // namespace
}  // namespace tvk::testing
