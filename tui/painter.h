#pragma once

#include <climits>
#include <cstdint>
#include <string_view>

#include "tui/geometry.h"
#include "tui/surface.h"
#include "tui/text_width.h"

namespace tui {

// The lines of a box border: single (┌─┐) or double (╔═╗).
enum class BorderLines : uint8_t { Single, Double };

// Draws into a Surface, clipped to a rectangle. Every text goes through the same safety:
// control characters and bytes that are not valid UTF-8 show as a visible placeholder, so
// no text can send a control sequence to the terminal; widths come from utf8proc (wide
// characters take two cells, combining marks join their base); a wide character or an emoji
// sequence that does not fit before the clip's right edge (or maxWidth) is not partly drawn.
class Painter {
 public:
  Painter(Surface& surface, Rect clip);
  explicit Painter(Surface& surface) : Painter(surface, surface.bounds()) {}

  Rect clip() const { return clip_; }
  // A painter for the part of r inside this clip.
  Painter Clipped(Rect r) const;

  // Writes text from (x, y), using at most maxWidth cells; gives the cells used. The count
  // ignores the clip (cells left or right of it count too), so a caller can place pieces of
  // text one after another with x += Text(...). A wide character that would pass maxWidth
  // leaves a blank in its place.
  int Text(int x, int y, std::string_view utf8, Style style, int maxWidth = INT_MAX);
  // As Text, in at most `width` cells; a text that needs more is cut a cell earlier and ends
  // in "…", so that the reader sees there is more.
  int CutText(int x, int y, std::string_view utf8, Style style, int width);
  // Fills r (clipped) with a character in a style.
  void Fill(Rect r, Style style, std::string_view ch = " ");
  // Sets one cell (clipped); a wide cell also writes its continuation. The cell's width comes
  // from its text (its first grapheme, made safe); a continuation cell is ignored. A wide
  // cell cut by the clip is drawn as a blank, and a wide character that is partly
  // overwritten loses its other half too (it becomes a blank in its own style).
  void Put(int x, int y, const Cell& cell);
  // Changes only the colours and attributes of the cells in r (clipped).
  void Restyle(Rect r, Style style);
  // A box border (UTF-8 box drawing characters) along r's edges.
  void Border(Rect r, Style style, BorderLines lines = BorderLines::Single);

  Surface& surface() { return *surface_; }

 private:
  // Writes a grapheme of the given width at (x, y) within the clip.
  void Place(int x, int y, std::string_view text, int width, Style style);
  // Writes a cluster of several pieces at (x, y): whole when it fits in the clip, otherwise
  // blanks in its visible cells.
  void PlacePieces(int x, int y, const Grapheme& g, Style style);
  // Before the cell at (x, y) is overwritten: blanks the other half of a wide character it
  // belongs to, and the rest of an emoji sequence, so no part of one is left behind.
  void Unlink(int x, int y);

  Surface* surface_;
  Rect clip_;
};

}  // namespace tui
