// Keeping another program's version under a name of its own: a name that is taken, by a
// dangling symbolic link too, is passed over, nothing is written through a link, and a name
// only ever stands for a whole copy.
#include "tasks/kept_copy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tasks/path_names.h"
#include "tasks/stale_temp_files.h"
#include "tests/tasks/fault_child.h"
#include "tests/tasks/fault_file_ops.h"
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

// Where the name is on another file system, the file is copied; where the file system
// cannot rename without replacing, a hard link gives the name, else an empty file takes it
// first and the file is renamed over that. Each time the name taken is passed over and
// nothing is left but the kept file.
TEST_F(KeptCopyTest, WaysToANameWhereRenamingCannotDoIt) {
  struct Case {
    const char* name;
    int renameError;  // for the file to keep; 0: the real call
    int linkError;
    std::vector<std::string> calls;  // those that name the file, after the first rename
  };
  const std::vector<Case> cases = {
      {"another file system", EXDEV, 0, {"open", "renameat2", "renameat2", "unlink"}},
      {"no rename without replacing", EINVAL, 0, {"link", "link", "unlink"}},
      {"nor hard links", ENOSYS, EPERM, {"link", "open", "open", "rename"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string from = dir_ / "moving";
    std::vector<std::string> calls;
    FileOps ops = SystemFileOps();
    ops.renameat2 = [&](const char* a, const char* b, unsigned flags) {
      calls.push_back("renameat2");
      if (c.renameError != 0 && (a == from || c.renameError != EXDEV)) {
        errno = c.renameError;
        return -1;
      }
      return SystemFileOps().renameat2(a, b, flags);
    };
    ops.link = [&](const char* a, const char* b) {
      calls.push_back("link");
      if (c.linkError != 0) {
        errno = c.linkError;
        return -1;
      }
      return SystemFileOps().link(a, b);
    };
    ops.open = [&](const char* path, int flags, mode_t mode) {
      if ((flags & O_CREAT) != 0) calls.push_back("open");
      return SystemFileOps().open(path, flags, mode);
    };
    ops.rename = [&](const char* a, const char* b) {
      calls.push_back("rename");
      return SystemFileOps().rename(a, b);
    };
    ops.unlink = [&](const char* path) {
      if (path == from) calls.push_back("unlink");
      return SystemFileOps().unlink(path);
    };
    WriteFile(from, "moved\n");
    ASSERT_EQ(::symlink((outside_ / "planted").c_str(), base_.c_str()), 0);
    auto moved = KeepFile(from, base_, nullptr, ops);
    ASSERT_TRUE(moved.ok()) << moved.error().message;
    EXPECT_EQ(*moved, base_ + "-2");
    EXPECT_EQ(ReadFile(*moved), "moved\n");
    calls.erase(calls.begin());
    EXPECT_EQ(calls, c.calls);
    EXPECT_THAT(ListDir(dir_.path()), ElementsAre(BaseName(base_), BaseName(*moved)));
    EXPECT_TRUE(ListDir(outside_.path()).empty());
    ASSERT_EQ(::unlink(base_.c_str()), 0);
    ASSERT_EQ(::unlink(moved->c_str()), 0);
  }
}

// A copy to another file system killed before each of its calls: the name stands for
// nothing or for the whole copy, never for part of one, and the file stays where it was
// until its copy is whole. What is left of the copy is a duplicate a start-up removes.
TEST_F(KeptCopyTest, ACopyKilledPartWayLeavesNoPartOfItUnderTheName) {
  const std::string from = dir_ / ".todo.txt.tvk-tmp-Repl01";
  std::string content;
  for (int line = 0; line < 60; ++line) content += "task " + std::to_string(line) + " +copy\n";
  auto keep = [&](fault_test::CallGate gate) {
    FileOps ops = fault_test::ShortWrites(fault_test::GateCalls(SystemFileOps(), std::move(gate)), 64);
    ops.renameat2 = [from, real = ops.renameat2](const char* a, const char* b, unsigned flags) {
      if (a == from) {
        errno = EXDEV;
        return -1;
      }
      return real(a, b, flags);
    };
    return KeepFile(from, base_, nullptr, ops);
  };
  std::vector<std::string> calls;
  WriteFile(from, content);
  ASSERT_TRUE(keep([&](const std::string& name) {
                calls.push_back(name);
                return 0;
              }).ok());
  ASSERT_GE(std::count(calls.begin(), calls.end(), "write"), 10);

  for (size_t k = 0; k <= calls.size(); ++k) {
    SCOPED_TRACE("death before call " + std::to_string(k) +
                 (k < calls.size() ? " (" + calls[k] + ")" : " (after it returned)"));
    for (const std::string& name : ListDir(dir_.path())) ::unlink((dir_ / name).c_str());
    WriteFile(from, content);
    fault_test::ChildProcess child([&](int) {
      size_t call = 0;
      (void)keep([&](const std::string&) {
        if (call++ == k) ::raise(SIGKILL);
        return 0;
      });
      ::raise(SIGKILL);
      return 0;
    });
    const std::optional<int> status = child.Wait(std::chrono::seconds(60));
    ASSERT_TRUE(status && WIFSIGNALED(*status)) << "not killed";

    const bool named = ::access(base_.c_str(), F_OK) == 0;
    if (named) {
      EXPECT_TRUE(ReadFile(base_) == content) << "part of a copy under the name";
    }
    if (::access(from.c_str(), F_OK) == 0) {
      EXPECT_TRUE(ReadFile(from) == content);
    } else {
      EXPECT_TRUE(named) << "the version is lost";
    }
    const SettledTempFiles settled =
        SettleStaleTempFiles(dir_.path(), dir_.path(), std::chrono::system_clock::now());
    ASSERT_TRUE(settled.status.ok()) << settled.status.error().message;
    // The copy's leftover is gone; the version is under the name, or kept where it was.
    for (const std::string& name : ListDir(dir_.path())) {
      EXPECT_TRUE(ReadFile(dir_ / name) == content) << name;
    }
    EXPECT_FALSE(ListDir(dir_.path()).empty());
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
