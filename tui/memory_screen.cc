/*
 * Keeps a screen's state in memory: a buffer copied out on Show, and an event queue. One mutex
 * covers the queue and its total; the buffers have none, so Resize must not run alongside drawing.
 */
#include "tui/memory_screen.h"

namespace tui {

MemoryScreen::MemoryScreen(int width, int height) : back_(width, height) {}

std::optional<std::string> MemoryScreen::Init() {
  ++initCount_;
  if (initFailure_) return initFailure_;
  active_ = true;
  return std::nullopt;
}

void MemoryScreen::Fini() {
  ++finiCount_;
  active_ = false;
}

void MemoryScreen::Show() {
  shown_ = back_;
  shownCursor_ = cursor_;
  ++showCount_;
}

std::optional<Event> MemoryScreen::PollEvent(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mu_);
  // The predicate is tested before waiting and after each wake, so front() never meets an empty
  // queue.
  if (!posted_.wait_for(lock, timeout, [&] { return !queue_.empty(); })) return std::nullopt;
  Event ev = std::move(queue_.front());
  queue_.pop_front();
  return ev;
}

void MemoryScreen::PostEvent(Event event) {
  {
    std::lock_guard lock(mu_);
    queue_.push_back(std::move(event));
    ++received_;
  }
  posted_.notify_one();
}

void MemoryScreen::Resize(int width, int height) {
  // Resized first, so the event carries the new size; shown_ keeps the old one until the next
  // Show.
  back_.Resize(width, height);
  PostEvent(ResizeEvent{back_.size()});
}

std::vector<std::string> MemoryScreen::ShownRows() const {
  std::vector<std::string> rows;
  for (int y = 0; y < shown_.height(); ++y) rows.push_back(shown_.RowText(y));
  return rows;
}

uint64_t MemoryScreen::EventsReceived() const {
  std::lock_guard lock(mu_);
  return received_;
}

size_t MemoryScreen::pending() const {
  std::lock_guard lock(mu_);
  return queue_.size();
}

}  // namespace tui
