#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "tasks/file_ops.h"
#include "tasks/result.h"

namespace tasks {

// One writer at a time among the programs that take this lock (every tvk) over the list
// files of one todo folder: from the look for a version it has not seen to the end of the
// replacement, so that two of them saving at once never both take the same version for the
// last one. It is an advisory flock on the folder itself: no lock file is left anywhere
// (a sync tool would carry one to every machine), and one lock covers the main list and
// every day list, so that a command that writes both is seen whole or not at all.
//
// Holds the lock until it goes; a lock that holds nothing stands for a save without one
// (a folder that cannot be opened, or a file system without locks).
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

// Takes the lock of the folder, waiting up to `wait` for another holder. Not had in time,
// it is an error that says so. The lock uses `ops` until it goes, so they must outlive it.
Result<SaveLock> LockFolder(const std::string& dir, std::chrono::milliseconds wait = kSaveLockWait,
                            const FileOps& ops = SystemFileOps());

// The lock of the folder, taken at once, or nothing when another holds it: for a look at
// the files that must not see another program's save half done.
std::optional<SaveLock> TryLockFolder(const std::string& dir, const FileOps& ops = SystemFileOps());

// Removes the lock files that earlier versions left beside each list
// (".<list name>.tvk-lock") in `dir`, those that no one holds. Meant for start-up; what
// cannot be removed stays, harmless.
void RemoveOldLockFiles(const std::string& dir, const FileOps& ops = SystemFileOps());

}  // namespace tasks
