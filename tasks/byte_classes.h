#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tasks {

// The byte classes of the line format. All of them are ASCII: no byte from 0x80 up is
// whitespace, a digit or a word character, so every UTF-8 character outside ASCII counts as
// "not whitespace" and lines can be handled byte by byte.

// Trimmed off both ends of a line before decoding: tab, line feed, carriage return, space.
constexpr bool IsLineTrimByte(char c) {
  return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// Whitespace in the patterns, and trimmed off the description: the line trim set plus form
// feed. Vertical tab is not whitespace.
// Read from a table: the decoder asks this of every byte of a list, and one lookup costs
// less than the five comparisons.
inline constexpr std::array<bool, 256> kSpaceBytes = [] {
  std::array<bool, 256> table{};
  for (unsigned b = 0; b < 256; ++b) table[b] = IsLineTrimByte(char(b)) || b == '\f';
  return table;
}();

constexpr bool IsSpaceByte(char c) {
  return kSpaceBytes[static_cast<unsigned char>(c)];
}

constexpr bool IsDigitByte(char c) {
  return c >= '0' && c <= '9';
}

constexpr bool IsUpperByte(char c) {
  return c >= 'A' && c <= 'Z';
}

constexpr bool IsWordByte(char c) {
  return IsDigitByte(c) || IsUpperByte(c) || (c >= 'a' && c <= 'z') || c == '_';
}

// The bytes a tag key is made of: word bytes and the hyphen.
constexpr bool IsTagKeyByte(char c) {
  return IsWordByte(c) || c == '-';
}

template <typename IsTrimByte>
constexpr std::string_view TrimBytes(std::string_view text, IsTrimByte is_trim) {
  while (!text.empty() && is_trim(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_trim(text.back())) text.remove_suffix(1);
  return text;
}

constexpr std::string_view TrimLine(std::string_view line) {
  return TrimBytes(line, IsLineTrimByte);
}

constexpr std::string_view TrimDescription(std::string_view text) {
  return TrimBytes(text, IsSpaceByte);
}

}  // namespace tasks
