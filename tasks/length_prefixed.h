#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tasks {

// Texts packed one after another, each behind its length in seven-bit groups (the high bit
// of a byte says that another group follows), so that any bytes at all can be packed and
// a short text costs one byte more than itself.
inline void AppendLengthPrefixed(std::string& out, std::string_view text) {
  size_t length = text.size();
  while (length >= 0x80) {
    out += static_cast<char>((length & 0x7f) | 0x80);
    length >>= 7;
  }
  out += static_cast<char>(length);
  out += text;
}

// The text at `at`, which then points past it. Only for bytes made by AppendLengthPrefixed.
inline std::string_view ReadLengthPrefixed(const char*& at) {
  size_t length = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(*at++);
    length |= size_t{byte & 0x7fu} << shift;
    if (byte < 0x80) break;
  }
  const std::string_view text(at, length);
  at += length;
  return text;
}

}  // namespace tasks
