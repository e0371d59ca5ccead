// The save lock: held by one at a time, waited for a bounded time, beside the file a link
// leads to, and given up (a save without it) where the directory takes no new file.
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
using tasks_test::PermissionBits;
using tasks_test::TempDir;
using tasks_test::WriteFile;
using ::testing::ElementsAre;

// Another process's hold on a lock file: a descriptor of its own, as flock locks go by open
// file, not by process.
class OtherHolder {
 public:
  explicit OtherHolder(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600)) {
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
  const std::string list_ = dir_ / "todo.txt";
  const std::string lock_ = dir_ / ".todo.txt.tvk-lock";
};

TEST_F(SaveLockTest, IsAHiddenFileBesideTheListHeldUntilReleased) {
  EXPECT_EQ(SaveLockPath(list_), lock_);
  EXPECT_EQ(SaveLockPath("todo.txt"), ".todo.txt.tvk-lock");
  {
    auto lock = LockForSave(list_);
    ASSERT_TRUE(lock.ok()) << lock.error().message;
    EXPECT_TRUE(lock->held());
    EXPECT_FALSE(FreeForOthers(lock_));
    EXPECT_EQ(PermissionBits(lock_), 0600u);
    // Moved, it is still one hold.
    SaveLock moved = std::move(lock).value();
    EXPECT_TRUE(moved.held());
    EXPECT_FALSE(FreeForOthers(lock_));
  }
  EXPECT_TRUE(FreeForOthers(lock_));
  // Never removed: the next save locks the same file.
  EXPECT_THAT(ListDir(dir_.path()), ElementsAre(".todo.txt.tvk-lock"));
}

TEST_F(SaveLockTest, WaitsForAnotherHolderThenTakesIt) {
  OtherHolder other(lock_);
  std::thread release([&] {
    std::this_thread::sleep_for(100ms);
    other.Release();
  });
  auto lock = LockForSave(list_, 5s);
  release.join();
  ASSERT_TRUE(lock.ok()) << lock.error().message;
  EXPECT_TRUE(lock->held());
}

TEST_F(SaveLockTest, AHolderThatStaysIsAnErrorAfterTheWait) {
  OtherHolder other(lock_);
  const auto start = std::chrono::steady_clock::now();
  auto lock = LockForSave(list_, 200ms);
  const auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(lock.ok());
  EXPECT_EQ(lock.error().message,
            "lock " + lock_ + ": held by another program for more than 200 ms");
  EXPECT_GE(waited, 200ms);
  EXPECT_EQ(LockForSave(list_, 0ms).error().message,
            "lock " + lock_ + ": held by another program for more than 0 ms");
  EXPECT_FALSE(LockIfNoSaveUnderWay(list_).has_value());
  other.Release();
  EXPECT_TRUE(LockIfNoSaveUnderWay(list_).has_value());
}

TEST_F(SaveLockTest, LiesBesideTheFileALinkLeadsTo) {
  TempDir elsewhere;
  WriteFile(elsewhere / "real.txt", "a\n");
  ASSERT_EQ(::symlink((elsewhere / "real.txt").c_str(), list_.c_str()), 0);
  auto lock = LockForSave(list_);
  ASSERT_TRUE(lock.ok()) << lock.error().message;
  EXPECT_FALSE(FreeForOthers(elsewhere / ".real.txt.tvk-lock"));
  EXPECT_THAT(ListDir(dir_.path()), ElementsAre("todo.txt"));
}

TEST_F(SaveLockTest, NoLockWhereTheDirectoryTakesNoNewFile) {
  for (const int error : {EACCES, EPERM, EROFS, ENOENT}) {
    FileOps ops = SystemFileOps();
    ops.open = [error](const char*, int, mode_t) {
      errno = error;
      return -1;
    };
    auto lock = LockForSave(list_, 0ms, ops);
    ASSERT_TRUE(lock.ok()) << error;
    EXPECT_FALSE(lock->held()) << error;
  }
  // A file system without locks.
  FileOps ops = SystemFileOps();
  ops.flock = [](int, int) {
    errno = ENOLCK;
    return -1;
  };
  auto lock = LockForSave(list_, 0ms, ops);
  ASSERT_TRUE(lock.ok());
  EXPECT_FALSE(lock->held());
}

TEST_F(SaveLockTest, ALockFileThatIsNoPlainFileIsAnError) {
  ASSERT_EQ(::symlink("/tmp/somewhere", lock_.c_str()), 0);
  auto link = LockForSave(list_, 0ms);
  ASSERT_FALSE(link.ok());
  EXPECT_EQ(link.error().message, lock_ + " is a symbolic link, not a regular file");
  EXPECT_FALSE(std::filesystem::exists("/tmp/somewhere"));

  ASSERT_EQ(::unlink(lock_.c_str()), 0);
  ASSERT_EQ(::mkfifo(lock_.c_str(), 0600), 0);
  auto fifo = LockForSave(list_, 0ms);
  ASSERT_FALSE(fifo.ok());
  EXPECT_EQ(fifo.error().message, lock_ + " is a FIFO, not a regular file");
}

}  // namespace
}  // namespace tasks
