#include "tovik/logger.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <utility>

#include "tasks/file_ops.h"
#include "tasks/quote_bytes.h"

namespace tovik {
namespace {

// The logger is process-wide by nature: one standard error, one terminal to keep clean.
struct LogState {
  std::mutex mutex;
  bool holding = false;
  std::string held;
  std::function<void(std::string_view)> sink;
};

LogState& State() {
  static LogState state;
  return state;
}

// Writes all of `text` to standard error; a line is one write(2) unless the kernel splits it.
void WriteToStderr(std::string_view text) {
  // Nowhere left to report a failing standard error.
  (void)tasks::WriteAll(STDERR_FILENO, text);
}

// One line, whatever the message holds: a control character that got this far (a file
// name, a task's text) is escaped rather than let loose on the terminal.
std::string FormatLine(std::string_view message) {
  if (!message.empty() && message.back() == '\n') message.remove_suffix(1);
  return LogTimestamp() + tasks::EscapeControls(message) + '\n';
}

// Emits one message; the caller holds the state's mutex.
void EmitLocked(LogState& state, std::string_view message) {
  if (state.sink) {
    if (!message.empty() && message.back() == '\n') message.remove_suffix(1);
    state.sink(message);
    return;
  }
  std::string line = FormatLine(message);
  if (state.holding) {
    state.held += line;
    return;
  }
  WriteToStderr(line);
}

void ReleaseLocked(LogState& state) {
  state.holding = false;
  std::string held = std::exchange(state.held, std::string());
  WriteToStderr(held);
}

}  // namespace

std::string LogTimestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string stamp(32, '\0');
  const size_t n = std::strftime(stamp.data(), stamp.size(), "%Y/%m/%d %H:%M:%S ", &local);
  stamp.resize(n);
  return stamp;
}

void Log(std::string_view message) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  EmitLocked(state, message);
}

void Fatal(std::string_view message) {
  {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    // The program ends here: lines held back for the screen would otherwise be lost.
    ReleaseLocked(state);
    EmitLocked(state, message);
  }
  std::exit(1);
}

void HoldLogWhileScreenIsShown() {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  // Only a terminal is garbled by stray lines; a file or pipe may take them at once.
  if (::isatty(STDERR_FILENO) == 1) state.holding = true;
}

void ReleaseHeldLog() {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  ReleaseLocked(state);
}

void SetLogSinkForTesting(std::function<void(std::string_view line)> sink) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  state.sink = std::move(sink);
}

}  // namespace tovik
