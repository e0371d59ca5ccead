/*
 * Edits one line of UTF-8 text with a cursor, a selection, a clipboard and undo by whole
 * snapshots. Positions are byte offsets, but the cursor steps over graphemes, which Characters
 * splits afresh from text_ when boundaries are needed. HandleKey passes character keys to RuneKey,
 * and both work through the same small moves and edits. An edit must call BeginEdit, which saves
 * the old state, before ReplaceRange, which changes the text and drops the selection. The
 * selection lies between anchor_ and cursor_, in either order.
 */
#include "tui/line_editor.h"

#include <utf8proc.h>

#include <algorithm>

#include "tui/text_width.h"

namespace tui {

namespace {

// One character of the text as the cursor steps over it.
struct Character {
  // Byte offsets into the text, with end one past the last byte; width is in cells.
  size_t begin = 0;
  size_t end = 0;
  int width = 0;
  bool word = false;  // a letter, digit or underscore starts it
};

// Looks at the first code point only, so a letter followed by combining marks still counts as a
// letter. Empty or invalid input does not.
bool IsWordStart(std::string_view source) {
  utf8proc_int32_t cp = -1;
  if (utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(source.data()),
                       utf8proc_ssize_t(source.size()), &cp) <= 0) {
    return false;
  }
  if (cp == '_') return true;
  switch (utf8proc_category(cp)) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
      return true;
    default:
      return false;
  }
}

std::vector<Character> Characters(const std::string& text) {
  std::vector<Character> out;
  ForEachGrapheme(text, [&](const Grapheme& g) {
    // The offset is a pointer difference, so the graphemes must be views into this very string and
    // not into a copy.
    size_t begin = size_t(g.source.data() - text.data());
    out.push_back(Character{begin, begin + g.source.size(), g.width,
                            !g.placeholder && IsWordStart(g.source)});
    return true;
  });
  return out;
}

// The index of the first character that ends after pos.
size_t CharacterAt(const std::vector<Character>& chars, size_t pos) {
  // A binary search, which relies on the ends being in ascending order. With characters at 0-1,
  // 1-3 and 3-4, both pos 1 and pos 2 give index 1, and pos 4 gives 3, the size.
  return size_t(std::upper_bound(chars.begin(), chars.end(), pos,
                                 [](size_t p, const Character& c) { return p < c.end; }) -
                chars.begin());
}

// Also the line and paragraph separators, which some terminals take as a line break.
bool IsControl(utf8proc_int32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x2028 || cp == 0x2029;
}

void AppendUtf8(std::string& out, utf8proc_int32_t cp) {
  utf8proc_uint8_t buf[4];
  utf8proc_ssize_t n = utf8proc_encode_char(cp, buf);
  out.append(reinterpret_cast<const char*>(buf), size_t(n));
}

}  // namespace

// Makes text fit for one line: control characters become blanks, and each byte that cannot be
// decoded becomes U+FFFD. That character takes three bytes, so the result can be longer than the
// input; Insert therefore measures against the limit only afterwards.
std::string SanitizeLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  size_t i = 0;
  while (i < text.size()) {
    utf8proc_int32_t cp = -1;
    utf8proc_ssize_t n = utf8proc_iterate(bytes + i, utf8proc_ssize_t(text.size() - i), &cp);
    if (n <= 0) {
      AppendUtf8(out, 0xFFFD);
      ++i;
      continue;
    }
    i += size_t(n);
    // Only the CR is dropped here; the LF becomes the blank on the next round.
    if (cp == '\r' && i < text.size() && text[i] == '\n') continue;  // CR LF: one blank
    if (IsControl(cp)) {
      out.push_back(' ');
    } else {
      AppendUtf8(out, cp);
    }
  }
  return out;
}

// Drops both histories, so Undo cannot bring back the text from before the call. The clipboard
// stays.
void LineEditor::SetText(std::string text) {
  text_ = std::move(text);
  cursor_ = text_.size();
  anchor_.reset();
  undo_.clear();
  redo_.clear();
  lastEdit_ = LastEdit::None;
}

int LineEditor::CharacterCount() const {
  return int(Characters(text_).size());
}

int LineEditor::CursorCharacter() const {
  std::vector<Character> chars = Characters(text_);
  return int(CharacterAt(chars, cursor_));
}

int LineEditor::CellWidth() const {
  return DisplayWidth(text_);
}

int LineEditor::CursorCell() const {
  return CellsBefore(cursor_);
}

int LineEditor::CellsBefore(size_t byte) const {
  int cells = 0;
  for (const Character& c : Characters(text_)) {
    // A character counts only when it ends at or before the offset, so an offset inside one gives
    // its left edge.
    if (c.end > byte) break;
    cells += c.width;
  }
  return cells;
}

// Puts the cursor before the character that covers the cell. With widths 1, 2, 1, cell 2 is the
// right half of the wide character and gives its start. A cell past the end gives the end of the
// text, a negative one the start.
void LineEditor::MoveCursorToCell(int cell) {
  size_t to = text_.size();
  int x = 0;
  for (const Character& c : Characters(text_)) {
    if (x + c.width > cell) {
      to = c.begin;
      break;
    }
    x += c.width;
  }
  cursor_ = to;
  anchor_.reset();
  lastEdit_ = LastEdit::None;
}

// Without a selection this is an empty range at the cursor, so Insert and Type can use one call
// both to insert and to replace.
ByteRange LineEditor::Selection() const {
  if (!HasSelection()) return ByteRange{cursor_, cursor_};
  return ByteRange{std::min(*anchor_, cursor_), std::max(*anchor_, cursor_)};
}

std::string LineEditor::SelectedText() const {
  ByteRange r = Selection();
  return text_.substr(r.begin, r.size());
}

void LineEditor::SelectAll() {
  anchor_ = 0;
  cursor_ = text_.size();
}

void LineEditor::Copy() {
  if (HasSelection()) clipboard_ = SelectedText();
}

void LineEditor::Cut() {
  if (HasSelection()) Kill(Selection());
}

void LineEditor::Insert(std::string_view text) {
  // The fitting part is a view into this string, which must live until ReplaceRange has copied it.
  std::string clean = SanitizeLine(text);
  std::string_view fitting = Fitting(clean, Selection());
  // An empty insertion over a selection goes on, because it deletes the selection. Without one it
  // would only add an undo step that changes nothing.
  if (fitting.empty() && !HasSelection()) return;
  BeginEdit(false);
  ReplaceRange(Selection(), fitting);
}

// Gives the part of the insertion that the byte limit leaves room for, counting the replaced range
// as free. With a limit of 10, 8 bytes of text and 2 of them selected, the room is 4. When
// something is left out, cut_ is set for the caller to find.
std::string_view LineEditor::Fitting(std::string_view insert, ByteRange replaced) {
  if (!maxBytes_) return insert;
  const size_t kept = text_.size() - replaced.size();
  // The comparison keeps the unsigned subtraction from wrapping when the text is already at or
  // over the limit.
  const size_t room = kept < *maxBytes_ ? *maxBytes_ - kept : 0;
  if (insert.size() <= room) return insert;
  cut_ = true;
  // Back to the start of the character that does not fit whole (UTF-8 continuation bytes
  // are 10xxxxxx).
  size_t end = room;
  while (end > 0 && (static_cast<unsigned char>(insert[end]) & 0xc0) == 0x80) --end;
  // With room 3, "abé" (4 bytes) would be split inside the é; end steps back from 3 to 2 and
  // leaves "ab".
  return insert.substr(0, end);
}

bool LineEditor::Undo() {
  if (undo_.empty()) return false;
  // The present state goes to the other history before it is overwritten, which is what lets Redo
  // return to it. Redo does the same the other way round.
  redo_.push_back(Snapshot());
  Restore(std::move(undo_.back()));
  undo_.pop_back();
  return true;
}

bool LineEditor::Redo() {
  if (redo_.empty()) return false;
  undo_.push_back(Snapshot());
  Restore(std::move(redo_.back()));
  redo_.pop_back();
  return true;
}

void LineEditor::Restore(State s) {
  text_ = std::move(s.text);
  cursor_ = s.cursor;
  anchor_ = s.anchor;
  // Typing after an undo or redo starts a step of its own.
  lastEdit_ = LastEdit::None;
}

// Saves the state for Undo unless this edit carries on a run of typing. A blank after a non-blank
// starts a new step: after typing "ab cd", the first Undo leaves "ab" and the second an empty
// line. Any edit clears the redo history, whose states no longer follow from the text.
void LineEditor::BeginEdit(bool typing, bool blank) {
  bool continues =
      typing && lastEdit_ == LastEdit::Typing && !HasSelection() && !(blank && !lastTypedBlank_);
  if (!continues) undo_.push_back(Snapshot());
  redo_.clear();
  lastEdit_ = typing ? LastEdit::Typing : LastEdit::None;
  lastTypedBlank_ = blank;
}

void LineEditor::ReplaceRange(ByteRange r, std::string_view with) {
  text_.replace(r.begin, r.size(), with);
  size_t pos = r.begin + with.size();
  // The anchor is an offset into the old text and may mean nothing in the new one.
  anchor_.reset();
  // An insertion can join the characters around it (a combining mark after a letter): keep
  // the cursor on a character boundary.
  std::vector<Character> chars = Characters(text_);
  size_t i = CharacterAt(chars, pos);
  // Typing "e" in front of a lone combining acute (2 bytes) gives pos 1 inside a character that
  // spans 0-3, so the cursor goes to 3.
  cursor_ = (i < chars.size() && chars[i].begin < pos) ? chars[i].end : pos;
}

// Deletes a range and keeps it in the clipboard, unlike DeleteSelectionOr, which leaves the
// clipboard alone. An empty range returns early, so it neither wipes the clipboard nor adds an
// undo step.
void LineEditor::Kill(ByteRange r) {
  if (r.empty()) return;
  clipboard_ = text_.substr(r.begin, r.size());
  BeginEdit(false);
  ReplaceRange(r, "");
}

void LineEditor::DeleteSelectionOr(ByteRange fallback) {
  ByteRange r = HasSelection() ? Selection() : fallback;
  if (r.empty()) return;
  BeginEdit(false);
  ReplaceRange(r, "");
}

// Takes a character whole or not at all, and needs a valid code point, which RuneKey checks. The
// room is tested before BeginEdit so that a refused character leaves the history and the selection
// as they were.
void LineEditor::Type(char32_t ch) {
  std::string utf8;
  AppendUtf8(utf8, utf8proc_int32_t(ch));
  if (Fitting(utf8, Selection()).size() < utf8.size()) return;
  BeginEdit(true, ch == U' ');
  ReplaceRange(Selection(), utf8);
}

void LineEditor::Paste() {
  if (clipboard_.empty()) return;
  Insert(clipboard_);
}

// The first extending move sets the anchor and later ones keep it: from 3, two Shift-Right steps
// over one-byte characters select 3 to 5. A plain move drops the selection.
void LineEditor::MoveCursor(size_t to, bool extend) {
  if (extend) {
    if (!anchor_) anchor_ = cursor_;
  } else {
    anchor_.reset();
  }
  cursor_ = to;
}

size_t LineEditor::PreviousCharacter(size_t pos) const {
  std::vector<Character> chars = Characters(text_);
  size_t i = CharacterAt(chars, pos);
  // From inside a character, go to its own start, not to the one before.
  if (i < chars.size() && chars[i].begin < pos) return chars[i].begin;
  return i == 0 ? 0 : chars[i - 1].begin;
}

size_t LineEditor::NextCharacter(size_t pos) const {
  std::vector<Character> chars = Characters(text_);
  size_t i = CharacterAt(chars, pos);
  return i < chars.size() ? chars[i].end : text_.size();
}

// Skips back over what is not a word, then over the word. In "foo, bar", offset 8 gives 5, and 5
// gives 0.
size_t LineEditor::PreviousWordStart(size_t pos) const {
  std::vector<Character> chars = Characters(text_);
  size_t i = CharacterAt(chars, pos);  // characters [0, i) lie before the cursor
  while (i > 0 && !chars[i - 1].word) --i;
  while (i > 0 && chars[i - 1].word) --i;
  return i < chars.size() ? chars[i].begin : text_.size();
}

// The mirror of PreviousWordStart: in "foo, bar", offset 3 passes the comma and the blank and
// gives 8. The 0 at the end is reached only when the text is empty.
size_t LineEditor::NextWordEnd(size_t pos) const {
  std::vector<Character> chars = Characters(text_);
  size_t i = CharacterAt(chars, pos);
  while (i < chars.size() && !chars[i].word) ++i;
  while (i < chars.size() && chars[i].word) ++i;
  return i > 0 ? chars[i - 1].end : 0;
}

bool LineEditor::HandleKey(const KeyEvent& ev) {
  const bool shift = Has(ev.mods, Mod::Shift);
  const bool ctrl = Has(ev.mods, Mod::Ctrl);
  const bool alt = Has(ev.mods, Mod::Alt);
  if (ev.key == Key::Rune) return RuneKey(ev);
  // Any key but a typed character ends a run of typing for the undo history.
  LastEdit last = lastEdit_;
  lastEdit_ = LastEdit::None;
  ByteRange sel = Selection();
  switch (ev.key) {
    case Key::Left:
      if (ctrl || alt) {
        MoveCursor(PreviousWordStart(cursor_), shift);
      } else if (!shift && HasSelection()) {
        // A plain arrow goes to the edge of the selection without stepping any further.
        MoveCursor(sel.begin, false);
      } else {
        MoveCursor(PreviousCharacter(cursor_), shift);
      }
      return true;
    case Key::Right:
      if (ctrl || alt) {
        MoveCursor(NextWordEnd(cursor_), shift);
      } else if (!shift && HasSelection()) {
        MoveCursor(sel.end, false);
      } else {
        MoveCursor(NextCharacter(cursor_), shift);
      }
      return true;
    case Key::Home:
      MoveCursor(0, shift);
      return true;
    case Key::End:
      MoveCursor(text_.size(), shift);
      return true;
    case Key::Backspace:
      if (ctrl || alt) {
        Kill(ByteRange{PreviousWordStart(cursor_), cursor_});
      } else {
        DeleteSelectionOr(ByteRange{PreviousCharacter(cursor_), cursor_});
      }
      return true;
    case Key::Delete:
      if (ctrl || alt) {
        Kill(ByteRange{cursor_, NextWordEnd(cursor_)});
      } else {
        DeleteSelectionOr(ByteRange{cursor_, NextCharacter(cursor_)});
      }
      return true;
    default:
      // The key changed nothing, so a run of typing may go on after it.
      lastEdit_ = last;
      return false;
  }
}

bool LineEditor::RuneKey(const KeyEvent& ev) {
  const bool shift = Has(ev.mods, Mod::Shift);
  const bool ctrl = Has(ev.mods, Mod::Ctrl);
  const bool alt = Has(ev.mods, Mod::Alt);
  char32_t ch = ev.ch;
  if (!ctrl && !alt) {
    // Refuses what cannot be encoded or would break the single line, before Type encodes it.
    if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF) || IsControl(utf8proc_int32_t(ch))) {
      return false;
    }
    Type(ch);
    return true;
  }
  if (ctrl && alt) return false;
  LastEdit last = lastEdit_;
  lastEdit_ = LastEdit::None;
  if (ctrl) {
    switch (ch) {
      case U'a':
        MoveCursor(0, false);
        return true;
      case U'e':
        MoveCursor(text_.size(), false);
        return true;
      case U'b':
        MoveCursor(HasSelection() ? Selection().begin : PreviousCharacter(cursor_), false);
        return true;
      case U'f':
        MoveCursor(HasSelection() ? Selection().end : NextCharacter(cursor_), false);
        return true;
      case U'd':
        DeleteSelectionOr(ByteRange{cursor_, NextCharacter(cursor_)});
        return true;
      case U'k':
        // Dropped before Kill so that the selection goes even when there is nothing to delete, and
        // so that the saved undo state has none.
        anchor_.reset();
        Kill(ByteRange{cursor_, text_.size()});
        return true;
      case U'u':
        anchor_.reset();
        Kill(ByteRange{0, cursor_});
        return true;
      case U'w':
        anchor_.reset();
        Kill(ByteRange{PreviousWordStart(cursor_), cursor_});
        return true;
      case U'y':
        Paste();
        return true;
      case U'z':
        // Redo can arrive as a small z with Shift or as a capital Z, so both are taken.
        if (shift) {
          Redo();
        } else {
          Undo();
        }
        return true;
      case U'Z':
        Redo();
        return true;
      case U'_':
      case U'/':
      case U'7':
        Undo();
        return true;
      default:
        break;
    }
  } else {
    switch (ch) {
      case U'b':
        MoveCursor(PreviousWordStart(cursor_), false);
        return true;
      case U'f':
        MoveCursor(NextWordEnd(cursor_), false);
        return true;
      case U'd':
        anchor_.reset();
        Kill(ByteRange{cursor_, NextWordEnd(cursor_)});
        return true;
      case U'a':
        SelectAll();
        return true;
      case U'c':
        Copy();
        return true;
      case U'x':
        Cut();
        return true;
      // InputField::OnKey names this key and Ctrl-y as its paste keys. Another key that pastes
      // must be added there as well, or its text goes around the accept function and the cut
      // report.
      case U'v':
        Paste();
        return true;
      case U'z':
        Redo();
        return true;
      default:
        break;
    }
  }
  lastEdit_ = last;
  return false;
}

}  // namespace tui
