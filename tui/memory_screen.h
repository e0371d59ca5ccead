#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tui/screen.h"

namespace tui {

// A Screen in memory, for tests: widgets draw into surface() as usual, Show() copies it to
// shown() where a test reads it, and the test feeds events with Inject (or PostEvent).
class MemoryScreen : public Screen {
 public:
  MemoryScreen(int width, int height);

  // Screen. Init succeeds unless FailInit was called; Init and Fini are counted.
  std::optional<std::string> Init() override;
  void Fini() override;
  // Counted; the program goes on at once, as if continued.
  void Suspend() override { ++suspendCount_; }
  Size size() const override { return back_.size(); }
  Surface& surface() override { return back_; }
  void ShowCursor(int x, int y) override { cursor_ = std::pair{x, y}; }
  void HideCursor() override { cursor_.reset(); }
  void Show() override;
  // A queued event at once; with an empty queue it waits up to timeout for one to be posted
  // (as a terminal would), so a zero timeout never blocks.
  std::optional<Event> PollEvent(std::chrono::milliseconds timeout) override;
  // May be called from any thread.
  void PostEvent(Event event) override;
  void EnableMouse(bool on) override { mouse_ = on; }

  // ---- for tests ----
  void Inject(Event event) { PostEvent(std::move(event)); }
  // Makes the next Init fail with this reason.
  void FailInit(std::string reason) { initFailure_ = std::move(reason); }
  // Changes the size (the back buffer is cleared) and queues a ResizeEvent, as a terminal
  // does when its window changes.
  void Resize(int width, int height);

  // What the last Show() put on the "terminal", and where the cursor stood then.
  const Surface& shown() const { return shown_; }
  std::optional<std::pair<int, int>> shownCursor() const { return shownCursor_; }
  // The rows of shown() as text.
  std::vector<std::string> ShownRows() const;

  int initCount() const { return initCount_; }
  int finiCount() const { return finiCount_; }
  int suspendCount() const { return suspendCount_; }
  int showCount() const { return showCount_; }
  // True between a successful Init and the following Fini.
  bool active() const { return active_; }
  bool mouseEnabled() const { return mouse_; }
  // Events posted and not yet polled.
  size_t pending() const;
  uint64_t EventsReceived() const override;

 private:
  Surface back_;
  Surface shown_;
  std::optional<std::pair<int, int>> cursor_;
  std::optional<std::pair<int, int>> shownCursor_;
  std::optional<std::string> initFailure_;
  int initCount_ = 0;
  int finiCount_ = 0;
  int suspendCount_ = 0;
  int showCount_ = 0;
  bool active_ = false;
  bool mouse_ = false;

  mutable std::mutex mu_;
  std::condition_variable posted_;
  std::deque<Event> queue_;  // guarded by mu_
  uint64_t received_ = 0;    // guarded by mu_
};

}  // namespace tui
