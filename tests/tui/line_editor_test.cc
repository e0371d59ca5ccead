/*
 * Sends keys to a LineEditor and checks text, cursor, selection, clipboard, history and byte
 * limit. Many tests write the editor's state as a string with a bar at the cursor: At builds an
 * editor from such a string, and Marked turns an editor back into one, so that the states before
 * and after can be compared as text. Keys act on the state left by the keys before them, so their
 * order within a test matters.
 */
#include "tui/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tui {
namespace {

KeyEvent K(Key k, Mod m = Mod::None) {
  return KeyEvent{k, 0, m};
}
KeyEvent C(char32_t c, Mod m = Mod::None) {
  return KeyEvent{Key::Rune, c, m};
}
constexpr Mod kShift = Mod::Shift;
constexpr Mod kCtrl = Mod::Ctrl;
constexpr Mod kAlt = Mod::Alt;

// An editor in the state "ab|cd": the text without the bar, the cursor where the bar is.
LineEditor At(std::string_view marked) {
  // The bar is required: without one, find gives npos, npos + 1 wraps round to 0, and the whole
  // text would be appended a second time.
  size_t bar = marked.find('|');
  std::string text(marked.substr(0, bar));
  text += marked.substr(bar + 1);
  // A new editor has its cursor at the end, and moves leave no undo step, so the editor returned
  // starts with an empty history.
  LineEditor e(text);
  // Walk from the end to the bar so that the cursor lands on a character boundary.
  while (e.CursorByte() > bar) e.HandleKey(K(Key::Left));
  return e;
}

// The reverse of At. The cursor is a byte offset and can serve as the insert position directly; a
// selection does not show in the result.
std::string Marked(const LineEditor& e) {
  std::string s = e.text();
  s.insert(e.CursorByte(), "|");
  return s;
}

// Drops the result of HandleKey, so a key the editor refuses goes unnoticed here; the text
// compared afterwards has to show it.
void Send(LineEditor& e, const std::vector<KeyEvent>& keys) {
  for (const KeyEvent& k : keys) e.HandleKey(k);
}

// The name becomes part of the GoogleTest name, so it must be unique and free of blanks.
struct EditCase {
  const char* name;
  const char* before;
  std::vector<KeyEvent> keys;
  const char* after;
};

class LineEditorEditing : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEditorEditing, KeysEditAtTheCursor) {
  const EditCase& c = GetParam();
  LineEditor e = At(c.before);
  Send(e, c.keys);
  EXPECT_EQ(Marked(e), c.after);
}

// "é" written as e and a combining acute accent: one character of three bytes.
#define E_ACUTE "e\xCC\x81"

// Moves and deletions take whole characters: a letter with its combining mark, a wide character,
// or a single invalid byte. Words are runs of letters in any script, and "." separates them, so
// two steps back from the end of "foo bar.baz" stop before "baz" and then before "bar". Backward
// moves stop at a word's start, forward ones at its end. Ctrl-W first skips blanks, so "foo bar  "
// becomes "foo ".
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditorEditing,
    ::testing::Values(
        EditCase{"TypeInserts", "ab|cd", {C(U'X'), C(U'Y', kShift)}, "abXY|cd"},
        EditCase{"TypeWide", "a|", {C(U'日')}, "a日|"},
        EditCase{"LeftStepsOverCombinedCharacter", "a" E_ACUTE "|", {K(Key::Left)}, "a|" E_ACUTE},
        EditCase{"RightStepsOverWideCharacter", "|日本", {K(Key::Right)}, "日|本"},
        EditCase{"CtrlBCtrlF", "ab|c", {C(U'b', kCtrl), C(U'b', kCtrl), C(U'f', kCtrl)}, "a|bc"},
        EditCase{"LeftAtStartStays", "|ab", {K(Key::Left)}, "|ab"},
        EditCase{"RightAtEndStays", "ab|", {K(Key::Right)}, "ab|"},
        EditCase{"InvalidByteIsOneCharacter",
                 "a\xff"
                 "b|",
                 {K(Key::Left), K(Key::Left)},
                 "a|\xff"
                 "b"},
        EditCase{"CtrlLeftWordStart", "foo bar.baz|", {K(Key::Left, kCtrl)}, "foo bar.|baz"},
        EditCase{"AltBTwice", "foo bar.baz|", {C(U'b', kAlt), C(U'b', kAlt)}, "foo |bar.baz"},
        EditCase{"AltLeftWordStart", "foo  bar  |", {K(Key::Left, kAlt)}, "foo  |bar  "},
        EditCase{"CtrlRightWordEnd", "|foo bar", {K(Key::Right, kCtrl)}, "foo| bar"},
        EditCase{"AltFTwice", "|foo bar", {C(U'f', kAlt), C(U'f', kAlt)}, "foo bar|"},
        EditCase{"WordsOfLettersAnyScript", "|día über", {C(U'f', kAlt)}, "día| über"},
        EditCase{"HomeEnd", "ab|cd", {K(Key::Home), C(U'1'), K(Key::End), C(U'2')}, "1abcd2|"},
        EditCase{
            "CtrlACtrlE", "ab|cd", {C(U'a', kCtrl), C(U'1'), C(U'e', kCtrl), C(U'2')}, "1abcd2|"},
        EditCase{"Backspace", "ab|c", {K(Key::Backspace)}, "a|c"},
        EditCase{"BackspaceWholeCharacter", "a" E_ACUTE "|", {K(Key::Backspace)}, "a|"},
        EditCase{"BackspaceWide", "日本|", {K(Key::Backspace)}, "日|"},
        EditCase{"BackspaceAtStart", "|ab", {K(Key::Backspace)}, "|ab"},
        EditCase{"Delete", "a|bc", {K(Key::Delete)}, "a|c"},
        EditCase{"CtrlD", "a|bc", {C(U'd', kCtrl)}, "a|c"},
        EditCase{"DeleteAtEnd", "ab|", {K(Key::Delete)}, "ab|"},
        EditCase{"CtrlW", "foo bar|", {C(U'w', kCtrl)}, "foo |"},
        EditCase{"CtrlWOverBlanks", "foo bar  |", {C(U'w', kCtrl)}, "foo |"},
        EditCase{"AltBackspace", "foo bar|", {K(Key::Backspace, kAlt)}, "foo |"},
        EditCase{"AltD", "|foo bar", {C(U'd', kAlt)}, "| bar"},
        EditCase{"CtrlK", "ab|cd", {C(U'k', kCtrl)}, "ab|"},
        EditCase{"CtrlU", "ab|cd", {C(U'u', kCtrl)}, "|cd"},
        EditCase{"TypedControlCharacterIgnored", "a|", {C(U'\x07'), C(U'\x7f')}, "a|"}),
    [](const auto& info) { return std::string(info.param.name); });

// False tells the caller that the key is still free for its own use. Ctrl-Q and Alt-Q are in the
// list because a letter with such a modifier must not be typed as plain text.
TEST(LineEditorKeys, NavigationKeysOfTheScreenAreNotTheEditors) {
  LineEditor e = At("ab|c");
  for (KeyEvent k : {K(Key::Tab), K(Key::Backtab), K(Key::Down), K(Key::Up), K(Key::Enter),
                     K(Key::Escape), K(Key::F1), C(U'q', kCtrl), C(U'q', kAlt)}) {
    EXPECT_FALSE(e.HandleKey(k)) << int(k.key);
  }
  EXPECT_EQ(Marked(e), "ab|c");
  EXPECT_FALSE(e.CanUndo());
}

// The bytes are 1 + 3 + 3 + 1 = 8 and the cells 1 + 2 + 1 + 1 = 5, for four characters. Two steps
// left pass "b" and the accented e, which leaves 4 bytes, 2 characters and 3 cells before the
// cursor.
TEST(LineEditorMeasures, BytesCharactersAndCells) {
  LineEditor e("a日" E_ACUTE "b");
  EXPECT_EQ(e.ByteLength(), 8u);
  EXPECT_EQ(e.CharacterCount(), 4);
  EXPECT_EQ(e.CellWidth(), 5);
  e.HandleKey(K(Key::Left));
  e.HandleKey(K(Key::Left));  // after 日
  EXPECT_EQ(e.CursorByte(), 4u);
  EXPECT_EQ(e.CursorCharacter(), 2);
  EXPECT_EQ(e.CursorCell(), 3);
}

TEST(LineEditorMeasures, MoveCursorToCell) {
  LineEditor e("a日b");
  // Cell 2 is the right half of 日, so the cursor goes to that character's start, byte 1. A cell
  // beyond the text gives the end, byte 5.
  const std::pair<int, size_t> cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 4}, {4, 5}, {40, 5}};
  for (auto [cell, byte] : cases) {
    e.MoveCursorToCell(cell);
    EXPECT_EQ(e.CursorByte(), byte) << "cell " << cell;
  }
}

// ---- selection ----

TEST(LineEditorSelection, ShiftExtendsAndTypingReplaces) {
  LineEditor e("abcd");
  Send(e, {K(Key::Left, kShift), K(Key::Left, kShift)});
  EXPECT_EQ(e.SelectedText(), "cd");
  // The range comes in ascending order even though the cursor, at 2, lies before the anchor at 4.
  EXPECT_EQ(e.Selection(), (ByteRange{2, 4}));
  e.HandleKey(C(U'X'));
  EXPECT_EQ(Marked(e), "abX|");
  EXPECT_FALSE(e.HasSelection());
}

TEST(LineEditorSelection, ShiftHomeEndAndWords) {
  LineEditor e = At("foo bar| baz");
  e.HandleKey(K(Key::Home, kShift));
  EXPECT_EQ(e.SelectedText(), "foo bar");
  e.HandleKey(K(Key::End, kShift));  // the anchor stays where the selection began
  EXPECT_EQ(e.SelectedText(), " baz");
  e = At("foo bar| baz");
  e.HandleKey(K(Key::Left, kCtrl | kShift));
  EXPECT_EQ(e.SelectedText(), "bar");
  // The first step brings the cursor from 4 back to the anchor at 7, where the selection is empty;
  // the second goes on to 11 and selects " baz".
  e.HandleKey(K(Key::Right, kCtrl | kShift));
  e.HandleKey(K(Key::Right, kCtrl | kShift));
  EXPECT_EQ(e.SelectedText(), " baz");
}

// With a selection, Backspace and Delete remove just that and no further character.
TEST(LineEditorSelection, DeletingKeysTakeTheSelection) {
  LineEditor e = At("ab|cd");
  e.HandleKey(K(Key::Home, kShift));
  e.HandleKey(K(Key::Backspace));
  EXPECT_EQ(Marked(e), "|cd");
  e = At("ab|cd");
  e.HandleKey(K(Key::End, kShift));
  e.HandleKey(K(Key::Delete));
  EXPECT_EQ(Marked(e), "ab|");
}

TEST(LineEditorSelection, AltASelectsAll) {
  LineEditor e = At("ab|cd");
  e.HandleKey(C(U'a', kAlt));
  EXPECT_EQ(e.SelectedText(), "abcd");
  e.HandleKey(C(U'z'));
  EXPECT_EQ(Marked(e), "z|");
}

// Left goes to the selection's start and Right to its end, not one character on from the cursor.
// In the second half the selection is bytes 0 to 2 with the cursor at 0, so Right lands on 2.
TEST(LineEditorSelection, PlainMovesCollapseTheSelection) {
  LineEditor e = At("ab|cd");
  e.HandleKey(K(Key::End, kShift));
  e.HandleKey(K(Key::Left));
  EXPECT_EQ(Marked(e), "ab|cd");
  EXPECT_FALSE(e.HasSelection());
  e.HandleKey(K(Key::End, kShift));
  e.HandleKey(K(Key::Home, kShift));
  e.HandleKey(K(Key::Right));
  EXPECT_EQ(Marked(e), "ab|cd");
}

// ---- clipboard ----

TEST(LineEditorClipboard, CopyCutAndPaste) {
  LineEditor e = At("ab|cd");
  e.HandleKey(K(Key::Right, kShift));
  e.HandleKey(C(U'c', kAlt));
  EXPECT_EQ(e.clipboard(), "c");
  EXPECT_EQ(e.text(), "abcd");
  // End also drops the selection; otherwise the paste would replace the copied "c" instead of
  // adding to the text.
  e.HandleKey(K(Key::End));
  e.HandleKey(C(U'v', kAlt));
  EXPECT_EQ(Marked(e), "abcdc|");
  e.HandleKey(K(Key::Home, kShift));
  e.HandleKey(C(U'x', kAlt));
  EXPECT_EQ(Marked(e), "|");
  EXPECT_EQ(e.clipboard(), "abcdc");
  // Ctrl-Y inserts from the same clipboard as Alt-V, and the cut text is still there to be pasted.
  e.HandleKey(C(U'y', kCtrl));
  EXPECT_EQ(Marked(e), "abcdc|");
}

TEST(LineEditorClipboard, CopyWithoutSelectionKeepsTheClipboard) {
  LineEditor e("abc");
  e.SetClipboard("kept");
  e.HandleKey(C(U'c', kAlt));
  e.HandleKey(C(U'x', kAlt));
  EXPECT_EQ(e.clipboard(), "kept");
  EXPECT_EQ(e.text(), "abc");
}

// Deleting by word or to a line end also fills the clipboard. The cursor stays where the text was
// taken out, so a yank straight after restores the line.
TEST(LineEditorClipboard, CutWordsAndLineEndsCanBeYankedBack) {
  struct Case {
    KeyEvent kill;
    const char* after;
    const char* killed;
  };
  const Case cases[] = {
      {C(U'k', kCtrl), "one |", "two three"},
      {C(U'u', kCtrl), "|two three", "one "},
      {C(U'w', kCtrl), "|two three", "one "},
      {C(U'd', kAlt), "one | three", "two"},
  };
  for (const Case& c : cases) {
    LineEditor e = At("one |two three");
    e.HandleKey(c.kill);
    EXPECT_EQ(Marked(e), c.after);
    EXPECT_EQ(e.clipboard(), c.killed);
    e.HandleKey(C(U'y', kCtrl));
    EXPECT_EQ(e.text(), "one two three") << c.killed;
  }
}

// An empty paste must not count as an edit, or the next undo would seem to do nothing.
TEST(LineEditorClipboard, EmptyClipboardPastesNothing) {
  LineEditor e("ab");
  e.HandleKey(C(U'v', kAlt));
  EXPECT_EQ(e.text(), "ab");
  EXPECT_FALSE(e.CanUndo());
}

// ---- undo and redo ----

void Type(LineEditor& e, std::u32string_view text) {
  // Sends one key event per character, so the editor groups the undo steps as it does for typing;
  // a single Insert would be one step.
  for (char32_t c : text) e.HandleKey(C(c));
}

// A blank opens a new step together with the word after it: the first undo takes " cd", the second
// "ab". Undo and Redo return false once nothing is left in their direction.
TEST(LineEditorUndo, TypingUndoesWordByWord) {
  LineEditor e;
  Type(e, U"ab cd");
  EXPECT_TRUE(e.HandleKey(C(U'z', kCtrl)));
  EXPECT_EQ(Marked(e), "ab|");
  e.HandleKey(C(U'z', kCtrl));
  EXPECT_EQ(Marked(e), "|");
  EXPECT_FALSE(e.Undo());
  e.HandleKey(C(U'z', kAlt));
  EXPECT_EQ(Marked(e), "ab|");
  e.HandleKey(C(U'z', kAlt));
  EXPECT_EQ(Marked(e), "ab cd|");
  EXPECT_FALSE(e.Redo());
}

// Ctrl-Underscore and Ctrl-Slash undo like Ctrl-Z. Redo is accepted both as z with Ctrl and Shift
// and as a capital Z with Ctrl, since the shifted key may come in either form.
TEST(LineEditorUndo, EachCommandIsAStepAndRestoresTheCursor) {
  LineEditor e = At("one |two");
  e.HandleKey(K(Key::Backspace));
  e.HandleKey(C(U'k', kCtrl));
  EXPECT_EQ(Marked(e), "one|");
  e.HandleKey(C(U'_', kCtrl));
  EXPECT_EQ(Marked(e), "one|two");
  e.HandleKey(C(U'/', kCtrl));
  EXPECT_EQ(Marked(e), "one |two");
  e.HandleKey(C(U'z', kCtrl | kShift));
  EXPECT_EQ(Marked(e), "one|two");
  e.HandleKey(C(U'Z', kCtrl));
  EXPECT_EQ(Marked(e), "one|");
}

// Without the Left in between, all three letters would be one step. Here the first undo takes "X"
// and puts the cursor back before "b", and the second takes "ab".
TEST(LineEditorUndo, MovingTheCursorEndsATypingStep) {
  LineEditor e;
  Type(e, U"ab");
  e.HandleKey(K(Key::Left));
  Type(e, U"X");
  e.Undo();
  EXPECT_EQ(Marked(e), "a|b");
  e.Undo();
  EXPECT_EQ(Marked(e), "|");
}

// The undone "ab" is given up as soon as "c" is typed, so Redo has nothing to return to and leaves
// the text alone.
TEST(LineEditorUndo, ANewEditDropsTheRedo) {
  LineEditor e;
  Type(e, U"ab");
  e.Undo();
  Type(e, U"c");
  EXPECT_FALSE(e.CanRedo());
  EXPECT_FALSE(e.Redo());
  EXPECT_EQ(e.text(), "c");
}

// At the start of the line the three deleting keys find nothing to their left, and moves are not
// edits.
TEST(LineEditorUndo, CommandsThatChangeNothingLeaveNoStep) {
  LineEditor e = At("|ab");
  Send(e, {K(Key::Backspace), C(U'u', kCtrl), C(U'w', kCtrl), K(Key::Right), K(Key::Home)});
  EXPECT_FALSE(e.CanUndo());
}

// Undo must not lead back to the text before SetText, while the clipboard belongs to the user and
// outlives the change.
TEST(LineEditorUndo, SetTextStartsAFreshHistoryAndKeepsTheClipboard) {
  LineEditor e;
  Type(e, U"x");
  e.SetClipboard("clip");
  e.SetText("new text");
  EXPECT_EQ(Marked(e), "new text|");
  EXPECT_FALSE(e.CanUndo());
  EXPECT_EQ(e.clipboard(), "clip");
}

// ---- inserted text ----

TEST(LineEditorInsert, ControlCharactersBecomeBlanks) {
  LineEditor e = At("<|>");
  // A carriage return with its line feed gives one blank, not two, and the line separator U+2028
  // counts as a break as well. The whole insertion is a single undo step. The literal is split
  // after \x1b because "e" is a hex digit.
  e.Insert(
      "a\nb\r\nc\td\x1b"
      "e\u2028f");
  EXPECT_EQ(Marked(e), "<a b c d e f|>");
  e.Undo();
  EXPECT_EQ(Marked(e), "<|>");
}

TEST(LineEditorInsert, InvalidBytesBecomeReplacementCharacters) {
  // The bad byte turns into U+FFFD, which is the three bytes EF BF BD in UTF-8; valid text passes
  // through unchanged.
  EXPECT_EQ(SanitizeLine("a\xff"
                         "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(SanitizeLine("日本"), "日本");
}

// The mark adds two bytes but no character, so the cursor ends at byte 3 behind one whole
// character.
TEST(LineEditorInsert, CombiningMarkJoinsTheCharacterBefore) {
  LineEditor e("e");
  e.Insert("\xCC\x81");
  EXPECT_EQ(e.CharacterCount(), 1);
  EXPECT_EQ(e.CursorByte(), 3u);
  // Inserted before a mark, the letter takes it: the cursor goes after the whole character.
  e.SetText("\xCC\x81");
  e.HandleKey(K(Key::Home));
  e.Insert("x");
  EXPECT_EQ(Marked(e), "x\xCC\x81|");
}

// A byte limit cuts an insertion at a character boundary and refuses a character that does
// not fit whole; the editor tells once that it did.
struct LimitCase {
  const char* name;
  const char* before;  // marked with the cursor
  size_t limit;
  std::vector<KeyEvent> keys;
  const char* insert;  // inserted after the keys, when not null
  const char* after;
  bool cut;
};

// With a limit of 5, "ab" leaves 3 bytes, so "cdefg" is cut to "cde". With 4, "c" fits but the
// two-byte é does not, and the "f" after it is dropped too although one byte is free. Replacing a
// selection frees its bytes first, so "xy" for "de" is no cut.
TEST(LineEditorLimit, KeepsTheTextWithinItsBytes) {
  const LimitCase cases[] = {
      {"PasteFits", "ab|", 5, {}, "cd", "abcd|", false},
      {"PasteIsCut", "ab|", 5, {}, "cdefg", "abcde|", true},
      {"CutBeforeAWideCharacter", "ab|", 4, {}, "c\u00e9f", "abc|", true},
      {"SelectionMakesRoom",
       "abcde|",
       5,
       {K(Key::Left, kShift), K(Key::Left, kShift)},
       "xy",
       "abcxy|",
       false},
      {"TypingAtTheLimitIsRefused", "abcd|", 4, {C('e')}, nullptr, "abcd|", true},
      {"TypingBelowTheLimit", "abc|", 4, {C('d')}, nullptr, "abcd|", false},
      {"WideCharacterTypedWhereOnlyOneByteFits", "abc|", 4, {C(U'\u00e9')}, nullptr, "abc|", true},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    LineEditor e = At(c.before);
    e.SetMaxBytes(c.limit);
    Send(e, c.keys);
    if (c.insert != nullptr) e.Insert(c.insert);
    EXPECT_EQ(Marked(e), c.after);
    EXPECT_EQ(e.TakeCut(), c.cut);
    // Reading the flag clears it, so one cut is reported a single time.
    EXPECT_FALSE(e.TakeCut()) << "told once";
  }
}

// The limit holds for typing and insertion only: SetText may go past it, and that is not reported
// as a cut.
TEST(LineEditorLimit, SetTextIsTakenWhole) {
  LineEditor e;
  e.SetMaxBytes(2);
  e.SetText("abcd");
  EXPECT_EQ(e.text(), "abcd");
  EXPECT_FALSE(e.TakeCut());
}

}  // namespace
}  // namespace tui
