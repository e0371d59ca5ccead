/*
 * Checks that ReplaceFileContent puts new content in place of a file's old content, either by
 * swapping in a temporary file or by writing over the file itself where a swap would lose
 * something. The tests reach single system calls through a FileOps table: most start from
 * SystemFileOps and override an entry or two, while FaultInjector wraps the whole table. The
 * sweeps first run one save without faults to count its calls, then repeat it once for each call
 * number with that call failing. RemoveStaleTempFiles and FinishInterruptedSave then play the part
 * of the next start, which has to clear up or finish what a failed save left.
 */
#include "tasks/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "tasks/interrupted_save.h"
#include "tests/tasks/test_files.h"

namespace tasks {
namespace {

using tasks_test::ListDir;
using tasks_test::OpenDescriptorCount;
using tasks_test::PermissionBits;
using tasks_test::ReadFile;
using tasks_test::TempDir;
using tasks_test::WriteFile;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;

// Wraps the real file calls, numbers every call, and makes a chosen call fail (once, or
// that call and every one after it).
class FaultInjector {
 public:
  // With kFromThenOn the save's own cleanup and fallbacks fail as well, so it covers leftovers
  // that kOnce seldom produces.
  enum class Mode { kOnce, kFromThenOn };

  // The returned table holds closures that point back to this injector, so the injector must
  // outlive it. Calls are numbered across the injector's whole life and never reset, which is why
  // the sweeps make a new one for each save.
  FileOps Wrap(const FileOps& real) {
    FileOps ops;
    ops.open = Wrap("open", real.open);
    ops.read = Wrap("read", real.read);
    ops.pread = Wrap("pread", real.pread);
    ops.write = Wrap("write", real.write);
    ops.fsync = Wrap("fsync", real.fsync);
    // close releases the descriptor even when it reports an error, as on Linux.
    ops.close = [this, real](int fd) {
      // The real close runs first, whatever is injected. The general wrapper skips the real call
      // when it fails one, which here would leave the descriptor open and make the sweeps'
      // descriptor counts report a leak that the save did not cause.
      const int result = real.close(fd);
      if (ShouldFail("close")) {
        errno = error_;
        return -1;
      }
      return result;
    };
    ops.ftruncate = Wrap("ftruncate", real.ftruncate);
    ops.fchmod = Wrap("fchmod", real.fchmod);
    ops.fchown = Wrap("fchown", real.fchown);
    ops.fstat = Wrap("fstat", real.fstat);
    ops.lstat = Wrap("lstat", real.lstat);
    ops.readlink = Wrap("readlink", real.readlink);
    ops.access = Wrap("access", real.access);
    ops.rename = Wrap("rename", real.rename);
    ops.renameat2 = Wrap("renameat2", real.renameat2);
    ops.link = Wrap("link", real.link);
    ops.unlink = Wrap("unlink", real.unlink);
    ops.flock = Wrap("flock", real.flock);
    ops.listDirectory = Wrap("listDirectory", real.listDirectory);
    return ops;
  }

  // Call numbers start at 0. Without a call to this method nothing fails and the injector only
  // counts.
  void FailAt(int call, Mode mode, int error) {
    fail_at_ = call;
    mode_ = mode;
    error_ = error;
  }
  // Also the number that the next call will get, which ShouldFail relies on.
  int calls() const { return int(names_.size()); }
  const std::vector<std::string>& names() const { return names_; }

 private:
  // R and Args are deduced from the std::function passed in, so one template serves calls of
  // different signatures. The real function is taken by value and kept in the closure.
  template <typename R, typename... Args>
  std::function<R(Args...)> Wrap(const char* name, std::function<R(Args...)> real) {
    return [this, name, real](Args... args) -> R {
      if (ShouldFail(name)) {
        errno = error_;
        // An injected failure never reaches the real function: the disk stays as it was, and the
        // caller sees only -1 and errno.
        return R(-1);
      }
      return real(args...);
    };
  }

  // Takes the number before recording the name, so the first call is 0. With fail_at_ at 3, kOnce
  // fails call 3 alone, while kFromThenOn fails 3, 4, 5 and so on. Every call is recorded, failed
  // or not, so asking twice for one call would shift all later numbers.
  bool ShouldFail(const char* name) {
    const int call = calls();
    names_.push_back(name);
    if (fail_at_ < 0) return false;
    return call == fail_at_ || (mode_ == Mode::kFromThenOn && call > fail_at_);
  }

  // Negative means that no call fails.
  int fail_at_ = -1;
  Mode mode_ = Mode::kOnce;
  int error_ = EIO;
  // The index of a name is its call number, which lets a sweep look up which call it is failing.
  std::vector<std::string> names_;
};

// Sees only names that IsReplaceTempFileName accepts; a leftover under another name goes unnoticed
// here, so some tests compare the whole directory listing instead.
bool HasTempFile(const std::string& dir) {
  for (const std::string& name : ListDir(dir)) {
    if (IsReplaceTempFileName(name)) return true;
  }
  return false;
}

// Sets the umask for one test and puts the old one back.
class ScopedUmask {
 public:
  // umask sets the new mask and returns the old one in a single call. The mask belongs to the
  // whole process, and nested guards restore in reverse order, as when a test adds one inside the
  // fixture's.
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }

 private:
  mode_t old_;
};

// Gives each test an empty directory and a fixed umask, so that expected permission bits do not
// depend on who runs the tests. path_ is built from dir_ and must stay declared after it; the file
// does not exist until a test creates it.
class ReplaceFileContentTest : public ::testing::Test {
 protected:
  TempDir dir_;
  const std::string path_ = dir_ / "todo.txt";
  ScopedUmask umask_{022};
};

TEST_F(ReplaceFileContentTest, CreatesANewFileWith0640LessTheUmask) {
  for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(027), mode_t(077)}) {
    ScopedUmask scoped(mask);
    // A separate name for each mask, so every save creates a file rather than keeping the bits of
    // an earlier one. The number is decimal: mask 022 gives "new-18".
    const std::string path = dir_ / ("new-" + std::to_string(mask));
    ASSERT_TRUE(ReplaceFileContent(path, "a\n").ok());
    EXPECT_EQ(ReadFile(path), "a\n");
    // Masks 0, 022 and 027 all leave 0640, and 077 leaves 0600. Mask 0 shows that the file is
    // never opened wider than 0640.
    EXPECT_EQ(PermissionBits(path), 0640 & ~mask) << "umask " << mask;
  }
  EXPECT_FALSE(HasTempFile(dir_.path()));
}

TEST_F(ReplaceFileContentTest, KeepsThePermissionBitsOfAnExistingFile) {
  // Modes that a newly created file would not get by itself: 0666 under the umask 022 would shrink
  // to 0644, and 0604 has a read bit for others that the default 0640 lacks. The bits must
  // therefore be set explicitly on the replacement.
  for (const mode_t mode : {mode_t(0600), mode_t(0604), mode_t(0666), mode_t(0751)}) {
    WriteFile(path_, "old\n");
    ASSERT_EQ(::chmod(path_.c_str(), mode), 0);
    ASSERT_TRUE(ReplaceFileContent(path_, "new\n").ok());
    EXPECT_EQ(ReadFile(path_), "new\n");
    EXPECT_EQ(PermissionBits(path_), mode);
  }
}

TEST_F(ReplaceFileContentTest, ReplacesTheFileASymbolicLinkPointsTo) {
  TempDir elsewhere;
  const std::string real = elsewhere / "real.txt";
  WriteFile(real, "old\n");
  ASSERT_EQ(::chmod(real.c_str(), 0604), 0);
  ASSERT_EQ(::symlink(real.c_str(), path_.c_str()), 0);            // absolute link
  ASSERT_EQ(::symlink("todo.txt", (dir_ / "second").c_str()), 0);  // relative, to a link

  ASSERT_TRUE(ReplaceFileContent(dir_ / "second", "new\n").ok());
  struct stat info {};
  ASSERT_EQ(::lstat(path_.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(::lstat((dir_ / "second").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(ReadFile(real), "new\n");
  EXPECT_EQ(PermissionBits(real), 0604u);
  // Both directories are listed in full, so a temporary file left beside the link or beside the
  // target would show.
  EXPECT_THAT(ListDir(elsewhere.path()), ElementsAre("real.txt"));
  EXPECT_THAT(ListDir(dir_.path()), ElementsAre("second", "todo.txt"));
}

TEST_F(ReplaceFileContentTest, ADanglingLinkGetsItsFileCreated) {
  ASSERT_EQ(::mkdir((dir_ / "sub").c_str(), 0700), 0);
  // The target's directory exists but the target does not, so the save must follow the link and
  // create the file there instead of replacing the link.
  ASSERT_EQ(::symlink("sub/target.txt", path_.c_str()), 0);
  ASSERT_TRUE(ReplaceFileContent(path_, "new\n").ok());
  EXPECT_EQ(ReadFile(dir_ / "sub/target.txt"), "new\n");
  EXPECT_EQ(PermissionBits(dir_ / "sub/target.txt"), 0640u);
}

TEST_F(ReplaceFileContentTest, ALinkLoopIsAnError) {
  // The link points to itself, so following it never ends; the save has to give up with an error.
  ASSERT_EQ(::symlink("todo.txt", path_.c_str()), 0);
  Status status = ReplaceFileContent(path_, "new\n");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message, "stat " + path_ + ": too many levels of symbolic links");
}

TEST_F(ReplaceFileContentTest, WritesInPlaceWhenTheFileHasSeveralHardLinks) {
  // Longer than the new content, so a missing truncation would leave an old tail behind.
  WriteFile(path_, "old content that is longer\n");
  const std::string other = dir_ / "other-name";
  ASSERT_EQ(::link(path_.c_str(), other.c_str()), 0);
  struct stat before {};
  ASSERT_EQ(::stat(path_.c_str(), &before), 0);

  ASSERT_TRUE(ReplaceFileContent(path_, "new\n").ok());
  struct stat after {};
  ASSERT_EQ(::stat(path_.c_str(), &after), 0);
  // A swapped-in file would have a new inode, and the other name would go on showing the old
  // content.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadFile(other), "new\n");  // cut to the new length
  EXPECT_FALSE(HasTempFile(dir_.path()));
}

TEST_F(ReplaceFileContentTest, WritesInPlaceWhenTheDirectoryRefusesNewFiles) {
  WriteFile(path_, "old\n");
  // Root may write into a read-only directory, so the refusal also comes through the seam.
  FileOps ops = SystemFileOps();
  ops.open = [](const char* path, int flags, mode_t mode) {
    // Only temporary names are refused, so opening the list itself still works and the in-place
    // route stays possible.
    if (std::string(path).find(".tvk-tmp-") != std::string::npos) {
      errno = EACCES;
      return -1;
    }
    return SystemFileOps().open(path, flags, mode);
  };
  ASSERT_TRUE(ReplaceFileContent(path_, "new\n", ops).ok());
  EXPECT_EQ(ReadFile(path_), "new\n");

  EXPECT_FALSE(HasTempFile(dir_.path()));

  // A new file cannot be created there either; the error names the file, not a temporary.
  ops.open = [](const char*, int, mode_t) {
    errno = EACCES;
    return -1;
  };
  // Now every open is refused and there is no existing file to write over, so the save has nothing
  // to fall back on.
  Status status = ReplaceFileContent(dir_ / "absent.txt", "x", ops);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message, "open " + (dir_ / "absent.txt") + ": permission denied");
}

TEST_F(ReplaceFileContentTest, KeepsTheOwnerOrWritesInPlace) {
  WriteFile(path_, "old\n");
  struct stat before {};
  ASSERT_EQ(::stat(path_.c_str(), &before), 0);
  // Pretend the file belongs to someone else than whoever saves it.
  FileOps ops = SystemFileOps();
  // Reports an owner one above the real one, so that the save finds the file owned by another user
  // without the test needing the right to change owners.
  ops.lstat = [](const char* path, struct stat* info) {
    const int result = SystemFileOps().lstat(path, info);
    info->st_uid += 1;
    return result;
  };
  std::vector<uid_t> chowned;
  // Records the requested owner and claims success without changing anything on disk.
  ops.fchown = [&](int, uid_t owner, gid_t) {
    chowned.push_back(owner);
    return 0;
  };
  ASSERT_TRUE(ReplaceFileContent(path_, "new\n", ops).ok());
  // One request, for the owner that lstat reported.
  EXPECT_THAT(chowned, ElementsAre(before.st_uid + 1));
  EXPECT_EQ(ReadFile(path_), "new\n");

  // Not allowed to give the file away: it is written in place and keeps its inode.
  ASSERT_EQ(::stat(path_.c_str(), &before), 0);
  // With the refusal, swapping would change the owner, so keeping the inode is the way to keep it.
  ops.fchown = [](int, uid_t, gid_t) {
    errno = EPERM;
    return -1;
  };
  ASSERT_TRUE(ReplaceFileContent(path_, "newer\n", ops).ok());
  struct stat after {};
  ASSERT_EQ(::stat(path_.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadFile(path_), "newer\n");
  EXPECT_FALSE(HasTempFile(dir_.path()));
}

TEST_F(ReplaceFileContentTest, ReadOnlyDirectoryOnDisk) {
  // For other users mode 0555 stops new names in the directory but not writes to a file already in
  // it, which is what the in-place route needs.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  WriteFile(path_, "old\n");
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0555), 0);
  ASSERT_TRUE(ReplaceFileContent(path_, "new\n").ok());
  EXPECT_EQ(ReadFile(path_), "new\n");
  EXPECT_THAT(ListDir(dir_.path()), ElementsAre("todo.txt"));
}

TEST_F(ReplaceFileContentTest, LeavesAReadOnlyFileAlone) {
  WriteFile(path_, "old\n");
  // The directory is still writable, and a rename needs only that. Without a check of the file's
  // own permission, a save would replace a file that its user had made read-only.
  ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
  FileOps ops = SystemFileOps();
  if (::geteuid() == 0) {
    // Root passes every permission check; refuse as the kernel would for anyone else.
    ops.access = [](const char*, int) {
      errno = EACCES;
      return -1;
    };
    ops.open = [this](const char* path, int flags, mode_t mode) {
      // Refuses only opens of the list for writing; reading it and opening other files still work.
      if (path == path_ && (flags & O_ACCMODE) != O_RDONLY) {
        errno = EACCES;
        return -1;
      }
      return SystemFileOps().open(path, flags, mode);
    };
  }
  Status status = ReplaceFileContent(path_, "new\n", ops);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message, "open " + path_ + ": permission denied");
  EXPECT_EQ(ReadFile(path_), "old\n");
  EXPECT_FALSE(HasTempFile(dir_.path()));
}

// Every call a save makes, failed once or failed along with every later call: the save
// either succeeds with the new content or fails with the old content whole, never leaks a
// descriptor, and leaves no temporary file that a later start would not remove.
class SaveFailureSweepTest : public ReplaceFileContentTest,
                             public ::testing::WithParamInterface<FaultInjector::Mode> {};

TEST_P(SaveFailureSweepTest, OldContentSurvivesEveryFailure) {
  const std::string old_content = "old line\n# comment\n";
  const std::string new_content = "new content\nsecond line\n";
  const mode_t old_mode = 0604;

  // The run without faults: it gives the number of calls to sweep over and their names.
  FaultInjector counter;
  WriteFile(path_, old_content);
  ASSERT_EQ(::chmod(path_.c_str(), old_mode), 0);
  ASSERT_TRUE(ReplaceFileContent(path_, new_content, counter.Wrap(SystemFileOps())).ok());
  const int total_calls = counter.calls();
  // A guard for the sweep itself: a save that went around the FileOps table would make few counted
  // calls, and the loops below would test almost nothing.
  ASSERT_GE(total_calls, 8) << "lstat, access, open, flock, fstat, fchmod, write, fsync, ...";

  // Two errors, so that a message with a fixed text cannot pass. With the minimum of 8 calls this
  // makes 16 failing saves in each mode.
  for (const int error : {EIO, ENOSPC}) {
    for (int failing = 0; failing < total_calls; ++failing) {
      WriteFile(path_, old_content);
      ASSERT_EQ(::chmod(path_.c_str(), old_mode), 0);
      FaultInjector faults;
      faults.FailAt(failing, GetParam(), error);
      const int descriptors = OpenDescriptorCount();

      Status status = ReplaceFileContent(path_, new_content, faults.Wrap(SystemFileOps()));

      // Taken from the counting run. Up to the failing call both runs make the same calls, so the
      // number means the same call in each.
      const std::string failed_call = counter.names()[size_t(failing)];
      SCOPED_TRACE("failing call " + std::to_string(failing) + " (" + failed_call + ")");
      EXPECT_EQ(OpenDescriptorCount(), descriptors);
      // Success is allowed because a save may get past some failures, for instance by writing in
      // place.
      if (status.ok()) {
        EXPECT_EQ(ReadFile(path_), new_content);
      } else {
        EXPECT_EQ(ReadFile(path_), old_content);
        EXPECT_THAT(status.error().message, HasSubstr(path_ + ": "));
        // The first letter is skipped because the messages start in lower case: "Input/output
        // error" is searched for as "nput/output error".
        EXPECT_THAT(status.error().message, HasSubstr(std::strerror(error) + 1));
      }
      EXPECT_EQ(PermissionBits(path_), old_mode);
      // After a single failure the save can still remove its temporary file, unless the failed
      // call was the removal.
      if (GetParam() == FaultInjector::Mode::kOnce && failed_call != "unlink") {
        EXPECT_FALSE(HasTempFile(dir_.path()));
      } else {
        // Removing the temporary file (or the replaced file, which lies under the temporary
        // name after the exchange) failed; the next start clears it away.
        ASSERT_TRUE(RemoveStaleTempFiles(dir_.path(), dir_.path()).ok());
        EXPECT_FALSE(HasTempFile(dir_.path()));
      }
    }
  }
}

TEST_P(SaveFailureSweepTest, ANewFileAppearsWholeOrNotAtAll) {
  FaultInjector counter;
  ASSERT_TRUE(ReplaceFileContent(path_, "content\n", counter.Wrap(SystemFileOps())).ok());
  const int total_calls = counter.calls();
  for (int failing = 0; failing < total_calls; ++failing) {
    ::unlink(path_.c_str());
    FaultInjector faults;
    faults.FailAt(failing, GetParam(), EIO);
    Status status = ReplaceFileContent(path_, "content\n", faults.Wrap(SystemFileOps()));
    SCOPED_TRACE("failing call " + std::to_string(failing));
    if (status.ok()) {
      EXPECT_EQ(ReadFile(path_), "content\n");
    } else {
      // A failed save must leave no file at all, not even an empty one.
      EXPECT_EQ(::access(path_.c_str(), F_OK), -1);
    }
    // Clears what this round left, so that the next one starts without old temporary files.
    ASSERT_TRUE(RemoveStaleTempFiles(dir_.path(), dir_.path()).ok());
  }
}

// An in-place save fails at any call: it reports the failure and releases its descriptors,
// and the list is left as it was, or written whole, or torn with the redo file beside it
// that the next start finishes it from.
TEST_P(SaveFailureSweepTest, InPlaceWritesLeaveTheListWholeOrFinishable) {
  // Writing the 4 new bytes over these 27 without cutting the file would give "new\ncontent that
  // is longer\n", which matches neither content and so counts as torn.
  const std::string old_content = "old content that is longer\n";
  const std::string new_content = "new\n";
  const std::string redo = dir_ / ".todo.txt.tvk-redo";
  WriteFile(path_, old_content);
  // The second hard link is what sends the save down the in-place route.
  ASSERT_EQ(::link(path_.c_str(), (dir_ / "other").c_str()), 0);
  FaultInjector counter;
  ASSERT_TRUE(ReplaceFileContent(path_, new_content, counter.Wrap(SystemFileOps())).ok());
  for (int failing = 0; failing < counter.calls(); ++failing) {
    SCOPED_TRACE("failing call " + std::to_string(failing) + " (" +
                 counter.names()[size_t(failing)] + ")");
    WriteFile(path_, old_content);
    FaultInjector faults;
    faults.FailAt(failing, GetParam(), ENOSPC);
    const int descriptors = OpenDescriptorCount();
    Status status = ReplaceFileContent(path_, new_content, faults.Wrap(SystemFileOps()));
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    if (!status.ok()) {
      EXPECT_THAT(status.error().message, EndsWith(": no space left on device"));
    }
    const std::string content = ReadFile(path_);
    // Looked up before FinishInterruptedSave runs, since the expected result depends on whether
    // there was a redo file to finish from.
    const bool redo_left = ::access(redo.c_str(), F_OK) == 0;
    if (content != old_content && content != new_content) {
      EXPECT_TRUE(redo_left) << "torn without a redo file: \"" << content << "\"";
    }
    auto finished = FinishInterruptedSave(path_, dir_.path(), std::chrono::system_clock::now());
    ASSERT_TRUE(finished.ok()) << finished.error().message;
    EXPECT_EQ(finished->keptAs, "");
    const std::string after = ReadFile(path_);
    // With a redo file the list must end up new, whatever state it was in; without one the
    // start-up must leave it untouched.
    EXPECT_TRUE(after == (redo_left ? new_content : content)) << after;
    EXPECT_TRUE(after == old_content || after == new_content) << after;
    // Finishing must also write through the same inode, or the two names would part.
    EXPECT_EQ(ReadFile(dir_ / "other"), after);
    // Where removing them failed too: what is left of the redo file holds part of the new
    // content, for the start-up's settling to keep.
    for (const std::string& name : ListDir(dir_.path())) {
      if (name == "other" || name == "todo.txt") continue;
      ASSERT_TRUE(IsReplaceTempFileName(name)) << name;
      EXPECT_EQ(GetParam(), FaultInjector::Mode::kFromThenOn) << name;
      const std::string left = ReadFile(dir_ / name);
      // If the leftover reads as a complete redo file its payload is compared, otherwise its raw
      // bytes. Either must be a beginning of the new content; an empty file passes too.
      EXPECT_TRUE(new_content.starts_with(RedoContent(left).value_or(left))) << left;
      ::unlink((dir_ / name).c_str());
    }
  }
}

// Runs each of the three sweeps in both modes, six tests in all, with the mode in the test's name.
INSTANTIATE_TEST_SUITE_P(Modes, SaveFailureSweepTest,
                         ::testing::Values(FaultInjector::Mode::kOnce,
                                           FaultInjector::Mode::kFromThenOn),
                         [](const auto& info) {
                           return info.param == FaultInjector::Mode::kOnce ? "FailOnce"
                                                                           : "FailFromThenOn";
                         });

TEST_F(ReplaceFileContentTest, ErrorsSayWhichCallFailed) {
  WriteFile(path_, "old\n");
  struct Case {
    const char* call;
    int error;
    std::string message;
  };
  // The messages name the list and never the temporary file. They also use plain call names:
  // renameat2 is reported as rename, and lstat as stat.
  const Case cases[] = {
      {"write", ENOSPC, "write " + path_ + ": no space left on device"},
      {"fsync", EIO, "fsync " + path_ + ": input/output error"},
      {"renameat2", EBUSY, "rename " + path_ + ": device or resource busy"},
      {"lstat", EACCES, "stat " + path_ + ": permission denied"},
  };
  for (const Case& c : cases) {
    FileOps ops = SystemFileOps();
    // Keeps its own copy of the error number. The overrides below refer to this lambda, so they
    // are valid only within the same round of the loop.
    auto fail = [error = c.error] {
      errno = error;
      return -1;
    };
    if (std::string(c.call) == "write")
      ops.write = [&](int, const void*, size_t) -> ssize_t { return fail(); };
    if (std::string(c.call) == "fsync") ops.fsync = [&](int) { return fail(); };
    if (std::string(c.call) == "renameat2")
      ops.renameat2 = [&](const char*, const char*, unsigned) { return fail(); };
    if (std::string(c.call) == "lstat")
      ops.lstat = [&](const char*, struct stat*) { return fail(); };
    Status status = ReplaceFileContent(path_, "new\n", ops);
    ASSERT_FALSE(status.ok()) << c.call;
    EXPECT_EQ(status.error().message, c.message);
    EXPECT_EQ(ReadFile(path_), "old\n");
  }
}

TEST_F(ReplaceFileContentTest, KeepsWritingAfterShortWrites) {
  FileOps ops = SystemFileOps();
  ops.write = [](int fd, const void* buffer, size_t size) {
    // At 3 bytes a call the 26 bytes need nine writes, the last one taking 2. A save that ignored
    // the returned count would lose most of the content.
    return SystemFileOps().write(fd, buffer, std::min<size_t>(size, 3));
  };
  const std::string content = "a longer piece of content\n";
  ASSERT_TRUE(ReplaceFileContent(path_, content, ops).ok());
  EXPECT_EQ(ReadFile(path_), content);
}

TEST(TempFileNameTest, RecognisesOnlyItsOwnTemporaryFiles) {
  EXPECT_TRUE(IsReplaceTempFileName(".todo.txt.tvk-tmp-aB3xY9"));
  EXPECT_TRUE(IsReplaceTempFileName(".20240301.txt.tvk-tmp-000000"));
  // Each name breaks one part of the pattern: the leading dot, exactly six characters at the end,
  // letters and digits only, or a file name before the marker. A wrong match matters because
  // RemoveStaleTempFiles deletes what matches.
  for (const char* name : {"todo.txt", ".todo.txt", "todo.txt.tvk-tmp-aB3xY9",
                           ".todo.txt.tvk-tmp-aB3xY", ".todo.txt.tvk-tmp-aB3xY9z",
                           ".todo.txt.tvk-tmp-aB3-Y9", "..tvk-tmp-aB3xY9", ".tvk-tmp-aB3xY9"}) {
    EXPECT_FALSE(IsReplaceTempFileName(name)) << name;
  }
}

TEST(RemoveStaleTempFilesTest, RemovesLeftoversAndNothingElse) {
  TempDir dir;
  for (const char* name : {"todo.txt", ".todo.txt.tvk-tmp-aB3xY9", ".todo.txt.tvk-tmp-Zz9",
                           "notes.tvk-tmp-aB3xY9", ".x.txt.tvk-tmp-123456"}) {
    WriteFile(dir / name, "x");
  }
  ASSERT_TRUE(RemoveStaleTempFiles(dir.path(), dir.path()).ok());
  // Two of the five files go. The Zz9 name has only three characters at its end and the notes name
  // has no leading dot, so both stay.
  EXPECT_THAT(ListDir(dir.path()),
              ElementsAre(".todo.txt.tvk-tmp-Zz9", "notes.tvk-tmp-aB3xY9", "todo.txt"));

  // A directory that does not exist has nothing to clear and is no error.
  EXPECT_TRUE(RemoveStaleTempFiles(dir / "missing", dir.path()).ok());

  WriteFile(dir / ".todo.txt.tvk-tmp-aB3xY9", "x");
  FileOps ops = SystemFileOps();
  ops.unlink = [](const char*) {
    errno = EPERM;
    return -1;
  };
  // A leftover that cannot be removed is reported under its own full path, unlike a failed save,
  // which names the list.
  Status status = RemoveStaleTempFiles(dir.path(), dir.path(), ops);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message,
            "remove " + (dir / ".todo.txt.tvk-tmp-aB3xY9") + ": operation not permitted");
}

}  // namespace
}  // namespace tasks
