#include "tui/terminal_input.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <initializer_list>

#include "tui/input_decoder.h"
#include "tui/terminal_signals.h"

namespace tui {
namespace {

using Clock = std::chrono::steady_clock;

bool MakePipe(int fds[2]) {
  return pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0;
}

void ClosePipe(int fds[2]) {
  for (int i = 0; i < 2; ++i) {
    if (fds[i] >= 0) close(fds[i]);
    fds[i] = -1;
  }
}

void DrainPipe(int fd) {
  char bytes[64];
  while (read(fd, bytes, sizeof bytes) > 0) {
  }
}

// Milliseconds until the deadline for poll, rounded up so that the decoder finds its
// deadline passed when poll returns; -1 (wait for input) without one.
int PollTimeout(const std::optional<Clock::time_point>& deadline) {
  if (!deadline) return -1;
  auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
  return int(std::max<int64_t>(0, left.count()));
}

}  // namespace

TerminalInput::TerminalInput(int inFd, int sizeFd, TerminalEventQueue& queue)
    : inFd_(inFd), sizeFd_(sizeFd), queue_(queue) {
  if (!MakePipe(signalPipe_) || !MakePipe(stopPipe_)) {
    failure_ = std::string("cannot make a pipe: ") + std::strerror(errno);
  }
}

TerminalInput::~TerminalInput() {
  Stop();
  ClosePipe(signalPipe_);
  ClosePipe(stopPipe_);
}

void TerminalInput::Start() {
  if (failure_ || thread_.joinable()) return;
  DrainPipe(stopPipe_[0]);
  // The input thread never takes the signals that end the program: a save that makes them
  // wait in the main thread must hold them for the whole process. Blocked around the
  // thread's start, it begins with them blocked and keeps them so.
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&ending, signal);
  sigset_t previous;
  const bool blocked = pthread_sigmask(SIG_BLOCK, &ending, &previous) == 0;
  struct Unblock {
    bool blocked;
    const sigset_t& previous;
    ~Unblock() {
      if (blocked) pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
  } unblock{blocked, previous};
  thread_ = std::thread([this] { Run(); });
}

void TerminalInput::Stop() {
  if (!thread_.joinable()) return;
  char byte = 's';
  while (write(stopPipe_[1], &byte, 1) < 0 && errno == EINTR) {
  }
  thread_.join();
}

void TerminalInput::PushResize() {
  winsize ws{};
  if (ioctl(sizeFd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return;
  queue_.Push(ResizeEvent{Size{ws.ws_col, ws.ws_row}});
}

void TerminalInput::TakeSignals() {
  bool resize = false, suspend = false;
  char bytes[64];
  ssize_t n;
  while ((n = read(signalPipe_[0], bytes, sizeof bytes)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      if (bytes[i] == kSuspendByte) suspend = true;
      if (bytes[i] == kResizeByte) resize = true;
    }
  }
  if (resize) PushResize();
  // However many stops came, one Ctrl-Z waits for the loop, which asks SignalStops() again
  // before it stops.
  if (suspend && SignalStops().Queue()) queue_.Push(KeyEvent{Key::Rune, U'z', Mod::Ctrl});
}

void TerminalInput::Run() {
  InputDecoder decoder;
  bool inputOpen = true;
  std::string buffer(4096, '\0');
  auto push = [&](std::vector<Event> events) {
    for (Event& e : events) queue_.Push(std::move(e));
  };
  while (true) {
    std::optional<Clock::time_point> deadline = decoder.Deadline();
    pollfd fds[3] = {
        {stopPipe_[0], POLLIN, 0},
        {signalPipe_[0], POLLIN, 0},
        {inputOpen ? inFd_ : -1, POLLIN, 0},
    };
    int ready = poll(fds, 3, PollTimeout(deadline));
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0 && fds[0].revents) break;
    if (ready > 0 && fds[1].revents) TakeSignals();
    if (ready > 0 && fds[2].revents) {
      ssize_t n = read(inFd_, buffer.data(), buffer.size());
      if (n > 0) {
        push(decoder.Feed(std::string_view(buffer.data(), size_t(n)), Clock::now()));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        // The terminal is gone (hung up or closed): end the loop as Ctrl-C would, since no
        // key can come any more.
        inputOpen = false;
        queue_.Push(KeyEvent{Key::Rune, U'c', Mod::Ctrl});
      }
    }
    if (deadline && Clock::now() >= *deadline) push(decoder.Expire(Clock::now()));
  }
}

}  // namespace tui
