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
  c.text = kBlank;
  c.width = 1;
}

}  // namespace

Painter::Painter(Surface& surface, Rect clip)
    : surface_(&surface), clip_(clip.Intersect(surface.bounds())) {}

Painter Painter::Clipped(Rect r) const {
  return Painter(*surface_, clip_.Intersect(r));
}

void Painter::Unlink(int x, int y) {
  Cell& c = surface_->at(x, y);
  if (c.continuation() && x > 0 && surface_->at(x - 1, y).width == 2) {
    Blank(surface_->at(x - 1, y));
  } else if (c.width == 2 && x + 1 < surface_->width() && surface_->at(x + 1, y).continuation()) {
    Blank(surface_->at(x + 1, y));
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

int Painter::Text(int x, int y, std::string_view utf8, Style style, int maxWidth) {
  int used = 0;
  ForEachGrapheme(utf8, [&](const Grapheme& g) {
    if (g.width == 0) return true;
    if (used + g.width > maxWidth) {
      // A wide character with one cell left: that cell is blank, not half a character.
      if (used < maxWidth) {
        Place(x + used, y, kBlank, 1, style);
        ++used;
      }
      return false;
    }
    Place(x + used, y, g.text, g.width, style);
    used += g.width;
    return true;
  });
  return used;
}

void Painter::Fill(Rect r, Style style, std::string_view ch) {
  Rect area = r.Intersect(clip_);
  if (area.empty()) return;
  Grapheme g = FirstGrapheme(ch);
  for (int y = area.y; y < area.bottom(); ++y) {
    for (int x = area.x; x < area.right(); x += g.width) {
      if (g.width == 2 && x + 1 >= area.right()) {
        Place(x, y, kBlank, 1, style);
      } else {
        Place(x, y, g.text, g.width, style);
      }
    }
  }
}

void Painter::Put(int x, int y, const Cell& cell) {
  if (cell.continuation()) return;
  Grapheme g = FirstGrapheme(cell.text);
  Place(x, y, g.text, g.width, cell.style);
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

void Painter::Border(Rect r, Style style) {
  if (r.empty()) return;
  const int left = r.x, right = r.right() - 1, top = r.y, bottom = r.bottom() - 1;
  // Only the part inside the clip is walked, however large r is.
  const int x0 = std::max(left + 1, clip_.x), x1 = std::min(right, clip_.right());
  const int y0 = std::max(top + 1, clip_.y), y1 = std::min(bottom, clip_.bottom());
  if (r.height == 1) {
    for (int x = std::max(left, clip_.x); x < std::min(right + 1, clip_.right()); ++x)
      Place(x, top, "─", 1, style);
    return;
  }
  if (r.width == 1) {
    for (int y = std::max(top, clip_.y); y < std::min(bottom + 1, clip_.bottom()); ++y)
      Place(left, y, "│", 1, style);
    return;
  }
  for (int x = x0; x < x1; ++x) {
    Place(x, top, "─", 1, style);
    Place(x, bottom, "─", 1, style);
  }
  for (int y = y0; y < y1; ++y) {
    Place(left, y, "│", 1, style);
    Place(right, y, "│", 1, style);
  }
  Place(left, top, "┌", 1, style);
  Place(right, top, "┐", 1, style);
  Place(left, bottom, "└", 1, style);
  Place(right, bottom, "┘", 1, style);
}

}  // namespace tui
