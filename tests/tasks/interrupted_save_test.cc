// In-place saves (a list with a second hard link) and finishing one cut short: every call
// failed in turn, saves killed at a chosen write, and what a start-up's FinishInterruptedSave
// makes of the redo file such a kill leaves, whatever has become of the list since.

#include "tasks/interrupted_save.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tasks/file_replace.h"
#include "tasks/kept_copy.h"
#include "tasks/save_lock.h"
#include "tests/tasks/fault_child.h"
#include "tests/tasks/fault_file_ops.h"
#include "tests/tasks/test_files.h"

namespace tasks {
namespace {

using namespace std::chrono_literals;
using fault_test::ChildProcess;
using tasks_test::ListDir;
using tasks_test::OpenDescriptorCount;
using tasks_test::PermissionBits;
using tasks_test::ReadFile;
using tasks_test::TempDir;
using tasks_test::WriteFile;
using ::testing::ElementsAre;

const auto kNow = std::chrono::system_clock::from_time_t(1718020800);

class InterruptedSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(path_, old_);
    ASSERT_EQ(::link(path_.c_str(), second_.c_str()), 0);
  }

  // Saves `content` in place in a child process that kills itself just before its `n`th
  // write into the list (from 1, writes of 8 bytes), or with n = 0 just before it cuts the
  // list to length: the redo file is complete, the list written that far.
  void CutShort(const std::string& content, int n) {
    ChildProcess child([&](int) {
      bool listing = false;  // the redo file is complete and being copied into the list
      int writes = 0;
      const FileOps ops = fault_test::ShortWrites(
          fault_test::GateCalls(SystemFileOps(),
                                [&](const std::string& name) {
                                  listing = listing || name == "pread";
                                  if (listing && ((name == "write" && ++writes == n) ||
                                                  (name == "ftruncate" && n == 0))) {
                                    ::raise(SIGKILL);
                                  }
                                  return 0;
                                }),
          8);
      (void)ReplaceFileContent(path_, content, ops);
      return 0;
    });
    ASSERT_TRUE(child.started());
    const std::optional<int> status = child.Wait(60s);
    ASSERT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL)
        << (status ? fault_test::DescribeWaitStatus(*status) : "not reaped");
    ASSERT_EQ(::access(redo_.c_str(), F_OK), 0) << "no redo file left";
  }

  std::string Conflict() const { return ConflictCopyName(path_, kNow); }

  TempDir dir_;
  const std::string path_ = dir_ / "todo.txt";
  const std::string second_ = dir_ / "second";
  const std::string redo_ = dir_ / ".todo.txt.tvk-redo";
  const std::string old_ = "(A) old first task\nold second task\n";
  const std::string shorter_ = "new\n";
  const std::string mid_ = "(C) mid task\nmid two\n";
  const std::string longer_ = "(B) new first task, longer than any old one\nnew second\n";
};

TEST_F(InterruptedSaveTest, AnInPlaceSaveKeepsTheFileAndLeavesNoRedoFile) {
  struct stat before {};
  ASSERT_EQ(::stat(path_.c_str(), &before), 0);
  ASSERT_TRUE(ReplaceFileContent(path_, longer_).ok());
  struct stat after {};
  ASSERT_EQ(::stat(path_.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadFile(second_), longer_);
  EXPECT_THAT(ListDir(dir_.path()), ElementsAre("second", "todo.txt"));
}

TEST_F(InterruptedSaveTest, TheRedoFileIsReadableByWhomTheListIs) {
  ASSERT_EQ(::chmod(path_.c_str(), 0600), 0);
  CutShort(longer_, 1);
  EXPECT_EQ(PermissionBits(redo_), 0600u);
}

// Each call of an in-place save failing once: the error names what failed, and the list is
// as it was (the redo file gone with the save), or torn or whole with the redo file that
// finishes it.
TEST_F(InterruptedSaveTest, EachFailingCallLeavesTheListAsItWasOrFinishable) {
  enum class After { kOld, kNew, kTorn };
  struct Step {
    const char* call;
    std::string error;  // empty: the save goes through
    After list;
    bool redoLeft;
  };
  const std::string& p = path_;
  const std::vector<Step> steps = {
      {"lstat", "stat " + p + ": input/output error", After::kOld, false},
      {"open", "open " + p + ": input/output error", After::kOld, false},
      {"fstat", "stat " + p + ": input/output error", After::kOld, false},
      {"open", "create temporary file for " + p + ": input/output error", After::kOld, false},
      // Only another holder of its lock stops a temporary file from being used.
      {"flock", "", After::kNew, false},
      {"fstat", "stat " + p + ": input/output error", After::kOld, false},
      {"fchmod", "chmod " + p + ": input/output error", After::kOld, false},
      {"write", "write " + p + ": input/output error", After::kOld, false},
      {"write", "write " + p + ": input/output error", After::kOld, false},  // its record
      {"fsync", "fsync " + p + ": input/output error", After::kOld, false},
      {"rename", "rename " + p + ": input/output error", After::kOld, false},
      // Syncing the folder, where some file systems cannot.
      {"open", "", After::kNew, false},
      {"fsync", "", After::kNew, false},
      {"close", "", After::kNew, false},
      // Nothing of the list written yet.
      {"pread", "read " + redo_ + ": input/output error", After::kOld, false},
      {"write", "write " + p + ": input/output error", After::kOld, false},
      {"ftruncate", "truncate " + p + ": input/output error", After::kTorn, true},
      {"fsync", "fsync " + p + ": input/output error", After::kNew, true},
      {"fstat", "stat " + p + ": input/output error", After::kNew, true},
      // The list is whole: a redo file left over is removed at the next start.
      {"unlink", "", After::kNew, true},
      {"close", "", After::kNew, false},
      {"close", "close " + p + ": input/output error", After::kNew, false},
  };
  std::vector<std::string> calls;
  auto save = [&](int failing) {
    calls.clear();
    return ReplaceFileContent(
        path_, shorter_, fault_test::GateCalls(SystemFileOps(), [&](const std::string& name) {
          calls.push_back(name);
          return int(calls.size()) - 1 == failing ? EIO : 0;
        }));
  };
  ASSERT_TRUE(save(-1).ok());
  std::vector<std::string> expected;
  for (const Step& step : steps) expected.push_back(step.call);
  ASSERT_EQ(calls, expected);

  for (size_t failing = 0; failing < steps.size(); ++failing) {
    const Step& step = steps[failing];
    SCOPED_TRACE("failing call " + std::to_string(failing) + " (" + step.call + ")");
    WriteFile(path_, old_);
    const int descriptors = OpenDescriptorCount();
    Status status = save(int(failing));
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    EXPECT_EQ(status.ok() ? "" : status.error().message, step.error);
    const std::string list = ReadFile(path_);
    switch (step.list) {
      case After::kOld:
        EXPECT_EQ(list, old_);
        break;
      case After::kNew:
        EXPECT_EQ(list, shorter_);
        break;
      case After::kTorn:
        EXPECT_EQ(list, shorter_ + old_.substr(shorter_.size()));
        break;
    }
    EXPECT_EQ(::access(redo_.c_str(), F_OK) == 0, step.redoLeft);
    auto finished = FinishInterruptedSave(path_, dir_.path(), kNow);
    ASSERT_TRUE(finished.ok()) << finished.error().message;
    EXPECT_EQ(finished->finished, step.list == After::kTorn);
    EXPECT_EQ(ReadFile(path_), step.redoLeft ? shorter_ : list);
    EXPECT_THAT(ListDir(dir_.path()), ElementsAre("second", "todo.txt"));
  }
}

// What a start-up finds after a kill during the in-place write, and what becomes of the list
// and the save's content.
TEST_F(InterruptedSaveTest, FinishingDependsOnWhatBecameOfTheList) {
  struct Case {
    const char* name;
    std::string content;  // what the save that is cut short writes
    int killedAt;         // see CutShort
    std::function<void()> meanwhile;
    bool finished;
    bool kept;                // the save's content is in a conflict copy
    std::string listAfter;    // empty: as it was before the start-up
  };
  auto rename_over = [this](const std::string& bytes) {
    WriteFile(dir_ / "theirs", bytes);
    ASSERT_EQ(::rename((dir_ / "theirs").c_str(), path_.c_str()), 0);
  };
  auto append = [this](const std::string& bytes) {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(fd);
  };
  const std::vector<Case> cases = {
      {"nothing of the list written yet", longer_, 1, nullptr, true, false, longer_},
      {"written part-way, within the old size", mid_, 3, nullptr, true, false, mid_},
      {"written part-way, past the old size", longer_, 6, nullptr, true, false, longer_},
      {"written whole, not yet cut to length", shorter_, 0, nullptr, true, false, shorter_},
      {"another program renamed its version over it", longer_, 3,
       [&] { rename_over("theirs\n"); }, false, true, ""},
      {"another program removed it", longer_, 3, [&] { ::unlink(path_.c_str()); }, false, true,
       ""},
      {"another program wrote into it", longer_, 6, [&] { append("appended\n"); }, false, true,
       ""},
      {"written whole before the kill: nothing is left to do", longer_, 0, nullptr, false, false,
       longer_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : ListDir(dir_.path())) ::unlink((dir_ / name).c_str());
    WriteFile(path_, old_);
    ASSERT_EQ(::link(path_.c_str(), second_.c_str()), 0);
    CutShort(c.content, c.killedAt);
    if (c.meanwhile) c.meanwhile();
    const std::string before = ::access(path_.c_str(), F_OK) == 0 ? ReadFile(path_) : "(none)";

    auto finished = FinishInterruptedSave(path_, dir_.path(), kNow);
    ASSERT_TRUE(finished.ok()) << finished.error().message;
    EXPECT_EQ(finished->finished, c.finished);
    EXPECT_EQ(finished->keptAs, c.kept ? Conflict() : "");
    if (c.kept) {
      EXPECT_EQ(ReadFile(Conflict()), c.content);
    }
    const std::string after = ::access(path_.c_str(), F_OK) == 0 ? ReadFile(path_) : "(none)";
    EXPECT_EQ(after, c.listAfter.empty() ? before : c.listAfter);
    EXPECT_NE(::access(redo_.c_str(), F_OK), 0) << "the redo file is still there";
  }
}

TEST_F(InterruptedSaveTest, AListAlreadyWholeOnlyLosesTheRedoFile) {
  // Killed after the list was synced, before the redo file went: the list holds its content.
  ChildProcess child([&](int) {
    (void)ReplaceFileContent(path_, longer_,
                             fault_test::GateCalls(SystemFileOps(), [](const std::string& name) {
                               if (name == "unlink") ::raise(SIGKILL);
                               return 0;
                             }));
    return 0;
  });
  ASSERT_TRUE(child.Wait(60s).has_value());
  ASSERT_EQ(::access(redo_.c_str(), F_OK), 0);
  auto finished = FinishInterruptedSave(path_, dir_.path(), kNow);
  ASSERT_TRUE(finished.ok()) << finished.error().message;
  EXPECT_FALSE(finished->finished);
  EXPECT_EQ(finished->keptAs, "");
  EXPECT_EQ(ReadFile(path_), longer_);
  EXPECT_THAT(ListDir(dir_.path()), ElementsAre("second", "todo.txt"));
}

TEST_F(InterruptedSaveTest, ARedoFileThatDoesNotMatchItsRecordIsKeptNotApplied) {
  CutShort(longer_, 3);
  const std::string torn = ReadFile(path_);
  std::string redo = ReadFile(redo_);
  redo[2] ^= 1;
  WriteFile(redo_, redo);
  auto finished = FinishInterruptedSave(path_, dir_.path(), kNow);
  ASSERT_TRUE(finished.ok()) << finished.error().message;
  EXPECT_FALSE(finished->finished);
  EXPECT_EQ(finished->keptAs, Conflict());
  EXPECT_EQ(ReadFile(Conflict()), redo);
  EXPECT_EQ(ReadFile(path_), torn);
  EXPECT_EQ(::access(redo_.c_str(), F_OK), -1);
}

TEST_F(InterruptedSaveTest, ASaveUnderWayIsLeftAlone) {
  CutShort(longer_, 3);
  const std::string torn = ReadFile(path_);
  {
    // Its redo file held, as the save that writes it holds it.
    const int held = ::open(redo_.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    auto finished = FinishInterruptedSave(path_, dir_.path(), kNow);
    ::close(held);
    ASSERT_TRUE(finished.ok()) << finished.error().message;
    EXPECT_FALSE(finished->finished);
    EXPECT_EQ(ReadFile(path_), torn);
  }
  {
    // The todo folder's lock held by a save.
    auto saving = LockFolder(dir_.path());
    ASSERT_TRUE(saving.ok() && saving->held());
    auto finished = FinishInterruptedSave(path_, dir_.path(), kNow);
    ASSERT_TRUE(finished.ok()) << finished.error().message;
    EXPECT_FALSE(finished->finished);
    EXPECT_EQ(ReadFile(path_), torn);
  }
  auto finished = FinishInterruptedSave(path_, dir_.path(), kNow);
  ASSERT_TRUE(finished.ok()) << finished.error().message;
  EXPECT_TRUE(finished->finished);
  EXPECT_EQ(ReadFile(path_), longer_);
  EXPECT_EQ(ReadFile(second_), longer_);
}

TEST_F(InterruptedSaveTest, ALinkedListIsFinishedWhereItsLinkLeads) {
  const std::string link = dir_ / "link.txt";
  ASSERT_EQ(::symlink("todo.txt", link.c_str()), 0);
  CutShort(longer_, 3);
  auto finished = FinishInterruptedSave(link, dir_.path(), kNow);
  ASSERT_TRUE(finished.ok()) << finished.error().message;
  EXPECT_TRUE(finished->finished);
  EXPECT_EQ(ReadFile(path_), longer_);
  EXPECT_THAT(ListDir(dir_.path()), ElementsAre("link.txt", "second", "todo.txt"));
}

TEST_F(InterruptedSaveTest, NoRedoFileNothingToDo) {
  auto finished = FinishInterruptedSave(path_, dir_.path(), kNow);
  ASSERT_TRUE(finished.ok()) << finished.error().message;
  EXPECT_FALSE(finished->finished);
  EXPECT_EQ(finished->keptAs, "");
  EXPECT_EQ(ReadFile(path_), old_);

  // A list that cannot be written is an error that says so, and its redo file stays.
  CutShort(longer_, 3);
  FileOps ops = SystemFileOps();
  ops.open = [this](const char* path, int flags, mode_t mode) {
    if (path == path_ && (flags & O_ACCMODE) != O_RDONLY) {
      errno = EACCES;
      return -1;
    }
    return SystemFileOps().open(path, flags, mode);
  };
  auto refused = FinishInterruptedSave(path_, dir_.path(), kNow, ops);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "open " + path_ + ": permission denied");
  EXPECT_EQ(::access(redo_.c_str(), F_OK), 0);
}

TEST(RedoContentTest, OnlyAWholeRecordThatMatchesGivesContent) {
  EXPECT_EQ(RedoContent(""), std::nullopt);
  EXPECT_EQ(RedoContent("(A) a task\n"), std::nullopt);
  EXPECT_EQ(RedoContent(std::string(200, 'x')), std::nullopt);
}

}  // namespace
}  // namespace tasks
