/*
 * Small value types for the look of a cell: a colour, a set of attribute bits, and a style that
 * joins two colours with such a set. They are compared by value, and the style's builder methods
 * return changed copies, so calls can be chained and the style they start from stays as it was.
 */
#pragma once

#include <cstdint>

namespace tui {

// A colour as the terminal default, an entry of the 256-colour palette, or RGB.
class Color {
 public:
  enum class Kind : uint8_t { Default, Palette, Rgb };

  constexpr Color() = default;
  static constexpr Color Default() { return Color(); }
  static constexpr Color Palette(uint8_t index) { return Color(Kind::Palette, index, 0, 0); }
  static constexpr Color Rgb(uint8_t r, uint8_t g, uint8_t b) { return Color(Kind::Rgb, r, g, b); }

  constexpr Kind kind() const { return kind_; }
  constexpr bool isDefault() const { return kind_ == Kind::Default; }
  constexpr uint8_t index() const { return a_; }  // palette entry
  constexpr uint8_t r() const { return a_; }
  constexpr uint8_t g() const { return b_; }
  constexpr uint8_t b() const { return c_; }

  constexpr bool operator==(const Color&) const = default;

 private:
  constexpr Color(Kind kind, uint8_t a, uint8_t b, uint8_t c) : kind_(kind), a_(a), b_(b), c_(c) {}
  Kind kind_ = Kind::Default;
  // A palette entry shares a_ with red, and kind_ tells them apart: Palette(5) and Rgb(5, 0, 0)
  // hold the same bytes but are unequal.
  uint8_t a_ = 0, b_ = 0, c_ = 0;
};

enum class Attr : uint8_t {
  None = 0,
  Bold = 1 << 0,
  Dim = 1 << 1,
  Italic = 1 << 2,
  Underline = 1 << 3,
  Reverse = 1 << 4,
  Blink = 1 << 5,
};
constexpr Attr operator|(Attr a, Attr b) { return Attr(uint8_t(a) | uint8_t(b)); }
constexpr Attr operator&(Attr a, Attr b) { return Attr(uint8_t(a) & uint8_t(b)); }
// One shared bit is enough when a combines several; asking for None gives false.
constexpr bool Has(Attr set, Attr a) { return (set & a) != Attr::None; }

struct Style {
  Color fg;
  Color bg;
  Attr attrs = Attr::None;

  constexpr Style Foreground(Color c) const { Style s = *this; s.fg = c; return s; }
  constexpr Style Background(Color c) const { Style s = *this; s.bg = c; return s; }
  constexpr Style With(Attr a) const { Style s = *this; s.attrs = s.attrs | a; return s; }
  constexpr bool operator==(const Style&) const = default;
};

}  // namespace tui
