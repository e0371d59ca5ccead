/*
 * Tests the line layout and the view that draws it, at two levels. The layout cases call
 * LayoutText directly: most go through a helper that flattens lines to strings, and one passes
 * styled runs to see where attributes end up. The view cases share a fixture that draws into an
 * in-memory surface and returns its rows as strings. The surface stays in the fixture after a
 * draw, so a test checks text from the returned rows first and then cell styles by column and row.
 */
#include "tui/text_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tui/painter.h"
#include "tui/surface.h"
#include "tui/text_width.h"

namespace tui {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

std::vector<std::string> Plain(const std::string& text, int width, bool wrap = true) {
  std::vector<std::string> out;
  for (const TextLine& l : LayoutText({StyledRun{text, Attr::None}}, width, wrap)) {
    out.push_back(l.Plain());
  }
  return out;
}

struct WrapCase {
  const char* text;
  int width;
  std::vector<std::string> want;
};

// At width 9 "the quick" fits exactly, and one cell less breaks it: "the" takes 3 cells, the blank
// 1 and "quick" 5. Width 10 gives the same lines as 9, since " brown" needs 6 more cells.
TEST(TextLayout, WrapsAtWordBoundaries) {
  const WrapCase cases[] = {
      {"the quick brown fox", 10, {"the quick", "brown fox"}},
      {"the quick brown fox", 9, {"the quick", "brown fox"}},
      {"the quick brown fox", 8, {"the", "quick", "brown", "fox"}},
      {"aaaa bbbb", 4, {"aaaa", "bbbb"}},  // the blank at the break goes
      {"a  b", 10, {"a  b"}},              // blanks inside a line stay
      {"  indented text", 20, {"  indented text"}},
      {"trailing   ", 20, {"trailing"}},
      {"abcdefghijkl", 5, {"abcde", "fghij", "kl"}},  // too long: broken at the width
      {"ab abcdefghij", 5, {"ab", "abcde", "fghij"}},
      {"日本語 日本", 5, {"日本", "語", "日本"}},  // a wide character is not split
      {"a\n\nb", 10, {"a", "", "b"}},
      {"one two\nthree", 7, {"one two", "three"}},
      {"", 10, {""}},
  };
  for (const WrapCase& c : cases) {
    EXPECT_EQ(Plain(c.text, c.width), c.want) << c.text << " at " << c.width;
  }
}

TEST(TextLayout, WithoutWrapOnlyLineBreaksCount) {
  EXPECT_THAT(Plain("a long line\nb", 4, /*wrap=*/false), ElementsAre("a long line", "b"));
}

TEST(TextLayout, ParagraphWrapsWithinEveryWidthAndKeepsItsWords) {
  const std::string paragraph =
      "Keys are the same for both lists. If a task is changed in the main list and it exists in "
      "the exec list, the exec list will also be changed. If a task is added to the exec list, "
      "it's also added to the main list.";
  // The narrowest width still holds the longest word, "changed." with 8 cells. A word broken in
  // the middle would gain a blank when the lines are joined again and fail the comparison with the
  // paragraph.
  for (int width = 12; width <= 80; ++width) {
    std::vector<std::string> lines = Plain(paragraph, width);
    std::string joined;
    for (const std::string& l : lines) {
      EXPECT_LE(DisplayWidth(l), width) << l;
      if (!joined.empty()) joined += ' ';
      joined += l;
    }
    EXPECT_EQ(joined, paragraph) << "width " << width;
    // Greedy: the next line's first word would not have fitted.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      // For a line of one word find returns npos, and substr then takes the whole line.
      std::string next = lines[i + 1].substr(0, lines[i + 1].find(' '));
      EXPECT_GT(DisplayWidth(lines[i]) + 1 + DisplayWidth(next), width) << width;
    }
  }
}

// The blank before "plain" belongs to the second run, yet it goes at the break like one inside a
// run, so the third line starts with the word itself.
TEST(TextLayout, AttributesFollowTheTextAcrossLines) {
  std::vector<TextLine> lines =
      LayoutText({{"bold words", Attr::Bold}, {" plain", Attr::None}}, 6, true);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_THAT(lines[0].runs, ElementsAre(StyledRun{"bold", Attr::Bold}));
  EXPECT_THAT(lines[1].runs, ElementsAre(StyledRun{"words", Attr::Bold}));
  EXPECT_THAT(lines[2].runs, ElementsAre(StyledRun{"plain", Attr::None}));
}

class TextViewFixture : public ::testing::Test {
 protected:
  // View and surface get the same size, so the rows show the whole view. Trailing blanks are
  // trimmed, which is why expected rows carry padding on the left only.
  std::vector<std::string> Draw(int width, int height) {
    view.SetRect(Rect{0, 0, width, height});
    surface.Resize(width, height);
    Painter p(surface);
    view.Draw(p);
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
      std::string r = surface.RowText(y);
      while (!r.empty() && r.back() == ' ') r.pop_back();
      rows.push_back(r);
    }
    return rows;
  }
  TextView view;
  Surface surface;
};

TEST_F(TextViewFixture, BoldHeadingFromMarkup) {
  view.SetMarkup(true);
  view.SetText("[b]Bindings[-]\n" + EscapeMarkup("e,Enter   Edit task"));
  EXPECT_THAT(Draw(20, 3), ElementsAre("Bindings", "e,Enter   Edit task", ""));
  // "Bindings" fills columns 0 to 7, and the closing tag comes before the line break, so the next
  // line starts without bold.
  for (int x = 0; x < 8; ++x) EXPECT_TRUE(Has(surface.at(x, 0).style.attrs, Attr::Bold)) << x;
  EXPECT_FALSE(Has(surface.at(0, 1).style.attrs, Attr::Bold));
}

TEST_F(TextViewFixture, EscapedMarkupShowsAsTyped) {
  view.SetMarkup(true);
  view.SetText(EscapeMarkup("[b] and [-] and [["));
  EXPECT_THAT(Draw(30, 1), ElementsAre("[b] and [-] and [["));
  // Column 4 is the "a" of "and", just past the escaped tag, which must not have switched bold on.
  EXPECT_EQ(surface.at(4, 0).style.attrs, Attr::None);
}

TEST_F(TextViewFixture, MarkupOffShowsTagsLiterally) {
  view.SetText("[b]x[[");
  EXPECT_THAT(Draw(10, 1), ElementsAre("[b]x[["));
  EXPECT_EQ(surface.at(3, 0).style.attrs, Attr::None);
}

TEST_F(TextViewFixture, WrapsWithinItsBorderAndCutsAtItsHeight) {
  view.SetBorder(true);
  view.SetText("one two three four five six");
  // The border leaves 9 columns and 2 rows. "three four" would need 10 cells, so "three" stands
  // alone, and the remaining words fall below the last row.
  EXPECT_THAT(Draw(11, 4), ElementsAre("┌─────────┐", "│one two  │", "│three    │", "└─────────┘"));
}

TEST_F(TextViewFixture, Alignment) {
  view.SetText("ab\nabcd");
  view.SetTextAlign(Align::Right);
  EXPECT_THAT(Draw(6, 2), ElementsAre("    ab", "  abcd"));
  view.SetTextAlign(Align::Center);
  // The free cells are halved: 4 beside "ab" give 2 on the left, 2 beside "abcd" give 1.
  EXPECT_THAT(Draw(6, 2), ElementsAre("  ab", " abcd"));
}

TEST_F(TextViewFixture, TextStyleAndBackground) {
  view.SetBackground(Color::Palette(4));
  view.SetTextStyle(Style{}.Foreground(Color::Palette(15)));
  view.SetText("x");
  Draw(3, 1);
  EXPECT_EQ(surface.at(0, 0).style,
            Style{}.Foreground(Color::Palette(15)).Background(Color::Palette(4)));
  // Column 2 lies past the text and still has the view's background.
  EXPECT_EQ(surface.at(2, 0).style.bg, Color::Palette(4));
}

}  // namespace
}  // namespace tui
