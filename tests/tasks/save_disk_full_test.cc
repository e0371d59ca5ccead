// Saves that run out of room for real, not through the file-call seam: in a child process,
// on a 64 KB tmpfs mounted for that child alone (ENOSPC), or under a 64 KB limit on the size
// of any file it writes (EFBIG), which needs no privileges at all. The old content must
// stay whole, the temporary file must go, and once there is room the save must work.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tasks/file_replace.h"
#include "tests/tasks/fault_child.h"
#include "tests/tasks/test_files.h"

namespace tasks {
namespace {

using tasks_test::ListDir;
using tasks_test::ReadFile;
using tasks_test::TempDir;

std::string Content(const std::string& name, size_t bytes) {
  std::string content = name + "\n";
  for (int line = 0; content.size() < bytes; ++line) {
    content += "(C) " + name + " task " + std::to_string(line) + " @home\n";
  }
  return content;
}

// A line of a child's transcript: what a save returned.
std::string Outcome(const std::string& what, const Status& status) {
  return what + ": " + (status.ok() ? "ok" : status.error().message) + "\n";
}

std::string Names(const std::string& dir) {
  std::string names = "files:";
  for (const std::string& name : ListDir(dir)) names += " " + name;
  return names + "\n";
}

// A way to run out of room, set up inside the child.
struct RoomLimit {
  const char* name;
  std::string (*setup)(const std::string& dir);
  const char* reason;  // the error text writes get
};

void PrintTo(const RoomLimit& limit, std::ostream* out) {
  *out << limit.name;
}

const RoomLimit kTinyTmpfs = {
    "TinyTmpfs", [](const std::string& dir) { return fault_test::MountTmpfs(dir, "64k"); },
    "no space left on device"};
const RoomLimit kFileSizeLimit = {
    "FileSizeLimit", [](const std::string&) { return fault_test::LimitFileSize(64 * 1024); },
    "file too large"};

class DiskFullTest : public ::testing::TestWithParam<RoomLimit> {
 protected:
  void SetUp() override {
    if (GetParam().setup == kTinyTmpfs.setup) {
      const std::string reason = fault_test::TmpfsUnavailableReason();
      if (!reason.empty()) {
        GTEST_SKIP() << "cannot mount a tmpfs in a user and mount namespace here (" << reason
                     << "); the file size limit case covers the same path with EFBIG";
      }
    }
  }

  TempDir dir_;
  const std::string path_ = dir_ / "todo.txt";
};

TEST_P(DiskFullTest, ASaveThatDoesNotFitKeepsTheOldContent) {
  const std::string old_content = Content("old", 8 * 1024);
  const std::string big = Content("big", 100 * 1024);
  const std::string smaller = Content("smaller", 16 * 1024);
  const std::string transcript = fault_test::RunInChild([&] {
    if (std::string error = GetParam().setup(dir_.path()); !error.empty()) return error;
    std::string out = Outcome("save old", ReplaceFileContent(path_, old_content));
    out += Outcome("save big", ReplaceFileContent(path_, big));
    out += std::string("content: ") + (ReadFile(path_) == old_content ? "old" : "changed") + "\n";
    out += Names(dir_.path());
    out += Outcome("save big as a new file", ReplaceFileContent(dir_ / "new.txt", big));
    out += Names(dir_.path());
    // The failed saves gave back what they took.
    out += Outcome("save smaller", ReplaceFileContent(path_, smaller));
    out += std::string("content: ") + (ReadFile(path_) == smaller ? "smaller" : "other") + "\n";
    return out + Names(dir_.path());
  });
  const std::string reason = GetParam().reason;
  EXPECT_EQ(transcript,
            "save old: ok\n"
            "save big: write " +
                path_ + ": " + reason +
                "\n"
                "content: old\n"
                "files: todo.txt\n"
                "save big as a new file: write " +
                (dir_ / "new.txt") + ": " + reason +
                "\n"
                "files: todo.txt\n"
                "save smaller: ok\n"
                "content: smaller\n"
                "files: todo.txt\n");
}

INSTANTIATE_TEST_SUITE_P(Limits, DiskFullTest, ::testing::Values(kTinyTmpfs, kFileSizeLimit),
                         [](const auto& info) { return std::string(info.param.name); });

// A save holds the old and the new content on the disk at once until the rename; when both
// do not fit, it fails even though the new content alone would, and the old one stays.
TEST(DiskFullTmpfsTest, TheOldAndTheNewContentMustFitTogether) {
  if (const std::string reason = fault_test::TmpfsUnavailableReason(); !reason.empty()) {
    GTEST_SKIP() << "cannot mount a tmpfs in a user and mount namespace here (" << reason << ")";
  }
  TempDir dir;
  const std::string path = dir / "todo.txt";
  const std::string old_content = Content("old", 40 * 1024);
  const std::string new_content = Content("new", 40 * 1024);
  const std::string transcript = fault_test::RunInChild([&] {
    if (std::string error = fault_test::MountTmpfs(dir.path(), "64k"); !error.empty()) {
      return error;
    }
    std::string out = Outcome("save old", ReplaceFileContent(path, old_content));
    out += Outcome("save new", ReplaceFileContent(path, new_content));
    out += std::string("content: ") + (ReadFile(path) == old_content ? "old" : "changed") + "\n";
    out += Names(dir.path());
    out += Outcome("save a shorter new", ReplaceFileContent(path, new_content.substr(0, 20000)));
    return out + Names(dir.path());
  });
  EXPECT_EQ(transcript,
            "save old: ok\n"
            "save new: write " +
                path +
                ": no space left on device\n"
                "content: old\n"
                "files: todo.txt\n"
                "save a shorter new: ok\n"
                "files: todo.txt\n");
}

}  // namespace
}  // namespace tasks
