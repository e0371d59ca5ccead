/*
 * Blocking and restoring act on the calling thread, so a holder must be destroyed on the thread
 * that built it.
 */
#include "tasks/signal_deferral.h"

#include <pthread.h>

#include <initializer_list>

namespace tasks {

sigset_t EndingSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&signals, signal);
  return signals;
}

EndingSignalsHeld::EndingSignalsHeld() {
  sigemptyset(&previous_);
  const sigset_t ending = EndingSignals();
  held_ = pthread_sigmask(SIG_BLOCK, &ending, &previous_) == 0;
}

EndingSignalsHeld::~EndingSignalsHeld() {
  // Restoring the mask, not unblocking, keeps the signals held when a nested holder ends first.
  if (held_) pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace tasks
