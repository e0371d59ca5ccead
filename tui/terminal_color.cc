#include "tui/terminal_color.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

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

// Colours are compared in CIE L*a*b*, where distance follows what the eye sees: in plain
// RGB a mid grey lies nearer to dark yellow than to light grey.
struct Lab {
  double l = 0, a = 0, b = 0;
};

Lab ToLab(RgbValue c) {
  auto linear = [](uint8_t v) {
    double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  double r = linear(c.r), g = linear(c.g), b = linear(c.b);
  // sRGB to XYZ, relative to the D65 white point.
  double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
  double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  auto f = [](double t) {
    return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
  };
  double fx = f(x), fy = f(y), fz = f(z);
  return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double DistanceSquared(const Lab& p, const Lab& q) {
  double dl = p.l - q.l, da = p.a - q.a, db = p.b - q.b;
  return dl * dl + da * da + db * db;
}

const std::array<Lab, 256>& PaletteLab() {
  static const std::array<Lab, 256> table = [] {
    std::array<Lab, 256> t;
    for (int i = 0; i < 256; ++i) t[size_t(i)] = ToLab(PaletteRgb(uint8_t(i)));
    return t;
  }();
  return table;
}

// The nearest of the entries [first, last]; the lower entry wins a tie.
uint8_t NearestIn(RgbValue rgb, int first, int last) {
  Lab target = ToLab(rgb);
  int best = first;
  double bestDistance = std::numeric_limits<double>::max();
  for (int i = first; i <= last; ++i) {
    double d = DistanceSquared(target, PaletteLab()[size_t(i)]);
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
