#include "tui/terminal_signals.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

#include "tui/write_all.h"

namespace tui {
namespace {

constexpr std::array<int, 10> kFatalSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                               SIGABRT, SIGBUS, SIGFPE, SIGILL,  SIGWINCH};

struct SavedAction {
  struct sigaction previous {};
  bool installed = false;
};

// Written only while none of our handlers is installed; read by the handlers.
std::array<SavedAction, kFatalSignals.size()> gSaved;
std::atomic<int> gResizeFd{-1};
// Owned by whoever takes it out: RemoveTerminalSignalHandlers frees it, a handler that takes
// it leaves it to the dying process (freeing memory is not safe in a handler).
std::atomic<TerminalRestore*> gRestore{nullptr};

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<TerminalRestore*>::is_always_lock_free);

extern "C" void OnResizeSignal(int) {
  int savedErrno = errno;
  int fd = gResizeFd.load();
  if (fd >= 0) {
    char byte = 'w';
    // A full pipe already holds a wake-up; losing this byte loses nothing.
    ssize_t ignored = write(fd, &byte, 1);
    (void)ignored;
  }
  errno = savedErrno;
}

extern "C" void OnFatalSignal(int sig) {
  // Only async-signal-safe calls from here on: write, tcsetattr, sigaction, raise.
  if (TerminalRestore* r = gRestore.exchange(nullptr)) {
    (void)WriteAll(r->outFd, r->resetBytes);
    tcsetattr(r->ttyFd, TCSANOW, &r->saved);
  }
  for (size_t i = 0; i < kFatalSignals.size(); ++i) {
    if (kFatalSignals[i] == sig) sigaction(sig, &gSaved[i].previous, nullptr);
  }
  // Blocked while this handler runs: delivered, with the old action, when it returns (a crash
  // that came from a faulting instruction also faults again then).
  raise(sig);
}

}  // namespace

void InstallTerminalSignalHandlers(int resizeNotifyFd) {
  RemoveTerminalSignalHandlers();
  gResizeFd.store(resizeNotifyFd);
  for (size_t i = 0; i < kFatalSignals.size(); ++i) {
    int sig = kFatalSignals[i];
    SavedAction& saved = gSaved[i];
    if (sigaction(sig, nullptr, &saved.previous) != 0) continue;
    if (sig != SIGWINCH && saved.previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    if (sig == SIGWINCH) {
      action.sa_handler = OnResizeSignal;
      action.sa_flags = SA_RESTART;
    } else {
      action.sa_handler = OnFatalSignal;
      // No other fatal signal may interrupt the restore half-way.
      for (int other : kFatalSignals) {
        if (other != SIGWINCH) sigaddset(&action.sa_mask, other);
      }
    }
    saved.installed = sigaction(sig, &action, nullptr) == 0;
  }
}

void SetTerminalRestore(std::unique_ptr<TerminalRestore> restore) {
  delete gRestore.exchange(restore.release());
}

void RemoveTerminalSignalHandlers() {
  for (size_t i = 0; i < kFatalSignals.size(); ++i) {
    if (!gSaved[i].installed) continue;
    sigaction(kFatalSignals[i], &gSaved[i].previous, nullptr);
    gSaved[i].installed = false;
  }
  gResizeFd.store(-1);
  SetTerminalRestore(nullptr);
}

}  // namespace tui
