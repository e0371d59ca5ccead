// The save lock: a flock on the todo folder itself, held by one at a time, waited for a
// bounded time, leaving no file behind; given up (a save without it) where the folder
// cannot be opened or the file system has no locks. And the clean-up of the lock files
// that earlier versions left beside each list.
#include "tasks/save_lock.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/tasks/test_files.h"

namespace tasks {
namespace {

using namespace std::chrono_literals;
using tasks_test::ListDir;
using tasks_test::TempDir;
using tasks_test::WriteFile;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Another process's hold on a file or folder: a descriptor of its own, as flock locks go
// by open file, not by process.
class OtherHolder {
 public:
  explicit OtherHolder(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  ~OtherHolder() { Release(); }
  void Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

bool FreeForOthers(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (fd >= 0) ::close(fd);
  return free;
}

class SaveLockTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(SaveLockTest, IsTheFolderItselfHeldUntilReleasedAndLeavesNoFile) {
  {
    auto lock = LockFolder(dir_.path());
    ASSERT_TRUE(lock.ok()) << lock.error().message;
    EXPECT_TRUE(lock->held());
    EXPECT_FALSE(FreeForOthers(dir_.path()));
    EXPECT_FALSE(TryLockFolder(dir_.path()).has_value());
    // Moved, it is still one hold.
    SaveLock moved = std::move(lock).value();
    EXPECT_TRUE(moved.held());
    EXPECT_FALSE(FreeForOthers(dir_.path()));
  }
  EXPECT_TRUE(FreeForOthers(dir_.path()));
  auto again = TryLockFolder(dir_.path());
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE(again->held());
  EXPECT_THAT(ListDir(dir_.path()), IsEmpty());
}

TEST_F(SaveLockTest, WaitsForAnotherHolderThenTakesIt) {
  OtherHolder other(dir_.path());
  std::thread release([&] {
    std::this_thread::sleep_for(100ms);
    other.Release();
  });
  auto lock = LockFolder(dir_.path(), 5s);
  release.join();
  ASSERT_TRUE(lock.ok()) << lock.error().message;
  EXPECT_TRUE(lock->held());
}

TEST_F(SaveLockTest, AHolderThatStaysIsAnErrorAfterTheWait) {
  OtherHolder other(dir_.path());
  const auto start = std::chrono::steady_clock::now();
  auto lock = LockFolder(dir_.path(), 200ms);
  const auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(lock.ok());
  EXPECT_EQ(lock.error().message,
            "lock " + dir_.path() + ": held by another program for more than 200 ms");
  EXPECT_GE(waited, 200ms);
  EXPECT_EQ(LockFolder(dir_.path(), 0ms).error().message,
            "lock " + dir_.path() + ": held by another program for more than 0 ms");
  EXPECT_FALSE(TryLockFolder(dir_.path()).has_value());
  other.Release();
  EXPECT_TRUE(TryLockFolder(dir_.path()).has_value());
}

TEST_F(SaveLockTest, NoLockWhereTheFolderCannotBeOpenedOrTheFileSystemHasNone) {
  for (const int error : {EACCES, ENOENT}) {
    FileOps ops = SystemFileOps();
    ops.open = [error](const char*, int, mode_t) {
      errno = error;
      return -1;
    };
    auto lock = LockFolder(dir_.path(), 0ms, ops);
    ASSERT_TRUE(lock.ok()) << error;
    EXPECT_FALSE(lock->held()) << error;
    auto tried = TryLockFolder(dir_.path(), ops);
    ASSERT_TRUE(tried.has_value());
    EXPECT_FALSE(tried->held());
  }
  // A file system without locks; over NFS a folder opened for reading takes none.
  for (const int error : {ENOLCK, EBADF}) {
    FileOps ops = SystemFileOps();
    ops.flock = [error](int, int) {
      errno = error;
      return -1;
    };
    auto lock = LockFolder(dir_.path(), 0ms, ops);
    ASSERT_TRUE(lock.ok()) << error;
    EXPECT_FALSE(lock->held()) << error;
  }
}

TEST_F(SaveLockTest, OldLockFilesGoUnlessHeldAndNothingElseDoes) {
  for (const char* name : {".todo.txt.tvk-lock", ".20261217.txt.tvk-lock", ".held.txt.tvk-lock",
                           "todo.txt", "notes.tvk-lock", ".todo.txt.tvk-tmp-AAAAAA"}) {
    WriteFile(dir_ / name, "");
  }
  ASSERT_EQ(::symlink("/tmp/somewhere", (dir_ / ".link.txt.tvk-lock").c_str()), 0);
  OtherHolder earlierVersion(dir_ / ".held.txt.tvk-lock");
  RemoveOldLockFiles(dir_.path());
  EXPECT_THAT(ListDir(dir_.path()),
              ElementsAre(".held.txt.tvk-lock", ".link.txt.tvk-lock", ".todo.txt.tvk-tmp-AAAAAA",
                          "notes.tvk-lock", "todo.txt"));
  RemoveOldLockFiles(dir_ / "missing");
}

}  // namespace
}  // namespace tasks
