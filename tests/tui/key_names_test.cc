/*
 * Checks the written names of keys and events in both directions. A table pairs each key with its
 * one printed form, and a single test body prints the key and reads the form back. Further tests
 * read whole sequences, including misspelt names and broken UTF-8, and compare the printed forms
 * of mouse, paste, resize and wake events.
 */
#include "tui/key_names.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tui {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

KeyEvent K(Key key, Mod mods = Mod::None) {
  return KeyEvent{key, 0, mods};
}
// Plain literals such as 'j' convert to char32_t, but a character outside ASCII needs the U prefix
// to be one code point.
KeyEvent R(char32_t ch, Mod mods = Mod::None) {
  return KeyEvent{Key::Rune, ch, mods};
}

struct NameCase {
  KeyEvent key;
  std::string text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NameCase. A failing case is then shown by its key name.
void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.text;
}

class KeyNameTest : public ::testing::TestWithParam<NameCase> {};

// Only the spelling that ToString prints belongs in the table, since both directions are compared
// with the same text.
TEST_P(KeyNameTest, PrintsAndReadsBack) {
  const NameCase& c = GetParam();
  EXPECT_EQ(ToString(c.key), c.text);
  EXPECT_THAT(ParseKeys(c.text), ElementsAre(c.key));
}

// A bare "<" would open a name, so it prints as "<lt>"; ">" needs a name only inside brackets, as
// in "<a-gt>". In "<a-->" the second dash is the key itself. Modifiers print in the order c, a, s,
// and Backtab counts as Tab with Shift. Control characters and lone combining marks are written by
// code point.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyNameTest,
    ::testing::Values(
        NameCase{R('j'), "j"}, NameCase{R('J'), "J"}, NameCase{R(U'é'), "é"},
        NameCase{R(U'中'), "中"}, NameCase{R('>'), ">"}, NameCase{R('-'), "-"},
        NameCase{R(' '), "<space>"}, NameCase{R('<'), "<lt>"}, NameCase{R('x', Mod::Ctrl), "<c-x>"},
        NameCase{R('j', Mod::Alt), "<a-j>"}, NameCase{R('x', Mod::Ctrl | Mod::Alt), "<c-a-x>"},
        NameCase{R(' ', Mod::Ctrl), "<c-space>"}, NameCase{R('<', Mod::Alt), "<a-lt>"},
        NameCase{R('>', Mod::Alt), "<a-gt>"}, NameCase{R('-', Mod::Alt), "<a-->"},
        NameCase{R(U'é', Mod::Alt), "<a-é>"}, NameCase{R(0x01), "<u+0001>"},
        NameCase{R(0x301), "<u+0301>"}, NameCase{K(Key::Backtab), "<s-tab>"},
        NameCase{K(Key::Backtab, Mod::Ctrl), "<c-s-tab>"}, NameCase{K(Key::Tab), "<tab>"},
        NameCase{K(Key::Enter), "<ret>"}, NameCase{K(Key::Escape), "<esc>"},
        NameCase{K(Key::Escape, Mod::Alt), "<a-esc>"}, NameCase{K(Key::Delete), "<del>"},
        NameCase{K(Key::Insert), "<ins>"}, NameCase{K(Key::Backspace), "<backspace>"},
        NameCase{K(Key::Up), "<up>"}, NameCase{K(Key::Down), "<down>"},
        NameCase{K(Key::Left, Mod::Ctrl), "<c-left>"}, NameCase{K(Key::Right), "<right>"},
        NameCase{K(Key::Up, Mod::Shift), "<s-up>"},
        NameCase{K(Key::Home, Mod::Ctrl | Mod::Shift), "<c-s-home>"},
        NameCase{K(Key::End), "<end>"}, NameCase{K(Key::PageUp), "<pgup>"},
        NameCase{K(Key::PageDown), "<pgdn>"}, NameCase{K(Key::F1), "<f1>"},
        NameCase{K(Key::F5), "<f5>"}, NameCase{K(Key::F12, Mod::Alt), "<a-f12>"}));

TEST(ParseKeysTest, Sequences) {
  EXPECT_THAT(ParseKeys("<tab>jjx"), ElementsAre(K(Key::Tab), R('j'), R('j'), R('x')));
  EXPECT_THAT(ParseKeys(""), ElementsAre());
  EXPECT_THAT(ParseKeys("a<lt>b"), ElementsAre(R('a'), R('<'), R('b')));
  EXPECT_THAT(ParseKeys("<esc><c-c>"), ElementsAre(K(Key::Escape), R('c', Mod::Ctrl)));
}

// A mistyped key in a test must fail the test, not be typed as text.
TEST(ParseKeysTest, UnknownNamesAreErrors) {
  struct Case {
    const char* text;
    std::vector<KeyEvent> keys;
    const char* error;
  };
  // The message quotes from "<" up to the closing ">", or to the end of the text when there is
  // none. Reading goes on behind a closed name, so "<x>y" still gives y, while the "b" of "a<b" is
  // lost with the open name.
  for (const Case& c : {
           Case{"a<b", {R('a')}, "unknown key <b"},
           Case{"<>", {}, "unknown key <>"},
           Case{"<x>y", {R('y')}, "unknown key <x>"},
           Case{"<q-x><ret>", {K(Key::Enter)}, "unknown key <q-x>"},
           Case{"<c-", {}, "unknown key <c-"},
       }) {
    std::string error;
    EXPECT_THAT(ParseKeys(c.text, &error), ElementsAreArray(c.keys)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  // The first ">" closes the name, so a bracket inside must be spelled out; a ">" outside a
  // name is itself.
  std::string error;
  EXPECT_THAT(ParseKeys("<lt>tab>", &error), ElementsAre(R('<'), R('t'), R('a'), R('b'), R('>')));
  EXPECT_EQ(error, "");
}

TEST(ParseKeysTest, InvalidUtf8ReadsAsReplacement) {
  // The literal is split because "b" is a hex digit and would otherwise be read as part of the
  // \xFF escape.
  EXPECT_THAT(ParseKeys("a\xFF"
                        "b"),
              ElementsAre(R('a'), R(0xFFFD), R('b')));
}

TEST(EventNamesTest, EveryKindPrints) {
  EXPECT_EQ(ToString(Event(R('x', Mod::Ctrl))), "<c-x>");
  EXPECT_EQ(ToString(Event(MouseEvent{MouseAction::Press, MouseButton::Left, 3, 4})),
            "mouse(press left 3,4)");
  // Modifiers follow the position, and the part is left out when there are none, as in the press
  // above.
  EXPECT_EQ(ToString(Event(MouseEvent{MouseAction::Wheel, MouseButton::WheelDown, 0, 1,
                                      Mod::Ctrl | Mod::Shift})),
            "mouse(wheel wheeldown 0,1 c-s-)");
  // Quotes and backslashes get a backslash, control characters a two-digit hex code, so the
  // printed paste stays on one line.
  EXPECT_EQ(ToString(Event(PasteEvent{"a\"b\\\n\x1b"})), R"(paste("a\"b\\\x0A\x1B"))");
  EXPECT_EQ(ToString(Event(ResizeEvent{{80, 24}})), "resize(80x24)");
  EXPECT_EQ(ToString(Event(WakeEvent{})), "wake");
}

TEST(EventNamesTest, GoogleTestShowsKeysByName) {
  EXPECT_EQ(::testing::PrintToString(R('x', Mod::Ctrl)), "<c-x>");
  // Only a substring is compared, since an Event may print with more text around the key's name.
  EXPECT_THAT(::testing::PrintToString(Event(K(Key::Backtab))), ::testing::HasSubstr("<s-tab>"));
}

}  // namespace
}  // namespace tui
