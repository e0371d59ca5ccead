#include "tovik/case_fold.h"

#include <utf8proc.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "tasks/line_format.h"

namespace tovik {
namespace {

constexpr std::array<char, 128> MakeAsciiLower() {
  std::array<char, 128> lower{};
  for (int c = 0; c < 128; ++c) lower[size_t(c)] = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return lower;
}
constexpr std::array<char, 128> kAsciiLower = MakeAsciiLower();

// Eight bytes at a time: most lines are ASCII from end to end, and a search over a million
// of them spends its time here.
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

uint64_t Word(const utf8proc_uint8_t* at) {
  uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// Eight ASCII bytes with their capitals lowered. Each byte is below 128, so the sums stay
// within their byte: the high bit says "at least A" and "after Z".
uint64_t LowerAscii(uint64_t word) {
  const uint64_t fromA = word + kOnes * (0x80 - 'A');
  const uint64_t afterZ = word + kOnes * (0x80 - 'Z' - 1);
  const uint64_t capitals = fromA & ~afterZ & kHighBits;
  return word | (capitals >> 2);
}

// Appends the case folding of one code point (the Unicode full folding: ß becomes ss).
void FoldCodePoint(utf8proc_int32_t codePoint, std::string& out) {
  std::array<utf8proc_int32_t, 8> folded;
  utf8proc_int32_t boundary = 0;
  const utf8proc_ssize_t count =
      utf8proc_decompose_char(codePoint, folded.data(), utf8proc_ssize_t(folded.size()),
                              utf8proc_option_t(UTF8PROC_CASEFOLD), &boundary);
  std::array<utf8proc_uint8_t, 4> bytes;
  if (count < 0 || size_t(count) > folded.size()) {
    out.append(reinterpret_cast<const char*>(bytes.data()),
               size_t(utf8proc_encode_char(codePoint, bytes.data())));
    return;
  }
  for (utf8proc_ssize_t i = 0; i < count; ++i) {
    out.append(reinterpret_cast<const char*>(bytes.data()),
               size_t(utf8proc_encode_char(folded[size_t(i)], bytes.data())));
  }
}

// Folds the text into `out`, code point by code point: ASCII by the table (most lines hold
// nothing else), the rest the Unicode way. Bytes that are not UTF-8 stay as they are. Each
// code point is folded on its own, with no normalisation, so that a search costs a pass over
// the line's bytes rather than a copy of each line made by the library.
void FoldText(std::string_view text, std::string& out) {
  out.clear();
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  size_t i = 0;
  while (i < text.size()) {
    size_t ascii = i;
    while (ascii + 8 <= text.size() && (Word(bytes + ascii) & kHighBits) == 0) ascii += 8;
    while (ascii < text.size() && bytes[ascii] < 128) ++ascii;
    if (ascii > i) {
      const size_t at = out.size();
      out.resize(at + (ascii - i));
      char* to = out.data() + at - i;
      size_t k = i;
      for (; k + 8 <= ascii; k += 8) {
        const uint64_t lowered = LowerAscii(Word(bytes + k));
        std::memcpy(to + k, &lowered, 8);
      }
      for (; k < ascii; ++k) to[k] = kAsciiLower[bytes[k]];
      i = ascii;
      continue;
    }
    utf8proc_int32_t codePoint = -1;
    const utf8proc_ssize_t length =
        utf8proc_iterate(bytes + i, utf8proc_ssize_t(text.size() - i), &codePoint);
    if (length <= 0 || codePoint < 0) {
      out += text[i];
      ++i;
      continue;
    }
    // Most letters beyond ASCII (lower-case ones, CJK, emoji) have no folding: their bytes
    // stay as written.
    if (utf8proc_get_property(codePoint)->casefold_seqindex == UINT16_MAX) {
      out.append(text.substr(i, size_t(length)));
    } else {
      FoldCodePoint(codePoint, out);
    }
    i += size_t(length);
  }
}

}  // namespace

void FoldCase(std::string_view text, std::string& out) {
  FoldText(text, out);
}

std::string_view FoldedLine(const tasks::TodoTask& task, std::string& encoded,
                            std::string& folded) {
  std::string_view line;
  if (task.Pristine) {
    line = task.ReadLine();
  } else {
    encoded = tasks::EncodeTaskLine(task);
    line = encoded;
  }
  FoldText(line, folded);
  return folded;
}

}  // namespace tovik
