#pragma once

#include <string>

namespace tvk {

// Starts the program on the todo directory from the command line (empty: resolve it from the
// environment) and runs it until the user quits. Gives the exit status.
int RunStartup(const std::string& todoDir);

}  // namespace tvk
