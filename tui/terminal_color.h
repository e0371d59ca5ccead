#pragma once

#include <cstdint>

#include "tui/style.h"

namespace tui {

// What a terminal can show: how many colours it has and whether it reads colour numbers of 8
// and above as 24-bit RGB values (as "direct" terminal types do) instead of palette entries.
struct ColorCapabilities {
  int count = 0;  // 0 when the terminal has no colours
  bool direct = false;
};

struct RgbValue {
  uint8_t r = 0, g = 0, b = 0;
  constexpr bool operator==(const RgbValue&) const = default;
};

// The colour xterm shows for a palette entry: the 16 system colours, the 6x6x6 cube and the
// 24 greys. Terminals let users change the first 16; these are xterm's defaults.
RgbValue PaletteRgb(uint8_t index);

// The palette entry that looks closest to an RGB value (nearest in CIE L*a*b*) among the
// colours the terminal has: the cube and the greys on a 256-colour terminal (the system
// colours are left out, their look depends on the user's theme), the system colours on a
// terminal with 8 or 16.
uint8_t NearestPaletteEntry(RgbValue rgb, int colorCount);

// The colour number to hand to the curses library for a colour: -1 for the terminal's
// default, else a palette entry the terminal has, or on a direct terminal an RGB value
// packed as 0xRRGGBB.
int TerminalColorNumber(Color color, const ColorCapabilities& caps);

}  // namespace tui
