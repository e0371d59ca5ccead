#pragma once

// Running part of a test in a forked child process: for saves that must die part-way
// (SIGKILL), run as another user, or write to a file system mounted for that child alone.
// Assertions inside a child would be lost with it, so a child reports back as text or as
// fixed-size records on a pipe, and the parent checks what it got.

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace fault_test {

// The user and group a root test runs its unprivileged part as.
inline constexpr uid_t kNobody = 65534;

inline std::string ErrnoText(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

// How a child ended, in words: "exit 0", "signal 9 (Killed)".
inline std::string DescribeWaitStatus(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) {
    return "signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
  }
  return "wait status " + std::to_string(status);
}

// A forked child with a pipe from it to the parent. The child runs `body` with the write
// end and leaves with _exit and the code `body` returned, so it never runs the rest of the
// test program. Whatever happens to the test, the child is killed and reaped when this
// object goes.
class ChildProcess {
 public:
  explicit ChildProcess(const std::function<int(int report_fd)>& body) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    // Output still buffered would be written twice, once by each process.
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      int code = 99;
      try {
        code = body(fds[1]);
      } catch (...) {
        code = 98;
      }
      ::_exit(code);
    }
    ::close(fds[1]);
    if (pid_ < 0) {
      ::close(fds[0]);
      return;
    }
    read_fd_ = fds[0];
  }
  ~ChildProcess() {
    Kill();
    if (read_fd_ >= 0) ::close(read_fd_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Reads exactly `size` bytes of the child's reports, waiting at most `timeout` in all.
  // False when the child closed the pipe (ended) or the time ran out first.
  bool ReadExactly(void* buffer, size_t size, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char* out = static_cast<char*>(buffer);
    while (size > 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd ready{read_fd_, POLLIN, 0};
      const int polled = ::poll(&ready, 1, int(left.count()));
      if (polled < 0 && errno == EINTR) continue;
      if (polled <= 0) return false;
      const ssize_t got = ::read(read_fd_, out, size);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      out += got;
      size -= size_t(got);
    }
    return true;
  }

  // Everything the child reports until it closes the pipe, or until `timeout` has passed.
  std::string ReadAll(std::chrono::milliseconds timeout) {
    std::string all;
    char chunk[4096];
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return all;
      pollfd ready{read_fd_, POLLIN, 0};
      const int polled = ::poll(&ready, 1, int(left.count()));
      if (polled < 0 && errno == EINTR) continue;
      if (polled <= 0) return all;
      const ssize_t got = ::read(read_fd_, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return all;
      all.append(chunk, size_t(got));
    }
  }

  // Kills the child with SIGKILL and reaps it; its wait status, or nothing when there is
  // no child (any more).
  std::optional<int> Kill() {
    if (pid_ <= 0) return std::nullopt;
    ::kill(pid_, SIGKILL);
    return Reap();
  }

  // Waits for the child to end by itself, at most `timeout`; after that it is killed.
  std::optional<int> Wait(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      const pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        pid_ = -1;
        return status;
      }
      if (done < 0 && errno != EINTR) {
        pid_ = -1;
        return std::nullopt;
      }
      ::usleep(1000);
    }
    return Kill();
  }

 private:
  std::optional<int> Reap() {
    int status = 0;
    pid_t done;
    do {
      done = ::waitpid(pid_, &status, 0);
    } while (done < 0 && errno == EINTR);
    pid_ = -1;
    if (done < 0) return std::nullopt;
    return status;
  }

  pid_t pid_ = -1;
  int read_fd_ = -1;
};

// Writes all of `size` bytes to a report pipe; a child has nothing better to do on failure
// than stop.
inline void Report(int fd, const void* data, size_t size) {
  const char* in = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t put = ::write(fd, in, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) ::_exit(97);
    in += put;
    size -= size_t(put);
  }
}

// Runs `body` in a child and gives back the text it returned. When the child does not get
// that far (it crashed, or hung for `timeout`), the text says so instead, which makes any
// comparison with an expected text fail with the reason.
inline std::string RunInChild(const std::function<std::string()>& body,
                              std::chrono::milliseconds timeout = std::chrono::seconds(120)) {
  ChildProcess child([&](int fd) {
    const std::string text = body();
    Report(fd, text.data(), text.size());
    return 0;
  });
  if (!child.started()) return ErrnoText("fork");
  std::string text = child.ReadAll(timeout);
  const std::optional<int> status = child.Wait(std::chrono::seconds(10));
  if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
    text += "\n[child ended: " + (status ? DescribeWaitStatus(*status) : "not reaped") + "]";
  }
  return text;
}

// In a child that runs as root: gives up root for good, becoming user and group nobody
// with no supplementary groups. An error text, empty on success.
inline std::string BecomeNobody() {
  if (::setgroups(0, nullptr) != 0) return ErrnoText("setgroups");
  if (::setgid(kNobody) != 0) return ErrnoText("setgid");
  if (::setuid(kNobody) != 0) return ErrnoText("setuid");
  if (::geteuid() != kNobody || ::getegid() != kNobody) return "still privileged";
  if (::setuid(0) == 0) return "could take root back";
  return {};
}

inline bool WriteProcFile(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  out.flush();
  return out.good();
}

// In a child: mounts a tmpfs of `size` ("64k") over `dir`, seen by this child alone and gone
// with it. New user and mount namespaces make that possible without privileges; the user
// keeps its own user and group ID inside, so files outside keep their owners. An error
// text, empty on success (for instance when the system does not allow user namespaces).
inline std::string MountTmpfs(const std::string& dir, const std::string& size) {
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return ErrnoText("unshare");
  if (!WriteProcFile("/proc/self/setgroups", "deny")) return "cannot deny setgroups";
  if (!WriteProcFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1"))
    return "cannot map the user ID";
  if (!WriteProcFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
    return "cannot map the group ID";
  // Nothing mounted here may reach the namespace the child came from.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return ErrnoText("make mounts private");
  const std::string options = "size=" + size + ",mode=0700";
  if (::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
    return ErrnoText("mount tmpfs");
  return {};
}

// In a child: limits the size of any file it writes to `bytes`; a write past that fails
// with EFBIG instead of killing the child with SIGXFSZ. The hard limit stays, so the limit
// can be lifted again. An error text, empty on success.
inline std::string LimitFileSize(rlim_t bytes) {
  if (::signal(SIGXFSZ, SIG_IGN) == SIG_ERR) return ErrnoText("ignore SIGXFSZ");
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return ErrnoText("getrlimit");
  limit.rlim_cur = bytes;
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return ErrnoText("setrlimit");
  return {};
}

inline std::string LiftFileSizeLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return ErrnoText("getrlimit");
  limit.rlim_cur = limit.rlim_max;
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return ErrnoText("setrlimit");
  return {};
}

// Whether this system lets a child mount its own tmpfs (see MountTmpfs); the reason when
// it does not.
inline std::string TmpfsUnavailableReason() {
  char dir_template[] = "/tmp/fault-probe-XXXXXX";
  if (::mkdtemp(dir_template) == nullptr) return ErrnoText("mkdtemp");
  const std::string dir = dir_template;
  std::string reason = RunInChild([&] { return MountTmpfs(dir, "64k"); });
  ::rmdir(dir.c_str());
  return reason;
}

// A count from the environment, e.g. TVK_KILL_ROUNDS=1000; `fallback` when unset or not a
// positive number.
inline int CountFromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr) return fallback;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value <= 0 || value > 1000000) return fallback;
  return int(value);
}

}  // namespace fault_test
