/*
 * Reports a broken property and ends the process, and makes raw bytes readable for such reports.
 */
#include "fuzz/fuzz_check.h"

#include <cstdio>
#include <cstdlib>

namespace tvk_fuzz {

void Fail(std::string_view what) {
  std::fprintf(stderr, "property broken: %.*s\n", int(what.size()), what.data());
  std::fflush(stderr);
  std::abort();
}

std::string ShowBytes(std::string_view bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    // Unsigned, so that byte 0xE9 gives \xe9 and is not sign-extended where char is signed.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", unsigned(byte));
      out += hex;
    }
  }
  return out + "\"";
}

}  // namespace tvk_fuzz
