/*
 * Draws text, single cells, fills and borders onto small surfaces and compares the resulting rows
 * with expected strings. The surfaces start out full of dots, so a dot in a result means the cell
 * was left alone and a space means the painter blanked it. Three table-driven suites cover text,
 * overwriting and borders, and single tests look at styles, joined emoji pieces and clipping. Row
 * strings do not show how wide characters are stored, so many tests also check the pairing of wide
 * cells with their continuations.
 */
#include "tui/painter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tui {
namespace {

// One style sets only the foreground and the other only the background, so a cell's style tells
// which call wrote it.
const Style kRed = Style{}.Foreground(Color::Palette(1));
const Style kBlue = Style{}.Background(Color::Palette(4));

// A surface filled with dots, so that cells the painter leaves alone are visible.
Surface Dotted(int width, int height) {
  Surface s(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) s.at(x, y).text = ".";
  return s;
}

// Every wide cell is followed by its continuation and every continuation follows a wide cell.
void ExpectWellFormed(const Surface& s) {
  // The ASSERT macros return from this helper only, which keeps the neighbour lookups in bounds;
  // the calling test goes on afterwards.
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) {
      const Cell& c = s.at(x, y);
      if (c.width == 2) {
        ASSERT_LT(x + 1, s.width()) << "wide cell at the right edge, row " << y;
        EXPECT_TRUE(s.at(x + 1, y).continuation()) << "x=" << x << " y=" << y;
      } else if (c.continuation()) {
        ASSERT_GT(x, 0) << "continuation at the left edge, row " << y;
        EXPECT_EQ(s.at(x - 1, y).width, 2) << "x=" << x << " y=" << y;
      }
    }
  }
}

struct TextCase {
  const char* name;
  // Limits what is written, but not what is counted in used.
  Rect clip;
  int x;
  std::string text;
  // In columns, not characters: a wide character needs two of them.
  int maxWidth;
  std::string row;  // row 0 afterwards
  // Columns the text takes within maxWidth, hidden ones included: "abcdef" under a three-column
  // clip draws 3 and counts 6.
  int used;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* os) {
  *os << c.name;
}

class PainterTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(PainterTextTest, DrawsRow) {
  const TextCase& c = GetParam();
  Surface s = Dotted(8, 1);
  Painter p(s, c.clip);
  EXPECT_EQ(p.Text(c.x, 0, c.text, kRed, c.maxWidth), c.used);
  EXPECT_EQ(s.RowText(0), c.row);
  ExpectWellFormed(s);
}

const Rect kAll{0, 0, 8, 1};

// A wide character that is cut becomes a blank in its visible half. In WideCutByClipLeft it covers
// columns 1 and 2 with the clip starting at 2: column 1 keeps its dot, column 2 turns blank and
// "b" lands in 3. An emoji sequence is all or nothing: with a limit of 4, "a" takes one column and
// the six-column sequence leaves three blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, PainterTextTest,
    ::testing::Values(
        TextCase{"Plain", kAll, 1, "abc", INT_MAX, ".abc....", 3},
        TextCase{"Wide", kAll, 0, "中x", INT_MAX, "中x.....", 3},
        TextCase{"MaxWidthCuts", kAll, 0, "abcdef", 3, "abc.....", 3},
        TextCase{"WideDoesNotFitMaxWidth", kAll, 0, "a中b", 2, "a ......", 2},
        TextCase{"ClipCutsButCountsAll", Rect{0, 0, 3, 1}, 0, "abcdef", INT_MAX, "abc.....", 6},
        TextCase{"WideCutByClipRight", Rect{0, 0, 2, 1}, 0, "a中b", INT_MAX, "a ......", 4},
        TextCase{"WideCutByClipLeft", Rect{2, 0, 6, 1}, 1, "中b", INT_MAX, ".. b....", 3},
        TextCase{"StartsLeftOfClip", Rect{2, 0, 6, 1}, 0, "abcd", INT_MAX, "..cd....", 4},
        TextCase{"RowOutsideClip", Rect{0, 1, 8, 1}, 0, "ab", INT_MAX, "........", 2},
        TextCase{"PastSurfaceEdge", Rect{0, 0, 100, 1}, 6, "abcd", INT_MAX, "......ab", 4},
        TextCase{"WideAtSurfaceEdge", kAll, 7, "中", INT_MAX, "....... ", 2},
        TextCase{"ControlsShowAsPlaceholder", kAll, 0, "a\x1b[2J", INT_MAX, "a\uFFFD[2J...", 5},
        TextCase{"ZeroWidthNotDrawn", kAll, 0, "a\u200Bb", INT_MAX, "ab......", 2},
        TextCase{"CombiningInOneCell", kAll, 0, "e\u0301!", INT_MAX, "e\u0301!......", 2},
        TextCase{"ZeroMaxWidth", kAll, 0, "abc", 0, "........", 0},
        TextCase{"TabIsABlank", kAll, 0, "a\tb", INT_MAX, "a b.....", 3},
        TextCase{"EmojiSequenceTakesTheCellsOfItsPieces", kAll, 0, "a👨\u200D👩\u200D👧b", INT_MAX,
                 "a👨\u200D👩\u200D👧b", 8},
        TextCase{"FlagTakesTwoCells", kAll, 1, "🇫🇷!", INT_MAX, ".🇫🇷!....", 3},
        TextCase{"EmojiSequenceNotFittingMaxWidthLeavesBlanks", kAll, 0, "a👨\u200D👩\u200D👧b", 4,
                 "a   ....", 4},
        TextCase{"EmojiSequenceCutByClipIsNotPartlyDrawn", Rect{0, 0, 5, 1}, 0, "a👨\u200D👩\u200D👧b",
                 INT_MAX, "a    ...", 8}),
    [](const auto& info) { return info.param.name; });

TEST(PainterTest, TextCellsCarryStyleAndBlankKeepsIt) {
  Surface s = Dotted(4, 1);
  Painter p(s);
  // "a" uses one of the two columns, so the wide character cannot fit and the column left over is
  // blanked in the text's style.
  p.Text(0, 0, "a中", kRed, 2);
  EXPECT_EQ(s.at(0, 0), (Cell{"a", 1, kRed}));
  EXPECT_EQ(s.at(1, 0), (Cell{" ", 1, kRed}));
  EXPECT_EQ(s.at(2, 0).text, ".");
}

// Overwriting any half of a wide character must not leave the other half behind.
struct OverwriteCase {
  const char* name;
  int wideAt;  // where 中 is put first
  int x;       // where the second cell goes
  std::string text;
  std::string row;
};

void PrintTo(const OverwriteCase& c, std::ostream* os) {
  *os << c.name;
}

class PainterOverwriteTest : public ::testing::TestWithParam<OverwriteCase> {};

TEST_P(PainterOverwriteTest, NoDanglingHalves) {
  const OverwriteCase& c = GetParam();
  Surface s = Dotted(6, 1);
  Painter p(s);
  // Covers columns wideAt and wideAt + 1.
  p.Put(c.wideAt, 0, Cell{"中", 2, kBlue});
  // The width of 1 is wrong for the wide texts in the table; the painter measures the text itself.
  p.Put(c.x, 0, Cell{c.text, 1, kRed});
  EXPECT_EQ(s.RowText(0), c.row);
  ExpectWellFormed(s);
}

// In WideOverRightHalf the old character holds columns 1 and 2 and the new one 2 and 3, so column
// 1 is blanked. WideOverLeftHalf is the mirror image: the new one holds 1 and 2, and column 3 is
// blanked.
INSTANTIATE_TEST_SUITE_P(Cases, PainterOverwriteTest,
                         ::testing::Values(OverwriteCase{"LeftHalf", 2, 2, "x", "..x .."},
                                           OverwriteCase{"RightHalf", 2, 3, "x", ".. x.."},
                                           OverwriteCase{"WideOverRightHalf", 1, 2, "文", ". 文.."},
                                           OverwriteCase{"WideOverLeftHalf", 2, 1, "文", ".文 .."},
                                           OverwriteCase{"WideOverWide", 2, 2, "文", "..文.."},
                                           OverwriteCase{"Neighbour", 2, 4, "x", "..中x."}),
                         [](const auto& info) { return info.param.name; });

TEST(PainterTest, EmojiSequenceIsARunOfJoinedPieces) {
  Surface s = Dotted(8, 1);
  Painter p(s);
  p.Text(1, 0, "👨\u200D👩\u200D👧", kRed);
  // The last field is joined: false on the first piece and true on those that continue it. Each
  // piece keeps its trailing joiner and takes two columns, so the pieces start at 1, 3 and 5.
  EXPECT_EQ(s.at(1, 0), (Cell{"👨\u200D", 2, kRed, false}));
  EXPECT_TRUE(s.at(2, 0).continuation());
  EXPECT_EQ(s.at(3, 0), (Cell{"👩\u200D", 2, kRed, true}));
  EXPECT_EQ(s.at(5, 0), (Cell{"👧", 2, kRed, true}));
  EXPECT_EQ(s.at(7, 0).text, ".");
  ExpectWellFormed(s);
}

// Overwriting any cell of an emoji sequence blanks all of it: no piece of it stays joined to
// something else.
TEST(PainterTest, OverwritingPartOfAnEmojiSequenceBlanksTheRest) {
  // The sequence covers columns 1 to 6, so both halves of all three pieces get overwritten in
  // turn.
  for (int x = 1; x <= 6; ++x) {
    Surface s = Dotted(8, 1);
    Painter p(s);
    p.Text(1, 0, "👨\u200D👩\u200D👧", kBlue);
    p.Put(x, 0, Cell{"x", 1, kRed});
    std::string want = ".      .";
    // Indexing by column works because each column of this string is a single byte.
    want[size_t(x)] = 'x';
    EXPECT_EQ(s.RowText(0), want) << "x=" << x;
    for (int cx = 0; cx < 8; ++cx) EXPECT_FALSE(s.at(cx, 0).joined) << "x=" << x;
    // Column 1 holds the new red cell when x is 1, so a blank is looked up in column 2 instead.
    EXPECT_EQ(s.at(x == 1 ? 2 : 1, 0).style, kBlue) << "the blanks keep the colours";
    ExpectWellFormed(s);
  }
}

TEST(PainterTest, PieceWrittenOverAnOldRunIsNotTakenForPartOfIt) {
  Surface s = Dotted(9, 1);
  Painter p(s);
  p.Text(0, 0, "👨\u200D👩\u200D👧", kBlue);
  // The flag takes columns 2 and 3, the place of the old middle piece. The rest of the old run,
  // columns 0, 1, 4 and 5, is blanked, and only the flag's own second cell is joined.
  p.Text(2, 0, "🇫🇷", kRed);
  EXPECT_EQ(s.RowText(0), "  🇫🇷  ...");
  EXPECT_FALSE(s.at(2, 0).joined);
  EXPECT_TRUE(s.at(3, 0).joined);
  EXPECT_FALSE(s.at(4, 0).joined);
  ExpectWellFormed(s);
}

TEST(PainterTest, CutTextEndsInAnEllipsisOnlyWhenCut) {
  struct Case {
    std::string text;
    int width;
    std::string row;
    int used;
  };
  // The ellipsis takes one of the columns allowed. For "ab中de" in 4 that leaves 3: "ab" fills two,
  // the wide character does not fit in the third, so it is blanked and the ellipsis goes in the
  // fourth. At width 0 not even the ellipsis is drawn.
  for (const Case& c : std::vector<Case>{{"abcdef", 6, "abcdef..", 6},
                                         {"abcdefg", 6, "abcde…..", 6},
                                         {"ab中de", 4, "ab …....", 4},
                                         {"abc", 1, "….......", 1},
                                         {"abc", 0, "........", 0}}) {
    Surface s = Dotted(8, 1);
    Painter p(s);
    EXPECT_EQ(p.CutText(0, 0, c.text, kRed, c.width), c.used) << c.text << " in " << c.width;
    EXPECT_EQ(s.RowText(0), c.row) << c.text << " in " << c.width;
  }
}

TEST(PainterTest, BrokenHalfKeepsItsStyle) {
  Surface s = Dotted(4, 1);
  Painter p(s);
  p.Put(0, 0, Cell{"中", 2, kBlue});
  p.Put(1, 0, Cell{"x", 1, kRed});
  // The blank left in column 0 keeps the old character's style and does not take that of the cell
  // that broke it.
  EXPECT_EQ(s.at(0, 0), (Cell{" ", 1, kBlue}));
}

TEST(PainterTest, PutTakesWidthFromTextAndSanitises) {
  Surface s = Dotted(6, 1);
  Painter p(s);
  p.Put(0, 0, Cell{"中", 1, kRed});  // the width given is wrong
  p.Put(2, 0, Cell{"\x1b", 1, kRed});
  // Empty text with a width of 1 is drawn as a blank, unlike the zero-width cell below.
  p.Put(3, 0, Cell{"", 1, kRed});
  p.Put(4, 0, Cell{"", 0, kRed});  // a continuation alone is ignored
  EXPECT_EQ(s.RowText(0), "中\uFFFD ..");
  EXPECT_TRUE(s.at(1, 0).continuation());
  ExpectWellFormed(s);
}

TEST(PainterTest, PutClipped) {
  Surface s = Dotted(5, 2);
  // Leaves only columns 1 and 2 of row 0 writable.
  Painter p(s, Rect{1, 0, 2, 1});
  p.Put(0, 0, Cell{"a", 1, {}});
  p.Put(1, 1, Cell{"b", 1, {}});
  p.Put(2, 0, Cell{"中", 2, kRed});  // only its left half is inside
  EXPECT_EQ(s.RowText(0), ".. ..");
  EXPECT_EQ(s.RowText(1), ".....");
  // The blank standing in for the cut character carries the style that was put.
  EXPECT_EQ(s.at(2, 0).style, kRed);
}

TEST(PainterTest, FillClipsAndKeepsWideWhole) {
  Surface s = Dotted(6, 3);
  Painter p(s, Rect{0, 0, 6, 2});
  // Spans columns -1 to 2 and rows 1 to 5; surface and clip leave columns 0 to 2 of row 1.
  p.Fill(Rect{-1, 1, 4, 5}, kBlue, "x");
  EXPECT_EQ(s.RowText(0), "......");
  EXPECT_EQ(s.RowText(1), "xxx...");
  EXPECT_EQ(s.RowText(2), "......");
  EXPECT_EQ(s.at(2, 1).style, kBlue);

  // Five columns hold two wide characters, and the odd one at the right is filled with a blank.
  p.Fill(Rect{1, 0, 5, 1}, kRed, "中");
  EXPECT_EQ(s.RowText(0), ".中中 ");
  ExpectWellFormed(s);
}

TEST(PainterTest, FillWithNothingDrawableUsesBlank) {
  Surface s = Dotted(3, 1);
  Painter p(s);
  p.Fill(Rect{0, 0, 2, 1}, kRed, "");
  // A control character is filled as the placeholder, while the empty text above gives blanks.
  p.Fill(Rect{2, 0, 1, 1}, kRed, "\n");
  EXPECT_EQ(s.RowText(0), "  \uFFFD");
}

TEST(PainterTest, RestyleKeepsText) {
  Surface s = Dotted(5, 1);
  Painter p(s, Rect{0, 0, 3, 1});
  p.Text(0, 0, "a中", kRed);
  // The rectangle reaches past the clip, so column 3 keeps its default style. Column 2 is a
  // continuation and is restyled along with its wide cell.
  p.Restyle(Rect{0, 0, 10, 1}, kBlue);
  EXPECT_EQ(s.RowText(0), "a中..");
  EXPECT_EQ(s.at(0, 0).style, kBlue);
  EXPECT_EQ(s.at(1, 0).style, kBlue);
  EXPECT_EQ(s.at(2, 0).style, kBlue);
  EXPECT_EQ(s.at(3, 0).style, Style{});
}

struct BorderCase {
  const char* name;
  Rect clip;
  Rect box;
  // Must hold four entries, one for each surface row, because the test indexes them without a
  // check.
  std::vector<std::string> rows;
  BorderLines lines = BorderLines::Single;
};

void PrintTo(const BorderCase& c, std::ostream* os) {
  *os << c.name;
}

class PainterBorderTest : public ::testing::TestWithParam<BorderCase> {};

TEST_P(PainterBorderTest, Draws) {
  const BorderCase& c = GetParam();
  Surface s = Dotted(6, 4);
  Painter p(s, c.clip);
  p.Border(c.box, kRed, c.lines);
  for (int y = 0; y < 4; ++y) EXPECT_EQ(s.RowText(y), c.rows[size_t(y)]) << "row " << y;
}

const Rect kWhole{0, 0, 6, 4};

// A box one row or one column thick has no corners, just a plain line, and one of zero width draws
// nothing. In LargerThanSurface the top edge falls on row -1 and the right and bottom edges lie
// far outside, so only the left edge shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, PainterBorderTest,
    ::testing::Values(
        BorderCase{"Box", kWhole, Rect{1, 0, 4, 3}, {".┌──┐.", ".│..│.", ".└──┘.", "......"}},
        BorderCase{"Smallest", kWhole, Rect{0, 0, 2, 2}, {"┌┐....", "└┘....", "......", "......"}},
        BorderCase{"OneRow", kWhole, Rect{1, 1, 3, 1}, {"......", ".───..", "......", "......"}},
        BorderCase{"OneColumn", kWhole, Rect{2, 1, 1, 2}, {"......", "..│...", "..│...", "......"}},
        BorderCase{"Clipped",
                   Rect{0, 0, 3, 2},
                   Rect{1, 0, 4, 3},
                   {".┌─...", ".│....", "......", "......"}},
        BorderCase{"LargerThanSurface",
                   kWhole,
                   Rect{0, -1, 100, 100},
                   {"│.....", "│.....", "│.....", "│....."}},
        BorderCase{"Empty", kWhole, Rect{1, 1, 0, 3}, {"......", "......", "......", "......"}},
        BorderCase{"Double",
                   kWhole,
                   Rect{1, 0, 4, 3},
                   {".╔══╗.", ".║..║.", ".╚══╝.", "......"},
                   BorderLines::Double},
        BorderCase{"DoubleOneRow",
                   kWhole,
                   Rect{1, 1, 3, 1},
                   {"......", ".═══..", "......", "......"},
                   BorderLines::Double}),
    [](const auto& info) { return info.param.name; });

TEST(PainterTest, ClippedNarrowsTheClip) {
  Surface s(10, 10);
  Painter p(s, Rect{2, 2, 5, 5});
  // The clip spans 2 to 6 both ways and the rectangle 0 to 3, which leaves 2 and 3. A rectangle
  // starting at 8 misses the clip altogether.
  EXPECT_EQ(p.Clipped(Rect{0, 0, 4, 4}).clip(), (Rect{2, 2, 2, 2}));
  EXPECT_EQ(p.Clipped(Rect{8, 8, 4, 4}).clip().empty(), true);
  // The constructor also cuts its clip to the surface: columns -5 to 24 become 0 to 9, and rows 8
  // to 37 become 8 and 9.
  EXPECT_EQ(Painter(s, Rect{-5, 8, 30, 30}).clip(), (Rect{0, 8, 10, 2}));
}

}  // namespace
}  // namespace tui
