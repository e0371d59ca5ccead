#pragma once

#include <optional>
#include <string>

namespace tui {

// Why the terminal type ($TERM, as terminfo describes it) cannot show a full screen, or
// nothing when it can. Asked before curses takes the terminal, so that a refusal leaves
// nothing drawn: a type without cursor addressing (dumb, a printing terminal) can only
// scroll lines by. A type that terminfo does not know is left to curses to report.
std::optional<std::string> UnusableTerminalType(int outFd);

}  // namespace tui
