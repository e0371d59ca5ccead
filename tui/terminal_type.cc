#include "tui/terminal_type.h"

#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include <cstdlib>

namespace tui {

std::optional<std::string> UnusableTerminalType(int outFd) {
  // A description of our own, so that whatever curses had set up stays as it was.
  TERMINAL* before = cur_term;
  int status = 0;
  if (setupterm(nullptr, outFd, &status) != OK) {
    set_curterm(before);
    return std::nullopt;
  }
  TERMINAL* probe = cur_term;
  char* move = tigetstr("cup");
  bool addressable = move != nullptr && move != reinterpret_cast<char*>(-1);
  del_curterm(probe);
  set_curterm(before);
  if (addressable) return std::nullopt;
  const char* term = std::getenv("TERM");
  return std::string("cannot use the terminal type \"") + (term ? term : "") +
         "\": it cannot move the cursor, and a full screen needs that";
}

}  // namespace tui
