/*
 * Writes a colour as text by its kind, reading only the fields that kind uses.
 */
#include "support/screen_cell.h"

#include <cstdio>

namespace tvk::test {

std::ostream& operator<<(std::ostream& os, const TermColor& c) {
  switch (c.kind) {
    case TermColor::Kind::Default:
      return os << "default";
    case TermColor::Kind::Palette:
      return os << "palette " << int(c.index);
    case TermColor::Kind::Rgb: {
      // Exactly '#', six hex digits and the terminating NUL.
      char hex[8];
      std::snprintf(hex, sizeof hex, "#%02X%02X%02X", c.r, c.g, c.b);
      return os << "rgb " << hex;
    }
  }
  return os;
}

}  // namespace tvk::test
