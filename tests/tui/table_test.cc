/*
 * Drives a table widget through its public calls and checks what lands on an in-memory surface.
 * GridContent supplies the cells, FakeHost notes the focus, and TableFixture ties both to a
 * TableView and records the calls of its selection handler. The usual path is Make, Select, Draw,
 * then an action, then a look at the selection, the recorded calls or the drawn text and styles.
 * Drawing is not a passive step: it settles a negative selection and the scroll position, so its
 * place in the order matters. Column widths are also tested without a widget, by passing measures
 * and an available width to LayoutTableColumns.
 */
#include "tui/table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tui/painter.h"
#include "tui/surface.h"

namespace tui {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class FakeHost : public FocusHost {
 public:
  // Stores the widget's own focus target rather than the widget, and a null widget clears the
  // focus.
  void SetFocus(Widget* w) override { focus = w ? w->FocusTarget() : nullptr; }
  Widget* GetFocus() const override { return focus; }
  // The unnamed parameter owns the widget, so a retired widget is destroyed as the call ends
  // instead of being kept.
  void Retire(std::unique_ptr<Widget>) override {}
  Widget* focus = nullptr;
};

// Cells kept in memory, as a test needs them.
class GridContent : public TableContent {
 public:
  // The column count is given apart from the rows because rows may be shorter than the grid is
  // wide; GetCell covers the gap.
  GridContent(std::vector<std::vector<TableCell>> rows, int columns)
      : rows_(std::move(rows)), columns_(columns) {}
  int GetRowCount() const override { return int(rows_.size()); }
  int GetColumnCount() const override { return columns_; }
  // Gives nothing outside the grid and also where a row is shorter than the grid. With rows {a}
  // and {b, c} and 2 columns, GetCell(0, 1) passes the first check and is caught by the second.
  std::optional<TableCell> GetCell(int row, int column) const override {
    // The negative numbers must be caught here: the next lines convert to size_t, where -1 would
    // become a huge index.
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= columns_) return std::nullopt;
    if (size_t(column) >= rows_[size_t(row)].size()) return std::nullopt;
    return rows_[size_t(row)][size_t(column)];
  }

 private:
  std::vector<std::vector<TableCell>> rows_;
  int columns_;
};

// Sets the text and leaves the other fields at their defaults; tests change colour, width or
// alignment on the result.
TableCell Text(std::string text) {
  TableCell c;
  c.text = std::move(text);
  return c;
}

// n rows of one column: "r0", "r1", ...
std::unique_ptr<TableContent> NumberedRows(int n) {
  std::vector<std::vector<TableCell>> rows;
  // With n = 0 the content has no rows but still one column, which is what the empty-table cases
  // use.
  for (int i = 0; i < n; ++i) rows.push_back({Text("r" + std::to_string(i))});
  return std::make_unique<GridContent>(std::move(rows), 1);
}

// The grid becomes as wide as the longest row; shorter rows stay short and their missing cells
// read as nothing.
std::unique_ptr<TableContent> TextRows(std::vector<std::vector<std::string>> texts) {
  std::vector<std::vector<TableCell>> rows;
  int columns = 0;
  for (const auto& r : texts) {
    std::vector<TableCell> row;
    for (const auto& t : r) row.push_back(Text(t));
    // The size has to be read before the row is moved away on the next line.
    columns = std::max(columns, int(row.size()));
    rows.push_back(std::move(row));
  }
  return std::make_unique<GridContent>(std::move(rows), columns);
}

// Strips the padding up to the surface's width, so expectations need no trailing blanks. A fully
// blank row becomes "", and a trailing blank drawn by mistake goes unseen in the text.
std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// For named keys: the character stays 0. Char is the counterpart, with Key::Rune and the character
// itself.
KeyEvent Press(Key k, Mod m = Mod::None) {
  return KeyEvent{k, 0, m};
}
KeyEvent Char(char32_t c, Mod m = Mod::None) {
  return KeyEvent{Key::Rune, c, m};
}
// Positions are surface cells counted from 0, the same as the table's own since Make puts its
// corner at 0, 0.
MouseEvent MouseAt(MouseAction a, int x, int y, MouseButton b = MouseButton::Left) {
  return MouseEvent{a, b, x, y, Mod::None};
}

// A row-selectable table as the list panes use it, with a record of the selection handler's
// calls.
class TableFixture : public ::testing::Test {
 protected:
  // May run several times in one test, on the same table. The selection and the recorded calls
  // carry over, so a test that loops has to select again and clear the calls.
  void Make(std::unique_ptr<TableContent> content, int width, int height, bool border = false) {
    table.SetContent(std::move(content));
    // Rows can be selected, columns cannot: the column number given to Select is just carried
    // along, and Left and Right scroll.
    table.SetSelectable(true, false);
    table.SetBorder(border);
    table.SetRect(Rect{0, 0, width, height});
    table.SetSelectedStyle(selected);
    table.SetHost(&host);
    // Every call is recorded in order, including those from the test's own Select, hence the
    // calls.clear() before the action under test.
    table.SetSelectionChangedFunc([this](int r, int c) { calls.emplace_back(r, c); });
    // As large as the table's rectangle, so line y of the surface is line y of the table, border
    // included.
    surface.Resize(width, height);
  }
  // Draws the table afresh and returns one string per surface line. Tests also call it just for
  // its effect on the table, and ignore the strings.
  std::vector<std::string> Draw() {
    // Without this, cells the table leaves untouched would still show the previous drawing.
    surface.Clear();
    Painter p(surface);
    table.Draw(p);
    std::vector<std::string> rows;
    for (int y = 0; y < surface.height(); ++y) rows.push_back(TrimRight(surface.RowText(y)));
    return rows;
  }

  // Differs from the default style and from the cell styles used here, so comparing with it tells
  // whether a cell is highlighted.
  const Style selected = Style{Color::Palette(0), Color::Rgb(0xD3, 0xD3, 0xD3)};
  TableView table;
  FakeHost host;
  Surface surface;
  std::vector<std::pair<int, int>> calls;
};

// ---- motions ----

struct NavCase {
  // Becomes the last part of the test's name, so it may hold no characters but letters, digits and
  // underscores.
  const char* name;
  int rows;
  // The height of the view without a border, hence also the number of rows a page motion covers.
  int height;
  // Given to Select as it is, so it may be negative or past the last row.
  int start;
  TableMotion motion;
  int want;
  // False where the motion leaves the selection as it was: unlike Select, Move reports nothing
  // then.
  bool handlerCalled;
};

class TableNavigation : public TableFixture, public ::testing::WithParamInterface<NavCase> {};

// Column 2 does not exist in this one-column content; it must come through the motion unchanged,
// as rows alone are selectable.
TEST_P(TableNavigation, MovesTheSelectionAsThePaneAsks) {
  const NavCase& c = GetParam();
  Make(NumberedRows(c.rows), 20, c.height);
  table.Select(c.start, 2);
  // Drawing before the motion settles the view. It also turns a start of -1 into row 0, so that
  // Down then ends on 1.
  Draw();
  calls.clear();
  table.Move(c.motion);
  EXPECT_EQ(table.GetSelection(), (TableSelection{c.want, 2}));
  if (c.handlerCalled) {
    // Exactly one call is wanted, with the final position: a page motion does not report the rows
    // it passes.
    EXPECT_THAT(calls, ElementsAre(std::make_pair(c.want, 2)));
  } else {
    EXPECT_THAT(calls, IsEmpty());
  }
}

// Page motions add or subtract the rows shown and stop at the ends: 2 + 10 = 12 among 20 rows, but
// 7 among 8 rows, and 4 - 10 stops at 0. From a start past the end, Down and Up both land on the
// last row, 4 of 5, and that counts as a change. An empty table keeps row 0 and calls nobody.
INSTANTIATE_TEST_SUITE_P(
    Motions, TableNavigation,
    ::testing::Values(NavCase{"DownMovesOn", 5, 3, 0, TableMotion::Down, 1, true},
                      NavCase{"DownOnLastRowStays", 5, 3, 4, TableMotion::Down, 4, false},
                      NavCase{"UpMovesBack", 5, 3, 3, TableMotion::Up, 2, true},
                      NavCase{"UpOnFirstRowStays", 5, 3, 0, TableMotion::Up, 0, false},
                      NavCase{"HomeGoesFirst", 5, 3, 3, TableMotion::First, 0, true},
                      NavCase{"HomeOnFirstRowStays", 5, 3, 0, TableMotion::First, 0, false},
                      NavCase{"EndGoesLast", 5, 3, 1, TableMotion::Last, 4, true},
                      NavCase{"PageDownByRowsShown", 20, 10, 2, TableMotion::PageDown, 12, true},
                      NavCase{"PageDownStopsAtLast", 8, 10, 2, TableMotion::PageDown, 7, true},
                      NavCase{"PageDownSmallView", 20, 3, 2, TableMotion::PageDown, 5, true},
                      NavCase{"PageUpByRowsShown", 20, 10, 15, TableMotion::PageUp, 5, true},
                      NavCase{"PageUpStopsAtFirst", 20, 10, 4, TableMotion::PageUp, 0, true},
                      NavCase{"DownPastTheEndGoesLast", 5, 3, 5, TableMotion::Down, 4, true},
                      NavCase{"UpPastTheEndGoesLast", 5, 3, 9, TableMotion::Up, 4, true},
                      NavCase{"HomePastTheEnd", 5, 3, 5, TableMotion::First, 0, true},
                      NavCase{"PageDownPastTheEnd", 5, 3, 5, TableMotion::PageDown, 4, true},
                      NavCase{"NegativeShowsAsFirstThenDown", 5, 3, -1, TableMotion::Down, 1, true},
                      NavCase{"OneRowDown", 1, 3, 0, TableMotion::Down, 0, false},
                      NavCase{"OneRowEnd", 1, 3, 0, TableMotion::Last, 0, false},
                      NavCase{"OneRowPageUp", 1, 3, 0, TableMotion::PageUp, 0, false},
                      NavCase{"EmptyDown", 0, 3, 0, TableMotion::Down, 0, false},
                      NavCase{"EmptyEnd", 0, 3, 0, TableMotion::Last, 0, false},
                      NavCase{"EmptyPageDown", 0, 3, 0, TableMotion::PageDown, 0, false},
                      NavCase{"EmptyRight", 0, 3, 0, TableMotion::Right, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The program binds the motions: the table takes no key, not even the arrows.
TEST_F(TableFixture, KeysAreNotConsumedAndChangeNothing) {
  Make(NumberedRows(5), 20, 3);
  table.Select(2, 0);
  Draw();
  calls.clear();
  for (KeyEvent k :
       {Press(Key::Down), Press(Key::Up), Press(Key::Home), Press(Key::End), Press(Key::PageDown),
        Press(Key::Right), Press(Key::Escape), Press(Key::Tab), Press(Key::Enter), Char(U'g'),
        Char(U'G'), Char(U'l'), Char(U'f', Mod::Ctrl), Char(U'b', Mod::Ctrl)}) {
    // False tells the caller that the key is still unused, so it can be looked up elsewhere.
    EXPECT_FALSE(table.HandleKey(k)) << k;
  }
  EXPECT_EQ(table.GetSelection().row, 2);
  EXPECT_THAT(calls, IsEmpty());
}

// The number stays -1 until a drawing corrects it to 0, and this correction does not reach the
// handler.
TEST_F(TableFixture, NegativeSelectionReadsAsFirstRowOnceDrawn) {
  Make(NumberedRows(3), 20, 3);
  table.Select(-1, 0);
  EXPECT_EQ(table.GetSelection().row, -1);
  Draw();
  EXPECT_EQ(table.GetSelection().row, 0);
  EXPECT_EQ(surface.at(0, 0).style, selected);
  EXPECT_THAT(calls, ElementsAre(std::make_pair(-1, 0)));  // only the Select itself
}

TEST_F(TableFixture, SelectionPastTheEndHighlightsNothing) {
  Make(NumberedRows(3), 10, 5);
  table.Select(3, 0);
  Draw();
  for (int y = 0; y < 5; ++y) EXPECT_NE(surface.at(0, y).style, selected) << y;
  EXPECT_EQ(table.GetSelection().row, 3);
}

// A handler therefore has to cope with being told the same position twice.
TEST_F(TableFixture, SelectCallsTheHandlerEvenWithoutChange) {
  Make(NumberedRows(3), 10, 5);
  table.Select(1, 3);
  table.Select(1, 3);
  EXPECT_THAT(calls, ElementsAre(std::make_pair(1, 3), std::make_pair(1, 3)));
}

// New content does not clamp the selection: row 4 stays although just 2 rows remain. Whoever
// replaces the content selects again if the row should change.
TEST_F(TableFixture, SetContentKeepsTheSelectionNumbers) {
  Make(NumberedRows(5), 10, 5);
  table.Select(4, 2);
  table.SetContent(NumberedRows(2));
  EXPECT_EQ(table.GetSelection(), (TableSelection{4, 2}));
  EXPECT_EQ(table.GetRowCount(), 2);
}

// ---- scrolling ----

TEST_F(TableFixture, SelectScrollsTheRowIntoViewAtTheNextDrawing) {
  Make(NumberedRows(10), 10, 3);
  EXPECT_THAT(Draw(), ElementsAre("r0", "r1", "r2"));
  // Row 7 lies below the view and is brought to its last line: the first row shown is 7 - 3 + 1 =
  // 5.
  table.Select(7, 0);
  EXPECT_THAT(Draw(), ElementsAre("r5", "r6", "r7"));
  // A row above the view becomes its first line instead, so the view moves no further than needed
  // in either direction.
  table.Select(1, 0);
  EXPECT_THAT(Draw(), ElementsAre("r1", "r2", "r3"));
  EXPECT_EQ(table.VisibleRows(), 3);
}

// The border takes one line at the top and one at the bottom, 6 - 2 = 4, and a page is those 4
// rows: from 0 to 4.
TEST_F(TableFixture, BorderLeavesFewerRowsShown) {
  Make(NumberedRows(10), 10, 6, /*border=*/true);
  Draw();
  EXPECT_EQ(table.VisibleRows(), 4);
  table.Move(TableMotion::PageDown);
  EXPECT_EQ(table.GetSelection().row, 4);
}

TEST_F(TableFixture, WheelScrollsRowsWithoutMovingTheSelection) {
  Make(NumberedRows(10), 10, 3);
  table.Select(7, 0);
  Draw();
  calls.clear();
  EXPECT_TRUE(table.HandleMouse(MouseAt(MouseAction::Wheel, 1, 1, MouseButton::WheelUp)));
  // Row 7 has left the view and the drawing does not pull it back: the selection is brought into
  // view after it moves, not at every drawing.
  EXPECT_THAT(Draw(), ElementsAre("r4", "r5", "r6"));
  EXPECT_TRUE(table.HandleMouse(MouseAt(MouseAction::Wheel, 1, 1, MouseButton::WheelUp)));
  EXPECT_THAT(Draw(), ElementsAre("r3", "r4", "r5"));
  // Far more steps than there are rows: the view has to stop with the last row at the bottom, at
  // first row 10 - 3 = 7.
  for (int i = 0; i < 20; ++i) {
    table.HandleMouse(MouseAt(MouseAction::Wheel, 1, 1, MouseButton::WheelDown));
  }
  EXPECT_THAT(Draw(), ElementsAre("r7", "r8", "r9"));
  // One step back shows at once, so the surplus steps down were not saved up beyond the end.
  table.HandleMouse(MouseAt(MouseAction::Wheel, 1, 1, MouseButton::WheelUp));
  EXPECT_THAT(Draw(), ElementsAre("r6", "r7", "r8"));
  EXPECT_EQ(table.GetSelection().row, 7);
  EXPECT_THAT(calls, IsEmpty());
  // The next move brings the selection back into view.
  table.Move(TableMotion::First);
  EXPECT_THAT(Draw(), ElementsAre("r0", "r1", "r2"));
}

// The first row shown was 7. With 4 rows left the furthest it can be is 4 - 3 = 1, so the view
// fills up instead of showing blank lines, even though the selection still says 9.
TEST_F(TableFixture, ShorterContentScrollsBackUp) {
  Make(NumberedRows(10), 10, 3);
  table.Select(9, 0);
  Draw();
  table.SetContent(NumberedRows(4));
  EXPECT_THAT(Draw(), ElementsAre("r1", "r2", "r3"));
}

// ---- mouse ----

TEST_F(TableFixture, ClickSelectsTheRowUnderThePointer) {
  Make(NumberedRows(10), 10, 5, /*border=*/true);  // rows at y 1..3
  table.Select(5, 1);
  Draw();  // shows r3, r4, r5
  calls.clear();
  EXPECT_TRUE(table.HandleMouse(MouseAt(MouseAction::Click, 2, 1)));
  EXPECT_EQ(table.GetSelection(), (TableSelection{3, 1}));
  EXPECT_THAT(calls, ElementsAre(std::make_pair(3, 1)));
}

TEST_F(TableFixture, ClickBelowTheLastRowChangesNothing) {
  struct Case {
    int rows, selected;
  };
  for (const Case c : {Case{2, 1}, Case{2, 0}, Case{4, 3}}) {
    Make(NumberedRows(c.rows), 10, 5);
    table.Select(c.selected, 0);
    Draw();
    calls.clear();
    // The click is still taken, as it fell inside the table.
    EXPECT_TRUE(table.HandleMouse(MouseAt(MouseAction::Click, 1, 4)));
    EXPECT_THAT(calls, ElementsAre()) << c.rows << " rows";
    Draw();
    EXPECT_EQ(table.GetSelection().row, c.selected);
    // The content fits without scrolling, so the row number is also the line to look at.
    EXPECT_EQ(surface.at(0, c.selected).style, selected) << c.rows << " rows";
  }
}

TEST_F(TableFixture, MouseThatSelectsNothing) {
  Make(NumberedRows(3), 10, 5, /*border=*/true);
  table.Select(1, 0);
  Draw();
  calls.clear();
  EXPECT_TRUE(table.HandleMouse(MouseAt(MouseAction::DoubleClick, 2, 1)));
  EXPECT_TRUE(table.HandleMouse(MouseAt(MouseAction::Click, 0, 1)));  // on the border
  EXPECT_FALSE(table.HandleMouse(MouseAt(MouseAction::Click, 2, 1, MouseButton::Right)));
  EXPECT_FALSE(table.HandleMouse(MouseAt(MouseAction::Click, 12, 1)));  // outside
  EXPECT_EQ(table.GetSelection().row, 1);
  EXPECT_THAT(calls, IsEmpty());
}

// There is no row to pick, so the selection stays at 0 and the handler stays silent.
TEST_F(TableFixture, NoMouseClickChangesAnEmptyTable) {
  Make(NumberedRows(0), 10, 5);
  Draw();
  calls.clear();
  table.HandleMouse(MouseAt(MouseAction::Click, 1, 1));
  EXPECT_EQ(table.GetSelection().row, 0);
  EXPECT_THAT(calls, IsEmpty());
}

// The host stores the widget's focus target, so this also shows that the table takes the focus
// itself. The press asks for focus; selecting is left to the click.
TEST_F(TableFixture, LeftPressAsksForTheFocus) {
  Make(NumberedRows(3), 10, 5);
  EXPECT_TRUE(table.HandleMouse(MouseAt(MouseAction::Press, 1, 1)));
  EXPECT_EQ(host.focus, &table);
}

// ---- drawing ----

TEST_F(TableFixture, SelectedRowTakesTheSelectedStyleWhateverTheCellColours) {
  TableCell red = Text("red");
  red.color = Color::Palette(1);
  red.background = Color::Palette(4);
  red.attrs = Attr::Underline;
  TableCell plain = Text("plain");
  plain.color = Color::Palette(2);
  // Layout of the 12 cells: "red" at 0 to 2, a blank at 3, "plain" at 4 to 8, and 9 to 11 beyond
  // the last column.
  Make(std::make_unique<GridContent>(
           std::vector<std::vector<TableCell>>{{red, plain}, {red, plain}}, 2),
       12, 2);
  table.Select(0, 0);
  Draw();
  // The highlight covers the full width, with the blank and the end of the line, and replaces the
  // cell's underline as well as its colours.
  for (int x = 0; x < 12; ++x) EXPECT_EQ(surface.at(x, 0).style, selected) << x;
  // The other row keeps the cells' looks; a cell's background only behind that cell.
  EXPECT_EQ(surface.at(0, 1).style, (Style{Color::Palette(1), Color::Palette(4), Attr::Underline}));
  EXPECT_EQ(surface.at(3, 1).style, Style{});  // the blank between the columns
  EXPECT_EQ(surface.at(4, 1).style, Style{}.Foreground(Color::Palette(2)));
  EXPECT_EQ(surface.at(11, 1).style, Style{});  // beyond the last column
}

// The cells are "f" at 0 and "s" at 2. The highlight skips the first cell alone and still covers
// the second and the rest of the line.
TEST_F(TableFixture, CellThatIsNotSelectableKeepsItsLookInTheSelectedRow) {
  TableCell fixed = Text("f");
  fixed.color = Color::Palette(5);
  fixed.selectable = false;
  Make(std::make_unique<GridContent>(std::vector<std::vector<TableCell>>{{fixed, Text("s")}}, 2), 5,
       1);
  table.Select(0, 0);
  Draw();
  EXPECT_EQ(surface.at(0, 0).style, Style{}.Foreground(Color::Palette(5)));
  EXPECT_EQ(surface.at(2, 0).style, selected);
  EXPECT_EQ(surface.at(4, 0).style, selected);
}

TEST_F(TableFixture, CellWithoutBackgroundShowsTheTablesBackground) {
  TableCell c = Text("ab");
  c.color = Color::Palette(3);
  Make(std::make_unique<GridContent>(std::vector<std::vector<TableCell>>{{c}, {c}}, 1), 5, 2);
  table.SetBackground(Color::Palette(17));
  table.Select(0, 0);
  Draw();
  // Row 1 is the one not selected. The cell sets a text colour but no background, so the two are
  // combined.
  EXPECT_EQ(surface.at(0, 1).style,
            Style{}.Foreground(Color::Palette(3)).Background(Color::Palette(17)));
  // Cell 3 lies past the two letters: the table's background fills the line, not just the space
  // behind the text.
  EXPECT_EQ(surface.at(3, 1).style.bg, Color::Palette(17));
}

// Text that looks like style tags is shown as typed and sets no style. The second row holds a tab
// and an escape sequence.
TEST_F(TableFixture, CellTextShowsLiterally) {
  Make(TextRows({{"[b]x[-] [red]y"}, {"a\tb\x1b[2J"}}), 20, 2);
  table.Select(5, 0);
  std::vector<std::string> rows = Draw();
  EXPECT_EQ(rows[0], "[b]x[-] [red]y");
  EXPECT_EQ(surface.at(0, 0).style.attrs, Attr::None);
  // Control characters never reach the terminal.
  EXPECT_EQ(rows[1].find('\t'), std::string::npos);
  EXPECT_EQ(rows[1].find('\x1b'), std::string::npos);
}

// ---- columns ----

struct LayoutCase {
  std::vector<ColumnMeasure> columns;
  // The whole width to share, including one blank between neighbouring columns.
  int available;
  // An empty optional and 0 differ: a column of width 0 is still there and keeps its blank, one
  // that leaves gives up both.
  std::vector<std::optional<int>> want;  // nothing: the column leaves
};

TEST(TableColumnLayout, SharesTheFreeWidthByWeight) {
  // In the first case the texts take 1 + 0 + 5 + 3 + 2 = 11 cells and the four blanks 4 more, 15
  // in all. The 5 cells left of 20 go to the one column that expands. At 8 nothing may shrink, so
  // the widths stay as they are and exceed the space.
  const LayoutCase cases[] = {
      {{{1, 0}, {0, 0}, {5, 1}, {3, 0}, {2, 0}}, 20, {1, 0, 10, 3, 2}},
      {{{1, 0}, {0, 0}, {5, 1}, {3, 0}, {2, 0}}, 15, {1, 0, 5, 3, 2}},  // exactly fits
      {{{1, 0}, {0, 0}, {5, 1}, {3, 0}, {2, 0}}, 8, {1, 0, 5, 3, 2}},   // too narrow: cut later
      {{{2, 1}, {2, 2}}, 12, {4, 7}},  // 7 free: 7*1/3 = 2 to the first, the other 5 to the second
      {{{2, 0}, {2, 0}}, 12, {2, 2}},  // nobody expands
      {{}, 10, {}},
  };
  for (const LayoutCase& c : cases) {
    EXPECT_EQ(LayoutTableColumns(c.columns, c.available), c.want) << "available " << c.available;
  }
}

TEST(TableColumnLayout, ShrinkingColumnsGiveUpTheMissingWidthDownToTheirMinimum) {
  // natural, expansion, shrink, minimum
  const ColumnMeasure mark{1, 0, 0, 0}, prio{1, 0, 0, 0}, todo{40, 1, 1, 10}, ctx{5, 0, 0, 0},
      prj{4, 0, 0, 0};
  // The natural widths are 51 plus 4 blanks. At 30, 25 cells are missing, and 40 - 25 = 15. Where
  // two columns shrink with weights 1 and 3, 20 + 20 + 1 = 41 against 33 leaves 8 to lose: 2 and
  // 6. In the last case 12 are missing, the first column can lose 2 before its minimum, and the
  // second loses the other 10.
  const LayoutCase cases[] = {
      // 55 wide with the blanks: the description gives up what is missing, the rest keep.
      {{mark, prio, todo, ctx, prj}, 30, {1, 1, 15, 5, 4}},
      {{mark, prio, todo, ctx, prj}, 55, {1, 1, 40, 5, 4}},
      // Down to 10 cells and no further: the view cuts what still does not fit.
      {{mark, prio, todo, ctx, prj}, 25, {1, 1, 10, 5, 4}},
      {{mark, prio, todo, ctx, prj}, 12, {1, 1, 10, 5, 4}},
      // A text narrower than the minimum keeps its own width.
      {{{6, 1, 1, 10}, {30, 0, 0, 0}}, 20, {6, 30}},
      // Two shrinking columns share the loss by weight; one at its minimum leaves the rest to
      // the other.
      {{{20, 0, 1, 2}, {20, 0, 3, 2}}, 33, {18, 14}},
      {{{4, 0, 1, 2}, {20, 0, 1, 2}}, 13, {2, 10}},
  };
  for (const LayoutCase& c : cases) {
    EXPECT_EQ(LayoutTableColumns(c.columns, c.available), c.want) << "available " << c.available;
  }
}

// The order of measures is: expand while there is room, shrink while there is not, and drop
// columns when even the least widths do not fit. Drop order 1 leaves first, then 2, then 3, and 0
// stays.
TEST(TableColumnLayout, APartKeptAndColumnsThatLeave) {
  // natural, expansion, shrink, minimum, keeps one in, drop order: a list pane's columns.
  const ColumnMeasure mark{1, 0, 0, 0, 0, 0}, prio{1, 0, 0, 0, 0, 0}, todo{30, 1, 1, 10, 3, 0},
      ctx{20, 0, 1, 5, 0, 2}, prj{6, 0, 1, 5, 0, 1}, due{10, 0, 0, 0, 0, 3};
  // The texts take 68 cells and the five blanks 5, so the pane fits from 73 on.
  const std::vector<ColumnMeasure> pane{mark, prio, todo, ctx, prj, due};
  const std::optional<int> gone;
  // At 60 cells 13 are missing: the description gives 10, down to its third of 20, and the other 3
  // come from contexts (2) and projects (1, its minimum). At 34 the projects leave with their
  // blank, so the least widths need 31; the description keeps 34/3 rounded up, 12, and the
  // contexts get the remaining 6.
  const LayoutCase cases[] = {
      {pane, 80, {1, 1, 37, 20, 6, 10}},
      {pane, 73, {1, 1, 30, 20, 6, 10}},
      // The description gives up what is missing down to a third of the width (65/3 → 22).
      {pane, 65, {1, 1, 22, 20, 6, 10}},
      {pane, 60, {1, 1, 20, 18, 5, 10}},
      // 48 wide: a third is 16; then contexts and projects shrink, down to 5 at most.
      {pane, 48, {1, 1, 16, 10, 5, 10}},
      // The least widths (37 with the blanks) no longer fit: the projects leave first...
      {pane, 34, {1, 1, 12, 6, gone, 10}},
      // ...then the contexts...
      {pane, 28, {1, 1, 13, gone, gone, 10}},
      {pane, 25, {1, 1, 10, gone, gone, 10}},
      // ...and the due date last; the description never leaves and the view cuts it.
      {pane, 20, {1, 1, 16, gone, gone, gone}},
      {pane, 10, {1, 1, 10, gone, gone, gone}},
      // A text narrower than the part keeps its own width; a part kept (half of 30) holds
      // until the other column is at its minimum, and only then goes down to its own.
      {{{8, 1, 1, 2, 3}, {30, 0, 1, 4}}, 30, {8, 21}},
      {{{40, 1, 1, 2, 2}, {30, 0, 1, 4}}, 30, {15, 14}},
      {{{40, 1, 1, 2, 2}, {30, 0, 1, 4}}, 8, {3, 4}},
      // Drop orders tie: the first of them leaves.
      {{{5, 0, 0, 0, 0, 1}, {5, 0, 0, 0, 0, 1}}, 8, {gone, 5}},
  };
  for (const LayoutCase& c : cases) {
    EXPECT_EQ(LayoutTableColumns(c.columns, c.available), c.want) << "available " << c.available;
  }
}

// The five columns of a list pane: mark, priority (at most 1 cell), description (expands),
// contexts, projects.
std::vector<TableCell> PaneRow(std::string mark, std::string prio, std::string todo,
                               std::string contexts, std::string projects) {
  std::vector<TableCell> row{Text(std::move(mark)), Text(std::move(prio)), Text(std::move(todo)),
                             Text(std::move(contexts)), Text(std::move(projects))};
  // The limit holds for the column's measure and for the text drawn: "AB" shows as "A".
  row[1].maxWidth = 1;
  row[2].expansion = 1;
  row[2].shrink = 1;
  // Together with the shrink weight: the description gives way down to 10 cells, after which the
  // edge of the view cuts the row.
  row[2].minWidth = 10;
  return row;
}

// The other columns and the four blanks take 1 + 1 + 5 + 4 + 4 = 15 of the 31 cells, which leaves
// 16 for the description: 15 characters and the ellipsis. In the second row "+p" still starts at
// cell 27, though its contexts are empty.
TEST_F(TableFixture, ALongDescriptionIsCutWithAnEllipsisAndTheColumnsAfterItKeepTheirPlace) {
  Make(std::make_unique<GridContent>(
           std::vector<std::vector<TableCell>>{
               PaneRow(" ", "A", "a description far wider than the pane", "@home", "+job"),
               PaneRow("✓", "", "short", "", "+p")},
           5),
       31, 2);
  table.Select(5, 0);
  EXPECT_THAT(Draw(), ElementsAre("  A a description f… @home +job",  //
                                  "✓   short                  +p"));
}

// The least widths need 1 + 0 + 10 + 5 + 4 and 4 blanks, 24 cells, and there are 22. The last
// column gets the 2 that remain, one for "+" and one for the ellipsis.
TEST_F(TableFixture, BelowItsMinimumTheDescriptionStaysAndTheEdgeCutsWithAnEllipsis) {
  Make(std::make_unique<GridContent>(
           std::vector<std::vector<TableCell>>{
               PaneRow(" ", "", "a description far wider than the pane", "@home", "+job")},
           5),
       22, 1);
  table.Select(5, 0);
  EXPECT_THAT(Draw(), ElementsAre("   a descrip… @home +…"));
}

// An exact fit: 1 + 0 + 11 + 2 + 0 and 4 blanks make 18. One cell less would cut the description.
TEST_F(TableFixture, ATextThatFitsHasNoEllipsis) {
  Make(std::make_unique<GridContent>(
           std::vector<std::vector<TableCell>>{PaneRow(" ", "", "exactly ten", "@a", "")}, 5),
       18, 1);
  table.Select(5, 0);
  EXPECT_THAT(Draw(), ElementsAre("   exactly ten @a"));
}

// The texts and blanks take 22 of 30 cells, so the description grows by 8, from 8 to 16. The third
// line of the view has no row and stays blank.
TEST_F(TableFixture, ColumnsTakeTheirWidestTextAndTheDescriptionTheRest) {
  Make(std::make_unique<GridContent>(
           std::vector<std::vector<TableCell>>{PaneRow("✓", "A", "buy milk", "home", "groc"),
                                               PaneRow(" ", "", "call bob", "", "")},
           5),
       30, 3);
  table.Select(5, 0);
  EXPECT_THAT(Draw(), ElementsAre("✓ A buy milk         home groc", "    call bob", ""));
}

// The empty priority column has width 0 but keeps its blank, so the description starts at cell 3
// with two blanks after the mark. It is widened from 2 to 3, since 11 of the 12 cells are used.
TEST_F(TableFixture, PriorityColumnWithoutTextTakesNoWidth) {
  Make(std::make_unique<GridContent>(
           std::vector<std::vector<TableCell>>{PaneRow(" ", "", "a", "@x", ""),
                                               PaneRow("✓", "", "bb", "", "+p")},
           5),
       12, 2);
  table.Select(5, 0);
  // mark, (no priority), description widened to take the free width, contexts, projects
  EXPECT_THAT(Draw(), ElementsAre("   a   @x", "✓  bb     +p"));
}

// A text cut by its own limit ends without an ellipsis, unlike one cut for lack of room.
TEST_F(TableFixture, MaxWidthCutsTheText) {
  Make(std::make_unique<GridContent>(
           std::vector<std::vector<TableCell>>{PaneRow(" ", "AB", "x", "", "")}, 5),
       10, 1);
  table.Select(5, 0);
  EXPECT_THAT(Draw(), ElementsAre("  A x"));
}

// Two lines are shown, so the long third text counts once it scrolls into view. The columns may
// therefore shift while scrolling.
TEST_F(TableFixture, OnlyTheRowsShownDecideTheWidths) {
  Make(TextRows({{"a", "b"}, {"a", "b"}, {"a very long text", "c"}}), 20, 2);
  table.Select(0, 0);
  EXPECT_THAT(Draw(), ElementsAre("a b", "a b"));
  table.Select(2, 0);
  EXPECT_THAT(Draw(), ElementsAre("a                b", "a very long text c"));
}

TEST_F(TableFixture, WideCharactersCountTwoCells) {
  Make(TextRows({{"日本", "x"}, {"ab", "y"}}), 20, 2);
  table.Select(5, 0);
  EXPECT_THAT(Draw(), ElementsAre("日本 x", "ab   y"));
}

// Both columns are 4 cells wide. Centring one character leaves 3 cells over: 1 goes before it and
// 2 after.
TEST_F(TableFixture, AlignmentWithinTheColumn) {
  TableCell right = Text("r");
  right.align = Align::Right;
  TableCell center = Text("c");
  center.align = Align::Center;
  Make(std::make_unique<GridContent>(
           std::vector<std::vector<TableCell>>{{Text("wide"), Text("wide")}, {right, center}}, 2),
       20, 2);
  table.Select(5, 0);
  EXPECT_THAT(Draw(), ElementsAre("wide wide", "   r  c"));
}

// Four columns of 4 cells, two of which fit with their blank into 9. Each step moves the view by a
// whole column, and the selection stays where it is.
TEST_F(TableFixture, LeftAndRightScrollColumnsWiderThanTheView) {
  Make(TextRows({{"aaaa", "bbbb", "cccc", "dddd"}}), 9, 1);
  table.Select(0, 0);
  EXPECT_THAT(Draw(), ElementsAre("aaaa bbbb"));
  table.Move(TableMotion::Right);
  EXPECT_THAT(Draw(), ElementsAre("bbbb cccc"));
  table.Move(TableMotion::Right);
  EXPECT_THAT(Draw(), ElementsAre("cccc dddd"));
  table.Move(TableMotion::Right);  // the last column is in view: no further
  EXPECT_THAT(Draw(), ElementsAre("cccc dddd"));
  table.Move(TableMotion::Left);
  EXPECT_THAT(Draw(), ElementsAre("bbbb cccc"));
  EXPECT_EQ(table.GetSelection(), (TableSelection{0, 0}));
  calls.clear();
  // One step reaches the first column; the second finds nothing further left and does nothing.
  table.Move(TableMotion::Left);
  table.Move(TableMotion::Left);
  EXPECT_THAT(Draw(), ElementsAre("aaaa bbbb"));
  EXPECT_THAT(calls, IsEmpty());
}

TEST_F(TableFixture, ColumnsThatFitDoNotScroll) {
  Make(TextRows({{"aa", "bb"}}), 20, 1);
  table.Select(0, 0);
  Draw();
  // Both columns are in view already, so Right has nothing to bring in and the offset stays 0.
  table.Move(TableMotion::Right);
  EXPECT_THAT(Draw(), ElementsAre("aa bb"));
  EXPECT_EQ(table.columnOffset(), 0);
}

TEST(TableCellSelection, RowsAndColumnsSelectableHighlightOneCell) {
  TableView table;
  table.SetContent(TextRows({{"a", "b"}, {"c", "d"}}));
  table.SetSelectable(true, true);
  Style sel{Color::Palette(1), Color::Palette(2)};
  table.SetSelectedStyle(sel);
  table.SetRect(Rect{0, 0, 3, 2});
  table.Select(1, 0);
  // Right moves the selected column here, where in the fixture, with rows alone selectable, it
  // scrolls.
  table.Move(TableMotion::Right);
  EXPECT_EQ(table.GetSelection(), (TableSelection{1, 1}));
  Surface s(3, 2);
  Painter p(s);
  table.Draw(p);
  // The second column starts at cell 2, after "c" and a blank. The next two checks take the other
  // cell of the row and the other cell of the column, so a highlighted row or column would fail.
  EXPECT_EQ(s.at(2, 1).style, sel);
  EXPECT_NE(s.at(0, 1).style, sel);
  EXPECT_NE(s.at(2, 0).style, sel);
}

}  // namespace
}  // namespace tui
