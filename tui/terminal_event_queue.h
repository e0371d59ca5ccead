#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "tui/event.h"

namespace tui {

// The hand-over of events from the terminal's input thread (and any other thread that posts)
// to the thread that runs the event loop.
class TerminalEventQueue {
 public:
  void Push(Event event);
  // The oldest event, waiting at most timeout for one; nothing when none came in time.
  std::optional<Event> Pop(std::chrono::milliseconds timeout);
  // How many events were pushed so far.
  uint64_t received() const;

 private:
  mutable std::mutex mu_;
  std::condition_variable pushed_;
  std::deque<Event> events_;  // guarded by mu_
  uint64_t received_ = 0;     // guarded by mu_
};

}  // namespace tui
