#pragma once

#include <functional>
#include <string_view>

namespace tui {

// One grapheme cluster of a text as the terminal shows it. Control characters and bytes that
// are not valid UTF-8 come out as a placeholder of width 1 (`placeholder` true, `text` the
// placeholder's UTF-8), so that no text can drive the terminal: a blank for a tab, U+FFFD for
// each other control character (C0, DEL, C1, U+2028, U+2029) and for each byte of an invalid
// sequence. A combining mark with no base shows on U+25CC (also a placeholder). A cluster of
// format characters only (zero width space, joiners, direction marks) has width 0 and is not
// drawn. `text` and `source` point into the given text or into static storage, so they stay
// valid as long as the text does.
//
// A cluster takes the cells of its pieces (see ForEachPiece): mostly one piece, as wide as its
// first character, with the marks and selectors after it riding on it; an emoji sequence
// (joined by zero width joiners, with a skin tone, or a flag's two letters) has a piece for
// each emoji, since terminals differ there: some draw the sequence as one glyph, others
// glyph by glyph, and the cells of all its pieces hold it either way.
struct Grapheme {
  std::string_view text;    // what to draw
  std::string_view source;  // the bytes of the original text it stands for
  int width = 1;            // cells: 0 only for a cluster of nothing printable
  bool placeholder = false;
  int pieces = 1;
};

// Calls fn for each grapheme of a UTF-8 text, in order; stops when fn returns false.
void ForEachGrapheme(std::string_view utf8, const std::function<bool(const Grapheme&)>& fn);

// Calls fn for each piece of a cluster, in order, with its text and width (1 or 2): a piece
// starts at the cluster's first character and at every wide character or regional indicator
// after it. The widths add up to the cluster's.
void ForEachPiece(const Grapheme& g, const std::function<void(std::string_view, int)>& fn);

// The number of cells the text takes.
int DisplayWidth(std::string_view utf8);

}  // namespace tui
