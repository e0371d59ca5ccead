/*
 * Runs a program on a pseudo-terminal and keeps the screen a user would see. The constructor sets
 * up a libvterm emulator, then Start forks the program. Output moves when Drain runs, directly or
 * through Pump: each chunk goes to the raw record, the mode tracker and the emulator, whose
 * answers are sent back. The Wait functions repeat this until their condition, the program's end
 * or a deadline. Reap stores the exit status once, and waitStatus_ then prevents another wait.
 * pid_ is the forked child and programPid_ the program; they differ only under job control.
 */
#include "support/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "support/process_activity.h"

namespace tvk::test {

struct PtyTerminalCallbacks {
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* term = static_cast<PtyTerminal*>(user);
    if (prop == VTERM_PROP_ALTSCREEN) term->altScreen_ = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORVISIBLE) term->cursorVisible_ = value->boolean != 0;
    // A result of 1 tells libvterm that the property was handled.
    return 1;
  }
  // The emulator's answers to queries (cursor position, device attributes) go back to the
  // program as a real terminal's would; collected here and sent once the input is parsed.
  static void Output(const char* bytes, size_t len, void* user) {
    static_cast<PtyTerminal*>(user)->answers_.append(bytes, len);
  }
};

namespace {

using Clock = std::chrono::steady_clock;

constexpr VTermScreenCallbacks kScreenCallbacks = {
    .damage = nullptr,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = &PtyTerminalCallbacks::SetTermProp,
    .bell = nullptr,
    .resize = nullptr,
    .sb_pushline = nullptr,
    .sb_popline = nullptr,
};

// Encodes one code point as one to four bytes. U+20AC takes the three-byte branch: 0xE0 | 2, 0x80
// | 0x02 and 0x80 | 0x2C give E2 82 AC.
void AppendUtf8(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

TermColor ToTermColor(const VTermColor& c, bool isDefault) {
  // The default test comes first because a default colour in libvterm also carries an index or RGB
  // value, which would otherwise be reported as an explicit colour.
  if (isDefault) return TermColor::Default();
  if (VTERM_COLOR_IS_INDEXED(&c)) return TermColor::Palette(c.indexed.idx);
  return TermColor::Rgb(c.rgb.red, c.rgb.green, c.rgb.blue);
}

// Returns when all bytes are written or a real error was reported. The master is non-blocking, so
// a full terminal gives EAGAIN; the loop then waits up to 100 ms for room and tries again. EINTR
// simply retries.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(size_t(n));
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
    } else if (n < 0 && errno != EINTR) {
      ADD_FAILURE() << "writing to the terminal: " << std::strerror(errno);
      return;
    }
  }
}

std::string StatusText(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) {
    return "killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
           strsignal(WTERMSIG(status)) + ")";
  }
  return "wait status " + std::to_string(status);
}

// The time left, never below zero: poll takes a negative timeout as "wait forever", so a deadline
// just passed must not turn into one.
std::chrono::milliseconds Left(Clock::time_point deadline) {
  return std::max(std::chrono::milliseconds(0),
                  std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
}

}  // namespace

// The emulator is complete before the program starts, so the first output finds it ready. Its
// callbacks hold `this`, so the object must stay at one address while vterm_ lives.
PtyTerminal::PtyTerminal(PtyOptions options) : cols_(options.cols), rows_(options.rows) {
  vterm_ = vterm_new(rows_, cols_);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &PtyTerminalCallbacks::Output, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  Start(options);
}

PtyTerminal::~PtyTerminal() {
  // Signals go out only while the child is not reaped. Until then its process id cannot be given
  // to another process.
  if (pid_ > 0 && !Reap()) {
    // The program leads its own process group: take along anything it started.
    if (programPid_ > 0 && programPid_ != pid_) kill(-programPid_, SIGKILL);
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    int status = 0;
    // SIGKILL cannot be caught, so this blocking wait collects the child and leaves no zombie
    // behind.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  for (int fd : {master_, slave_, pidFd_}) {
    if (fd >= 0) close(fd);
  }
  vterm_free(vterm_);
}

void PtyTerminal::Start(const PtyOptions& options) {
  if (options.argv.empty()) {
    startError_ = "no program given";
    return;
  }
  // Everything the child needs is made before fork: after it, only async-signal-safe calls.
  std::map<std::string, std::string> env = {
      {"PATH", "/usr/local/bin:/usr/bin:/bin"},
      {"LANG", "C.UTF-8"},
      {"TERM", options.term},
  };
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) env[name] = value;
  }
  // Applied last, so the caller's values replace the defaults above, TERM and PATH included.
  for (const auto& [name, value] : options.env) env[name] = value;
  std::vector<std::string> envStrings;
  for (const auto& [name, value] : env) envStrings.push_back(name + "=" + value);
  std::vector<char*> envp, argv;
  // The pointers are taken once envStrings is complete; growing the vector later could move the
  // strings and leave them dangling.
  for (std::string& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStrings = options.argv;
  for (std::string& s : argStrings) argv.push_back(s.data());
  argv.push_back(nullptr);
  const char* cwd = options.cwd.empty() ? nullptr : options.cwd.c_str();

  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(cols_);
  // The size is passed in here so that the program finds the right dimensions on its first query.
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    startError_ = std::string("openpty: ") + std::strerror(errno);
    return;
  }
  // Neither descriptor should survive exec. The program keeps the terminal as 0, 1 and 2, since
  // copies made by dup2 do not inherit the flag.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  // The child reports a failed exec through this pipe; a successful exec closes it. With job
  // control the child tells the program's process id through the other.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    startError_ = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  int job[2];
  if (pipe2(job, O_CLOEXEC) != 0) {
    startError_ = std::string("pipe: ") + std::strerror(errno);
    close(report[0]);
    close(report[1]);
    return;
  }
  const bool jobControl = options.jobControl;

  pid_ = fork();
  if (pid_ < 0) {
    startError_ = std::string("fork: ") + std::strerror(errno);
    for (int fd : {report[0], report[1], job[0], job[1]}) close(fd);
    return;
  }
  if (pid_ == 0) {
    close(report[0]);
    close(job[0]);
    // A new session has no controlling terminal, which is the condition for taking the slave as
    // one in the next step.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    for (int fd = 0; fd < 3; ++fd) dup2(slave_, fd);
    sigset_t none;
    sigemptyset(&none);
    // The signal mask and ignored signals survive exec, so both are reset; otherwise the program
    // would inherit the test runner's settings.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    // A program that is made to crash must not leave core files behind.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (jobControl) {
      // Both sides of this fork call setpgid, so the group exists whichever of them runs first. If
      // the fork fails, the child goes on and executes the program itself, without a separate job.
      pid_t program = fork();
      if (program > 0) {
        // The shell's part: the job in a group of its own; wait for it and end as it ended.
        setpgid(program, program);
        // This copy must be closed, or the parent's read of the report pipe would see no end of
        // file until the job ended.
        close(report[1]);
        ssize_t told = write(job[1], &program, sizeof program);
        (void)told;
        close(job[1]);
        int status = 0;
        while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
        }
        // Dying of the same signal lets the parent see the job's own ending in the wait status.
        // The _exit below covers a normal exit and a signal that did not end this process.
        if (WIFSIGNALED(status)) kill(getpid(), WTERMSIG(status));
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
      }
      if (program == 0) {
        // The job takes the terminal's foreground, as a shell gives it to the job it starts.
        setpgid(0, 0);
        // The new group is still in the background, where tcsetpgrp raises SIGTTOU and would stop
        // the process. The default is restored afterwards because an ignored signal stays ignored
        // across exec.
        signal(SIGTTOU, SIG_IGN);
        tcsetpgrp(STDIN_FILENO, getpgrp());
        signal(SIGTTOU, SIG_DFL);
      }
    }
    int err = 0;
    if (cwd && chdir(cwd) != 0) {
      err = errno;
    } else {
      execve(argv[0], argv.data(), envp.data());
      err = errno;
    }
    ssize_t ignored = write(report[1], &err, sizeof err);
    (void)ignored;
    _exit(127);
  }
  // The parent's own write ends have to go first, or the reads below would never reach end of
  // file.
  close(report[1]);
  close(job[1]);
  int err = 0;
  ssize_t n;
  // Blocks until the exec is decided: zero bytes mean it succeeded and closed the pipe, a whole
  // int is the errno of a failed chdir or execve.
  while ((n = read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  programPid_ = pid_;
  if (jobControl) {
    pid_t program = -1;
    ssize_t got;
    while ((got = read(job[0], &program, sizeof program)) < 0 && errno == EINTR) {
    }
    // If no id arrives, programPid_ stays the forked child.
    if (got == sizeof program) programPid_ = program;
  }
  close(job[0]);
  if (n == sizeof err) {
    startError_ = "cannot start " + options.argv[0] + ": " + std::strerror(err);
    // The child is already on its way to _exit, so it is reaped here. Setting waitStatus_ keeps
    // the destructor from signalling its old process id.
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    waitStatus_ = status;
    return;
  }
  // Drain reads until nothing is left, which needs a read that returns EAGAIN instead of blocking.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  // This descriptor becomes readable when the child ends, so Pump can wake at once. If the call
  // fails it is -1, and Pump notices the end by its timeout.
  pidFd_ = int(syscall(SYS_pidfd_open, pid_, 0));
}

void PtyTerminal::Send(std::string_view bytes) {
  if (master_ < 0) return;
  WriteAll(master_, bytes);
}

void PtyTerminal::SendKeys(std::string_view keys) {
  std::string error;
  std::string bytes = KeyBytes(keys, &error);
  // A misspelt key fails the test, but the keys that were understood are still sent.
  if (!error.empty()) ADD_FAILURE() << error << " in \"" << keys << "\"";
  Send(bytes);
}

void PtyTerminal::Click(int x, int y, MouseButton button) {
  Send(MousePressBytes(x, y, button) + MouseReleaseBytes(x, y, button));
}
void PtyTerminal::MousePress(int x, int y, MouseButton button) {
  Send(MousePressBytes(x, y, button));
}
void PtyTerminal::MouseRelease(int x, int y, MouseButton button) {
  Send(MouseReleaseBytes(x, y, button));
}
void PtyTerminal::MouseDrag(int x, int y, MouseButton button) {
  Send(MouseDragBytes(x, y, button));
}
void PtyTerminal::Wheel(int x, int y, bool up) {
  Send(MouseWheelBytes(x, y, up));
}
void PtyTerminal::Paste(std::string_view text) {
  Send(PasteBytes(text));
}

void PtyTerminal::Resize(int cols, int rows) {
  cols_ = cols;
  rows_ = rows;
  // The emulator changes size before the ioctl, which sends SIGWINCH to the foreground group, so
  // the redraw that follows is parsed at the new size.
  vterm_set_size(vterm_, rows, cols);
  if (master_ < 0) return;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_, TIOCSWINSZ, &size);
}

void PtyTerminal::Kill(int signal) {
  if (programPid_ > 0 && !exited()) kill(programPid_, signal);
}

void PtyTerminal::Continue() {
  if (programPid_ <= 0 || exited()) return;
  // Under job control the program leads its own group, and a stop from the terminal hits the whole
  // group, so the whole group is resumed.
  if (programPid_ != pid_) {
    kill(-programPid_, SIGCONT);
  } else {
    kill(programPid_, SIGCONT);
  }
}

// Reads everything available now without waiting, and tells whether there was anything. Callers
// use the result as a sign that the program is still writing.
bool PtyTerminal::Drain() {
  if (master_ < 0) return false;
  bool any = false;
  std::string buffer(1 << 16, '\0');
  while (true) {
    ssize_t n = read(master_, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    any = true;
    std::string_view chunk(buffer.data(), size_t(n));
    output_.append(chunk);
    outputCount_ += uint64_t(n);
    modes_.Feed(chunk);
    vterm_input_write(vterm_, chunk.data(), chunk.size());
    if (!answers_.empty()) {
      // The answers are taken out before sending, and the clear gives the moved-from string a
      // definite empty state for the next chunk.
      std::string answers = std::move(answers_);
      answers_.clear();
      WriteAll(master_, answers);
    }
  }
  return any;
}

void PtyTerminal::Pump(std::chrono::milliseconds timeout) {
  pollfd fds[2] = {{master_, POLLIN, 0}, {pidFd_, POLLIN, 0}};
  // After the child has ended its descriptor stays readable, so polling it would return at once
  // every time and turn the waiting loops into busy ones.
  nfds_t count = pidFd_ >= 0 && !exited() ? 2 : 1;
  if (master_ >= 0) poll(fds, count, int(timeout.count()));
  Drain();
}

bool PtyTerminal::Reap() {
  // The child can be waited for only once, so the stored status answers later calls.
  if (waitStatus_) return true;
  if (pid_ <= 0) return false;
  int status = 0;
  struct rusage usage {};
  pid_t r = wait4(pid_, &status, WNOHANG, &usage);
  if (r == pid_) {
    waitStatus_ = status;
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    // User and system time are added: 1 s and 250000 us of one count as 1.25.
    cpuSeconds_ = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  }
  return waitStatus_.has_value();
}

bool PtyTerminal::InputPending() const {
  // Polling the program's side also moves input still on its way through the kernel into
  // the queue that the count below reads.
  pollfd p{slave_, POLLIN, 0};
  if (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) return true;
  int queued = 0;
  return ioctl(slave_, FIONREAD, &queued) == 0 && queued > 0;
}

::testing::AssertionResult PtyTerminal::WaitSettled(std::chrono::milliseconds timeout) {
  if (!startError_.empty()) return Failure(startError_);
  Clock::time_point deadline = Clock::now() + timeout;
  // Settled means two quiet looks in a row with equal switch and output counts, since a single
  // look can miss a thread that woke in between. Switch totals of 40, 42 and 42 give 1, 1 and 2
  // confirmations, so the third look succeeds.
  int confirmations = 0;
  uint64_t lastSwitches = 0, lastOutput = 0;
  std::string why;
  while (true) {
    Drain();
    if (Reap()) {
      // Fetches what was written between the last read and the end, so the failure message shows
      // the final screen.
      Drain();
      return Failure("the program ended (" + StatusText(*waitStatus_) + ") instead of settling");
    }
    ProcessActivity activity;
    bool quiet = false;
    // Unread input is checked first, because a program can look asleep before it has been woken
    // for it. The Drain at the end of the chain catches output that arrived while /proc was being
    // read.
    if (InputPending()) {
      why = "the program has not read all its input";
    } else if (!ReadProcessActivity(programPid_, activity)) {
      why = "the program's threads cannot be read";
    } else if (!activity.idle || !activity.listening) {
      why = activity.busyReason;
    } else if (Drain()) {
      why = "the program is still writing";
    } else {
      quiet = true;
    }
    if (quiet) {
      bool same =
          confirmations > 0 && activity.switches == lastSwitches && outputCount_ == lastOutput;
      confirmations = same ? confirmations + 1 : 1;
      lastSwitches = activity.switches;
      lastOutput = outputCount_;
      if (confirmations >= 2) return ::testing::AssertionSuccess();
      why = "a thread woke up between two looks";
    } else {
      confirmations = 0;
    }
    if (Clock::now() >= deadline) {
      return Failure("the program did not settle within " + std::to_string(timeout.count()) +
                     " ms: " + why);
    }
    // The confirming look follows after 2 ms, any other after 5 ms at most, and neither goes past
    // the deadline.
    Pump(std::min(Left(deadline), std::chrono::milliseconds(quiet ? 2 : 5)));
  }
}

::testing::AssertionResult PtyTerminal::WaitFor(const std::function<bool()>& condition,
                                                std::string_view what,
                                                std::chrono::milliseconds timeout) {
  if (!startError_.empty()) return Failure(startError_);
  Clock::time_point deadline = Clock::now() + timeout;
  while (true) {
    Drain();
    if (condition()) return ::testing::AssertionSuccess();
    if (Reap()) {
      Drain();
      // The last output may be what the caller waits for, so the condition gets one more chance
      // before the ending counts as a failure.
      if (condition()) return ::testing::AssertionSuccess();
      return Failure("the program ended (" + StatusText(*waitStatus_) + ") before " +
                     std::string(what));
    }
    if (Clock::now() >= deadline) {
      return Failure("no " + std::string(what) + " within " + std::to_string(timeout.count()) +
                     " ms");
    }
    Pump(std::min(Left(deadline), std::chrono::milliseconds(20)));
  }
}

::testing::AssertionResult PtyTerminal::WaitForText(std::string_view text,
                                                    std::chrono::milliseconds timeout) {
  return WaitFor([&] { return Find(text).has_value(); }, "\"" + std::string(text) + "\"", timeout);
}

::testing::AssertionResult PtyTerminal::WaitExit(std::chrono::milliseconds timeout) {
  if (!startError_.empty()) return Failure(startError_);
  Clock::time_point deadline = Clock::now() + timeout;
  while (!Reap()) {
    if (Clock::now() >= deadline) {
      return Failure("the program did not end within " + std::to_string(timeout.count()) + " ms");
    }
    // Reading on keeps a program that writes a lot from blocking on a full terminal.
    Pump(std::min(Left(deadline), std::chrono::milliseconds(20)));
  }
  // Output can remain in the terminal after the program has ended; this brings the screen up to
  // date for the caller.
  Drain();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult PtyTerminal::WaitStopped(std::chrono::milliseconds timeout) {
  if (!startError_.empty()) return Failure(startError_);
  Clock::time_point deadline = Clock::now() + timeout;
  while (!ProcessStopped(programPid_)) {
    if (Reap()) {
      Drain();
      return Failure("the program ended (" + StatusText(*waitStatus_) + ") instead of stopping");
    }
    if (Clock::now() >= deadline) {
      return Failure("the program did not stop within " + std::to_string(timeout.count()) + " ms");
    }
    Pump(std::min(Left(deadline), std::chrono::milliseconds(5)));
  }
  // A stopped program writes nothing more: what it wrote before is read in full.
  while (Drain()) {
  }
  return ::testing::AssertionSuccess();
}

bool PtyTerminal::ExitedWith(int code) const {
  return exited() && WIFEXITED(*waitStatus_) && WEXITSTATUS(*waitStatus_) == code;
}

bool PtyTerminal::KilledBy(int signal) const {
  return exited() && WIFSIGNALED(*waitStatus_) && WTERMSIG(*waitStatus_) == signal;
}

ScreenCell PtyTerminal::Cell(int x, int y) const {
  ScreenCell cell;
  // Positions outside the screen give a default ScreenCell instead of reaching libvterm.
  if (x < 0 || y < 0 || x >= cols_ || y >= rows_) return cell;
  VTermScreenCell vc;
  vterm_screen_get_cell(screen_, VTermPos{y, x}, &vc);
  // libvterm marks the right half of a wide character with this value. Empty text and width 0 keep
  // RowText from adding anything for it.
  if (vc.chars[0] == 0xFFFFFFFF) {
    cell.text.clear();
    cell.width = 0;
  } else if (vc.chars[0] != 0) {
    cell.text.clear();
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && vc.chars[i] != 0; ++i) {
      AppendUtf8(vc.chars[i], cell.text);
    }
    cell.width = vc.width;
  }
  cell.fg = ToTermColor(vc.fg, VTERM_COLOR_IS_DEFAULT_FG(&vc.fg));
  cell.bg = ToTermColor(vc.bg, VTERM_COLOR_IS_DEFAULT_BG(&vc.bg));
  cell.bold = vc.attrs.bold;
  cell.italic = vc.attrs.italic;
  cell.underline = vc.attrs.underline != 0;
  cell.reverse = vc.attrs.reverse;
  return cell;
}

std::string PtyTerminal::RowText(int y) const {
  std::string row;
  for (int x = 0; x < cols_; ++x) row += Cell(x, y).text;
  // On a row of spaces find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole row is
  // erased.
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

std::string PtyTerminal::ScreenText() const {
  std::string text;
  for (int y = 0; y < rows_; ++y) {
    if (y > 0) text += '\n';
    text += RowText(y);
  }
  return text;
}

std::optional<std::pair<int, int>> PtyTerminal::Find(std::string_view text) const {
  for (int y = 0; y < rows_; ++y) {
    std::string row;
    // Maps each byte of the row to its column, as a cell may hold several bytes. With "é" in
    // column 0 and "x" in column 1, "x" is found at byte 2 and columnOfByte[2] is 1. A text that
    // spans two rows is not found.
    std::vector<int> columnOfByte;
    for (int x = 0; x < cols_; ++x) {
      std::string t = Cell(x, y).text;
      row += t;
      columnOfByte.insert(columnOfByte.end(), t.size(), x);
    }
    size_t at = row.find(text);
    if (at != std::string::npos && at < columnOfByte.size()) {
      return std::pair{columnOfByte[at], y};
    }
  }
  return std::nullopt;
}

std::pair<int, int> PtyTerminal::cursor() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  // The result is column first, the reverse of libvterm's row and column order.
  return {pos.col, pos.row};
}

termios PtyTerminal::TerminalModes() const {
  termios modes{};
  // Reads the settings from the program's side of the terminal; without an open terminal the
  // result stays all zeros.
  if (slave_ >= 0) tcgetattr(slave_, &modes);
  return modes;
}

::testing::AssertionResult PtyTerminal::Failure(std::string_view what) const {
  return ::testing::AssertionFailure()
         << what << "\n--- screen " << cols_ << "x" << rows_ << " ---\n"
         << ScreenText() << "\n---";
}

}  // namespace tvk::test
