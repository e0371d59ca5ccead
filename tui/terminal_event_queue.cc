#include "tui/terminal_event_queue.h"

#include <algorithm>
#include <utility>

namespace tui {

void TerminalEventQueue::Push(Event event) {
  {
    std::lock_guard lock(mu_);
    events_.push_back(std::move(event));
    ++received_;
  }
  pushed_.notify_one();
}

std::optional<Event> TerminalEventQueue::Pop(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mu_);
  auto ready = [&] { return !events_.empty(); };
  // A day stands for "wait as long as it takes"; longer timeouts would overflow the clock.
  constexpr std::chrono::milliseconds kForever = std::chrono::hours(24);
  if (timeout >= kForever) {
    pushed_.wait(lock, ready);
  } else if (!pushed_.wait_for(lock, std::max(timeout, std::chrono::milliseconds(0)), ready)) {
    return std::nullopt;
  }
  Event event = std::move(events_.front());
  events_.pop_front();
  return event;
}

uint64_t TerminalEventQueue::received() const {
  std::lock_guard lock(mu_);
  return received_;
}

}  // namespace tui
