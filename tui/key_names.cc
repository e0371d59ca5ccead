/*
 * Turns key events into short names such as <c-x> and reads such names back, and writes mouse,
 * paste, resize and wake events as text. Small tables serve both directions: BareName and
 * ModPrefix search them for ToString, and ParseName searches them for ParseKeys, so the two stay
 * in step. Backtab is the exception: it is written as Shift with tab, and ParseName turns that
 * back.
 */
#include "tui/key_names.h"

#include <utf8proc.h>

#include <array>
#include <cstdio>
#include <optional>
#include <ostream>
#include <sstream>
#include <utility>
#include <variant>

namespace tui {
namespace {

struct KeyName {
  Key key;
  std::string_view name;
};

// Backtab is not here: it is written as Shift and Tab.
constexpr std::array<KeyName, 26> kKeyNames{{
    {Key::Enter, "ret"},   {Key::Tab, "tab"},       {Key::Backspace, "backspace"},
    {Key::Escape, "esc"},  {Key::Delete, "del"},    {Key::Insert, "ins"},
    {Key::Up, "up"},       {Key::Down, "down"},     {Key::Left, "left"},
    {Key::Right, "right"}, {Key::Home, "home"},     {Key::End, "end"},
    {Key::PageUp, "pgup"}, {Key::PageDown, "pgdn"}, {Key::F1, "f1"},
    {Key::F2, "f2"},       {Key::F3, "f3"},         {Key::F4, "f4"},
    {Key::F5, "f5"},       {Key::F6, "f6"},         {Key::F7, "f7"},
    {Key::F8, "f8"},       {Key::F9, "f9"},         {Key::F10, "f10"},
    {Key::F11, "f11"},     {Key::F12, "f12"},
}};

struct RuneName {
  char32_t ch;
  std::string_view name;
};

// Characters that cannot stand for themselves inside or outside "<...>".
constexpr std::array<RuneName, 3> kRuneNames{{{U' ', "space"}, {U'<', "lt"}, {U'>', "gt"}}};

struct ModName {
  Mod mod;
  char letter;
};

// The order here is the order ModPrefix writes, so Ctrl with Shift gives "c-s-". ParseName takes
// the prefixes in any order.
constexpr std::array<ModName, 3> kModNames{{{Mod::Ctrl, 'c'}, {Mod::Alt, 'a'}, {Mod::Shift, 's'}}};

constexpr char32_t kReplacement = 0xFFFD;

// Says whether a character can be written as itself. The range checks come first, so utf8proc is
// asked only about valid code points. Combining marks (MN, ME) are refused because they would
// attach to the character before them: U+0301 is written <u+0301>.
bool Printable(char32_t ch) {
  if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return false;
  if (ch < 0x20 || (ch >= 0x7F && ch <= 0x9F)) return false;
  switch (utf8proc_category(utf8proc_int32_t(ch))) {
    case UTF8PROC_CATEGORY_CC:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_CS:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_ME:
      return false;
    default:
      return true;
  }
}

// Needs a valid code point, which BareName ensures by asking Printable first; four bytes then hold
// any result.
std::string Utf8(char32_t ch) {
  utf8proc_uint8_t buf[4];
  utf8proc_ssize_t n = utf8proc_encode_char(utf8proc_int32_t(ch), buf);
  return std::string(reinterpret_cast<const char*>(buf), size_t(n));
}

// The name of a key without its modifiers and angle brackets, and whether it needs them.
std::pair<std::string, bool> BareName(const KeyEvent& key) {
  if (key.key == Key::Rune) {
    for (const RuneName& r : kRuneNames) {
      // A plain ">" stands for itself, since only "<" opens a name. With a modifier it would close
      // the brackets too early, so it becomes <c-gt>.
      if (r.ch == key.ch && (r.ch != U'>' || key.mods != Mod::None)) {
        return {std::string(r.name), true};
      }
    }
    if (Printable(key.ch)) return {Utf8(key.ch), false};
    char hex[16];
    std::snprintf(hex, sizeof hex, "u+%04X", unsigned(key.ch));
    return {hex, true};
  }
  if (key.key == Key::Backtab) return {"tab", true};
  for (const KeyName& k : kKeyNames) {
    if (k.key == key.key) return {std::string(k.name), true};
  }
  return {"?", true};
}

// Reads a name without angle brackets ("c-x", "s-tab", "u+00E9"); nothing if unknown.
std::optional<KeyEvent> ParseName(std::string_view name) {
  // The branches for characters set only ch and the modifiers, and leave key.key at its default.
  KeyEvent key;
  // At least one byte must be left after a prefix, so "c--" reads as Ctrl with "-", while "c-" is
  // not split.
  while (name.size() > 2 && name[1] == '-') {
    bool found = false;
    for (const ModName& m : kModNames) {
      if (name[0] == m.letter) {
        key.mods = key.mods | m.mod;
        found = true;
      }
    }
    if (!found) break;
    name.remove_prefix(2);
  }
  for (const KeyName& k : kKeyNames) {
    if (k.name == name) {
      key.key = k.key;
      // The reverse of what ToString does for Backtab: "c-s-tab" gives Backtab with Ctrl alone.
      if (key.key == Key::Tab && Has(key.mods, Mod::Shift)) {
        key.key = Key::Backtab;
        key.mods = Mod(uint8_t(key.mods) & ~uint8_t(Mod::Shift));
      }
      return key;
    }
  }
  for (const RuneName& r : kRuneNames) {
    if (r.name == name) {
      key.ch = r.ch;
      return key;
    }
  }
  // At most six hex digits are taken, so ch cannot overflow. "u+00E9" runs through 0, 0, 14 and 14
  // * 16 + 9 = 233.
  if (name.size() > 2 && name.substr(0, 2) == "u+" && name.size() <= 8) {
    char32_t ch = 0;
    for (char c : name.substr(2)) {
      int digit = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                         : -1;
      if (digit < 0) return std::nullopt;
      ch = ch * 16 + char32_t(digit);
    }
    key.ch = ch;
    return key;
  }
  // A single character with modifiers: "c-x", "a-é".
  utf8proc_int32_t cp = -1;
  utf8proc_ssize_t len = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(name.data()),
                                          utf8proc_ssize_t(name.size()), &cp);
  // The character must fill the whole rest of the name and have a modifier: "<c-xy>" and "<x>" are
  // both unknown.
  if (len > 0 && size_t(len) == name.size() && key.mods != Mod::None) {
    key.ch = char32_t(cp);
    return key;
  }
  return std::nullopt;
}

const char* ButtonName(MouseButton b) {
  switch (b) {
    case MouseButton::None:
      return "none";
    case MouseButton::Left:
      return "left";
    case MouseButton::Middle:
      return "middle";
    case MouseButton::Right:
      return "right";
    case MouseButton::WheelUp:
      return "wheelup";
    case MouseButton::WheelDown:
      return "wheeldown";
  }
  return "?";
}

const char* ActionName(MouseAction a) {
  switch (a) {
    case MouseAction::Press:
      return "press";
    case MouseAction::Release:
      return "release";
    case MouseAction::Move:
      return "move";
    case MouseAction::Click:
      return "click";
    case MouseAction::DoubleClick:
      return "doubleclick";
    case MouseAction::Wheel:
      return "wheel";
  }
  return "?";
}

std::string ModPrefix(Mod mods) {
  std::string out;
  for (const ModName& m : kModNames) {
    if (Has(mods, m.mod)) {
      out += m.letter;
      out += '-';
    }
  }
  return out;
}

}  // namespace

std::string ToString(const KeyEvent& key) {
  auto [name, bracketed] = BareName(key);
  Mod mods = key.mods;
  // BareName gives only "tab" for Backtab, so Shift is added here to tell it from Tab; with Ctrl
  // it becomes <c-s-tab>.
  if (key.key == Key::Backtab) mods = mods | Mod::Shift;
  if (!bracketed && mods == Mod::None) return name;
  return "<" + ModPrefix(mods) + name + ">";
}

// A bad name does not stop the reading: "a<foo>b" gives the keys a and b and the error "unknown
// key <foo>". The error is written only while the string is empty, so the first bad name is the
// one kept, and the caller must pass an empty string to get it.
std::vector<KeyEvent> ParseKeys(std::string_view text, std::string* error) {
  std::vector<KeyEvent> keys;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      const size_t close = text.find('>', i + 1);
      const std::string_view name = text.substr(
          i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1);
      if (std::optional<KeyEvent> key = ParseName(name); key && close != std::string_view::npos) {
        keys.push_back(*key);
      } else if (error != nullptr && error->empty()) {
        *error = "unknown key <" + std::string(name) + (close == std::string_view::npos ? "" : ">");
      }
      // An unclosed name takes the rest of the text with it.
      i = close == std::string_view::npos ? text.size() : close + 1;
      continue;
    }
    utf8proc_int32_t cp = -1;
    utf8proc_ssize_t len =
        utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + i),
                         utf8proc_ssize_t(text.size() - i), &cp);
    // Stepping a single byte lets the reading pick up again at the next valid character, and
    // ensures that the loop moves on.
    if (len <= 0) {
      keys.push_back(KeyEvent{Key::Rune, kReplacement});
      ++i;
    } else {
      keys.push_back(KeyEvent{Key::Rune, char32_t(cp)});
      i += size_t(len);
    }
  }
  return keys;
}

std::ostream& operator<<(std::ostream& os, const KeyEvent& key) {
  return os << ToString(key);
}

std::ostream& operator<<(std::ostream& os, const MouseEvent& ev) {
  os << "mouse(" << ActionName(ev.action) << ' ' << ButtonName(ev.button) << ' ' << ev.x << ','
     << ev.y;
  // The prefix keeps its dash, as in "mouse(press left 3,4 c-)".
  if (ev.mods != Mod::None) os << ' ' << ModPrefix(ev.mods);
  return os << ')';
}

std::ostream& operator<<(std::ostream& os, const PasteEvent& ev) {
  os << "paste(\"";
  // The bytes are read as unsigned so that those of a UTF-8 character, 0x80 and up, do not come
  // out negative and pass for control characters. They are written unchanged, while a newline
  // becomes \x0A.
  for (unsigned char c : ev.text) {
    if (c == '"' || c == '\\') {
      os << '\\' << c;
    } else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(c));
      os << hex;
    } else {
      os << c;
    }
  }
  return os << "\")";
}

std::ostream& operator<<(std::ostream& os, const ResizeEvent& ev) {
  return os << "resize(" << ev.size.width << 'x' << ev.size.height << ')';
}

std::ostream& operator<<(std::ostream& os, const WakeEvent&) {
  return os << "wake";
}

std::string ToString(const Event& event) {
  // Each alternative of Event goes through its own operator<<; a new one without that operator
  // does not compile here.
  return std::visit(
      [](const auto& ev) {
        std::ostringstream os;
        os << ev;
        return os.str();
      },
      event);
}

}  // namespace tui
