// Every file call of a save failed in turn, with the content going out in several writes so
// that a failure can come after part of it is written: the error names the call that
// failed, the old content stays whole, no descriptor leaks, and no temporary file outlives
// the save or, when removing it failed too, the clean-up at the next start.

#include <dirent.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "tasks/file_replace.h"
#include "tests/tasks/fault_file_ops.h"
#include "tests/tasks/test_files.h"

namespace tasks {
namespace {

using tasks_test::ListDir;
using tasks_test::OpenDescriptorCount;
using tasks_test::ReadFile;
using tasks_test::TempDir;
using tasks_test::WriteFile;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr size_t kWriteLimit = 16 * 1024;

std::string Content(const std::string& first_line, size_t bytes) {
  std::string content = first_line + "\n";
  for (int line = 0; content.size() < bytes; ++line) {
    content += "task " + std::to_string(line) + " +project @context due:2024-06-12\n";
  }
  return content;
}

enum class Failing { kOnce, kFromThenOn };

class SaveFaultTest : public ::testing::Test {
 protected:
  TempDir dir_;
  const std::string path_ = dir_ / "todo.txt";
  const std::string old_content_ = Content("old", 20 * 1024);
  const std::string new_content_ = Content("new", 60 * 1024);
};

class SaveCallFailureTest : public SaveFaultTest, public ::testing::WithParamInterface<Failing> {
 protected:
  // The real calls, with writes cut to 16 KB and call number `fail_at` (from 0) failing
  // with `error`, alone or with every call after it.
  FileOps FailingOps(int fail_at, int error) {
    calls_.clear();
    return fault_test::ShortWrites(
        fault_test::GateCalls(SystemFileOps(),
                              [this, fail_at, error](const std::string& name) {
                                const int call = int(calls_.size());
                                calls_.push_back(name);
                                const bool fails =
                                    call == fail_at || (GetParam() == Failing::kFromThenOn &&
                                                        fail_at >= 0 && call > fail_at);
                                return fails ? error : 0;
                              }),
        kWriteLimit);
  }

  std::vector<std::string> calls_;
};

TEST_P(SaveCallFailureTest, EveryCallOfASaveOverAnExistingFile) {
  // What each call's failure gives: an error whose message begins with `operation`, or a
  // save that succeeds because the new content is in place by then (or because the call
  // is not needed for it); and whether a temporary file is left for the next start.
  struct Step {
    const char* call;
    std::optional<std::string> operation;
    bool leavesTemp = false;
  };
  const std::vector<Step> steps = {
      {"lstat", "stat"},
      // A check that fails for a reason other than a refusal stops the save: writing in place
      // would give up its crash safety.
      {"access", "access"},
      {"open", "create temporary file for"},
      // Only another holder of its lock stops a temporary file from being used.
      {"flock", std::nullopt},
      {"fstat", "stat"},
      {"fchmod", "chmod"},
      {"write", "write"},
      {"write", "write"},
      {"write", "write"},
      {"write", "write"},
      {"fsync", "fsync"},
      // The status of what was written, before and after it is put in place.
      {"fstat", "stat"},
      {"renameat2", "rename"},
      {"fstat", std::nullopt},
      // The replaced file, now under the temporary name.
      {"unlink", std::nullopt, true},
      // By now the content is synced and in place.
      {"close", std::nullopt},
      // Syncing the directory.
      {"open", std::nullopt},
      {"fsync", std::nullopt},
      {"close", std::nullopt},
  };
  std::vector<std::string> expected_calls;
  for (const Step& step : steps) expected_calls.push_back(step.call);

  WriteFile(path_, old_content_);
  ASSERT_TRUE(ReplaceFileContent(path_, new_content_, FailingOps(-1, 0)).ok());
  ASSERT_THAT(calls_, ElementsAreArray(expected_calls));

  for (size_t failing = 0; failing < steps.size(); ++failing) {
    const Step& step = steps[failing];
    SCOPED_TRACE("failing call " + std::to_string(failing) + " (" + step.call + ")");
    WriteFile(path_, old_content_);
    const int descriptors = OpenDescriptorCount();

    Status status = ReplaceFileContent(path_, new_content_, FailingOps(int(failing), EIO));

    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    if (status.ok()) {
      EXPECT_TRUE(ReadFile(path_) == new_content_);
    } else {
      EXPECT_TRUE(ReadFile(path_) == old_content_) << "the old content was not kept whole";
    }
    // Failing from then on, a call the save can do without is followed by one it cannot.
    std::optional<std::string> operation = step.operation;
    for (size_t later = failing;
         GetParam() == Failing::kFromThenOn && !operation && later < steps.size(); ++later) {
      operation = steps[later].operation;
    }
    if (operation) {
      ASSERT_FALSE(status.ok());
      EXPECT_EQ(status.error().message, *operation + " " + path_ + ": input/output error");
    } else {
      EXPECT_TRUE(status.ok()) << status.error().message;
    }
    if (GetParam() == Failing::kOnce && !step.leavesTemp) {
      EXPECT_THAT(ListDir(dir_.path()), ElementsAre("todo.txt"));
    } else {
      // Removing the temporary file failed as well; the next start removes it.
      ASSERT_TRUE(RemoveStaleTempFiles(dir_.path(), dir_.path()).ok());
      EXPECT_THAT(ListDir(dir_.path()), ElementsAre("todo.txt"));
    }
  }
}

TEST_F(SaveFaultTest, AFullDiskPartWayThroughTheContent) {
  // As a disk fills: the first writes go through, a short one takes the last room, then
  // every write fails.
  WriteFile(path_, old_content_);
  int writes = 0;
  FileOps ops = SystemFileOps();
  ops.write = [&](int fd, const void* buffer, size_t size) -> ssize_t {
    ++writes;
    if (writes == 1) return SystemFileOps().write(fd, buffer, std::min(size, kWriteLimit));
    if (writes == 2) return SystemFileOps().write(fd, buffer, 100);
    errno = ENOSPC;
    return -1;
  };
  Status status = ReplaceFileContent(path_, new_content_, ops);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message, "write " + path_ + ": no space left on device");
  EXPECT_EQ(writes, 3);
  EXPECT_TRUE(ReadFile(path_) == old_content_);
  EXPECT_THAT(ListDir(dir_.path()), ElementsAre("todo.txt"));
}

TEST_F(SaveFaultTest, AWriteThatWritesNothingIsAnError) {
  // A write that reports no bytes and no error would otherwise be retried for ever.
  WriteFile(path_, old_content_);
  FileOps ops = SystemFileOps();
  ops.write = [](int, const void*, size_t) -> ssize_t { return 0; };
  Status status = ReplaceFileContent(path_, new_content_, ops);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message, "write " + path_ + ": input/output error");
  EXPECT_TRUE(ReadFile(path_) == old_content_);
  EXPECT_THAT(ListDir(dir_.path()), ElementsAre("todo.txt"));
}

INSTANTIATE_TEST_SUITE_P(Modes, SaveCallFailureTest,
                         ::testing::Values(Failing::kOnce, Failing::kFromThenOn),
                         [](const auto& info) {
                           return info.param == Failing::kOnce ? "FailOnce" : "FailFromThenOn";
                         });

}  // namespace
}  // namespace tasks
