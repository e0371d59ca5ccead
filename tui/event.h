#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <variant>

#include "tui/geometry.h"

namespace tui {

enum class Key : uint8_t {
  Rune,  // a character: see KeyEvent::ch
  Enter, Tab, Backtab, Backspace, Escape, Delete, Insert,
  Up, Down, Left, Right, Home, End, PageUp, PageDown,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

enum class Mod : uint8_t { None = 0, Shift = 1, Ctrl = 2, Alt = 4 };
constexpr Mod operator|(Mod a, Mod b) { return Mod(uint8_t(a) | uint8_t(b)); }
constexpr Mod operator&(Mod a, Mod b) { return Mod(uint8_t(a) & uint8_t(b)); }
constexpr bool Has(Mod set, Mod m) { return (set & m) != Mod::None; }

// A key press. Ctrl and a letter arrive as that lower-case letter with Mod::Ctrl (Ctrl-H, -I
// and -M are Backspace, Tab and Enter); Alt is a modifier; Shift-Tab is Key::Backtab.
// Keys are values: ToString gives "<c-x>", "<s-tab>", "<del>", "j"; see key_names.h.
struct KeyEvent {
  Key key = Key::Rune;
  char32_t ch = 0;  // for Key::Rune
  Mod mods = Mod::None;
  bool operator==(const KeyEvent&) const = default;
};

enum class MouseButton : uint8_t { None, Left, Middle, Right, WheelUp, WheelDown };
// Press/Release/Move come from the terminal; Click and DoubleClick are made by the
// application from a press and release at one place (a second click within 500 ms is a
// double click).
enum class MouseAction : uint8_t { Press, Release, Move, Click, DoubleClick, Wheel };

struct MouseEvent {
  MouseAction action = MouseAction::Press;
  MouseButton button = MouseButton::Left;
  int x = 0;  // column, from 0
  int y = 0;  // row, from 0
  Mod mods = Mod::None;
  bool operator==(const MouseEvent&) const = default;
};

// A bracketed paste: the text arrives as one event, never as keys.
struct PasteEvent {
  std::string text;
  bool operator==(const PasteEvent&) const = default;
};

struct ResizeEvent {
  Size size;
  bool operator==(const ResizeEvent&) const = default;
};

// Posted to wake the loop (another thread, a timer); carries no data.
struct WakeEvent {
  bool operator==(const WakeEvent&) const = default;
};

using Event = std::variant<KeyEvent, MouseEvent, PasteEvent, ResizeEvent, WakeEvent>;

// Events print as text ("<c-x>", "mouse(press left 3,4)", "paste(\"ab\")", "resize(80x24)",
// "wake"; see key_names.h). Declared here, beside the types, so that every test that compares
// events prints them the same way. Defined in key_names.cc.
std::ostream& operator<<(std::ostream& os, const KeyEvent& key);
std::ostream& operator<<(std::ostream& os, const MouseEvent& ev);
std::ostream& operator<<(std::ostream& os, const PasteEvent& ev);
std::ostream& operator<<(std::ostream& os, const ResizeEvent& ev);
std::ostream& operator<<(std::ostream& os, const WakeEvent& ev);

}  // namespace tui
