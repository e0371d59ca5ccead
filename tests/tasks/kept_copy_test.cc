// Keeping another program's version under a name of its own: a name that is taken, by a
// dangling symbolic link too, is passed over, and nothing is written through a link.
#include "tasks/kept_copy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/tasks/test_files.h"

namespace tasks {
namespace {

using tasks_test::ListDir;
using tasks_test::ReadFile;
using tasks_test::TempDir;
using tasks_test::WriteFile;
using ::testing::ElementsAre;

class KeptCopyTest : public ::testing::Test {
 protected:
  TempDir dir_;
  TempDir outside_;
  const std::string base_ = dir_ / "todo.txt.conflict-20240610-120000";
};

TEST_F(KeptCopyTest, TakesTheFirstFreeNameAndNeverFollowsALink) {
  // Planted: a dangling link that leads out of the directory, a link to a file, a file.
  ASSERT_EQ(::symlink((outside_ / "planted").c_str(), base_.c_str()), 0);
  WriteFile(outside_ / "target", "theirs\n");
  ASSERT_EQ(::symlink((outside_ / "target").c_str(), (base_ + "-2").c_str()), 0);
  WriteFile(base_ + "-3", "an older copy\n");

  auto kept = KeepCopy(base_, "version\n");
  ASSERT_TRUE(kept.ok()) << kept.error().message;
  EXPECT_EQ(*kept, base_ + "-4");
  EXPECT_EQ(ReadFile(*kept), "version\n");
  EXPECT_THAT(ListDir(outside_.path()), ElementsAre("target"));
  EXPECT_EQ(ReadFile(outside_ / "target"), "theirs\n");
  EXPECT_EQ(ReadFile(base_ + "-3"), "an older copy\n");

  // A file moved there the same way.
  WriteFile(dir_ / "moving", "moved\n");
  auto moved = KeepFile(dir_ / "moving", base_);
  ASSERT_TRUE(moved.ok()) << moved.error().message;
  EXPECT_EQ(*moved, base_ + "-5");
  EXPECT_EQ(ReadFile(*moved), "moved\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "moving"));
  EXPECT_THAT(ListDir(outside_.path()), ElementsAre("target"));
}

TEST_F(KeptCopyTest, CopiesWhereTheFileSystemCannotRenameWithoutReplacing) {
  for (const int error : {EINVAL, ENOSYS, EXDEV}) {
    SCOPED_TRACE(error);
    FileOps ops = SystemFileOps();
    ops.renameat2 = [error](const char*, const char*, unsigned) {
      errno = error;
      return -1;
    };
    WriteFile(dir_ / "moving", "moved\n");
    ASSERT_EQ(::symlink((outside_ / "planted").c_str(), base_.c_str()), 0);
    auto moved = KeepFile(dir_ / "moving", base_, nullptr, ops);
    ASSERT_TRUE(moved.ok()) << moved.error().message;
    EXPECT_EQ(*moved, base_ + "-2");
    EXPECT_EQ(ReadFile(*moved), "moved\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "moving"));
    EXPECT_TRUE(ListDir(outside_.path()).empty());
    ASSERT_EQ(::unlink(base_.c_str()), 0);
    ASSERT_EQ(::unlink(moved->c_str()), 0);
  }
}

TEST_F(KeptCopyTest, AFailedCopyLeavesNoPartOfItAndSaysWhy) {
  FileOps ops = SystemFileOps();
  ops.write = [](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
  auto kept = KeepCopy(base_, "version\n", ops);
  ASSERT_FALSE(kept.ok());
  EXPECT_EQ(kept.error().message, "write " + base_ + ": no space left on device");
  EXPECT_TRUE(ListDir(dir_.path()).empty());

  // The rename fails for another reason than the file system's: the file stays.
  WriteFile(dir_ / "moving", "moved\n");
  ops = SystemFileOps();
  ops.renameat2 = [](const char*, const char*, unsigned) {
    errno = EIO;
    return -1;
  };
  auto moved = KeepFile(dir_ / "moving", base_, nullptr, ops);
  ASSERT_FALSE(moved.ok());
  EXPECT_EQ(moved.error().message, "rename " + (dir_ / "moving") + ": input/output error");
  EXPECT_EQ(ReadFile(dir_ / "moving"), "moved\n");
}

}  // namespace
}  // namespace tasks
