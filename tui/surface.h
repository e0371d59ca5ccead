#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tui/geometry.h"
#include "tui/style.h"

namespace tui {

// One terminal cell. A wide character takes two cells: the left holds the grapheme with
// width 2, the right is a continuation with empty text and width 0. A cluster of several
// pieces (an emoji sequence, see text_width.h) takes a cell run for each piece, the later
// ones `joined` to the first: the run is drawn as one, over the cells of all its pieces.
struct Cell {
  std::string text = " ";  // one grapheme cluster or piece, never a control character
  uint8_t width = 1;
  Style style;
  bool joined = false;

  bool continuation() const { return width == 0; }
  bool operator==(const Cell&) const = default;
};

// A grid of cells: what widgets draw into and what a screen backend shows.
class Surface {
 public:
  Surface() = default;
  Surface(int width, int height) { Resize(width, height); }

  int width() const { return width_; }
  int height() const { return height_; }
  Size size() const { return {width_, height_}; }
  Rect bounds() const { return {0, 0, width_, height_}; }

  // Keeps no content: every cell becomes a blank in the default style.
  void Resize(int width, int height);
  void Clear();

  bool InBounds(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  Cell& at(int x, int y) { return cells_[size_t(y) * size_t(width_) + size_t(x)]; }
  const Cell& at(int x, int y) const { return cells_[size_t(y) * size_t(width_) + size_t(x)]; }

  // The text of row y (continuation cells contribute nothing), for tests and debugging.
  std::string RowText(int y) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Cell> cells_;
};

}  // namespace tui
