/*
 * Checks that bracket tags turn text into runs with attributes, and that escaped text comes back
 * unchanged. ParseMarkup is compared with tables of expected runs, then combined with EscapeMarkup
 * in a round trip.
 */
#include "tui/markup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tui {
namespace {

using ::testing::ElementsAre;

struct MarkupCase {
  const char* text;
  std::vector<StyledRun> want;
};

// Attributes add up until [-] clears them all, as in dim followed by dim and reverse. Tags with no
// text after them yield no run.
TEST(Markup, TagsSwitchAttributes) {
  const MarkupCase cases[] = {
      {"[b]Bindings[-]\nx", {{"Bindings", Attr::Bold}, {"\nx", Attr::None}}},
      {"a[i]b", {{"a", Attr::None}, {"b", Attr::Italic}}},
      {"[b][u]x[-]y", {{"x", Attr::Bold | Attr::Underline}, {"y", Attr::None}}},
      {"[d]1[r]2", {{"1", Attr::Dim}, {"2", Attr::Dim | Attr::Reverse}}},
      {"[b]", {}},
      {"", {}},
  };
  for (const MarkupCase& c : cases) EXPECT_EQ(ParseMarkup(c.text), c.want) << c.text;
}

// Unknown, empty and unclosed tags stay as text within one run. Each "[[" gives one bracket, so
// four give two.
TEST(Markup, AnythingElseShowsAsWritten) {
  const MarkupCase cases[] = {
      {"[[b]", {{"[b]", Attr::None}}}, {"[x] [red] [bb]", {{"[x] [red] [bb]", Attr::None}}},
      {"a[", {{"a[", Attr::None}}},    {"[b", {{"[b", Attr::None}}},
      {"[]", {{"[]", Attr::None}}},    {"x[[[[y", {{"x[[y", Attr::None}}},
  };
  for (const MarkupCase& c : cases) EXPECT_EQ(ParseMarkup(c.text), c.want) << c.text;
}

TEST(Markup, EscapedTextReadsBackExactly) {
  const char* texts[] = {"[b]",       "[-] reset", "[[", "[",           "a[b]c[-]d",
                         "日本[i]語", "",          "]",  "(A) x [b] y", "[[[b]]]"};
  for (const char* t : texts) {
    std::string shown;
    // The runs are joined before comparing, so the test does not depend on how the text is
    // divided.
    for (const StyledRun& r : ParseMarkup(EscapeMarkup(t))) {
      EXPECT_EQ(r.attrs, Attr::None) << t;
      shown += r.text;
    }
    EXPECT_EQ(shown, t);
  }
}

TEST(Markup, EscapeDoublesOnlyOpeningBrackets) {
  EXPECT_EQ(EscapeMarkup("a[b]c"), "a[[b]c");
  EXPECT_EQ(EscapeMarkup("no brackets"), "no brackets");
}

}  // namespace
}  // namespace tui
