#pragma once

#include <string_view>

namespace tui {

// Writes all of `bytes` to `fd`, going on after a short or interrupted write; false when a
// write fails otherwise or takes nothing. Safe in a signal handler: it calls write(2) only.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace tui
