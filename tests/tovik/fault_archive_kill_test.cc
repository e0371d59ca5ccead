// Archives killed at random moments: a child process loads the lists, completes tasks and
// archives them to the done file, over and over, while the test kills it with SIGKILL after
// a random short delay. Whenever the kill lands, every task that was ever on the list is
// in todo.txt or in done.txt (a kill between the done file's sync and the replacement of
// todo.txt leaves it in both, never in neither), both files load, and every line of the
// done file is a whole task line (an append cut short never joins two lines).
//
// TVK_ARCHIVE_KILL_ROUNDS sets the number of kills (the long form is 1000).

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "tasks/list_file.h"
#include "tests/tasks/fault_child.h"
#include "tests/tovik/todos_fixture.h"

namespace tovik::testing {
namespace {

using fault_test::ChildProcess;

constexpr int kDefaultKillRounds = 40;
// Open tasks the list is topped up to before each round; each cycle of the child completes
// two of them and archives.
constexpr int kOpenTasks = 1500;

constexpr uint64_t kLoaded = UINT64_MAX;
constexpr uint64_t kArchived = 1;
constexpr uint64_t kFailed = UINT64_MAX - 1;

class ArchiveKillTest : public TodosTest {
 protected:
  std::string DonePath() const { return JoinPath(dir_, "done.txt"); }

  // Another program (a phone, todo.sh add) tops the list up with new tasks while no tvk
  // runs; every task it wrote is one the test keeps track of.
  void TopUp() {
    const tasks::Result<tasks::ListFile> main = tasks::ReadListFile(MainPath());
    ASSERT_TRUE(main.ok()) << main.error().message;
    int open = 0;
    for (const auto& task : main->list) open += task->Completed ? 0 : 1;
    std::string added;
    for (; open < kOpenTasks; ++open) {
      const std::string text = "task " + std::to_string(++written_) + " of a long list";
      added += "(B) 2024-06-0" + std::to_string(1 + written_ % 9) + " " + text + " +work @desk\r\n";
      known_.insert(text);
    }
    std::ofstream out(MainPath(), std::ios::binary | std::ios::app);
    out << added;
    ASSERT_TRUE(out.good());
  }

  // Completes the first two open tasks and archives, for ever, reporting each archive.
  int ArchiveForever(int fd) {
    SetLogSinkForTesting([fd](std::string_view line) {
      fault_test::Report(fd, &kFailed, sizeof kFailed);
      fault_test::Report(fd, line.data(), line.size());
      ::_exit(3);
    });
    Todos todos(dir_);
    if (tasks::Status loaded = todos.LoadLists(kStartup); !loaded) {
      fault_test::Report(fd, &kFailed, sizeof kFailed);
      fault_test::Report(fd, loaded.error().message.data(), loaded.error().message.size());
      return 3;
    }
    fault_test::Report(fd, &kLoaded, sizeof kLoaded);
    for (;;) {
      int completed = 0;
      for (size_t i = 0; i < todos.List(Side::Main).size() && completed < 2; ++i) {
        const tasks::TodoTask& task = *todos.List(Side::Main)[i];
        if (task.Completed) continue;
        (void)SetCompleted(todos, Side::Main, task.ID, true);
        ++completed;
      }
      if (tasks::Status archived = todos.Archive(); !archived) {
        fault_test::Report(fd, &kFailed, sizeof kFailed);
        fault_test::Report(fd, archived.error().message.data(), archived.error().message.size());
        return 3;
      }
      fault_test::Report(fd, &kArchived, sizeof kArchived);
    }
  }

  // Every known task in one of the files; every task of the done file a whole one.
  void ExpectNothingLost() {
    const tasks::Result<tasks::ListFile> main = tasks::ReadListFile(MainPath());
    ASSERT_TRUE(main.ok()) << main.error().message;
    const tasks::Result<tasks::ListFile> done = tasks::ReadListFile(DonePath());
    ASSERT_TRUE(done.ok()) << done.error().message;
    std::set<std::string> found;
    for (const auto& task : main->list) found.insert(task->Todo);
    for (const auto& task : done->list) {
      ASSERT_TRUE(task->Completed) << "done.txt holds an open task: " << task->Todo;
      ASSERT_TRUE(known_.contains(task->Todo)) << "done.txt holds a torn line: " << task->Todo;
      found.insert(task->Todo);
    }
    for (const std::string& text : known_) {
      ASSERT_TRUE(found.contains(text)) << "'" << text << "' is in neither file";
    }
    ASSERT_TRUE(done->list.Trailer.empty()) << "done.txt ends with a line that is no task";
  }

  int written_ = 0;
  std::set<std::string> known_;
};

TEST_F(ArchiveKillTest, EveryTaskStaysInTodoOrDone) {
  WriteFile(MainPath(), "# tasks\r\n");
  ASSERT_NO_FATAL_FAILURE(TopUp());
  const int rounds =
      fault_test::CountFromEnvironment("TVK_ARCHIVE_KILL_ROUNDS", kDefaultKillRounds);

  // The time one cycle (two completions and an archive) takes here: the scale for the delays.
  std::chrono::microseconds cycleTime{1000};
  {
    ChildProcess child([&](int fd) { return ArchiveForever(fd); });
    uint64_t record = 0;
    ASSERT_TRUE(child.ReadExactly(&record, sizeof record, 60s));
    ASSERT_EQ(record, kLoaded) << child.ReadAll(10s);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE(child.ReadExactly(&record, sizeof record, 60s));
      ASSERT_EQ(record, kArchived) << child.ReadAll(10s);
    }
    cycleTime = std::max(std::chrono::duration_cast<std::chrono::microseconds>(
                             (std::chrono::steady_clock::now() - start) / 5),
                         std::chrono::microseconds(100));
  }

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("random seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int64_t> delayUs(0, 4 * cycleTime.count());
  int archives = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("kill " + std::to_string(round + 1) + " of " + std::to_string(rounds));
    {
      // A start settles what a save cut short left, as the next tvk would.
      Todos next(dir_);
      ASSERT_TRUE(next.LoadLists(kStartup).ok());
      logs_.clear();
    }
    ASSERT_NO_FATAL_FAILURE(ExpectNothingLost());
    ASSERT_NO_FATAL_FAILURE(TopUp());

    ChildProcess child([&](int fd) { return ArchiveForever(fd); });
    ASSERT_TRUE(child.started());
    uint64_t record = 0;
    ASSERT_TRUE(child.ReadExactly(&record, sizeof record, 60s)) << "the child never loaded";
    ASSERT_EQ(record, kLoaded) << child.ReadAll(10s);
    ::usleep(useconds_t(delayUs(random)));
    const std::optional<int> status = child.Kill();
    const std::string reports = child.ReadAll(30s);
    for (size_t at = 0; at + sizeof record <= reports.size(); at += sizeof record) {
      std::memcpy(&record, reports.data() + at, sizeof record);
      ASSERT_NE(record, kFailed) << reports.substr(at + sizeof record);
      ++archives;
    }
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL)
        << fault_test::DescribeWaitStatus(*status);
    // As the kill left them, before any start settles them.
    ASSERT_NO_FATAL_FAILURE(ExpectNothingLost());
  }
  std::printf("[ kills    ] %d kills, %d archives, cycles of %lld us on average\n", rounds,
              archives, static_cast<long long>(cycleTime.count()));
}

}  // namespace
}  // namespace tovik::testing
