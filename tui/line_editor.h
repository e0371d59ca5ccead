#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tui/event.h"

namespace tui {

// A part of the editor's text, in bytes from its start.
struct ByteRange {
  size_t begin = 0;
  size_t end = 0;
  size_t size() const { return end - begin; }
  bool empty() const { return begin == end; }
  bool operator==(const ByteRange&) const = default;
};

// One line of editable text with a cursor, a selection, a clipboard of its own and an undo
// history. It takes keys and knows nothing of drawing.
//
// Text is measured three ways, and every measure says which: bytes (positions in the UTF-8
// string), characters (grapheme clusters, what the cursor steps over) and cells (the columns
// a terminal gives the text). The cursor always stands between two characters.
//
// Keys (readline's, plus the usual text-field selection and clipboard keys):
//   printable character          insert it, replacing the selection
//   Left, Ctrl-B / Right, Ctrl-F previous / next character
//   Ctrl-Left, Alt-Left, Alt-b   start of the word before the cursor
//   Ctrl-Right, Alt-Right, Alt-f end of the word after the cursor
//   Home, Ctrl-A / End, Ctrl-E   start / end of the line
//   Shift + any of Left, Right, Ctrl-Left, Ctrl-Right, Home, End   extend the selection
//   Alt-a                        select all (Ctrl-A is readline's start of line)
//   Backspace / Delete, Ctrl-D   delete the selection, else the character before / after
//   Ctrl-W, Alt-Backspace, Ctrl-Backspace   cut the word before the cursor
//   Alt-d, Ctrl-Delete, Alt-Delete          cut the word after the cursor
//   Ctrl-K / Ctrl-U              cut to the end / the start of the line
//   Alt-c / Alt-x                copy / cut the selection
//   Alt-v, Ctrl-Y                paste the clipboard (Ctrl-Y is readline's yank)
//   Ctrl-Z, Ctrl-_ (Ctrl-/)      undo (in an Application Ctrl-Z suspends, so Ctrl-_ is left)
//   Alt-z, Ctrl-Shift-Z          redo (Ctrl-Y is taken by the yank)
// Cutting a word or part of the line puts it on the clipboard, as readline's kill does, so
// Ctrl-Y brings it back. Tab, Backtab, Up, Down, Enter, Escape and other keys are not the
// editor's: HandleKey leaves them to its caller.
class LineEditor {
 public:
  LineEditor() = default;
  explicit LineEditor(std::string text) { SetText(std::move(text)); }

  // Replaces the text; the cursor stands after it. The selection and the undo history start
  // afresh; the clipboard stays.
  void SetText(std::string text);
  const std::string& text() const { return text_; }

  // The most bytes the text may hold; none by default. An insertion that would pass it is
  // cut at a character boundary, and a character typed at the limit is not taken; either
  // way TakeCut() then tells once. A text set with SetText is taken whole.
  void SetMaxBytes(std::optional<size_t> max) { maxBytes_ = max; }
  std::optional<size_t> maxBytes() const { return maxBytes_; }
  // Whether an edit was cut or refused at the limit since the last call.
  bool TakeCut() { return std::exchange(cut_, false); }

  // ---- measures ----
  size_t ByteLength() const { return text_.size(); }
  size_t CursorByte() const { return cursor_; }
  int CharacterCount() const;
  int CursorCharacter() const;  // characters before the cursor
  int CellWidth() const;
  int CursorCell() const;  // cells before the cursor
  // The cells before a byte position (which should be a character boundary).
  int CellsBefore(size_t byte) const;

  // ---- cursor and selection ----
  // Puts the cursor before the character drawn at the given cell (after the text when the
  // cell lies beyond it) and drops the selection.
  void MoveCursorToCell(int cell);
  bool HasSelection() const { return anchor_ && *anchor_ != cursor_; }
  // The selected bytes; an empty range at the cursor when nothing is selected.
  ByteRange Selection() const;
  std::string SelectedText() const;
  void SelectAll();

  // ---- clipboard ----
  const std::string& clipboard() const { return clipboard_; }
  void SetClipboard(std::string text) { clipboard_ = std::move(text); }
  void Copy();
  void Cut();

  // ---- editing ----
  // Inserts text at the cursor, replacing the selection, as one undoable step. Control
  // characters (line breaks among them) become blanks, so the line stays one line.
  void Insert(std::string_view text);
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // Each gives false when there was nothing to undo or redo.
  bool Undo();
  bool Redo();

  // Applies an editing key; true when the key is the editor's, also when it changed nothing.
  bool HandleKey(const KeyEvent& ev);

 private:
  struct State {
    std::string text;
    size_t cursor = 0;
    std::optional<size_t> anchor;
  };
  enum class LastEdit { None, Typing };

  State Snapshot() const { return State{text_, cursor_, anchor_}; }
  void Restore(State s);
  // The part of an insertion that fits in place of the range, cut at a character boundary
  // when the limit asks for it.
  std::string_view Fitting(std::string_view insert, ByteRange replaced);
  // Starts an undoable change; typing continues the step of the characters typed before it,
  // until a blank starts a new word.
  void BeginEdit(bool typing, bool blank = false);
  void ReplaceRange(ByteRange r, std::string_view with);
  // Removes a range into the clipboard (readline's kill).
  void Kill(ByteRange r);
  void DeleteSelectionOr(ByteRange fallback);
  void Type(char32_t ch);
  void Paste();
  void MoveCursor(size_t to, bool extend);
  bool RuneKey(const KeyEvent& ev);

  // Character boundaries around a byte position.
  size_t PreviousCharacter(size_t pos) const;
  size_t NextCharacter(size_t pos) const;
  size_t PreviousWordStart(size_t pos) const;
  size_t NextWordEnd(size_t pos) const;

  std::string text_;
  size_t cursor_ = 0;
  // The other end of the selection, while one is being made.
  std::optional<size_t> anchor_;
  std::string clipboard_;
  std::vector<State> undo_;
  std::vector<State> redo_;
  LastEdit lastEdit_ = LastEdit::None;
  bool lastTypedBlank_ = false;
  std::optional<size_t> maxBytes_;
  bool cut_ = false;
};

// A text made fit for one line: control characters become blanks (a CR LF pair one blank)
// and bytes that are not UTF-8 become U+FFFD.
std::string SanitizeLine(std::string_view text);

}  // namespace tui
