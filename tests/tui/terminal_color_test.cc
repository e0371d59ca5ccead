#include "tui/terminal_color.h"

#include <gtest/gtest.h>

namespace tui {
namespace {

TEST(PaletteRgbTest, XtermDefaults) {
  struct Case {
    uint8_t index;
    RgbValue rgb;
  };
  const Case cases[] = {
      {1, {0xcd, 0, 0}},    {12, {0x5c, 0x5c, 0xff}}, {16, {0, 0, 0}},
      {165, {215, 0, 255}}, {196, {255, 0, 0}},       {231, {255, 255, 255}},
      {232, {8, 8, 8}},     {252, {208, 208, 208}},   {255, {238, 238, 238}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PaletteRgb(c.index), c.rgb) << int(c.index);
  }
}

TEST(NearestPaletteEntryTest, PicksTheClosestColourTheTerminalHas) {
  struct Case {
    RgbValue rgb;
    int colors;
    int entry;
  };
  const Case cases[] = {
      // 256 colours: the cube and the greys, never the themable system colours.
      {{0xd3, 0xd3, 0xd3}, 256, 252},  // a grey beats the cube's 188 (215,215,215)
      {{0, 0, 0}, 256, 16},
      {{255, 255, 255}, 256, 231},
      {{128, 128, 128}, 256, 244},
      {{215, 0, 255}, 256, 165},
      {{255, 165, 0}, 256, 214},
      // 16 and 8 colours: the system colours.
      {{255, 0, 0}, 16, 9},
      {{128, 128, 128}, 16, 8},
      {{215, 0, 255}, 16, 13},
      {{0xd3, 0xd3, 0xd3}, 8, 7},
      {{215, 0, 255}, 8, 5},
      {{255, 255, 0}, 8, 3},
      {{128, 128, 128}, 8, 7},  // grey stays grey, not dark yellow
      {{0, 0, 128}, 8, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NearestPaletteEntry(c.rgb, c.colors), c.entry)
        << int(c.rgb.r) << "," << int(c.rgb.g) << "," << int(c.rgb.b) << " on " << c.colors;
  }
}

TEST(TerminalColorNumberTest, ByTerminal) {
  const ColorCapabilities none{0, false}, eight{8, false}, sixteen{16, false}, full{256, false},
      direct{1 << 24, true};
  struct Case {
    Color color;
    ColorCapabilities caps;
    int number;
  };
  const Case cases[] = {
      {Color::Default(), full, -1},
      {Color::Default(), direct, -1},
      {Color::Palette(165), none, -1},
      {Color::Rgb(1, 2, 3), none, -1},
      {Color::Palette(165), full, 165},
      {Color::Palette(3), full, 3},
      {Color::Rgb(0xd3, 0xd3, 0xd3), full, 252},
      {Color::Palette(165), sixteen, 13},
      {Color::Palette(12), sixteen, 12},
      {Color::Palette(165), eight, 5},
      {Color::Palette(3), eight, 3},
      {Color::Palette(9), eight, 1},  // bright red: the nearest of the eight is red
      {Color::Rgb(0xd3, 0xd3, 0xd3), eight, 7},
      // Direct: 0-7 are the system colours, everything else a packed RGB value.
      {Color::Palette(3), direct, 3},
      {Color::Palette(165), direct, 0xD700FF},
      {Color::Palette(12), direct, 0x5C5CFF},
      {Color::Rgb(0xd3, 0xd3, 0xd3), direct, 0xD3D3D3},
      // Black would read as system colour 0: one step of blue keeps it RGB.
      {Color::Rgb(0, 0, 0), direct, 8},
      {Color::Palette(16), direct, 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TerminalColorNumber(c.color, c.caps), c.number)
        << "kind " << int(c.color.kind()) << " " << int(c.color.r()) << "," << int(c.color.g())
        << "," << int(c.color.b()) << " on " << c.caps.count << (c.caps.direct ? " direct" : "");
  }
}

}  // namespace
}  // namespace tui
