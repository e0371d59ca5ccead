#include <csignal>
#include <string>
#include <vector>

#include "cmd/tvk/command_line.h"

int main(int argc, char** argv) {
  // A file size limit must fail a save with an error the user sees, not end the program.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::string programName = argc > 0 ? argv[0] : "tvk";
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return tvk::RunCommandLine(programName, args);
}
