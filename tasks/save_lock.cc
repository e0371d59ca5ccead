#include "tasks/save_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <thread>
#include <vector>

#include "tasks/quote_bytes.h"

namespace tasks {
namespace {

constexpr std::chrono::milliseconds kFirstPause{1};
constexpr std::chrono::milliseconds kLongestPause{20};
constexpr std::string_view kOldLockSuffix = ".tvk-lock";

// The folder, opened for its lock; -1 when it cannot be, and a save goes on without the
// lock (it then fails with its own error, if the folder is really unusable).
int OpenFolder(const std::string& dir, const FileOps& ops) {
  return ops.open(dir.empty() ? "." : dir.c_str(),
                  O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
}

// flock's answers where the file system has no locks to give (over NFS a folder cannot
// take one, as it cannot be opened for writing).
bool NoLocksHere(int error_number) {
  return error_number == ENOLCK || error_number == EINVAL || error_number == EOPNOTSUPP ||
         error_number == EBADF;
}

}  // namespace

SaveLock& SaveLock::operator=(SaveLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    ops_ = other.ops_;
    other.fd_ = -1;
  }
  return *this;
}

void SaveLock::Release() {
  // Closing the descriptor lets go of the lock.
  if (fd_ >= 0) ops_->close(fd_);
  fd_ = -1;
}

Result<SaveLock> LockFolder(const std::string& dir, std::chrono::milliseconds wait,
                            const FileOps& ops) {
  const int fd = OpenFolder(dir, ops);
  if (fd < 0) return SaveLock();
  SaveLock lock(fd, ops);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::chrono::milliseconds pause = kFirstPause;
  for (;;) {
    if (ops.flock(fd, LOCK_EX | LOCK_NB) == 0) return lock;
    if (errno != EWOULDBLOCK) {
      if (NoLocksHere(errno)) return SaveLock();
      return Error{FileError("lock", dir, errno)};
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      const int64_t ms = wait.count();
      const std::string held =
          ms % 1000 == 0 && ms > 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
      return Error{"lock " + EscapeControls(dir) + ": held by another program for more than " +
                   held};
    }
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, kLongestPause);
  }
}

std::optional<SaveLock> TryLockFolder(const std::string& dir, const FileOps& ops) {
  const int fd = OpenFolder(dir, ops);
  if (fd < 0) return SaveLock();
  SaveLock lock(fd, ops);
  if (ops.flock(fd, LOCK_EX | LOCK_NB) == 0) return lock;
  if (errno == EWOULDBLOCK) return std::nullopt;
  return SaveLock();
}

void RemoveOldLockFiles(const std::string& dir, const FileOps& ops) {
  std::vector<std::string> names;
  if (ops.listDirectory(dir.c_str(), &names) != 0) return;
  for (const std::string& name : names) {
    if (name.size() <= 1 + kOldLockSuffix.size() || name[0] != '.' ||
        !std::string_view(name).ends_with(kOldLockSuffix)) {
      continue;
    }
    const std::string path = dir + "/" + name;
    // An earlier version saving at this moment holds it: left to it.
    const int fd =
        ops.open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0) continue;
    if (ops.flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) ops.unlink(path.c_str());
    ops.close(fd);
  }
}

}  // namespace tasks
