#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace tvk::test {

// A colour as a terminal emulator holds it: the default, a palette entry, or RGB.
struct TermColor {
  enum class Kind : uint8_t { Default, Palette, Rgb };
  Kind kind = Kind::Default;
  uint8_t index = 0;            // Palette
  uint8_t r = 0, g = 0, b = 0;  // Rgb

  static TermColor Default() { return {}; }
  static TermColor Palette(uint8_t i) { return {Kind::Palette, i, 0, 0, 0}; }
  static TermColor Rgb(uint8_t r, uint8_t g, uint8_t b) { return {Kind::Rgb, 0, r, g, b}; }
  bool operator==(const TermColor&) const = default;
};
// "default", "palette 165", "rgb #D3D3D3": what a failed comparison prints.
std::ostream& operator<<(std::ostream& os, const TermColor& c);

// One cell of the emulated screen. The right half of a wide character has empty text and
// width 0; an empty cell reads as a blank.
struct ScreenCell {
  std::string text = " ";
  int width = 1;
  TermColor fg;
  TermColor bg;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool reverse = false;

  bool continuation() const { return width == 0; }
};

}  // namespace tvk::test
