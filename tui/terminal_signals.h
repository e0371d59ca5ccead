#pragma once

#include <termios.h>

#include <memory>
#include <string>

#include "tui/stop_requests.h"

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
// SIGWINCH writes kResizeByte to notifyFd (a pipe the input thread watches), SIGTSTP (a stop
// asked from outside, `kill -TSTP`) writes kSuspendByte, so that the loop gives the terminal
// back before it stops; SIGTSTP and SIGCONT are told to SignalStops(), so that stops asked in
// a burst stop the program once. SIGTERM, SIGHUP, SIGINT, SIGQUIT and the crash signals (SIGSEGV,
// SIGABRT, SIGBUS, SIGFPE, SIGILL) write the reset bytes, restore the saved modes, put back
// the action that was there before (the default, normally) and raise the signal again, so
// the process still ends as it would have. A signal that was ignored when this was installed
// stays ignored (e.g. under nohup; a SIGTSTP ignored means no job control).
//
// Install before the curses library sets up the screen: it then leaves these signals alone.
constexpr char kResizeByte = 'w';
constexpr char kSuspendByte = 'z';
void InstallTerminalSignalHandlers(int notifyFd);
// Publishes what the handlers restore; nullptr while there is nothing to restore.
void SetTerminalRestore(std::unique_ptr<TerminalRestore> restore);
// Puts back the handlers that were there before and forgets the restore data.
void RemoveTerminalSignalHandlers();

// The stops asked by signal while the handlers are installed.
StopRequests& SignalStops();

// True when stopping is up to us: SIGTSTP was not ignored when the handlers went in.
bool JobControlStops();
// Stops the process group as Ctrl-Z in a shell does (the terminal must have been given back
// first) and returns once it is continued. A group that no shell watches over (an orphaned
// one) is not stopped by the kernel: this then returns at once.
void StopForJobControl();

}  // namespace tui
