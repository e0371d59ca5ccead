#include "tasks/save_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "tasks/file_replace.h"
#include "tasks/quote_bytes.h"

namespace tasks {
namespace {

constexpr std::chrono::milliseconds kFirstPause{1};
constexpr std::chrono::milliseconds kLongestPause{20};

// Errors of the lock file's open after which a save goes on without the lock: the
// directory takes no new file (the save then writes in place or fails with its own
// error), or it is not there (the save fails with its own error).
bool SaveWithoutLock(int error_number) {
  return error_number == EACCES || error_number == EPERM || error_number == EROFS ||
         error_number == ENAMETOOLONG || error_number == ENOENT || error_number == ENOTDIR;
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

std::string SaveLockPath(const std::string& listPath) {
  const size_t slash = listPath.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : listPath.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? listPath : listPath.substr(slash + 1);
  return dir + "." + name + ".tvk-lock";
}

Result<SaveLock> LockForSave(const std::string& path, std::chrono::milliseconds wait,
                             const FileOps& ops) {
  Result<std::string> target = FollowLinks(path, ops);
  if (!target) return target.error();
  const std::string lockPath = SaveLockPath(*target);
  // Never through a link, never a pipe's wait, never a terminal taken as ours.
  const int fd = ops.open(
      lockPath.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (SaveWithoutLock(errno)) return SaveLock();
    if (errno == ELOOP)
      return Error{EscapeControls(lockPath) + " is a symbolic link, not a regular file"};
    return Error{FileError("open", lockPath, errno)};
  }
  SaveLock lock(fd, ops);
  struct stat info {};
  if (ops.fstat(fd, &info) != 0) return Error{FileError("stat", lockPath, errno)};
  if (!S_ISREG(info.st_mode)) return Error{NotRegularFileError(lockPath, info.st_mode)};

  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::chrono::milliseconds pause = kFirstPause;
  for (;;) {
    if (ops.flock(fd, LOCK_EX | LOCK_NB) == 0) return lock;
    if (errno != EWOULDBLOCK) {
      // A file system without locks: save as without a lock file.
      if (errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP) return SaveLock();
      return Error{FileError("lock", lockPath, errno)};
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      const int64_t ms = wait.count();
      const std::string held =
          ms % 1000 == 0 && ms > 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
      return Error{"lock " + EscapeControls(lockPath) + ": held by another program for more than " +
                   held};
    }
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, kLongestPause);
  }
}

std::optional<SaveLock> LockIfNoSaveUnderWay(const std::string& listPath, const FileOps& ops) {
  const std::string lockPath = SaveLockPath(listPath);
  const int fd =
      ops.open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) return SaveLock();
  SaveLock lock(fd, ops);
  if (ops.flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return std::nullopt;
  return lock;
}

}  // namespace tasks
