#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "tasks/file_ops.h"
#include "tasks/result.h"

namespace tasks {

// One save of a list file at a time among the programs that take this lock (every tvk):
// from the look for a version it has not seen to the end of the replacement, so that two of
// them saving at once never both take the same version for the last one. The lock is an
// advisory flock on a hidden file beside the list, ".<list name>.tvk-lock", which is
// created once and never removed: the list itself is replaced by renaming, so a lock on it
// would not stay with the name.
//
// Holds the lock until it goes; a lock that holds nothing stands for a save without one
// (where the directory takes no new file, or the file system has no locks).
class SaveLock {
 public:
  SaveLock() = default;
  SaveLock(int fd, const FileOps& ops) : fd_(fd), ops_(&ops) {}
  SaveLock(SaveLock&& other) noexcept : fd_(other.fd_), ops_(other.ops_) { other.fd_ = -1; }
  SaveLock& operator=(SaveLock&& other) noexcept;
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;
  ~SaveLock() { Release(); }

  bool held() const { return fd_ >= 0; }
  void Release();

 private:
  int fd_ = -1;
  const FileOps* ops_ = nullptr;
};

// How long a save waits for another program's save to end: one save takes milliseconds.
inline constexpr std::chrono::milliseconds kSaveLockWait{3000};

// The lock file of the list at `listPath` (whose links the caller has followed).
std::string SaveLockPath(const std::string& listPath);

// Takes the lock of the list at `path`, beside the file its symbolic links lead to,
// waiting up to `wait` for another holder. Not had in time, it is an error that says so.
// The lock uses `ops` until it goes, so they must outlive it.
Result<SaveLock> LockForSave(const std::string& path,
                             std::chrono::milliseconds wait = kSaveLockWait,
                             const FileOps& ops = SystemFileOps());

// For a look at whether a save of the list at `listPath` (no link) is under way: its lock,
// taken at once, or nothing when another holds it. The lock file is not created: a save
// under way has created it, so without one the lock holds nothing and none is needed.
std::optional<SaveLock> LockIfNoSaveUnderWay(const std::string& listPath,
                                             const FileOps& ops = SystemFileOps());

}  // namespace tasks
