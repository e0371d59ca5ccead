// What error messages make of bytes from files and file names: nothing that a terminal
// would act on (C0 and C1 controls, DEL, bytes that are not UTF-8) reaches it raw.
#include "tasks/quote_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace tasks {
namespace {

struct EscapeCase {
  const char* name;
  std::string text;
  std::string quoted;   // QuoteBytes
  std::string escaped;  // EscapeControls
};

class EscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeTest, QuotedAndEscaped) {
  EXPECT_EQ(QuoteBytes(GetParam().text), GetParam().quoted);
  EXPECT_EQ(EscapeControls(GetParam().text), GetParam().escaped);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeTest,
    ::testing::Values(
        EscapeCase{"Plain", "/home/ann/todo.txt", R"("/home/ann/todo.txt")", "/home/ann/todo.txt"},
        EscapeCase{"QuoteAndBackslash", R"(a"b\c)", R"("a\"b\\c")", R"(a"b\c)"},
        EscapeCase{"NamedControls", "\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")", R"(\a\b\f\n\r\t\v)"},
        EscapeCase{"OtherC0AndDelete", std::string("\0\x1b[2J\x7f", 6), R"("\x00\x1b[2J\x7f")",
                   R"(\x00\x1b[2J\x7f)"},
        // The C1 controls as UTF-8: CSI (U+009B) would start a terminal sequence.
        EscapeCase{"C1Controls",
                   "a\xc2\x9b"
                   "2J\xc2\x80\xc2\x9f",
                   R"("a\u009b2J\u0080\u009f")", R"(a\u009b2J\u0080\u009f)"},
        EscapeCase{"LettersPass", "h\xc3\xa9llo \xe6\x97\xa5 \xc2\xa0",
                   "\"h\xc3\xa9llo \xe6\x97\xa5 \xc2\xa0\"", "h\xc3\xa9llo \xe6\x97\xa5 \xc2\xa0"},
        EscapeCase{"EmojiPasses", "\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\"", "\xf0\x9f\x98\x80"},
        // A lone C1 byte is what a terminal that does not read UTF-8 takes for a control.
        EscapeCase{"StrayBytes", "a\x9b\x80z\xff", R"("a\x9b\x80z\xff")", R"(a\x9b\x80z\xff)"},
        EscapeCase{"Overlong", "\xc0\x9b\xe0\x82\x9b", R"("\xc0\x9b\xe0\x82\x9b")",
                   R"(\xc0\x9b\xe0\x82\x9b)"},
        EscapeCase{"Surrogate", "\xed\xa0\x80", R"("\xed\xa0\x80")", R"(\xed\xa0\x80)"},
        EscapeCase{"BeyondLastCodePoint", "\xf4\x90\x80\x80", R"("\xf4\x90\x80\x80")",
                   R"(\xf4\x90\x80\x80)"},
        EscapeCase{"CutAtTheEnd", "x\xe2\x82", R"("x\xe2\x82")", R"(x\xe2\x82)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tasks
