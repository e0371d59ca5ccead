// Saves by a user without privileges into directories it may not write, for real: root
// passes every permission check, so a child process gives up root for user nobody first.
// A file the user may write is written in place (it cannot put a new file beside it); one
// it may not write is left as it was, with the reason; and a file of another owner in a
// directory the user may write stays that owner's file.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tasks/file_replace.h"
#include "tests/tasks/fault_child.h"
#include "tests/tasks/test_files.h"

namespace tasks {
namespace {

using tasks_test::ListDir;
using tasks_test::ReadFile;
using tasks_test::TempDir;
using tasks_test::WriteFile;
using ::testing::ElementsAre;

struct stat StatOf(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info;
}

class UnprivilegedSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) {
      GTEST_SKIP() << "needs root to give files to another owner and to become nobody; as "
                      "their owner, ReadOnlyDirectoryOnDisk covers a read-only directory";
    }
    // nobody must be able to reach the directories below.
    ASSERT_EQ(::chmod(base_.path().c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(read_only_.c_str(), 0755), 0);
    WriteFile(read_only_ + "/writable.txt", kOld);
    WriteFile(read_only_ + "/private.txt", kOld);
    ASSERT_EQ(::chmod((read_only_ + "/writable.txt").c_str(), 0666), 0);
    ASSERT_EQ(::chmod((read_only_ + "/private.txt").c_str(), 0644), 0);
    ASSERT_EQ(::chmod(read_only_.c_str(), 0555), 0);
    ASSERT_EQ(::mkdir(open_.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(open_.c_str(), 0777), 0);
    WriteFile(open_ + "/roots.txt", kOld);
    ASSERT_EQ(::chmod((open_ + "/roots.txt").c_str(), 0666), 0);
  }

  static constexpr const char* kOld = "old content, longer than the new\n";
  static constexpr const char* kNew = "new\n";
  TempDir base_;
  const std::string read_only_ = base_ / "read-only";
  const std::string open_ = base_ / "open";
};

TEST_F(UnprivilegedSaveTest, ReadOnlyDirectoriesAndFilesOfOtherOwners) {
  const ino_t writable_inode = StatOf(read_only_ + "/writable.txt").st_ino;
  const ino_t roots_inode = StatOf(open_ + "/roots.txt").st_ino;

  const std::string transcript = fault_test::RunInChild([&] {
    if (std::string error = fault_test::BecomeNobody(); !error.empty()) return error;
    std::string out;
    for (const char* name : {"read-only/writable.txt", "read-only/private.txt", "read-only/new.txt",
                             "open/roots.txt"}) {
      Status saved = ReplaceFileContent(base_ / name, kNew);
      out += std::string(name) + ": " + (saved.ok() ? "ok" : saved.error().message) + "\n";
    }
    return out;
  });

  auto denied = [&](const std::string& name) {
    return name + ": open " + (base_ / name) + ": permission denied\n";
  };
  EXPECT_EQ(transcript, "read-only/writable.txt: ok\n" + denied("read-only/private.txt") +
                            denied("read-only/new.txt") + "open/roots.txt: ok\n");

  // Written in place: the same file, cut to the new length, still root's.
  const struct stat writable = StatOf(read_only_ + "/writable.txt");
  EXPECT_EQ(ReadFile(read_only_ + "/writable.txt"), kNew);
  EXPECT_EQ(writable.st_ino, writable_inode);
  EXPECT_EQ(writable.st_uid, 0u);
  EXPECT_EQ(writable.st_mode & 07777, 0666u);
  EXPECT_EQ(ReadFile(read_only_ + "/private.txt"), kOld);
  EXPECT_THAT(ListDir(read_only_), ElementsAre("private.txt", "writable.txt"));

  // A new file in its place would have been nobody's; it stays root's and keeps its inode.
  const struct stat roots = StatOf(open_ + "/roots.txt");
  EXPECT_EQ(ReadFile(open_ + "/roots.txt"), kNew);
  EXPECT_EQ(roots.st_ino, roots_inode);
  EXPECT_EQ(roots.st_uid, 0u);
  EXPECT_EQ(roots.st_gid, 0u);
  EXPECT_THAT(ListDir(open_), ElementsAre("roots.txt"));
}

}  // namespace
}  // namespace tasks
