#include "tui/terminal_signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

#include "tui/write_all.h"

namespace tui {
namespace {

// The fatal signals, and the three that only notify.
constexpr std::array<int, 12> kSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT,  SIGSEGV, SIGABRT,
                                          SIGBUS,  SIGFPE, SIGILL, SIGWINCH, SIGTSTP, SIGCONT};

// SIGTSTP's place among the signals handled.
constexpr size_t kStopIndex = 10;
static_assert(kSignals[kStopIndex] == SIGTSTP);

bool Notifies(int sig) {
  return sig == SIGWINCH || sig == SIGTSTP || sig == SIGCONT;
}

struct SavedAction {
  struct sigaction previous {};
  bool installed = false;
};

// Written only while none of our handlers is installed; read by the handlers.
std::array<SavedAction, kSignals.size()> gSaved;
std::atomic<int> gNotifyFd{-1};
// Owned by whoever takes it out: RemoveTerminalSignalHandlers frees it, a handler that takes
// it leaves it to the dying process (freeing memory is not safe in a handler).
std::atomic<TerminalRestore*> gRestore{nullptr};
// What the stop and continue signals asked, in the order they came.
StopRequests gStops;

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<TerminalRestore*>::is_always_lock_free);

extern "C" void OnNotifySignal(int sig) {
  // A continue needs no waking: it only undoes the stops asked before it.
  if (sig == SIGCONT) {
    gStops.Continue();
    return;
  }
  int savedErrno = errno;
  if (sig == SIGTSTP) gStops.Stop();
  int fd = gNotifyFd.load();
  if (fd >= 0) {
    char byte = sig == SIGTSTP ? kSuspendByte : kResizeByte;
    // A full pipe already holds a wake-up; losing this byte loses little (a stop asked while
    // the loop is that far behind is asked again by a second Ctrl-Z).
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
  for (size_t i = 0; i < kSignals.size(); ++i) {
    if (kSignals[i] == sig) sigaction(sig, &gSaved[i].previous, nullptr);
  }
  // Blocked while this handler runs: delivered, with the old action, when it returns (a crash
  // that came from a faulting instruction also faults again then).
  raise(sig);
}

}  // namespace

void InstallTerminalSignalHandlers(int notifyFd) {
  RemoveTerminalSignalHandlers();
  gNotifyFd.store(notifyFd);
  for (size_t i = 0; i < kSignals.size(); ++i) {
    int sig = kSignals[i];
    SavedAction& saved = gSaved[i];
    if (sigaction(sig, nullptr, &saved.previous) != 0) continue;
    // An ignored SIGCONT still continues the process: the stops asked before it are over.
    if (sig != SIGWINCH && sig != SIGCONT && saved.previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    if (Notifies(sig)) {
      action.sa_handler = OnNotifySignal;
      action.sa_flags = SA_RESTART;
    } else {
      action.sa_handler = OnFatalSignal;
      // No other fatal signal may interrupt the restore half-way.
      for (int other : kSignals) {
        if (!Notifies(other)) sigaddset(&action.sa_mask, other);
      }
    }
    saved.installed = sigaction(sig, &action, nullptr) == 0;
  }
}

StopRequests& SignalStops() {
  return gStops;
}

bool JobControlStops() {
  return gSaved[kStopIndex].installed;
}

void StopForJobControl() {
  if (!JobControlStops()) return;
  struct sigaction ours {};
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &ours);
  sigset_t tstp, before;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &tstp, &before);
  // The whole group stops, as the terminal's Ctrl-Z would stop it (a pipeline with us in it
  // included); the default action stops every thread until SIGCONT.
  kill(0, SIGTSTP);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
}

void SetTerminalRestore(std::unique_ptr<TerminalRestore> restore) {
  delete gRestore.exchange(restore.release());
}

void RemoveTerminalSignalHandlers() {
  for (size_t i = 0; i < kSignals.size(); ++i) {
    if (!gSaved[i].installed) continue;
    sigaction(kSignals[i], &gSaved[i].previous, nullptr);
    gSaved[i].installed = false;
  }
  gNotifyFd.store(-1);
  SetTerminalRestore(nullptr);
}

}  // namespace tui
