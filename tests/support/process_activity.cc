/*
 * Judges from /proc whether a process is waiting for input, busy or stopped. ReadProcessActivity
 * visits each thread and combines its state letter, its current system call and its context
 * switches into one result; ProcessStopped needs just the state letter. Every call is a new look
 * with nothing remembered, and threads may end during the scan, so an empty stat file means
 * skipping that thread.
 */
#include "support/process_activity.h"

#include <dirent.h>
#include <sys/syscall.h>

#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

namespace tvk::test {
namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path);
  if (!in) return {};
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The state letter of /proc/.../stat: the first field after the command name, which is in
// parentheses and may itself contain spaces and parentheses.
char StateOf(const std::string& stat) {
  // Searching from the end copes with a ')' inside the name: in "7 (a) b) S 1" the last ')' is
  // followed by a space and then the state S.
  size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return '?';
  return stat[close + 2];
}

uint64_t Switches(const std::string& status) {
  uint64_t total = 0;
  std::istringstream in(status);
  std::string line;
  while (std::getline(in, line)) {
    for (std::string_view key : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
      // The key must stand at the start of the line; otherwise the nonvoluntary line, which
      // contains the other key, would be counted twice.
      if (line.rfind(key, 0) == 0) total += std::stoull(line.substr(key.size()));
    }
  }
  return total;
}

enum class WaitKind { Unknown, Listening, Waiting, Timed, Busy };

// /proc/.../syscall holds "running", or the number of the system call the thread is blocked
// in followed by its arguments in hex.
WaitKind ClassifySyscall(const std::string& text) {
  if (text.empty()) return WaitKind::Unknown;  // not allowed to look
  if (text.rfind("running", 0) == 0) return WaitKind::Busy;
  std::istringstream in(text);
  long number = -1;
  in >> number;
  std::vector<uint64_t> args;
  std::string word;
  while (in >> word && args.size() < 6) args.push_back(std::stoull(word, nullptr, 16));
  args.resize(6, 0);
  // The timeout is a 32-bit int in a 64-bit register. Cutting it to 32 bits first makes 0xffffffff
  // read as -1, no timeout, instead of a large positive number.
  auto asInt = [](uint64_t v) { return int(int32_t(uint32_t(v))); };
  switch (number) {
    case SYS_read:
    case SYS_readv:
      return WaitKind::Listening;
#ifdef SYS_poll
    case SYS_poll:
      return asInt(args[2]) < 0 ? WaitKind::Listening : WaitKind::Timed;
#endif
#ifdef SYS_select
    case SYS_select:
      // This argument is a pointer to the timeout, so zero means a null pointer and an unlimited
      // wait, unlike poll, where a negative number says so.
      return args[4] == 0 ? WaitKind::Listening : WaitKind::Timed;
#endif
    case SYS_pselect6:
      return args[4] == 0 ? WaitKind::Listening : WaitKind::Timed;
    case SYS_ppoll:
      return args[2] == 0 ? WaitKind::Listening : WaitKind::Timed;
#ifdef SYS_epoll_wait
    case SYS_epoll_wait:
#endif
    case SYS_epoll_pwait:
      return asInt(args[3]) < 0 ? WaitKind::Listening : WaitKind::Timed;
#ifdef SYS_epoll_pwait2
    case SYS_epoll_pwait2:
      return args[3] == 0 ? WaitKind::Listening : WaitKind::Timed;
#endif
#ifdef SYS_nanosleep
    case SYS_nanosleep:
#endif
    case SYS_clock_nanosleep:
      return WaitKind::Timed;
    case SYS_write:
    case SYS_writev:
      return WaitKind::Busy;
    default:
      // futex (a condition variable, with or without a timeout), wait4, sigsuspend, ...
      return WaitKind::Waiting;
  }
}

}  // namespace

bool ReadProcessActivity(pid_t pid, ProcessActivity& activity) {
  activity = ProcessActivity{};
  std::string taskDir = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(taskDir.c_str());
  if (!dir) return false;
  bool idle = true, listening = false, syscallsKnown = true;
  int threads = 0;
  while (dirent* entry = readdir(dir)) {
    std::string tid = entry->d_name;
    if (tid == "." || tid == "..") continue;
    std::string base = taskDir + "/" + tid;
    std::string stat = ReadWhole(base + "/stat");
    if (stat.empty()) continue;  // the thread just ended
    ++threads;
    activity.switches += Switches(ReadWhole(base + "/status"));
    char state = StateOf(stat);
    WaitKind kind = ClassifySyscall(ReadWhole(base + "/syscall"));
    if (kind == WaitKind::Unknown) syscallsKnown = false;
    if (kind == WaitKind::Listening) listening = true;
    std::string reason;
    if (state != 'S') {
      reason = std::string("state ") + state;
    } else if (kind == WaitKind::Busy) {
      reason = "running or writing";
    } else if (kind == WaitKind::Timed) {
      reason = "waiting with a timeout";
    }
    // The first busy thread supplies the reason; later ones do not replace it.
    if (!reason.empty() && idle) {
      idle = false;
      activity.busyReason = "thread " + tid + ": " + reason;
    }
  }
  closedir(dir);
  if (threads == 0) return false;
  activity.idle = idle;
  // One thread whose system call is hidden is enough to count the process as listening.
  activity.listening = listening || !syscallsKnown;
  // Here the reason is filled in although `idle` is true, so a caller that requires a listener can
  // still say what is missing.
  if (idle && !activity.listening) activity.busyReason = "no thread is reading its input";
  return true;
}

bool ProcessStopped(pid_t pid) {
  std::string taskDir = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(taskDir.c_str());
  if (!dir) return false;
  int threads = 0, stopped = 0;
  while (dirent* entry = readdir(dir)) {
    std::string tid = entry->d_name;
    if (tid == "." || tid == "..") continue;
    std::string stat = ReadWhole(taskDir + "/" + tid + "/stat");
    if (stat.empty()) continue;
    ++threads;
    if (StateOf(stat) == 'T') ++stopped;
  }
  closedir(dir);
  // Without the first test, a process with no readable threads would pass as stopped, because 0 ==
  // 0.
  return threads > 0 && stopped == threads;
}

}  // namespace tvk::test
