#pragma once

#include <string>
#include <string_view>

namespace tvk::test {

// The bytes an xterm sends for keys written in tui::ToString's notation (key_names.h): plain
// characters stand for
// themselves (UTF-8), and names in angle brackets for the others:
//   <ret> <tab> <s-tab> <backspace> <esc> <del> <ins> <space> <lt> (a literal '<')
//   <up> <down> <left> <right> <home> <end> <pgup> <pgdn> <f1> ... <f12>
//   <c-x> (Ctrl and a letter, also <c-space>), <a-x> (Alt and one character)
// So "<tab>jj<c-c>" is Tab, j, j, Ctrl-C. Cursor keys are sent as in xterm's normal cursor
// mode (ESC [ A), which is what a program that leaves the keypad alone gets. An unknown name
// is an error: `error` (when given) receives it and the name is skipped.
std::string KeyBytes(std::string_view keys, std::string* error = nullptr);

enum class MouseButton { Left, Middle, Right };

// SGR mouse reports (xterm mode 1006); x and y count cells from 0.
std::string MousePressBytes(int x, int y, MouseButton button = MouseButton::Left);
std::string MouseReleaseBytes(int x, int y, MouseButton button = MouseButton::Left);
// A move with the button held (reported in modes 1002 and 1003).
std::string MouseDragBytes(int x, int y, MouseButton button = MouseButton::Left);
std::string MouseWheelBytes(int x, int y, bool up);

// A bracketed paste (xterm mode 2004) of the text.
std::string PasteBytes(std::string_view text);

}  // namespace tvk::test
