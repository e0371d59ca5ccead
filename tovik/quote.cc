#include "tovik/quote.h"

#include <utf8proc.h>

#include <cstdint>
#include <optional>
#include <utility>

namespace tovik {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

struct DecodedChar {
  char32_t code;
  size_t length;
};

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF. Anything else is
// not a character, and its first byte is shown on its own.
std::optional<DecodedChar> DecodeUtf8(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return DecodedChar{lead, 1};
  size_t length = 0;
  char32_t code = 0;
  char32_t minimum = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, code = lead & 0x1f, minimum = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, code = lead & 0x0f, minimum = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() < length) return std::nullopt;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xc0) != 0x80) return std::nullopt;
    code = (code << 6) | (byte(i) & 0x3f);
  }
  if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
    return std::nullopt;
  }
  return DecodedChar{code, length};
}

// Letters, marks, numbers, punctuation, symbols and the ASCII blank; every other space,
// separator, control, format, private-use and unassigned character is escaped.
bool IsPrintable(char32_t code) {
  if (code == U' ') return true;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(code))) {
    case UTF8PROC_CATEGORY_CN:
    case UTF8PROC_CATEGORY_CC:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_CS:
    case UTF8PROC_CATEGORY_CO:
    case UTF8PROC_CATEGORY_ZS:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
      return false;
    default:
      return true;
  }
}

// A backslash, `marker` and `digits` lower-case hex digits of `value`.
void AppendHexEscape(std::string& out, char marker, std::uint32_t value, int digits) {
  out += '\\';
  out += marker;
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    out += kHexDigits[(value >> shift) & 0xf];
  }
}

// The letter of the short escape of a control character, such as 'n' for a line feed.
std::optional<char> ShortEscape(char32_t code) {
  static constexpr std::pair<char32_t, char> kShort[] = {
      {U'\a', 'a'}, {U'\b', 'b'}, {U'\f', 'f'}, {U'\n', 'n'},
      {U'\r', 'r'}, {U'\t', 't'}, {U'\v', 'v'},
  };
  for (const auto& [control, letter] : kShort) {
    if (control == code) return letter;
  }
  return std::nullopt;
}

void AppendEscaped(std::string& out, char32_t code) {
  if (const std::optional<char> letter = ShortEscape(code)) {
    out += '\\';
    out += *letter;
    return;
  }
  if (code < U' ' || code == 0x7f) {
    AppendHexEscape(out, 'x', code, 2);
  } else if (code < 0x10000) {
    AppendHexEscape(out, 'u', code, 4);
  } else {
    AppendHexEscape(out, 'U', code, 8);
  }
}

}  // namespace

std::string Quote(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    const std::optional<DecodedChar> decoded = DecodeUtf8(text);
    if (!decoded) {
      AppendHexEscape(out, 'x', static_cast<std::uint8_t>(text.front()), 2);
      text.remove_prefix(1);
      continue;
    }
    const std::string_view bytes = text.substr(0, decoded->length);
    text.remove_prefix(decoded->length);
    if (decoded->code == U'"' || decoded->code == U'\\') {
      out += '\\';
      out += bytes;
    } else if (IsPrintable(decoded->code)) {
      out += bytes;
    } else {
      AppendEscaped(out, decoded->code);
    }
  }
  out += '"';
  return out;
}

}  // namespace tovik
