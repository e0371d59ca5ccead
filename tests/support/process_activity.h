#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace tvk::test {

// What the threads of a process are doing, read from /proc/<pid>/task/*: enough to tell a
// program that waits for its next input from one that is still working or has a timer
// running.
struct ProcessActivity {
  // Every thread is asleep in a wait that only input (or another thread) can end: reading or
  // polling without a timeout, or waiting on a futex. A thread that runs, sleeps for a time,
  // polls with a timeout or is blocked writing is not idle.
  bool idle = false;
  // At least one thread is reading or polling: someone listens to the terminal. (Taken as
  // true when the kernel does not show system calls.)
  bool listening = false;
  // The sum of the context switches of all threads: unchanged between two looks means no
  // thread woke up in between.
  uint64_t switches = 0;
  // Why the process is not idle, for failure messages ("thread 123: state R").
  std::string busyReason;
};

// Nothing when the process cannot be looked at (it is gone).
bool ReadProcessActivity(pid_t pid, ProcessActivity& activity);

// True when every thread of the process is stopped by a signal (job control's stop, as
// after Ctrl-Z in a shell).
bool ProcessStopped(pid_t pid);

}  // namespace tvk::test
