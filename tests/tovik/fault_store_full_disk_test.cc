// The store on a disk that fills up, for real: in a child process, on a small tmpfs
// mounted for that child alone that a filler file fills (ENOSPC), or under a limit on the
// size of any file it writes (EFBIG). Changes made while there is no room stay in memory,
// the files keep their old content, and the next change once there is room again writes
// them all.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tasks/list_file.h"
#include "tests/tasks/fault_child.h"
#include "tests/tovik/todos_fixture.h"

namespace tovik::testing {
namespace {

using ::testing::ElementsAre;

constexpr int kMainTasks = 500;  // about 12 KB
constexpr int kDayTasks = 250;   // about 6 KB, past the file size limit below
constexpr size_t kFileSizeLimit = 4096;

std::string TaskLine(int i) {
  return "task " + std::to_string(i) + " in a list @desk\n";
}

// A way to run out of room inside the child: set up once, then take away the room and give
// it back.
struct RoomLimit {
  const char* name;
  std::string (*setup)(const std::string& dir);
  std::string (*exhaust)(const std::string& dir);
  std::string (*lift)(const std::string& dir);
  const char* reason;  // the error text writes get
};

void PrintTo(const RoomLimit& limit, std::ostream* out) {
  *out << limit.name;
}

std::string FillerPath(const std::string& dir) {
  return JoinPath(dir, "filler");
}

// Writes a file until the file system has no room left.
std::string FillUp(const std::string& dir) {
  const int fd = ::open(FillerPath(dir).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return fault_test::ErrnoText("open filler");
  const std::string block(4096, 'f');
  ssize_t written;
  while ((written = ::write(fd, block.data(), block.size())) > 0) {
  }
  const int error = errno;
  ::close(fd);
  if (error != ENOSPC) return "filling up: " + std::string(std::strerror(error));
  return {};
}

std::string RemoveFiller(const std::string& dir) {
  if (::unlink(FillerPath(dir).c_str()) != 0) return fault_test::ErrnoText("remove filler");
  return {};
}

const RoomLimit kTinyTmpfs = {
    "TinyTmpfs",
    [](const std::string& dir) { return fault_test::MountTmpfs(dir, "256k"); },
    FillUp,
    RemoveFiller,
    "no space left on device",
};
const RoomLimit kSizeLimit = {
    "FileSizeLimit",
    [](const std::string&) { return std::string(); },
    [](const std::string&) { return fault_test::LimitFileSize(kFileSizeLimit); },
    [](const std::string&) { return fault_test::LiftFileSizeLimit(); },
    "file too large",
};

// "done 1 2 of 501, last \"text\"": which tasks of a list file are completed.
std::string Summary(const std::string& path) {
  auto read = tasks::ReadListFile(path);
  if (!read) return read.error().message;
  const tasks::TodoTaskList& list = read->list;
  std::string done = "done";
  for (const auto& task : list) {
    if (task->Completed) done += " " + std::to_string(task->ID);
  }
  return done + " of " + std::to_string(list.size()) + ", last \"" +
         (list.empty() ? "" : list[list.size() - 1]->Todo) + "\"";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

class StoreFullDiskTest : public TodosTest, public ::testing::WithParamInterface<RoomLimit> {
 protected:
  void SetUp() override {
    TodosTest::SetUp();
    if (GetParam().setup == kTinyTmpfs.setup) {
      if (const std::string reason = fault_test::TmpfsUnavailableReason(); !reason.empty()) {
        GTEST_SKIP() << "cannot mount a tmpfs in a user and mount namespace here (" << reason
                     << "); the file size limit case covers the same path with EFBIG";
      }
    }
  }
};

// On a full disk every command is taken back whole: the lists stay what the files hold, and
// once there is room again the next commands are written as usual.
TEST_P(StoreFullDiskTest, CommandsAreTakenBackUntilThereIsRoom) {
  const std::string mainPath = MainPath();
  const std::string dayPath = DayPath();
  const RoomLimit& limit = GetParam();

  const std::string transcript = fault_test::RunInChild([&]() -> std::string {
    if (std::string error = limit.setup(dir_); !error.empty()) return error;
    // Seeded here: a tmpfs hides what the directory held before.
    std::filesystem::create_directories(JoinPath(dir_, "exec"));
    std::string mainSeed, daySeed;
    for (int i = 1; i <= kMainTasks; ++i) mainSeed += TaskLine(i);
    for (int i = 1; i <= kDayTasks; ++i) daySeed += TaskLine(i);
    WriteFile(mainPath, mainSeed);
    WriteFile(dayPath, daySeed);

    Todos todos(dir_);
    std::string out = "load: " + Describe(todos.LoadLists(kStartup)) + "\n";
    if (std::string error = limit.exhaust(dir_); !error.empty()) return out + error;
    logs_.clear();
    (void)SetCompleted(todos, Side::Main, 1, true);
    auto added = todos.AddTask(Side::Main, "added while full");
    out += "add: " + (added ? std::string("ok") : added.error().message) + "\n";
    (void)SetCompleted(todos, Side::Day, 1, true);
    for (const std::string& line : logs_) out += "log: " + line + "\n";
    out += std::string("main file: ") + (ReadFile(mainPath) == mainSeed ? "old" : "changed") + "\n";
    out += std::string("day file: ") + (ReadFile(dayPath) == daySeed ? "old" : "changed") + "\n";
    out += "in memory: main " + std::to_string(todos.List(Side::Main).size()) + " tasks, first " +
           (todos.List(Side::Main).Find(1)->Completed ? "done" : "open") + ", day first " +
           (todos.List(Side::Day).Find(1)->Completed ? "done" : "open") + "\n";

    if (std::string error = limit.lift(dir_); !error.empty()) return out + error;
    logs_.clear();
    (void)SetCompleted(todos, Side::Main, 2, true);
    (void)SetCompleted(todos, Side::Day, 2, true);
    for (const std::string& line : logs_) out += "log: " + line + "\n";
    out += "main file: " + Summary(mainPath) + "\n";
    out += "day file: " + Summary(dayPath) + "\n";
    // No temporary file outlived the failed saves, and no lock file is left.
    std::string names = "files:";
    for (const std::string& dir : {dir_, JoinPath(dir_, "exec")}) {
      std::set<std::string> sorted;
      for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        sorted.insert(entry.path().filename().string());
      }
      for (const std::string& name : sorted) names += " " + name;
    }
    return out + names;
  });

  const std::string reason = limit.reason;
  const std::string dayName = std::filesystem::path(dayPath).filename().string();
  EXPECT_THAT(Lines(transcript),
              ElementsAre("load: ok",  //
                          "add: write " + mainPath + ": " + reason,
                          // Ticking the first main task stops at the main list, as the add
                          // does; the day task's tick stops at its own list.
                          "log: not saved: write " + mainPath + ": " + reason + "; nothing changed",
                          "log: not saved: write " + mainPath + ": " + reason + "; nothing changed",
                          "log: not saved: write " + dayPath + ": " + reason + "; nothing changed",
                          "main file: old",  //
                          "day file: old", "in memory: main 500 tasks, first open, day first open",
                          "main file: done 2 of 500, last \"task 500 in a list\"",
                          "day file: done 2 of 250, last \"task 250 in a list\"",
                          "files: exec todo.txt " + dayName));
}

INSTANTIATE_TEST_SUITE_P(Limits, StoreFullDiskTest, ::testing::Values(kTinyTmpfs, kSizeLimit),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovik::testing
