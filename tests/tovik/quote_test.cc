#include "tovik/quote.h"

#include <gtest/gtest.h>

#include <string>

namespace tovik {
namespace {

struct QuoteCase {
  // Becomes the last part of the test's name, so it must be unique and use only letters, digits
  // and underscores.
  std::string name;
  std::string text;
  std::string quoted;
};

class QuoteTest : public testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteTest, QuotesLikeAGoStringLiteral) {
  EXPECT_EQ(Quote(GetParam().text), GetParam().quoted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuoteTest,
    testing::Values(
        QuoteCase{"Empty", "", R"("")"},
        QuoteCase{"PlainPath", "/home/ann/.todo", R"("/home/ann/.todo")"},
        QuoteCase{"AsciiBlankStays", "a b", R"("a b")"},
        QuoteCase{"QuoteAndBackslash", R"(a"b\c)", R"("a\"b\\c")"},
        QuoteCase{"NamedControls", "\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
        QuoteCase{"OtherControlsAsHexBytes", std::string("\0\x1b\x1f", 3), R"("\x00\x1b\x1f")"},
        QuoteCase{"Delete", "x\x7fy", R"("x\x7fy")"},
        QuoteCase{"LettersOfOtherScriptsStay", "h\u00e9llo \u65e5\u672c \u0416",
                  "\"h\u00e9llo \u65e5\u672c \u0416\""},
        QuoteCase{"CombiningMarkAndEmojiStay", "e\u0301 \U0001F600", "\"e\u0301 \U0001F600\""},
        QuoteCase{"ReplacementCharacterItselfStays", "\uFFFD", "\"\uFFFD\""},
        QuoteCase{"C1Control", "\u0085", R"("\u0085")"},
        QuoteCase{"NoBreakSpace", "a\u00a0b", R"("a\u00a0b")"},
        QuoteCase{"IdeographicSpace", "\u3000", R"("\u3000")"},
        QuoteCase{"FormatCharacters", "\u200b\ufeff", R"("\u200b\ufeff")"},
        QuoteCase{"LineAndParagraphSeparators", "\u2028\u2029", R"("\u2028\u2029")"},
        QuoteCase{"PrivateUse", "\ue000", R"("\ue000")"},
        QuoteCase{"Unassigned", "\u0378", R"("\u0378")"},
        QuoteCase{"AstralFormatCharacter", "\U000E0001", R"("\U000e0001")"},
        QuoteCase{"AstralNoncharacter", "\U0010FFFF", R"("\U0010ffff")"},
        QuoteCase{"StrayContinuationByte", "a\x80z", R"("a\x80z")"},
        QuoteCase{"ByteThatNeverStartsACharacter", "\xff", R"("\xff")"},
        QuoteCase{"TruncatedAtEnd", "\xe2\x82", R"("\xe2\x82")"},
        QuoteCase{"TruncatedBeforeAscii", "\xe2\x82z", R"("\xe2\x82z")"},
        QuoteCase{"Overlong", "\xc0\xaf", R"("\xc0\xaf")"},
        QuoteCase{"OverlongThreeBytes", "\xe0\x80\xaf", R"("\xe0\x80\xaf")"},
        QuoteCase{"EncodedSurrogate", "\xed\xa0\x80", R"("\xed\xa0\x80")"},
        QuoteCase{"BeyondLastCodePoint", "\xf4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},
        QuoteCase{"InvalidByteThenValidCharacter", "\xff\u00e9", "\"\\xff\u00e9\""}),
    [](const testing::TestParamInfo<QuoteCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tovik
