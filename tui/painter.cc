#include "tui/painter.h"

#include <algorithm>

#include "tui/text_width.h"

namespace tui {
namespace {

constexpr std::string_view kBlank = " ";

// The first grapheme of a text, made safe to put in one cell; a blank when it has nothing to
// draw.
Grapheme FirstGrapheme(std::string_view text) {
  Grapheme first{kBlank, kBlank, 1, false};
  ForEachGrapheme(text, [&](const Grapheme& g) {
    if (g.width > 0) first = g;
    return false;
  });
  return first;
}

// A blank that keeps the colours of the cell it replaces, so a broken wide character leaves
// no visible hole in a coloured row.
void Blank(Cell& c) {
  c = Cell{std::string(kBlank), 1, c.style};
}

}  // namespace

Painter::Painter(Surface& surface, Rect clip)
    : surface_(&surface), clip_(clip.Intersect(surface.bounds())) {}

Painter Painter::Clipped(Rect r) const {
  return Painter(*surface_, clip_.Intersect(r));
}

void Painter::Unlink(int x, int y) {
  // The run of cells that one thing on screen takes: a character and its continuation, or
  // the pieces of an emoji sequence.
  int start = x;
  while (start > 0 && (surface_->at(start, y).continuation() || surface_->at(start, y).joined)) {
    --start;
  }
  int end = x + 1;
  while (end < surface_->width() &&
         (surface_->at(end, y).continuation() || surface_->at(end, y).joined)) {
    ++end;
  }
  if (end - start <= 1) return;
  for (int cx = start; cx < end; ++cx) {
    if (cx == x) continue;
    Blank(surface_->at(cx, y));
  }
}

void Painter::Place(int x, int y, std::string_view text, int width, Style style) {
  if (y < clip_.y || y >= clip_.bottom()) return;
  auto inside = [&](int cx) { return cx >= clip_.x && cx < clip_.right(); };
  if (width == 2) {
    bool left = inside(x), right = inside(x + 1);
    if (left && right) {
      Unlink(x, y);
      Unlink(x + 1, y);
      surface_->at(x, y) = Cell{std::string(text), 2, style};
      surface_->at(x + 1, y) = Cell{std::string(), 0, style};
      return;
    }
    // Half a wide character cannot be drawn: the visible half becomes a blank.
    if (left) Place(x, y, kBlank, 1, style);
    if (right) Place(x + 1, y, kBlank, 1, style);
    return;
  }
  if (!inside(x)) return;
  Unlink(x, y);
  surface_->at(x, y) = Cell{std::string(text), 1, style};
}

void Painter::PlacePieces(int x, int y, const Grapheme& g, Style style) {
  if (y < clip_.y || y >= clip_.bottom()) return;
  // Blank first, so that no piece placed below is taken for part of an old run.
  for (int cx = std::max(x, clip_.x); cx < std::min(x + g.width, clip_.right()); ++cx) {
    Place(cx, y, kBlank, 1, style);
  }
  if (x < clip_.x || x + g.width > clip_.right()) return;
  int at = x;
  ForEachPiece(g, [&](std::string_view text, int width) {
    surface_->at(at, y) = Cell{std::string(text), uint8_t(width), style, at > x};
    if (width == 2) surface_->at(at + 1, y) = Cell{std::string(), 0, style};
    at += width;
  });
}

int Painter::Text(int x, int y, std::string_view utf8, Style style, int maxWidth) {
  int used = 0;
  ForEachGrapheme(utf8, [&](const Grapheme& g) {
    if (g.width == 0) return true;
    if (used + g.width > maxWidth) {
      // A wide character with one cell left: that cell is blank, not half a character; so
      // are the cells left for an emoji sequence that does not fit.
      for (; used < maxWidth; ++used) Place(x + used, y, kBlank, 1, style);
      return false;
    }
    if (g.pieces > 1) {
      PlacePieces(x + used, y, g, style);
    } else {
      Place(x + used, y, g.text, g.width, style);
    }
    used += g.width;
    return true;
  });
  return used;
}

int Painter::CutText(int x, int y, std::string_view utf8, Style style, int width) {
  if (width <= 0) return 0;
  if (DisplayWidth(utf8) <= width) return Text(x, y, utf8, style, width);
  int used = Text(x, y, utf8, style, width - 1);
  return used + Text(x + used, y, "…", style, 1);
}

void Painter::Fill(Rect r, Style style, std::string_view ch) {
  Rect area = r.Intersect(clip_);
  if (area.empty()) return;
  Grapheme g = FirstGrapheme(ch);
  for (int y = area.y; y < area.bottom(); ++y) {
    for (int x = area.x; x < area.right();) {
      if (x + g.width > area.right()) {
        Place(x++, y, kBlank, 1, style);
      } else if (g.pieces > 1) {
        PlacePieces(x, y, g, style);
        x += g.width;
      } else {
        Place(x, y, g.text, g.width, style);
        x += g.width;
      }
    }
  }
}

void Painter::Put(int x, int y, const Cell& cell) {
  if (cell.continuation()) return;
  Grapheme g = FirstGrapheme(cell.text);
  if (g.pieces > 1) {
    PlacePieces(x, y, g, cell.style);
  } else {
    Place(x, y, g.text, g.width, cell.style);
  }
}

void Painter::Restyle(Rect r, Style style) {
  Rect area = r.Intersect(clip_);
  for (int y = area.y; y < area.bottom(); ++y) {
    for (int x = area.x; x < area.right(); ++x) {
      Cell& c = surface_->at(x, y);
      c.style = style;
      // A wide character is one thing on screen: its two halves keep one style.
      if (c.width == 2 && x + 1 < surface_->width()) surface_->at(x + 1, y).style = style;
    }
  }
}

void Painter::Border(Rect r, Style style, BorderLines lines) {
  if (r.empty()) return;
  const bool twin = lines == BorderLines::Double;
  const std::string_view across = twin ? "═" : "─", down = twin ? "║" : "│";
  const int left = r.x, right = r.right() - 1, top = r.y, bottom = r.bottom() - 1;
  // Only the part inside the clip is walked, however large r is.
  const int x0 = std::max(left + 1, clip_.x), x1 = std::min(right, clip_.right());
  const int y0 = std::max(top + 1, clip_.y), y1 = std::min(bottom, clip_.bottom());
  if (r.height == 1) {
    for (int x = std::max(left, clip_.x); x < std::min(right + 1, clip_.right()); ++x)
      Place(x, top, across, 1, style);
    return;
  }
  if (r.width == 1) {
    for (int y = std::max(top, clip_.y); y < std::min(bottom + 1, clip_.bottom()); ++y)
      Place(left, y, down, 1, style);
    return;
  }
  for (int x = x0; x < x1; ++x) {
    Place(x, top, across, 1, style);
    Place(x, bottom, across, 1, style);
  }
  for (int y = y0; y < y1; ++y) {
    Place(left, y, down, 1, style);
    Place(right, y, down, 1, style);
  }
  Place(left, top, twin ? "╔" : "┌", 1, style);
  Place(right, top, twin ? "╗" : "┐", 1, style);
  Place(left, bottom, twin ? "╚" : "└", 1, style);
  Place(right, bottom, twin ? "╝" : "┘", 1, style);
}

}  // namespace tui
