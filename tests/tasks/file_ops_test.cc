// The real rename holds a large file that it replaces open and lets a thread of its own
// close it, so that the file's space is freed off the save's path. It must still behave as
// rename: whatever `to` is, and with rename's own result and errno. The same for unlink. And
// the write loop that every save goes through.

#include "tasks/file_ops.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "tests/tasks/test_files.h"

namespace tasks {
namespace {

using tasks_test::ReadFile;
using tasks_test::TempDir;
using tasks_test::WriteFile;

int OpenDescriptorCount() {
  int count = 0;
  for (int fd = 0; fd < 1024; ++fd) count += ::fcntl(fd, F_GETFD) != -1;
  return count;
}

// The count once the closing threads of earlier tests are done.
int SettledDescriptorCount() {
  int count = OpenDescriptorCount();
  for (int wait = 0; wait < 100; ++wait) {
    ::usleep(20'000);
    const int now = OpenDescriptorCount();
    if (now == count) break;
    count = now;
  }
  return count;
}

TEST(SystemRenameTest, ReplacesFilesOfEverySize) {
  TempDir dir;
  const std::string to = dir / "todo.txt";
  for (const size_t size : {size_t(0), size_t(100), size_t(3) << 20}) {
    WriteFile(to, std::string(size, 'o'));
    const std::string from = dir / "new.txt";
    WriteFile(from, "new\n");
    ASSERT_EQ(SystemFileOps().rename(from.c_str(), to.c_str()), 0) << size;
    EXPECT_EQ(ReadFile(to), "new\n") << size;
    EXPECT_NE(::access(from.c_str(), F_OK), 0) << size;
  }
}

TEST(SystemRenameTest, LetsGoOfTheFileItHolds) {
  TempDir dir;
  const std::string to = dir / "todo.txt";
  const std::string from = dir / "new.txt";
  const int before = SettledDescriptorCount();
  for (int round = 0; round < 5; ++round) {
    WriteFile(to, std::string(size_t(2) << 20, 'o'));
    WriteFile(from, "new\n");
    ASSERT_EQ(SystemFileOps().rename(from.c_str(), to.c_str()), 0);
  }
  // The closing threads run on their own; give them a moment.
  for (int wait = 0; wait < 200 && OpenDescriptorCount() != before; ++wait) ::usleep(10'000);
  EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST(SystemRenameTest, ReplacesALinkItselfAndKeepsItsTarget) {
  TempDir dir;
  const std::string target = dir / "target.txt";
  const std::string link = dir / "todo.txt";
  const std::string from = dir / "new.txt";
  WriteFile(target, std::string(size_t(2) << 20, 't'));
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  WriteFile(from, "new\n");
  ASSERT_EQ(SystemFileOps().rename(from.c_str(), link.c_str()), 0);
  struct stat info {};
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(ReadFile(link), "new\n");
  EXPECT_EQ(ReadFile(target).size(), size_t(2) << 20);
}

TEST(SystemRenameTest, DoesNotWaitOnAPipeItReplaces) {
  TempDir dir;
  const std::string pipe = dir / "todo.txt";
  const std::string from = dir / "new.txt";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  WriteFile(from, "new\n");
  ASSERT_EQ(SystemFileOps().rename(from.c_str(), pipe.c_str()), 0);
  EXPECT_EQ(ReadFile(pipe), "new\n");
}

TEST(SystemRenameTest, GivesRenamesOwnError) {
  TempDir dir;
  const std::string to = dir / "todo.txt";
  WriteFile(to, std::string(size_t(2) << 20, 'o'));
  errno = 0;
  EXPECT_EQ(SystemFileOps().rename((dir / "missing.txt").c_str(), to.c_str()), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(ReadFile(to).size(), size_t(2) << 20);
}

TEST(SystemUnlinkTest, RemovesFilesOfEverySizeAndLetsGoOfThem) {
  TempDir dir;
  const std::string path = dir / "old.txt";
  const int before = SettledDescriptorCount();
  for (const size_t size : {size_t(0), size_t(100), size_t(3) << 20}) {
    WriteFile(path, std::string(size, 'o'));
    ASSERT_EQ(SystemFileOps().unlink(path.c_str()), 0) << size;
    EXPECT_NE(::access(path.c_str(), F_OK), 0) << size;
  }
  for (int wait = 0; wait < 200 && OpenDescriptorCount() != before; ++wait) ::usleep(10'000);
  EXPECT_EQ(OpenDescriptorCount(), before);
  errno = 0;
  EXPECT_EQ(SystemFileOps().unlink(path.c_str()), -1);
  EXPECT_EQ(errno, ENOENT);
}

// Every save writes through WriteAll: a short write goes on with the rest, a failed one or
// one that takes nothing stops it with errno saying why.
TEST(WriteAllTest, WritesEverythingOrSaysWhyNot) {
  const std::string content = "a line of content\n";
  const struct {
    const char* name;
    ssize_t most;  // bytes each write takes at the most; 0 takes none, -1 fails with ENOSPC
    bool written;
    int error;
  } cases[] = {
      {"whole", 1000, true, 0},
      {"a byte at a time", 1, true, 0},
      {"nothing taken", 0, false, EIO},
      {"failed", -1, false, ENOSPC},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir / "out";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    FileOps ops = SystemFileOps();
    int calls = 0;
    ops.write = [&](int to, const void* buffer, size_t size) -> ssize_t {
      ++calls;
      if (c.most < 0) {
        errno = ENOSPC;
        return -1;
      }
      return SystemFileOps().write(to, buffer, std::min(size, size_t(c.most)));
    };
    errno = 0;
    EXPECT_EQ(WriteAll(fd, content, ops), c.written) << c.name;
    if (!c.written) {
      EXPECT_EQ(errno, c.error) << c.name;
      EXPECT_EQ(calls, 1) << c.name;
    }
    ::close(fd);
    EXPECT_EQ(ReadFile(path), c.written ? content : "") << c.name;
  }
}

}  // namespace
}  // namespace tasks
