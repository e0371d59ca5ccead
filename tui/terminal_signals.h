#pragma once

#include <termios.h>

#include <memory>
#include <string>

namespace tui {

// What puts the terminal back when the process is about to die: the bytes that leave the
// alternate screen, show the cursor and switch mouse reporting and bracketed paste off, and
// the terminal modes from before we took it over.
struct TerminalRestore {
  int outFd = -1;
  std::string resetBytes;
  int ttyFd = -1;
  termios saved{};
};

// The signal handlers of a terminal screen. Signal handlers are process-wide, so this is the
// one place where the toolkit keeps global state; only one terminal screen may be active.
//
// SIGWINCH writes a byte to resizeNotifyFd (a pipe the input thread watches). SIGTERM,
// SIGHUP, SIGINT, SIGQUIT and the crash signals (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL)
// write the reset bytes, restore the saved modes, put back the action that was there before
// (the default, normally) and raise the signal again, so the process still ends as it would
// have. A signal that was ignored when this was installed stays ignored (e.g. under nohup).
//
// Install before the curses library sets up the screen: it then leaves these signals alone.
void InstallTerminalSignalHandlers(int resizeNotifyFd);
// Publishes what the handlers restore; nullptr while there is nothing to restore.
void SetTerminalRestore(std::unique_ptr<TerminalRestore> restore);
// Puts back the handlers that were there before and forgets the restore data.
void RemoveTerminalSignalHandlers();

}  // namespace tui
