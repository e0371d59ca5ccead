// What a start-up does with the temporary files that saves cut short left behind: one
// holding its list's content goes, any other is kept as a conflict copy, never removed;
// those a save under way holds are left alone.

#include "tasks/stale_temp_files.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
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
using tasks_test::ListDir;
using tasks_test::ReadFile;
using tasks_test::TempDir;
using tasks_test::WriteFile;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// This is noon UTC on 10 June 2024. A fixed time makes the conflict names foreseeable, down to the
// stamp 20240610-120000 where the local zone is UTC.
const auto kNow = std::chrono::system_clock::from_time_t(1718020800);

// TZ and tzset act on the whole process, so they are set in a child and the other tests keep the
// machine's zone. The second name checks the arithmetic: 12:00:00 plus 3 h 25 min 7 s gives
// 152507.
TEST(ConflictCopyNameTest, StampsTheLocalTime) {
  EXPECT_EQ(fault_test::RunInChild([] {
              ::setenv("TZ", "UTC", 1);
              ::tzset();
              return ConflictCopyName("/a/todo.txt", kNow) + "\n" +
                     ConflictCopyName("/a/todo.txt", kNow + 3h + 25min + 7s);
            }),
            "/a/todo.txt.conflict-20240610-120000\n/a/todo.txt.conflict-20240610-152507");
}

class SettleTest : public ::testing::Test {
 protected:
  // The folder's files and what they hold.
  std::map<std::string, std::string> Files() const {
    // The map is ordered by name, so a whole folder can be compared with a case's expected files
    // in one step, whatever order they are listed in.
    std::map<std::string, std::string> files;
    for (const std::string& name : ListDir(dir_.path())) files[name] = ReadFile(dir_ / name);
    return files;
  }
  // The first copy has the bare name and later ones a number from 2 on, as in "-2". The base comes
  // from ConflictCopyName, so the expected names hold in any time zone.
  std::string Conflict(const std::string& list, int n = 1) const {
    const std::string base = ConflictCopyName(dir_ / list, kNow);
    return n == 1 ? base : base + "-" + std::to_string(n);
  }
  // Cuts off the folder's path and the slash after it, which is the 1 added to the size.
  std::string ConflictName(const std::string& list, int n = 1) const {
    return Conflict(list, n).substr(dir_.path().size() + 1);
  }

  TempDir dir_;
};

TEST_F(SettleTest, TheSameContentGoesAndAnyOtherIsKept) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> before;
    std::vector<std::string> kept;  // by list, in order
    std::map<std::string, std::string> after;
  };
  // A save's temporary name is a dot, the list's name, ".tvk-tmp-" and six characters. t1 sorts
  // before t2, and the case with both expects "one" to take the lower number.
  const std::string t1 = ".todo.txt.tvk-tmp-aB3xY9";
  const std::string t2 = ".todo.txt.tvk-tmp-bB3xY9";
  const std::vector<Case> cases = {
      {"the list's own content", {{"todo.txt", "a\n"}, {t1, "a\n"}}, {}, {{"todo.txt", "a\n"}}},
      {"another version",
       {{"todo.txt", "a\n"}, {t1, "theirs\n"}},
       {"todo.txt"},
       {{"todo.txt", "a\n"}, {ConflictName("todo.txt"), "theirs\n"}}},
      {"a save's content cut short",
       {{"todo.txt", "a\nb\n"}, {t1, "a\n"}},
       {"todo.txt"},
       {{"todo.txt", "a\nb\n"}, {ConflictName("todo.txt"), "a\n"}}},
      {"an empty one beside a list that is not",
       {{"todo.txt", "a\n"}, {t1, ""}},
       {"todo.txt"},
       {{"todo.txt", "a\n"}, {ConflictName("todo.txt"), ""}}},
      {"no list",
       {{t1, "theirs\n"}},
       {"todo.txt"},
       {{ConflictName("todo.txt"), "theirs\n"}}},
      {"the conflict name taken, and two of them",
       {{"todo.txt", "a\n"}, {ConflictName("todo.txt"), "older\n"}, {t1, "one\n"}, {t2, "two\n"}},
       {"todo.txt", "todo.txt"},
       {{"todo.txt", "a\n"},
        {ConflictName("todo.txt"), "older\n"},
        {ConflictName("todo.txt", 2), "one\n"},
        {ConflictName("todo.txt", 3), "two\n"}}},
      {"each by its own list",
       {{"todo.txt", "a\n"}, {"20240610.txt", "d\n"}, {".20240610.txt.tvk-tmp-000000", "d\n"},
        {t1, "d\n"}},
       {"todo.txt"},
       {{"todo.txt", "a\n"}, {"20240610.txt", "d\n"}, {ConflictName("todo.txt"), "d\n"}}},
      {"a kept copy's leftover duplicates a file still there",
       {{"todo.txt", "a\n"}, {".todo.txt.conflict-20240610-120000.tvk-copy-AbC123", "the"}},
       {},
       {{"todo.txt", "a\n"}}},
      {"names that are not a save's",
       {{"todo.txt", "a\n"},
        {"notes.tvk-tmp-aB3xY9", "x"},
        {".todo.txt.tvk-tmp-Zz9", "x"},
        {".todo.txt.tvk-copy-Zz9", "x"},
        {"..tvk-tmp-aB3xY9", "x"}},
       {},
       {{"todo.txt", "a\n"},
        {"notes.tvk-tmp-aB3xY9", "x"},
        {".todo.txt.tvk-tmp-Zz9", "x"},
        {".todo.txt.tvk-copy-Zz9", "x"},
        {"..tvk-tmp-aB3xY9", "x"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one folder, so each starts by emptying it. Plain unlink is enough because
    // the cases create only regular files.
    for (const std::string& name : ListDir(dir_.path())) ::unlink((dir_ / name).c_str());
    for (const auto& [name, content] : c.before) WriteFile(dir_ / name, content);
    const SettledTempFiles settled = SettleStaleTempFiles(dir_.path(), dir_.path(), kNow);
    EXPECT_TRUE(settled.status.ok()) << settled.status.error().message;
    std::vector<std::string> kept;
    for (const std::string& path : settled.kept) kept.push_back(path.substr(dir_.path().size() + 1));
    std::vector<std::string> expected;
    // The counter runs on through the whole case, which fits because no case keeps copies of two
    // different lists. With the conflict name already taken, n = 1 is skipped, the first copy gets
    // 2 and the second 3.
    int n = 0;
    for (const std::string& list : c.kept) {
      // Numbered on from the names taken before.
      while (c.before.contains(ConflictName(list, ++n))) {
      }
      expected.push_back(ConflictName(list, n));
    }
    // The order is checked as well as the names: kept follows the order in which the files were
    // settled.
    EXPECT_THAT(kept, ElementsAreArray(expected));
    EXPECT_EQ(Files(), c.after);
  }
}

TEST_F(SettleTest, WhatASaveUnderWayHoldsIsLeftAlone) {
  WriteFile(dir_ / "todo.txt", "a\n");
  const std::string held = dir_ / ".todo.txt.tvk-tmp-Held01";
  const std::string stale = dir_ / ".todo.txt.tvk-tmp-Stale1";
  WriteFile(held, "being saved\n");
  WriteFile(stale, "theirs\n");
  // A flock belongs to the open file, not to the process, so this descriptor stands in for another
  // program's save even though the settling runs in the same process.
  const int holder = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  {
    // While the todo folder's lock is held, nothing is touched.
    auto saving = LockFolder(dir_.path());
    // The folder's lock lasts until the end of this block; without the braces the later calls
    // would find it held too. A held lock is no failure: the status is ok, and even the stale file
    // stays for a later start.
    ASSERT_TRUE(saving.ok() && saving->held());
    const SettledTempFiles settled = SettleStaleTempFiles(dir_.path(), dir_.path(), kNow);
    EXPECT_TRUE(settled.status.ok());
    EXPECT_THAT(settled.kept, IsEmpty());
    EXPECT_THAT(ListDir(dir_.path()),
                ElementsAre(".todo.txt.tvk-tmp-Held01", ".todo.txt.tvk-tmp-Stale1", "todo.txt"));
  }
  // With the folder free, the lock on each file decides: Stale1 is renamed, while Held01 stays
  // because holder still has it locked.
  SettledTempFiles settled = SettleStaleTempFiles(dir_.path(), dir_.path(), kNow);
  EXPECT_THAT(settled.kept, ElementsAre(Conflict("todo.txt")));
  EXPECT_THAT(ListDir(dir_.path()),
              ElementsAre(".todo.txt.tvk-tmp-Held01", "todo.txt", ConflictName("todo.txt")));
  ::close(holder);
  // Closing the only descriptor dropped the lock, so Held01 now counts as stale. The plain
  // conflict name already holds "theirs", hence the number 2.
  settled = SettleStaleTempFiles(dir_.path(), dir_.path(), kNow);
  EXPECT_THAT(settled.kept, ElementsAre(Conflict("todo.txt", 2)));
  EXPECT_EQ(ReadFile(Conflict("todo.txt", 2)), "being saved\n");
}

// All three names fit a save's pattern, with six characters at the end, so only the kind of file
// can spare them. Following the link would find the list's own content and take the link for a
// duplicate, and a plain open of the FIFO for reading would block, as nothing writes to it.
TEST_F(SettleTest, WhatNoSaveMakesIsLeftAlone) {
  WriteFile(dir_ / "todo.txt", "a\n");
  ASSERT_EQ(::mkdir((dir_ / ".todo.txt.tvk-tmp-Dir001").c_str(), 0700), 0);
  ASSERT_EQ(::symlink("todo.txt", (dir_ / ".todo.txt.tvk-tmp-Link01").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir_ / ".todo.txt.tvk-tmp-Fifo01").c_str(), 0600), 0);
  const SettledTempFiles settled = SettleStaleTempFiles(dir_.path(), dir_.path(), kNow);
  EXPECT_TRUE(settled.status.ok()) << settled.status.error().message;
  EXPECT_THAT(settled.kept, IsEmpty());
  EXPECT_THAT(ListDir(dir_.path()), ElementsAre(".todo.txt.tvk-tmp-Dir001",
                                                ".todo.txt.tvk-tmp-Fifo01",
                                                ".todo.txt.tvk-tmp-Link01", "todo.txt"));

  // A folder that does not exist has nothing to settle and is no error.
  const SettledTempFiles none = SettleStaleTempFiles(dir_ / "missing", dir_.path(), kNow);
  EXPECT_TRUE(none.status.ok());
  EXPECT_THAT(none.kept, IsEmpty());
}

TEST_F(SettleTest, OneThatCannotBeReadIsKeptUnread) {
  WriteFile(dir_ / "todo.txt", "a\n");
  WriteFile(dir_ / ".todo.txt.tvk-tmp-aB3xY9", "a\n");
  FileOps ops = SystemFileOps();
  // The file holds the list's own content and would be removed if it could be read. As the open
  // fails, nothing proves it a duplicate, so it must be kept; the rename needs only its path.
  ops.open = [](const char* path, int flags, mode_t mode) {
    if (std::string(path).find(".tvk-tmp-") != std::string::npos) {
      errno = EACCES;
      return -1;
    }
    return SystemFileOps().open(path, flags, mode);
  };
  const SettledTempFiles settled = SettleStaleTempFiles(dir_.path(), dir_.path(), kNow, ops);
  EXPECT_TRUE(settled.status.ok()) << settled.status.error().message;
  EXPECT_THAT(settled.kept, ElementsAre(Conflict("todo.txt")));
  EXPECT_EQ(ReadFile(Conflict("todo.txt")), "a\n");
}

TEST_F(SettleTest, TheFirstFailureIsReportedAndTheRestSettled) {
  WriteFile(dir_ / "todo.txt", "a\n");
  WriteFile(dir_ / ".done.txt.tvk-tmp-aB3xY9", "theirs\n");
  WriteFile(dir_ / ".todo.txt.tvk-tmp-aB3xY9", "a\n");
  WriteFile(dir_ / ".todo.txt.tvk-tmp-bB3xY9", "b\n");
  FileOps ops = SystemFileOps();
  ops.renameat2 = [](const char*, const char*, unsigned) {
    errno = EPERM;
    return -1;
  };
  const SettledTempFiles settled = SettleStaleTempFiles(dir_.path(), dir_.path(), kNow, ops);
  ASSERT_FALSE(settled.status.ok());
  EXPECT_EQ(settled.status.error().message,
            "rename " + (dir_ / ".done.txt.tvk-tmp-aB3xY9") + ": operation not permitted");
  EXPECT_THAT(settled.kept, IsEmpty());
  EXPECT_THAT(ListDir(dir_.path()),
              ElementsAre(".done.txt.tvk-tmp-aB3xY9", ".todo.txt.tvk-tmp-bB3xY9", "todo.txt"));

  // A path that is there but is no folder is an error, unlike the missing folder, which passes as
  // empty.
  const SettledTempFiles unreadable = SettleStaleTempFiles(dir_ / "todo.txt", dir_.path(), kNow);
  ASSERT_FALSE(unreadable.status.ok());
  EXPECT_EQ(unreadable.status.error().message, "open " + (dir_ / "todo.txt") + ": not a directory");
}

// A redo file killed between being written whole and being named: the content it carries is
// what counts, and what is kept, without its closing record.
TEST_F(SettleTest, ARedoFileCompleteButForItsNameCountsByItsContent) {
  const std::string path = dir_ / "todo.txt";
  for (const bool same : {true, false}) {
    SCOPED_TRACE(same ? "the list's content" : "another content");
    for (const std::string& name : ListDir(dir_.path())) ::unlink((dir_ / name).c_str());
    WriteFile(path, "a\nb\n");
    ASSERT_EQ(::link(path.c_str(), (dir_ / "second").c_str()), 0);
    const std::string content = same ? "a\nb\n" : "a\nb\nc\n";
    fault_test::ChildProcess child([&](int) {
      (void)ReplaceFileContent(
          path, content, fault_test::GateCalls(SystemFileOps(), [](const std::string& name) {
            // SIGKILL cannot be caught, so the child dies just before the rename and cleans
            // nothing up.
            if (name == "rename") ::raise(SIGKILL);
            return 0;
          }));
      return 0;
    });
    ASSERT_TRUE(child.Wait(60s).has_value());
    // The two links and the leftover make three. Without this check the "same" round would pass
    // even if the child had left nothing behind.
    ASSERT_EQ(ListDir(dir_.path()).size(), 3u);
    const SettledTempFiles settled = SettleStaleTempFiles(dir_.path(), dir_.path(), kNow);
    EXPECT_TRUE(settled.status.ok()) << settled.status.error().message;
    if (same) {
      EXPECT_THAT(settled.kept, IsEmpty());
      EXPECT_THAT(ListDir(dir_.path()), ElementsAre("second", "todo.txt"));
    } else {
      EXPECT_THAT(settled.kept, ElementsAre(Conflict("todo.txt")));
      // The kept copy equals the content alone, so the closing record has been taken off.
      EXPECT_EQ(ReadFile(Conflict("todo.txt")), content);
      EXPECT_THAT(ListDir(dir_.path()), ElementsAre("second", "todo.txt", ConflictName("todo.txt")));
    }
  }
}

}  // namespace
}  // namespace tasks
