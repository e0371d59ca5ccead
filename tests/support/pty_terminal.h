#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/key_sequences.h"
#include "support/private_modes.h"
#include "support/screen_cell.h"

struct VTerm;
struct VTermScreen;

namespace tvk::test {

struct PtyOptions {
  // The program and its arguments; argv[0] is the path of the executable.
  std::vector<std::string> argv = {};
  // Added to the program's environment, which otherwise holds only PATH, LANG=C.UTF-8 and
  // TERM (and the sanitizer options of the test, if any): nothing of the test's own HOME,
  // TODO_DIR and the like leaks in.
  std::map<std::string, std::string> env = {};
  // The program's working directory; empty for the test's.
  std::string cwd = {};
  int cols = 80;
  int rows = 24;
  std::string term = "xterm-256color";
  // Runs the program as a shell runs a job: in a process group of its own in the foreground
  // of the terminal, under a parent of the same session that waits for it (and ends as it
  // ends), so that the program may stop itself (Ctrl-Z) and be continued. Without it the
  // program leads the terminal's session, where the kernel lets no job control signal stop
  // it.
  bool jobControl = false;
};

// A program running in a pseudo-terminal whose output goes into a terminal emulator
// (libvterm), so that a test can type at it and read its screen back cell by cell.
//
//   PtyTerminal term({.argv = {path}, .cols = 40, .rows = 10});
//   ASSERT_TRUE(term.WaitSettled());
//   term.SendKeys("<down>x");
//   ASSERT_TRUE(term.WaitSettled());
//   EXPECT_EQ(term.RowText(3), "...");
//
// The screen reads as of the output read so far; the Wait functions read on. Waits are
// bounded (10 s unless told) and fail with the screen's text. The destructor kills the
// program if it still runs.
class PtyTerminal {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeout{10'000};

  explicit PtyTerminal(PtyOptions options);
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Empty when the program started; else why not (the Wait functions then fail with it).
  const std::string& startError() const { return startError_; }
  // The program's process (with job control, not the parent that waits for it).
  pid_t pid() const { return programPid_; }

  // ---- input ----
  void Send(std::string_view bytes);
  // Keys in the notation of KeyBytes ("<tab>jj<c-c>"); an unknown key name fails the test.
  void SendKeys(std::string_view keys);
  // A press and a release at one place.
  void Click(int x, int y, MouseButton button = MouseButton::Left);
  void MousePress(int x, int y, MouseButton button = MouseButton::Left);
  void MouseRelease(int x, int y, MouseButton button = MouseButton::Left);
  void MouseDrag(int x, int y, MouseButton button = MouseButton::Left);
  void Wheel(int x, int y, bool up);
  void Paste(std::string_view text);
  // Changes the window size; the kernel sends the program SIGWINCH.
  void Resize(int cols, int rows);
  // Sends a signal to the program.
  void Kill(int signal);
  // Continues a stopped program as a shell's `fg` does: SIGCONT to its process group.
  void Continue();

  // ---- waiting ----
  // Until the program has drawn everything it will draw for the input so far: it has read
  // all input, every output byte has been read, and all its threads sleep waiting for input
  // (nothing running, no timer pending), seen twice in a row with no thread waking between.
  ::testing::AssertionResult WaitSettled(std::chrono::milliseconds timeout = kDefaultTimeout);
  // Until the condition holds on the screen read so far.
  ::testing::AssertionResult WaitFor(const std::function<bool()>& condition, std::string_view what,
                                     std::chrono::milliseconds timeout = kDefaultTimeout);
  ::testing::AssertionResult WaitForText(std::string_view text,
                                         std::chrono::milliseconds timeout = kDefaultTimeout);
  // Until the program has ended; reads all its output.
  ::testing::AssertionResult WaitExit(std::chrono::milliseconds timeout = kDefaultTimeout);
  // Until the program is stopped (job control); reads all its output.
  ::testing::AssertionResult WaitStopped(std::chrono::milliseconds timeout = kDefaultTimeout);
  bool exited() const { return waitStatus_.has_value(); }
  // The raw wait status (WIFEXITED and friends); meaningful once exited().
  int waitStatus() const { return waitStatus_.value_or(0); }
  // True when the program ended with exit(code) / was ended by the signal.
  bool ExitedWith(int code) const;
  bool KilledBy(int signal) const;
  // The CPU time the program used, all its threads together (also those that had ended);
  // meaningful once exited().
  double cpuSeconds() const { return cpuSeconds_; }

  // ---- the screen ----
  int cols() const { return cols_; }
  int rows() const { return rows_; }
  ScreenCell Cell(int x, int y) const;
  // The text of row y (wide characters once, trailing blanks dropped).
  std::string RowText(int y) const;
  // All rows, each as RowText, joined by newlines.
  std::string ScreenText() const;
  // The cell where text first appears on the screen (x, y), searching row by row.
  std::optional<std::pair<int, int>> Find(std::string_view text) const;
  bool altScreen() const { return altScreen_; }
  bool cursorVisible() const { return cursorVisible_; }
  // The cursor's cell (x, y).
  std::pair<int, int> cursor() const;
  // The last state the program gave a DEC private mode: 1000/1002/1006 mouse reporting,
  // 2004 bracketed paste, 1049 alternate screen, 25 cursor visible.
  bool PrivateMode(int mode) const { return modes_.IsSet(mode); }
  // Everything the program has written to the terminal.
  const std::string& output() const { return output_; }
  // The pseudo-terminal's current modes (as the program left them).
  termios TerminalModes() const;

 private:
  std::string startError_;
  pid_t pid_ = -1;         // the child this process waits for
  pid_t programPid_ = -1;  // the program: pid_, or with job control the child's child
  int master_ = -1;
  // Kept open by the test: its input queue tells whether the program has read all input,
  // and the program's exit does not tear the terminal down before its output is read.
  int slave_ = -1;
  int pidFd_ = -1;  // readable once the program has ended, when the kernel offers it
  std::optional<int> waitStatus_;
  double cpuSeconds_ = 0;
  int cols_ = 0;
  int rows_ = 0;

  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool altScreen_ = false;
  bool cursorVisible_ = true;
  PrivateModes modes_;
  std::string output_;
  std::string answers_;  // the emulator's replies to queries, not yet sent
  uint64_t outputCount_ = 0;

  void Start(const PtyOptions& options);
  // Reads all output there is now (a read that finds none also pulls in any output still
  // on its way through the kernel); true when something was read.
  bool Drain();
  // Waits up to timeout for output and reads it.
  void Pump(std::chrono::milliseconds timeout);
  bool Reap();
  bool InputPending() const;
  ::testing::AssertionResult Failure(std::string_view what) const;

  // The emulator's callbacks reach the members through this.
  friend struct PtyTerminalCallbacks;
};

}  // namespace tvk::test
