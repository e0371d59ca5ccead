#pragma once

#include <functional>
#include <string_view>

namespace tui {

// One grapheme cluster of a text as the terminal shows it. Control characters and bytes that
// are not valid UTF-8 come out as a placeholder of width 1 (`placeholder` true, `text` the
// placeholder's UTF-8), so that no text can drive the terminal: U+FFFD for each control
// character (C0, DEL, C1, U+2028, U+2029) and for each byte of an invalid sequence. A
// combining mark with no base shows on U+25CC (also a placeholder). A cluster's width is that
// of its first character; a cluster of format characters only (zero width space, joiners,
// direction marks) has width 0 and is not drawn. `text` and `source` point into the given
// text or into static storage, so they stay valid as long as the text does.
struct Grapheme {
  std::string_view text;    // what to draw
  std::string_view source;  // the bytes of the original text it stands for
  int width = 1;            // 0 (only for a cluster of nothing printable), 1 or 2 cells
  bool placeholder = false;
};

// Calls fn for each grapheme of a UTF-8 text, in order; stops when fn returns false.
void ForEachGrapheme(std::string_view utf8, const std::function<bool(const Grapheme&)>& fn);

// The number of cells the text takes.
int DisplayWidth(std::string_view utf8);

}  // namespace tui
