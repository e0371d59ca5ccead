#pragma once

#include <atomic>
#include <cstdint>

namespace tui {

// The stops that SIGTSTP asks for, between the signal handlers, the input thread that wakes
// the loop and the loop that stops. A burst of SIGTSTP and SIGCONT (a script, a job-control
// storm) must not queue a stop for every SIGTSTP: a stop that a continue came after is over,
// since the process runs; and however many stops are asked, one Ctrl-Z at a time waits for
// the loop.
//
//   handlers:     Stop() at SIGTSTP, Continue() at SIGCONT
//   input thread: woken by a stop, Queue() → true: it queues one Ctrl-Z for the loop
//   loop:         at a Ctrl-Z, Take() → whether to stop now
//
// Stop and Continue are safe in a signal handler: they touch only lock-free atomics.
class StopRequests {
 public:
  void Stop();
  void Continue();
  // Whether a stop is asked that no continue has undone and no stop has answered.
  bool Asked() const;
  // True when a stop is asked and no Ctrl-Z for one waits for the loop yet.
  bool Queue();
  // At a Ctrl-Z: whether to stop. The Ctrl-Z that Queue asked for stops only while its stop
  // is still asked; any other came from the keyboard and always stops.
  bool Take();

 private:
  // The signals are numbered in the order they came; each field holds the number of the
  // latest of its kind (0: none yet).
  std::atomic<uint64_t> count_{0};
  std::atomic<uint64_t> lastStop_{0};
  std::atomic<uint64_t> lastContinue_{0};
  std::atomic<uint64_t> answered_{0};  // the latest stop that Take stopped for
  std::atomic<bool> queued_{false};    // a Ctrl-Z that Queue asked for waits for the loop

  static_assert(std::atomic<uint64_t>::is_always_lock_free);
  static_assert(std::atomic<bool>::is_always_lock_free);
};

}  // namespace tui
