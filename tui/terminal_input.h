#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "tui/terminal_event_queue.h"

namespace tui {

// The terminal's input side: a background thread that reads the terminal, decodes the bytes
// into events (a lone Escape is told from the start of a sequence by a short wait) and
// queues them, and that turns the resize signal into a ResizeEvent with the new size and a
// stop asked by signal into the Ctrl-Z key, which the loop answers by suspending.
//
// The thread sleeps in poll until input, the signal pipe or the stop pipe wakes it, with a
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
  // The write end for the signal handlers: kResizeByte means "the size may have changed",
  // kSuspendByte "stop" (see terminal_signals.h).
  int signalNotifyFd() const { return signalPipe_[1]; }

  void Start();
  // Stops and joins the thread; input not yet decoded is dropped.
  void Stop();

 private:
  int inFd_;
  int sizeFd_;
  TerminalEventQueue& queue_;
  std::optional<std::string> failure_;
  int signalPipe_[2] = {-1, -1};
  int stopPipe_[2] = {-1, -1};
  std::thread thread_;

  void Run();
  void PushResize();
  // Reads what the signal handlers wrote and queues what they asked for.
  void TakeSignals();
};

}  // namespace tui
