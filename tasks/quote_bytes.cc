/*
 * Both public functions run one loop that eats the text from the front and differ only in the
 * quotes and in how they treat " and \. ASCII bytes are escaped or copied one at a time, while a
 * longer character is copied whole once its bytes have been checked. A byte that fails the check
 * is escaped alone and the scan resumes right after it, so the loop always advances and valid text
 * behind a bad byte still comes through.
 */
#include "tasks/quote_bytes.h"

#include <cstdint>

namespace tasks {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// The length of the well-formed UTF-8 character at the start of `text` (no overlong forms,
// no surrogates, nothing past U+10FFFF), or 0.
size_t Utf8Length(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  // The text must not be empty, as its first byte is read before any size check.
  const uint8_t lead = byte(0);
  size_t length = 0;
  uint8_t low = 0x80;  // the range of the second byte, narrowed where forms are excluded
  uint8_t high = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    // E0 A0 starts at U+0800, below which two bytes suffice; ED A0 would start the surrogates at
    // U+D800.
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  // The size test stands first so that the second byte is read only when it exists.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if ((byte(i) & 0xc0) != 0x80) return 0;
  }
  return length;
}

void AppendHex(std::string& out, const char* prefix, uint8_t value) {
  out += prefix;
  // Always two digits: 0x1b gives '1' from the high half, then 'b' from the low.
  out += kHex[value >> 4];
  out += kHex[value & 0xf];
}

void AppendControl(std::string& out, uint8_t byte) {
  switch (byte) {
    case '\a':
      out += "\\a";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\v':
      out += "\\v";
      return;
    default:
      AppendHex(out, "\\x", byte);
  }
}

void AppendEscaped(std::string& out, std::string_view text, bool quoting) {
  while (!text.empty()) {
    const auto byte = static_cast<uint8_t>(text.front());
    if (byte < 0x80) {
      if (byte < 0x20 || byte == 0x7f) {
        AppendControl(out, byte);
      } else {
        if (quoting && (byte == '"' || byte == '\\')) out += '\\';
        out += char(byte);
      }
      text.remove_prefix(1);
      continue;
    }
    const size_t length = Utf8Length(text);
    if (length == 0) {
      AppendHex(out, "\\x", byte);
      text.remove_prefix(1);
    } else if (length == 2 && byte == 0xc2 && static_cast<uint8_t>(text[1]) <= 0x9f) {
      AppendHex(out, "\\u00", static_cast<uint8_t>(text[1]));  // C2 80..9F: U+0080..U+009F
      text.remove_prefix(2);
    } else {
      out += text.substr(0, length);
      text.remove_prefix(length);
    }
  }
}

}  // namespace

std::string QuoteBytes(std::string_view text) {
  std::string out = "\"";
  AppendEscaped(out, text, true);
  out += '"';
  return out;
}

std::string EscapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscaped(out, text, false);
  return out;
}

}  // namespace tasks
