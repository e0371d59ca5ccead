#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <type_traits>
#include <utility>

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

// A forward iterator over packed entries of one text each (words) or two (a key, then its
// value), giving views of the packed bytes.
template <int kTexts>
class LengthPrefixedIterator {
  static_assert(kTexts == 1 || kTexts == 2);

 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = std::conditional_t<kTexts == 1, std::string_view,
                                        std::pair<std::string_view, std::string_view>>;
  using difference_type = std::ptrdiff_t;
  using pointer = const value_type*;
  using reference = value_type;

  LengthPrefixedIterator() = default;
  explicit LengthPrefixedIterator(const char* at) : at_(at) {}

  value_type operator*() const {
    const char* at = at_;
    if constexpr (kTexts == 1) {
      return ReadLengthPrefixed(at);
    } else {
      const std::string_view key = ReadLengthPrefixed(at);
      return {key, ReadLengthPrefixed(at)};
    }
  }
  LengthPrefixedIterator& operator++() {
    for (int i = 0; i < kTexts; ++i) ReadLengthPrefixed(at_);
    return *this;
  }
  LengthPrefixedIterator operator++(int) {
    LengthPrefixedIterator before = *this;
    ++*this;
    return before;
  }
  friend bool operator==(const LengthPrefixedIterator& a, const LengthPrefixedIterator& b) {
    return a.at_ == b.at_;
  }

 private:
  const char* at_ = nullptr;
};

}  // namespace tasks
