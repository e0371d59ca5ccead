#pragma once

#include <signal.h>

namespace tasks {

// The signals that end the program at once (SIGHUP, SIGTERM, SIGINT, SIGQUIT): its handlers
// put the terminal back and let the process die. A save makes them wait over the steps that
// a kill must not cut in two. SIGKILL cannot be made to wait; what it leaves behind is
// settled at the next start (see SettleStaleTempFiles).
sigset_t EndingSignals();

// While it lives, the ending signals wait in the calling thread; one that came meanwhile is
// delivered when it goes, which puts the thread's mask back as it was. Only the calling
// thread is held: for the process to wait, every other thread must keep them blocked for
// good. A thread started while this lives does, as a thread begins with its creator's mask:
// start threads inside one, and they never take those signals.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
  bool held_ = false;
};

}  // namespace tasks
