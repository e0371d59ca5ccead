#include "tui/terminal_color.h"

#include <algorithm>
#include <array>
#include <climits>

namespace tui {
namespace {

constexpr std::array<RgbValue, 16> kSystemColors = {{
    {0x00, 0x00, 0x00},
    {0xcd, 0x00, 0x00},
    {0x00, 0xcd, 0x00},
    {0xcd, 0xcd, 0x00},
    {0x00, 0x00, 0xee},
    {0xcd, 0x00, 0xcd},
    {0x00, 0xcd, 0xcd},
    {0xe5, 0xe5, 0xe5},
    {0x7f, 0x7f, 0x7f},
    {0xff, 0x00, 0x00},
    {0x00, 0xff, 0x00},
    {0xff, 0xff, 0x00},
    {0x5c, 0x5c, 0xff},
    {0xff, 0x00, 0xff},
    {0x00, 0xff, 0xff},
    {0xff, 0xff, 0xff},
}};

// The six intensities of each axis of the colour cube.
constexpr std::array<uint8_t, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

int DistanceSquared(RgbValue a, RgbValue b) {
  int dr = int(a.r) - int(b.r), dg = int(a.g) - int(b.g), db = int(a.b) - int(b.b);
  return dr * dr + dg * dg + db * db;
}

// The nearest of the entries [first, last]; the lower entry wins a tie.
uint8_t NearestIn(RgbValue rgb, int first, int last) {
  int best = first, bestDistance = INT_MAX;
  for (int i = first; i <= last; ++i) {
    int d = DistanceSquared(rgb, PaletteRgb(uint8_t(i)));
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return uint8_t(best);
}

// A direct terminal takes the numbers 0 to 7 as its system colours, so a packed RGB value
// that small would come out in the user's theme colours: nudge it to the nearly identical 8.
int PackRgb(RgbValue rgb) {
  int packed = (int(rgb.r) << 16) | (int(rgb.g) << 8) | int(rgb.b);
  return packed < 8 ? 8 : packed;
}

}  // namespace

RgbValue PaletteRgb(uint8_t index) {
  if (index < 16) return kSystemColors[index];
  if (index < 232) {
    int n = index - 16;
    return {kCubeLevels[size_t(n / 36)], kCubeLevels[size_t(n / 6 % 6)],
            kCubeLevels[size_t(n % 6)]};
  }
  uint8_t level = uint8_t(8 + 10 * (index - 232));
  return {level, level, level};
}

uint8_t NearestPaletteEntry(RgbValue rgb, int colorCount) {
  if (colorCount >= 256) return NearestIn(rgb, 16, 255);
  if (colorCount >= 16) return NearestIn(rgb, 0, 15);
  return NearestIn(rgb, 0, 7);
}

int TerminalColorNumber(Color color, const ColorCapabilities& caps) {
  if (color.isDefault() || caps.count < 8) return -1;
  if (caps.direct) {
    if (color.kind() == Color::Kind::Palette) {
      if (color.index() < 8) return color.index();
      return PackRgb(PaletteRgb(color.index()));
    }
    return PackRgb({color.r(), color.g(), color.b()});
  }
  if (color.kind() == Color::Kind::Palette) {
    // Between 16 and 256 colours (88-colour terminals) the upper entries are not xterm's;
    // only the system colours are shared.
    if (caps.count >= 256 || color.index() < std::min(caps.count, 16)) return color.index();
    return NearestPaletteEntry(PaletteRgb(color.index()), caps.count);
  }
  return NearestPaletteEntry({color.r(), color.g(), color.b()}, caps.count);
}

}  // namespace tui
