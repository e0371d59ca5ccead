/*
 * Tests how UTF-8 text is cut into graphemes, how many cells they take and which pieces they are
 * made of. The table cases run through a helper that collects what would be drawn and also checks
 * that the source bytes add up to the input, so a case can't pass by dropping bytes. Further tests
 * tie a cluster's width and piece count to the pieces reported for it, check that the callback can
 * end the walk, and compare the width of whole strings.
 */
#include "tui/text_width.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tui {
namespace {

using ::testing::ElementsAreArray;

// A grapheme as a test reads it: what is drawn, how wide, and whether it stands in for
// something else.
struct Shown {
  std::string text;
  int width;
  // Defaults to false so that a table entry for ordinary text needs only the text and its width.
  bool placeholder = false;
  bool operator==(const Shown&) const = default;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of its type.
void PrintTo(const Shown& s, std::ostream* os) {
  *os << '"' << s.text << "\"/" << s.width << (s.placeholder ? "/placeholder" : "");
}

std::vector<Shown> Split(std::string_view text) {
  std::vector<Shown> out;
  std::string sources;
  ForEachGrapheme(text, [&](const Grapheme& g) {
    out.push_back({std::string(g.text), g.width, g.placeholder});
    sources += g.source;
    return true;
  });
  // Every byte of the input is accounted for exactly once, in order.
  EXPECT_EQ(sources, text);
  return out;
}

const std::string kRep = "\xEF\xBF\xBD";     // U+FFFD
// Drawn for a combining mark with no base before it. The expected text is the circle alone; the
// mark survives only in the source.
const std::string kCircle = "\xE2\x97\x8C";  // U+25CC

// The name becomes part of the test's name, so it must be unique in the table and made of letters,
// digits or underscores.
struct SplitCase {
  const char* name;
  std::string text;
  std::vector<Shown> want;
};

// Prints just the name, which keeps the control and invalid bytes of some inputs out of the
// parameter's printout.
void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << c.name;
}

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, Graphemes) {
  EXPECT_THAT(Split(GetParam().text), ElementsAreArray(GetParam().want));
}

// A well-formed control such as C2 9B gives one placeholder for its two bytes, while malformed
// input gives one per byte: two for the truncated E4 B8, three for the surrogate. The literal
// "a\xFF\xFE" is closed before "b" because a hex escape runs on over every hex digit, and b is
// one.
INSTANTIATE_TEST_SUITE_P(
    Text, SplitTest,
    ::testing::Values(
        SplitCase{"Empty", "", {}}, SplitCase{"Ascii", "ab", {{"a", 1}, {"b", 1}}},
        SplitCase{"Wide", "中a文", {{"中", 2}, {"a", 1}, {"文", 2}}},
        SplitCase{"CombiningJoinsBase", "e\u0301x", {{"e\u0301", 1}, {"x", 1}}},
        SplitCase{"WideWithMark", "中\u0301", {{"中\u0301", 2}}},
        SplitCase{"LoneMarkGetsBase", "\u0301a", {{kCircle, 1, true}, {"a", 1}}},
        SplitCase{"MarkAfterControlHasNoBase", "\t\u0301", {{" ", 1, true}, {kCircle, 1, true}}},
        SplitCase{"TabShowsAsABlank", "a\tb", {{"a", 1}, {" ", 1, true}, {"b", 1}}},
        SplitCase{"EscapeSequence", "\x1b[2J", {{kRep, 1, true}, {"[", 1}, {"2", 1}, {"J", 1}}},
        SplitCase{"CrLfEachReplaced", "x\r\n", {{"x", 1}, {kRep, 1, true}, {kRep, 1, true}}},
        SplitCase{"Del", "\x7f", {{kRep, 1, true}}},
        SplitCase{"C1Control", "\xC2\x9B", {{kRep, 1, true}}},
        SplitCase{"LineSeparator", "\u2028", {{kRep, 1, true}}},
        SplitCase{"InvalidBytesOneEach",
                  "a\xFF\xFE"
                  "b",
                  {{"a", 1}, {kRep, 1, true}, {kRep, 1, true}, {"b", 1}}},
        SplitCase{"TruncatedSequence", "\xE4\xB8", {{kRep, 1, true}, {kRep, 1, true}}},
        SplitCase{"Overlong", "\xC0\xAF", {{kRep, 1, true}, {kRep, 1, true}}},
        SplitCase{"Surrogate", "\xED\xA0\x80", {{kRep, 1, true}, {kRep, 1, true}, {kRep, 1, true}}},
        SplitCase{"MarkAfterInvalidByte", "\xFF\u0301", {{kRep, 1, true}, {kCircle, 1, true}}},
        SplitCase{"ZeroWidthSpace", "a\u200Bb", {{"a", 1}, {"\u200B", 0}, {"b", 1}}},
        // Emoji sequences take the cells of all their pieces (see ForEachPiece).
        SplitCase{"SkinTone", "👍🏽", {{"👍🏽", 4}}},
        SplitCase{"ZwjFamily", "👨\u200D👩\u200D👧x", {{"👨\u200D👩\u200D👧", 6}, {"x", 1}}},
        SplitCase{"Flag", "🇫🇷", {{"🇫🇷", 2}}},
        SplitCase{"HangulSyllableOfJamo", "\u1100\u1161\u11A8", {{"\u1100\u1161\u11A8", 2}}},
        SplitCase{"VariationSelectorKeepsBaseWidth", "❤\uFE0F", {{"❤\uFE0F", 1}}}),
    [](const auto& info) { return info.param.name; });

// Four regional indicators in a row must pair from the start, giving two flags rather than one
// cluster or a pair across the middle.
TEST(ForEachGraphemeTest, FlagsPairUp) {
  std::vector<Shown> g = Split("🇺🇸🇩🇪");
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].text, "🇺🇸");
  EXPECT_EQ(g[1].text, "🇩🇪");
}

// The pieces of a cluster as terminals lay them out, each with the marks and joiners after it.
TEST(ForEachPieceTest, EmojiSequencesSplitAtEachEmoji) {
  struct Case {
    std::string text;
    std::vector<std::pair<std::string, int>> pieces;
  };
  for (const Case& c : std::vector<Case>{
           {"a", {{"a", 1}}},
           {"中\u0301", {{"中\u0301", 2}}},
           {"❤\uFE0F", {{"❤\uFE0F", 1}}},
           {"👍🏽", {{"👍", 2}, {"🏽", 2}}},
           {"🇫🇷", {{"🇫", 1}, {"🇷", 1}}},
           {"👨\u200D👩\u200D👧", {{"👨\u200D", 2}, {"👩\u200D", 2}, {"👧", 2}}},
           {"1\uFE0F\u20E3", {{"1\uFE0F\u20E3", 1}}},
       }) {
    std::vector<std::pair<std::string, int>> got;
    int width = 0, pieces = 0;
    ForEachGrapheme(c.text, [&](const Grapheme& g) {
      // Builds a string from each view, so the pieces can be compared after the walk is over.
      ForEachPiece(g, [&](std::string_view text, int w) { got.emplace_back(text, w); });
      width += g.width;
      pieces += g.pieces;
      return true;
    });
    EXPECT_EQ(got, c.pieces) << c.text;
    int sum = 0;
    for (const auto& piece : got) sum += piece.second;
    // The cluster's width has to agree with its pieces: the family of three emoji is 2 + 2 + 2 = 6
    // cells, with the joiners adding none.
    EXPECT_EQ(width, sum) << c.text;
    EXPECT_EQ(pieces, int(got.size())) << c.text;
  }
}

// The callback returns true on its first call and false on its second, which falls on the invalid
// byte, so "b" and "c" must not be reported.
TEST(ForEachGraphemeTest, StopsWhenAsked) {
  int calls = 0;
  ForEachGrapheme(
      "a\xFF"
      "bc",
      [&](const Grapheme&) { return ++calls < 2; });
  EXPECT_EQ(calls, 2);
}

// Placeholders count with the cell they are drawn in: "a\tb" is 1 + 1 + 1 and two invalid bytes
// make 2. A zero width space adds nothing.
TEST(DisplayWidthTest, SumsClusterWidths) {
  struct Case {
    std::string text;
    int width;
  };
  for (const Case& c : std::vector<Case>{{"", 0},
                                         {"abc", 3},
                                         {"中文", 4},
                                         {"e\u0301", 1},
                                         {"a\tb", 3},
                                         {"👨\u200D👩\u200D👧", 6},
                                         {"\xFF\xFF", 2},
                                         {"a\u200Bb", 2},
                                         {"✓ done", 6},
                                         {"👍🏽!", 5}}) {
    EXPECT_EQ(DisplayWidth(c.text), c.width) << c.text;
  }
}

}  // namespace
}  // namespace tui
