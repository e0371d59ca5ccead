#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tasks {

// Texts packed one after another, each behind its length in seven-bit groups (the high bit
// of a byte says that another group follows), so that any bytes at all can be packed and
// a short text costs one byte more than itself.

// How many bytes WriteLengthPrefixed gives for the text.
inline size_t LengthPrefixedSize(std::string_view text) {
  size_t size = text.size() + 1;
  for (size_t length = text.size(); length >= 0x80; length >>= 7) ++size;
  return size;
}

// Writes the length and the text into room made for them; `out` then points past them.
inline void WriteLengthPrefixed(char*& out, std::string_view text) {
  size_t length = text.size();
  while (length >= 0x80) {
    *out++ = static_cast<char>((length & 0x7f) | 0x80);
    length >>= 7;
  }
  *out++ = static_cast<char>(length);
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  out += text.size();
}

// The text at `at`, which then points past it. Only for bytes made by WriteLengthPrefixed.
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
