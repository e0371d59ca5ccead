// Another program at work on the file while a save replaces it: a version renamed into its
// place during the save is found where the old file went and kept, never dropped; the
// save's own status comes from what it wrote; a save's temporary file is left alone by
// another start-up's clean-up; and something that is not a regular file is neither read
// nor written.
#include <dirent.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tasks/file_replace.h"
#include "tasks/list_file.h"
#include "tasks/save_lock.h"
#include "tests/tasks/fault_child.h"
#include "tests/tasks/fault_file_ops.h"
#include "tests/tasks/test_files.h"

namespace tasks {
namespace {

using namespace std::chrono_literals;
using tasks_test::ListDir;
using tasks_test::OpenDescriptorCount;
using tasks_test::ReadFile;
using tasks_test::TempDir;
using tasks_test::WriteFile;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string> TempFiles(const std::string& dir) {
  std::vector<std::string> temps;
  for (const std::string& name : ListDir(dir)) {
    if (IsReplaceTempFileName(name)) temps.push_back(name);
  }
  return temps;
}

class ReplaceRaceTest : public ::testing::Test {
 protected:
  // The file as the caller read it: its status and the hash of its bytes.
  FileSnapshot Seen() {
    std::string content;
    auto read = ReadFileSnapshot(path_, content);
    EXPECT_TRUE(read.ok());
    return read.ok() ? *read : FileSnapshot{};
  }

  // The way editors and sync tools save: a new file renamed over the old one.
  void RenameOver(const std::string& bytes) {
    const std::string temp = dir_ / "other-program";
    WriteFile(temp, bytes);
    ASSERT_EQ(std::rename(temp.c_str(), path_.c_str()), 0);
  }

  // Content whose writing lets `during` run first, as if another program's write came
  // while the save was under way.
  static ContentSource WhileWriting(std::string content, std::function<void()> during) {
    return [content, during](const ContentSink& write) {
      if (during) during();
      return write(content);
    };
  }

  ReplaceOptions Options(std::optional<FileSnapshot> seen) const {
    return ReplaceOptions{.seen = seen, .keepAs = dir_ / "todo.txt.conflict"};
  }

  TempDir dir_;
  const std::string path_ = dir_ / "todo.txt";
};

TEST_F(ReplaceRaceTest, TheWrittenStatusIsThatOfTheFileAsItNowStands) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> before;
  };
  const std::vector<Case> cases = {
      {"over a file", [](const std::string& path) { WriteFile(path, "old\n"); }},
      {"a new file", [](const std::string& path) { ::unlink(path.c_str()); }},
      {"in place, with a second link",
       [this](const std::string& path) {
         WriteFile(path, "old\n");
         ::unlink((dir_ / "second").c_str());
         ASSERT_EQ(::link(path.c_str(), (dir_ / "second").c_str()), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before(path_);
    auto replaced = ReplaceFile(path_, WhileWriting("new content\n", nullptr), Options(Seen()));
    ASSERT_TRUE(replaced.ok()) << replaced.error().message;
    // The status as a later look finds it, change time included: the next look at the
    // file sees nothing new and reads nothing.
    auto now = StatFile(path_);
    ASSERT_TRUE(now.ok());
    EXPECT_TRUE(now->SameStatus(replaced->written));
    EXPECT_EQ(replaced->written.hash, ContentHash("new content\n"));
    EXPECT_EQ(replaced->keptAs, "");
    EXPECT_EQ(ReadFile(path_), "new content\n");
    EXPECT_THAT(TempFiles(dir_.path()), IsEmpty());
  }
}

TEST_F(ReplaceRaceTest, AVersionRenamedIntoPlaceDuringTheSaveIsKept) {
  WriteFile(path_, "old\n");
  const FileSnapshot seen = Seen();
  auto replaced =
      ReplaceFile(path_, WhileWriting("ours\n", [&] { RenameOver("theirs\n"); }), Options(seen));
  ASSERT_TRUE(replaced.ok()) << replaced.error().message;
  EXPECT_EQ(replaced->keptAs, dir_ / "todo.txt.conflict");
  EXPECT_EQ(ReadFile(replaced->keptAs), "theirs\n");
  EXPECT_EQ(ReadFile(path_), "ours\n");
  EXPECT_THAT(ListDir(dir_.path()), ElementsAre("todo.txt", "todo.txt.conflict"));

  // The same bytes renamed into place are the version seen: nothing to keep.
  const FileSnapshot ours = replaced->written;
  replaced =
      ReplaceFile(path_, WhileWriting("again\n", [&] { RenameOver("ours\n"); }), Options(ours));
  ASSERT_TRUE(replaced.ok()) << replaced.error().message;
  EXPECT_EQ(replaced->keptAs, "");
  EXPECT_EQ(ReadFile(path_), "again\n");
  EXPECT_THAT(ListDir(dir_.path()), ElementsAre("todo.txt", "todo.txt.conflict"));

  // Written where it is, with the same name and inode: the content tells.
  const FileSnapshot again = replaced->written;
  replaced = ReplaceFile(path_,
                         WhileWriting("fourth\n",
                                      [&] {
                                        const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND);
                                        ASSERT_EQ(::write(fd, "more\n", 5), 5);
                                        ::close(fd);
                                      }),
                         Options(again));
  ASSERT_TRUE(replaced.ok()) << replaced.error().message;
  EXPECT_EQ(replaced->keptAs, dir_ / "todo.txt.conflict-2");
  EXPECT_EQ(ReadFile(replaced->keptAs), "again\nmore\n");
  EXPECT_EQ(ReadFile(path_), "fourth\n");
  EXPECT_THAT(TempFiles(dir_.path()), IsEmpty());
}

TEST_F(ReplaceRaceTest, AFileCreatedDuringTheSaveOfANewOneIsKept) {
  auto replaced = ReplaceFile(path_, WhileWriting("ours\n", [&] { RenameOver("theirs\n"); }),
                              Options(FileSnapshot{}));
  ASSERT_TRUE(replaced.ok()) << replaced.error().message;
  EXPECT_EQ(ReadFile(path_), "ours\n");
  EXPECT_EQ(ReadFile(replaced->keptAs), "theirs\n");
  EXPECT_THAT(TempFiles(dir_.path()), IsEmpty());

  // Without a version to compare with, whatever was there goes, as with a rename.
  ASSERT_TRUE(ReplaceFileContent(path_, WhileWriting("plain\n", [&] { RenameOver("x\n"); })).ok());
  EXPECT_EQ(ReadFile(path_), "plain\n");
  EXPECT_THAT(ListDir(dir_.path()), ElementsAre("todo.txt", "todo.txt.conflict"));
}

TEST_F(ReplaceRaceTest, WhereTheFileSystemCannotExchangeAPlainRenameDoesIt) {
  for (const int error : {EINVAL, ENOSYS, EOPNOTSUPP}) {
    SCOPED_TRACE(error);
    FileOps ops = SystemFileOps();
    std::vector<unsigned> tried;
    ops.renameat2 = [&](const char*, const char*, unsigned flags) {
      tried.push_back(flags);
      errno = error;
      return -1;
    };
    ::unlink(path_.c_str());
    auto created = ReplaceFile(path_, WhileWriting("new\n", nullptr), Options(FileSnapshot{}), ops);
    ASSERT_TRUE(created.ok()) << created.error().message;
    auto replaced =
        ReplaceFile(path_, WhileWriting("newer\n", nullptr), Options(created->written), ops);
    ASSERT_TRUE(replaced.ok()) << replaced.error().message;
    EXPECT_EQ(ReadFile(path_), "newer\n");
    EXPECT_THAT(tried, ElementsAre(RENAME_NOREPLACE, RENAME_EXCHANGE));
    EXPECT_TRUE(StatFile(path_)->SameStatus(replaced->written));
    EXPECT_THAT(ListDir(dir_.path()), ElementsAre("todo.txt"));
  }
}

// Every call of a save that finds another program's version in place of the one seen,
// failed in turn: the other version is never lost. It is in the list (the save failed
// before or was undone), in the kept copy (the save went through), or, when even undoing
// failed, under the temporary name that the error names.
TEST_F(ReplaceRaceTest, EveryFailingCallKeepsTheOtherVersion) {
  bool theirsWritten = false;
  auto run = [&](int failing, bool fromThenOn, std::vector<std::string>* calls) {
    WriteFile(path_, "old\n");
    const FileSnapshot seen = Seen();
    theirsWritten = false;
    FileOps ops =
        fault_test::GateCalls(SystemFileOps(), [&, call = 0](const std::string& name) mutable {
          if (calls != nullptr) calls->push_back(name);
          const int at = call++;
          return at == failing || (fromThenOn && failing >= 0 && at > failing) ? EIO : 0;
        });
    return ReplaceFile(path_,
                       WhileWriting("ours\n",
                                    [&] {
                                      RenameOver("theirs\n");
                                      theirsWritten = true;
                                    }),
                       Options(seen), ops);
  };
  std::vector<std::string> calls;
  ASSERT_TRUE(run(-1, false, &calls).ok());
  ASSERT_EQ(std::count(calls.begin(), calls.end(), "renameat2"), 2) << "the exchange and the move";

  for (const bool fromThenOn : {false, true}) {
    for (int failing = 0; failing < int(calls.size()); ++failing) {
      SCOPED_TRACE("failing call " + std::to_string(failing) + " (" + calls[size_t(failing)] +
                   (fromThenOn ? ") and all after" : ")"));
      for (const std::string& name : ListDir(dir_.path())) ::unlink((dir_ / name).c_str());
      const int descriptors = OpenDescriptorCount();
      auto replaced = run(failing, fromThenOn, nullptr);
      EXPECT_EQ(OpenDescriptorCount(), descriptors);
      const std::string list = ReadFile(path_);
      if (replaced.ok()) {
        EXPECT_EQ(list, "ours\n");
        ASSERT_NE(replaced->keptAs, "");
        EXPECT_EQ(ReadFile(replaced->keptAs), "theirs\n");
        continue;
      }
      if (!theirsWritten) {
        EXPECT_EQ(list, "old\n");
        continue;
      }
      if (list == "theirs\n") continue;
      // Undoing failed as well: the error says that the other version was not kept, and it
      // lies under the temporary name.
      bool found = false;
      for (const std::string& name : TempFiles(dir_.path())) {
        found = found || ReadFile(dir_ / name) == "theirs\n";
      }
      EXPECT_TRUE(found) << "the other version is lost: " << replaced.error().message;
      EXPECT_THAT(replaced.error().message, ::testing::HasSubstr("could not keep"));
    }
  }
}

// ---- the temporary file's lock ----

TEST_F(ReplaceRaceTest, AStartUpLeavesASaveUnderWayAlone) {
  WriteFile(path_, "old\n");
  // Another program's start-up runs its clean-up while the save writes its temporary file.
  Status cleaned;
  std::vector<std::string> during;
  ASSERT_TRUE(ReplaceFileContent(path_, WhileWriting("new\n",
                                                     [&] {
                                                       during = TempFiles(dir_.path());
                                                       cleaned = RemoveStaleTempFiles(
                                                           dir_.path(), dir_.path());
                                                     }))
                  .ok());
  EXPECT_TRUE(cleaned.ok());
  EXPECT_EQ(during.size(), 1u);
  EXPECT_EQ(ReadFile(path_), "new\n");

  // While a save holds the todo folder's lock, every file is left: the save may just have
  // traded places with another program's version. Then the leftovers go.
  const std::string stale = dir_ / ".todo.txt.tvk-tmp-AAAAAA";
  const std::string other = dir_ / ".other.txt.tvk-tmp-BBBBBB";
  WriteFile(stale, "stale");
  WriteFile(other, "stale");
  {
    auto saving = LockFolder(dir_.path());
    ASSERT_TRUE(saving.ok() && saving->held());
    ASSERT_TRUE(RemoveStaleTempFiles(dir_.path(), dir_.path()).ok());
    EXPECT_THAT(TempFiles(dir_.path()),
                ElementsAre(".other.txt.tvk-tmp-BBBBBB", ".todo.txt.tvk-tmp-AAAAAA"));
  }
  // And one whose own lock another holds.
  const int held = ::open(stale.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  ASSERT_TRUE(RemoveStaleTempFiles(dir_.path(), dir_.path()).ok());
  EXPECT_THAT(TempFiles(dir_.path()), ElementsAre(".todo.txt.tvk-tmp-AAAAAA"));
  ::close(held);
  ASSERT_TRUE(RemoveStaleTempFiles(dir_.path(), dir_.path()).ok());
  EXPECT_THAT(TempFiles(dir_.path()), IsEmpty());
}

TEST_F(ReplaceRaceTest, ATemporaryNameThatIsHeldOrRemovedMeanwhileIsGivenUp) {
  WriteFile(path_, "old\n");
  // The first temporary file is taken by a clean-up between its creation and its lock.
  FileOps ops = SystemFileOps();
  int creations = 0;
  ops.open = [&](const char* path, int flags, mode_t mode) {
    const int fd = SystemFileOps().open(path, flags, mode);
    if (fd >= 0 && (flags & O_EXCL) != 0 && ++creations == 1) ::unlink(path);
    return fd;
  };
  ASSERT_TRUE(ReplaceFileContent(path_, "new\n", ops).ok());
  EXPECT_EQ(creations, 2);
  EXPECT_EQ(ReadFile(path_), "new\n");

  // Its lock is held by a clean-up that is about to remove it.
  creations = 0;
  int holder = -1;
  ops.open = [&](const char* path, int flags, mode_t mode) {
    const int fd = SystemFileOps().open(path, flags, mode);
    if (fd >= 0 && (flags & O_EXCL) != 0 && ++creations == 1) {
      holder = ::open(path, O_RDONLY | O_CLOEXEC);
      EXPECT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    }
    return fd;
  };
  ASSERT_TRUE(ReplaceFileContent(path_, "newer\n", ops).ok());
  EXPECT_EQ(creations, 2);
  EXPECT_EQ(ReadFile(path_), "newer\n");
  ::close(holder);
}

// ---- what is not a regular file ----

// Runs in a child, so that a call that blocks fails the test in time instead of hanging it.
std::string InChild(const std::function<std::string()>& body) {
  return fault_test::RunInChild(body, 10s);
}

TEST_F(ReplaceRaceTest, APipeOrADeviceIsNeitherReadNorWritten) {
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  const std::string devices = dir_ / "devices";
  ASSERT_EQ(::symlink("/dev/urandom", devices.c_str()), 0);
  struct Case {
    std::string path;
    std::string what;
  };
  for (const Case& c : {Case{path_, path_ + " is a FIFO, not a regular file"},
                        Case{devices, devices + " is a character device, not a regular file"},
                        Case{dir_.path(), dir_.path() + " is a directory, not a regular file"}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(InChild([&] {
                auto read = ReadListFile(c.path);
                return read.ok() ? "read" : read.error().message;
              }),
              c.what);
    EXPECT_EQ(InChild([&] {
                std::string content;
                auto read = ReadFileSnapshot(c.path, content);
                return read.ok() ? "read" : read.error().message;
              }),
              c.what);
    // Its status can be had without waiting: it differs from the list's.
    EXPECT_EQ(InChild([&] { return StatFile(c.path).ok() ? "ok" : "failed"; }), "ok");
  }
  for (const Case& c : {Case{path_, path_ + " is a FIFO, not a regular file"},
                        Case{devices, devices + " is a character device, not a regular file"}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(InChild([&] {
                Status saved = ReplaceFileContent(c.path, "new\n");
                return saved.ok() ? "saved" : saved.error().message;
              }),
              c.what);
  }
  EXPECT_THAT(TempFiles(dir_.path()), IsEmpty());
}

TEST_F(ReplaceRaceTest, APipeInTheFilesPlaceJustBeforeAnInPlaceWriteIsNotWritten) {
  WriteFile(path_, "old\n");
  ASSERT_EQ(::link(path_.c_str(), (dir_ / "second").c_str()), 0);
  FileOps ops = SystemFileOps();
  ops.open = [&](const char* path, int flags, mode_t mode) {
    if (path == path_ && (flags & O_ACCMODE) == O_WRONLY) {
      ::unlink(path);
      ::mkfifo(path, 0600);
    }
    return SystemFileOps().open(path, flags, mode);
  };
  EXPECT_EQ(InChild([&] {
              Status saved = ReplaceFileContent(path_, "new\n", ops);
              return saved.ok() ? "saved" : saved.error().message;
            }),
            "open " + path_ + ": no such device or address");
}

}  // namespace
}  // namespace tasks
