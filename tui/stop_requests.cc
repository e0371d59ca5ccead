/*
 * Numbers stops and continues from one shared counter, so comparing the latest numbers tells
 * whether a stop still stands.
 */
#include "tui/stop_requests.h"

namespace tui {
namespace {

// A handler may interrupt another (the masks leave them open): the later number stays.
void Raise(std::atomic<uint64_t>& latest, uint64_t number) {
  uint64_t now = latest.load();
  // A failed exchange reloads now, so the loop ends once a later number is in place.
  while (now < number && !latest.compare_exchange_weak(now, number)) {
  }
}

}  // namespace

void StopRequests::Stop() {
  Raise(lastStop_, count_.fetch_add(1) + 1);
}

void StopRequests::Continue() {
  Raise(lastContinue_, count_.fetch_add(1) + 1);
}

bool StopRequests::Asked() const {
  const uint64_t stop = lastStop_.load();
  return stop > lastContinue_.load() && stop > answered_.load();
}

bool StopRequests::Queue() {
  return Asked() && !queued_.exchange(true);
}

bool StopRequests::Take() {
  if (!queued_.exchange(false)) return true;
  const uint64_t stop = lastStop_.load();
  if (stop <= lastContinue_.load() || stop <= answered_.load()) return false;
  // Answers only the number read above; a stop that came since has a higher one and stays asked.
  Raise(answered_, stop);
  return true;
}

}  // namespace tui
