/*
 * Builds the byte strings a terminal sends for typed keys, mouse actions and pastes. KeyBytes
 * walks its input once, copying plain bytes and handing each bracketed name to NamedKey, which
 * appends to the same output. The mouse functions differ just in the code and final letter they
 * pass to SgrReport. Nothing here keeps state or does any writing; the caller sends the returned
 * strings.
 */
#include "support/key_sequences.h"

#include <array>
#include <utility>

namespace tvk::test {
namespace {

// The names are tui::ToString's, so that a test's keys read the same whichever way they go.
constexpr std::array<std::pair<std::string_view, std::string_view>, 32> kNamedKeys = {{
    {"ret", "\r"},       {"tab", "\t"},          {"s-tab", "\x1b[Z"}, {"backspace", "\x7f"},
    {"esc", "\x1b"},     {"del", "\x1b[3~"},     {"ins", "\x1b[2~"},  {"space", " "},
    {"lt", "<"},         {"up", "\x1b[A"},       {"down", "\x1b[B"},  {"right", "\x1b[C"},
    {"left", "\x1b[D"},  {"home", "\x1b[H"},     {"end", "\x1b[F"},   {"pgup", "\x1b[5~"},
    {"pgdn", "\x1b[6~"}, {"f1", "\x1bOP"},       {"f2", "\x1bOQ"},    {"f3", "\x1bOR"},
    {"f4", "\x1bOS"},    {"f5", "\x1b[15~"},     {"f6", "\x1b[17~"},  {"f7", "\x1b[18~"},
    {"f8", "\x1b[19~"},  {"f9", "\x1b[20~"},     {"f10", "\x1b[21~"}, {"f11", "\x1b[23~"},
    {"f12", "\x1b[24~"}, {"c-space", {"\0", 1}}, {"gt", ">"},         {"c-@", {"\0", 1}},
}};

// The table is searched before the c- and a- rules, so its entries win over them. On false, `out`
// is unchanged.
bool NamedKey(std::string_view name, std::string& out) {
  for (const auto& [keyName, bytes] : kNamedKeys) {
    if (keyName == name) {
      out += bytes;
      return true;
    }
  }
  if (name.size() == 3 && name.substr(0, 2) == "c-") {
    char c = name[2];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    // Ctrl keeps the low five bits: for "c-c", 'c' becomes 'C' (0x43), and 0x43 & 0x1f is 0x03.
    if (c >= '@' && c <= '_') {
      out += char(c & 0x1f);
      return true;
    }
    return false;
  }
  if (name.size() > 2 && name.substr(0, 2) == "a-") {
    out += '\x1b';
    out += name.substr(2);
    return true;
  }
  return false;
}

int ButtonCode(MouseButton button) {
  switch (button) {
    case MouseButton::Left:
      return 0;
    case MouseButton::Middle:
      return 1;
    case MouseButton::Right:
      return 2;
  }
  return 0;
}

// Cells count from 0 here but from 1 in the report: a left press at (0, 0) becomes ESC [<0;1;1M.
std::string SgrReport(int code, int x, int y, char final) {
  return "\x1b[<" + std::to_string(code) + ";" + std::to_string(x + 1) + ";" +
         std::to_string(y + 1) + final;
}

}  // namespace

std::string KeyBytes(std::string_view keys, std::string* error) {
  std::string out;
  size_t i = 0;
  while (i < keys.size()) {
    // A '<' without a later '>', or directly followed by one, is copied as a plain character.
    size_t close = keys[i] == '<' ? keys.find('>', i + 1) : std::string_view::npos;
    if (close == std::string_view::npos || close == i + 1) {
      out += keys[i++];
      continue;
    }
    std::string_view name = keys.substr(i + 1, close - i - 1);
    // With several unknown names, `error` ends up holding the last.
    if (!NamedKey(name, out) && error) *error = "unknown key <" + std::string(name) + ">";
    i = close + 1;
  }
  return out;
}

std::string MousePressBytes(int x, int y, MouseButton button) {
  return SgrReport(ButtonCode(button), x, y, 'M');
}

std::string MouseReleaseBytes(int x, int y, MouseButton button) {
  return SgrReport(ButtonCode(button), x, y, 'm');
}

// Adding 32 marks motion: a left drag has code 32, a right drag 34.
std::string MouseDragBytes(int x, int y, MouseButton button) {
  return SgrReport(ButtonCode(button) + 32, x, y, 'M');
}

std::string MouseWheelBytes(int x, int y, bool up) {
  return SgrReport(up ? 64 : 65, x, y, 'M');
}

std::string PasteBytes(std::string_view text) {
  return "\x1b[200~" + std::string(text) + "\x1b[201~";
}

}  // namespace tvk::test
