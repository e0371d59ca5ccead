/*
 * Drives an InputField on a one-row surface and checks what a user would see: the row's text, the
 * styles of its cells, the cursor's column and the keys it consumes. The fixture owns the field, a
 * host that records focus and the surface. A test calls Place first, which gives the field its
 * rectangle and host, then changes it by setters, keys, pastes or presses. Draw repaints the row
 * and CursorX reports the cursor, both in surface columns.
 */
#include "tui/input_field.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tui/painter.h"
#include "tui/surface.h"

namespace tui {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Keeps the focused widget as a plain pointer, so that a test can compare it with the address of
// its field.
class FakeHost : public FocusHost {
 public:
  // What is stored is the target the widget names, which need not be the widget passed in; null
  // clears the focus.
  void SetFocus(Widget* w) override { focus = w ? w->FocusTarget() : nullptr; }
  Widget* GetFocus() const override { return focus; }
  void Retire(std::unique_ptr<Widget>) override {}
  Widget* focus = nullptr;
};

KeyEvent K(Key k, Mod m = Mod::None) {
  return KeyEvent{k, 0, m};
}
KeyEvent C(char32_t c, Mod m = Mod::None) {
  return KeyEvent{Key::Rune, c, m};
}

// A field on one line of a surface, at column x, `width` cells wide.
class InputFieldFixture : public ::testing::Test {
 protected:
  void Place(int x, int width, int surfaceWidth) {
    field.SetRect(Rect{x, 0, width, 1});
    field.SetHost(&host);
    surface.Resize(surfaceWidth, 1);
  }
  // Clears the surface before painting, so that nothing from an earlier call is left in the row
  // when a test draws twice.
  std::string Draw() {
    surface.Clear();
    Painter p(surface);
    field.Draw(p);
    return surface.RowText(0);
  }
  // Gives -1 when the field has no cursor. The column counts from the surface's edge: five
  // characters in a field at column 1 put it at 6.
  int CursorX() const {
    auto at = field.CursorPosition();
    return at ? at->first : -1;
  }

  InputField field;
  FakeHost host;
  Surface surface;
};

// The field covers columns 1 to 8, so the three cells after "hello" carry its style too, while
// columns 0 and 9 keep the default one.
TEST_F(InputFieldFixture, DrawsTheTextInItsColoursOverTheWholeWidth) {
  Place(1, 8, 10);
  field.SetTextColor(Color::Palette(0));
  field.SetText("hello");
  EXPECT_EQ(Draw(), " hello    ");
  const Style want{Color::Palette(0), Color::Palette(12)};
  for (int x = 1; x < 9; ++x) EXPECT_EQ(surface.at(x, 0).style, want) << x;
  EXPECT_EQ(surface.at(0, 0).style, Style{});
  EXPECT_EQ(surface.at(9, 0).style, Style{});
  EXPECT_EQ(field.CursorPosition(), std::make_pair(6, 0));
}

// The paste goes in between "ab" and "c", with its line break turned into a blank. Ctrl-Z then
// takes the whole paste back as one step and leaves the typed "c".
TEST_F(InputFieldFixture, TypedKeysAndPastesEditTheText) {
  Place(0, 20, 20);
  field.SetText("ab");
  EXPECT_TRUE(field.HandleKey(C(U'c')));
  EXPECT_TRUE(field.HandleKey(K(Key::Left)));
  EXPECT_TRUE(field.HandlePaste(PasteEvent{"x\ny"}));
  EXPECT_EQ(field.GetText(), "abx yc");
  EXPECT_TRUE(field.HandleKey(C(U'z', Mod::Ctrl)));
  EXPECT_EQ(field.GetText(), "abc");
}

TEST_F(InputFieldFixture, ScrollsSidewaysToKeepTheCursorInSight) {
  Place(0, 5, 5);
  field.SetText("abcdefghij");
  EXPECT_EQ(Draw(), "ghij ");  // the cursor's cell after the text stays free
  EXPECT_EQ(CursorX(), 4);
  field.HandleKey(K(Key::Home));
  EXPECT_EQ(Draw(), "abcde");
  EXPECT_EQ(CursorX(), 0);
  // Scrolls no further than needed: moves one to four stay inside the five cells, and the fifth
  // and sixth shift the view by one each. The cursor on "g", cell 6, then shows in column 4.
  for (int i = 0; i < 6; ++i) field.HandleKey(K(Key::Right));
  EXPECT_EQ(Draw(), "cdefg");
  EXPECT_EQ(CursorX(), 4);
  field.HandleKey(K(Key::End));
  EXPECT_EQ(Draw(), "ghij ");
  // Deleting at the end pulls hidden text back in from the left.
  for (int i = 0; i < 3; ++i) field.HandleKey(K(Key::Backspace));
  EXPECT_EQ(Draw(), "defg ");
  EXPECT_EQ(CursorX(), 4);
}

// The cursor takes the last of the 78 cells, which leaves 77 for text, so 100 - 77 = 23 characters
// are hidden. The second blank at the row's end is column 79, outside the field.
TEST_F(InputFieldFixture, SeventyEightColumnsInsideAnEightyColumnBox) {
  Place(1, 78, 80);
  std::string text;
  for (int i = 0; i < 100; ++i) text += char('a' + i % 26);
  field.SetText(text);
  std::string row = Draw();
  // The last 77 characters and the cursor's cell.
  EXPECT_EQ(row, " " + text.substr(23) + "  ");
  EXPECT_EQ(CursorX(), 78);
  // A shorter text must not keep the old scroll of 23, or nothing of it would show.
  field.SetText("short");
  EXPECT_EQ(Draw().substr(0, 7), " short ");
  EXPECT_EQ(CursorX(), 6);
}

TEST_F(InputFieldFixture, WideCharactersAreNeverCutInHalf) {
  Place(0, 4, 4);
  field.SetText("日本語");
  // Scrolled by three cells: the half of 本 left in sight shows as a blank.
  EXPECT_EQ(Draw(), " 語 ");
  EXPECT_EQ(CursorX(), 3);
  field.HandleKey(K(Key::Home));
  EXPECT_EQ(Draw(), "日本");
}

// Each control character still takes one cell: a, tab, b, escape, "[", "2" and "J" make seven, so
// the cursor stands in column 7.
TEST_F(InputFieldFixture, ControlCharactersAreDrawnSafely) {
  Place(0, 10, 10);
  field.SetText("a\tb\x1b[2J");
  std::string row = Draw();
  EXPECT_EQ(row.find('\t'), std::string::npos);
  EXPECT_EQ(row.find('\x1b'), std::string::npos);
  EXPECT_EQ(CursorX(), 7);
}

// Two steps left from cell 4 select cells 2 and 3; the free cell after the text is not part of the
// selection.
TEST_F(InputFieldFixture, SelectionIsShownReversed) {
  Place(0, 6, 6);
  field.SetText("abcd");
  field.HandleKey(K(Key::Left, Mod::Shift));
  field.HandleKey(K(Key::Left, Mod::Shift));
  Draw();
  EXPECT_FALSE(Has(surface.at(1, 0).style.attrs, Attr::Reverse));
  EXPECT_TRUE(Has(surface.at(2, 0).style.attrs, Attr::Reverse));
  EXPECT_TRUE(Has(surface.at(3, 0).style.attrs, Attr::Reverse));
  EXPECT_FALSE(Has(surface.at(4, 0).style.attrs, Attr::Reverse));
}

// Without a done handler these keys are still reported as handled, but they change neither text,
// cursor nor history.
TEST_F(InputFieldFixture, TabBacktabAndDownDoNothing) {
  Place(0, 6, 6);
  field.SetText("ab");
  for (KeyEvent k : {K(Key::Tab), K(Key::Backtab), K(Key::Down), K(Key::Up)}) {
    EXPECT_TRUE(field.HandleKey(k)) << int(k.key);
  }
  EXPECT_EQ(field.GetText(), "ab");
  EXPECT_EQ(field.editor().CursorByte(), 2u);
  EXPECT_FALSE(field.editor().CanUndo());
  // Enter and Escape are left to whoever holds the field.
  EXPECT_FALSE(field.HandleKey(K(Key::Enter)));
  EXPECT_FALSE(field.HandleKey(K(Key::Escape)));
}

TEST_F(InputFieldFixture, DoneHandlerGetsTheFinishingKeys) {
  Place(0, 6, 6);
  std::vector<Key> done;
  field.SetDoneFunc([&](Key k) { done.push_back(k); });
  for (Key k : {Key::Enter, Key::Escape, Key::Tab, Key::Backtab, Key::Down}) {
    EXPECT_TRUE(field.HandleKey(K(k)));
  }
  EXPECT_THAT(done, ElementsAre(Key::Enter, Key::Escape, Key::Tab, Key::Backtab, Key::Down));
}

// The filter is asked about the whole text as it would become, not about the new piece. So "2x" is
// asked as "12x" and refused altogether, "23" makes "123", and Backspace then leaves "12".
TEST_F(InputFieldFixture, AcceptFuncFiltersTypingAndPasting) {
  Place(0, 6, 6);
  std::vector<std::string> asked;
  field.SetAcceptFunc([&](std::string_view text, char32_t) {
    asked.emplace_back(text);
    return text.find_first_not_of("0123456789") == std::string_view::npos;
  });
  field.HandleKey(C(U'1'));
  field.HandleKey(C(U'a'));
  field.HandlePaste(PasteEvent{"2x"});
  field.HandlePaste(PasteEvent{"23"});
  field.HandleKey(K(Key::Backspace));  // deleting is not asked
  EXPECT_EQ(field.GetText(), "12");
  EXPECT_THAT(asked, ElementsAre("1", "1a", "12x", "123"));
}

// Column 4 is cell 2 of a field that starts at column 2, hence byte 2. Column 9 lies past its last
// column, 7, so that press is not taken.
TEST_F(InputFieldFixture, PressTakesTheFocusAndPlacesTheCursor) {
  Place(2, 6, 10);
  field.SetText("abcde");
  Draw();
  EXPECT_TRUE(field.HandleMouse(MouseEvent{MouseAction::Press, MouseButton::Left, 4, 0}));
  EXPECT_EQ(host.focus, &field);
  EXPECT_EQ(field.editor().CursorByte(), 2u);
  EXPECT_FALSE(field.HandleMouse(MouseEvent{MouseAction::Press, MouseButton::Left, 9, 0}));
}

// The label's two cells push the text and the cursor to column 2 and keep the default background.
// The placeholder shows only until there is text.
TEST_F(InputFieldFixture, LabelAndPlaceholder) {
  Place(0, 10, 10);
  field.SetLabel("> ");
  field.SetPlaceholder("type");
  EXPECT_EQ(Draw(), "> type    ");
  EXPECT_EQ(CursorX(), 2);
  field.SetText("x");
  EXPECT_EQ(Draw(), "> x       ");
  EXPECT_EQ(surface.at(0, 0).style.bg, Color::Default());
  EXPECT_EQ(surface.at(2, 0).style.bg, Color::Palette(12));
}

TEST(InputFieldWithoutRoom, HasNoCursor) {
  InputField field;
  field.SetRect(Rect{0, 0, 0, 1});
  EXPECT_EQ(field.CursorPosition(), std::nullopt);
}

}  // namespace
}  // namespace tui
