#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "tui/terminal_event_queue.h"

namespace tui {

// The terminal's input side: a background thread that reads the terminal, decodes the bytes
// into events (a lone Escape is told from the start of a sequence by a short wait) and
// queues them, and that turns the resize signal into a ResizeEvent with the new size.
//
// The thread sleeps in poll until input, the resize pipe or the stop pipe wakes it, with a
// timeout only while the decoder holds an unfinished sequence.
class TerminalInput {
 public:
  // Reads inFd; asks sizeFd for the window size. Makes its pipes at once: see failure().
  TerminalInput(int inFd, int sizeFd, TerminalEventQueue& queue);
  ~TerminalInput();
  TerminalInput(const TerminalInput&) = delete;
  TerminalInput& operator=(const TerminalInput&) = delete;

  // Why this cannot work (no pipes to be had); nothing when it can.
  const std::optional<std::string>& failure() const { return failure_; }
  // The write end for the resize signal handler: one byte means "the size may have changed".
  int resizeNotifyFd() const { return resizePipe_[1]; }

  void Start();
  // Stops and joins the thread; input not yet decoded is dropped.
  void Stop();

 private:
  int inFd_;
  int sizeFd_;
  TerminalEventQueue& queue_;
  std::optional<std::string> failure_;
  int resizePipe_[2] = {-1, -1};
  int stopPipe_[2] = {-1, -1};
  std::thread thread_;

  void Run();
  void PushResize();
};

}  // namespace tui
