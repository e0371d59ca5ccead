// The store killed at random moments: a child process loads both lists and ticks a task on
// each list on and off, every change written at once, while the test kills it with SIGKILL
// after a random short delay. Whenever the kill lands, each file must be one of the
// versions the store writes, whole, and both must load again; the next start settles what
// a save cut short left: no temporary file stays, and each one kept as a conflict copy holds
// a version the store wrote (the one a save replaced) or the start of one (the save's own
// content, cut short).
//
// TVK_KILL_ROUNDS sets the number of kills (the long form is TVK_KILL_ROUNDS=1000).

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <tuple>

#include "tasks/file_replace.h"
#include "tasks/list_file.h"
#include "tests/tasks/fault_child.h"
#include "tests/tovik/todos_fixture.h"

namespace tovik::testing {
namespace {

using fault_test::ChildProcess;
using ::testing::ElementsAre;

constexpr int kDefaultKillRounds = 60;

// Records from the child: this marker once the lists are loaded, then one per change made,
// naming the list it changed, or kFailed followed by the text of what went wrong.
constexpr uint64_t kLoaded = UINT64_MAX;
constexpr uint64_t kMainChanged = 1;
constexpr uint64_t kDayChanged = 2;
constexpr uint64_t kFailed = UINT64_MAX - 1;

// The names in a directory but the lists' save lock files, which stay by design.
std::vector<std::string> SortedNames(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".tvk-lock")) names.insert(name);
  }
  return {names.begin(), names.end()};
}

std::string Describe(const std::optional<std::string>& content) {
  if (!content) return "no file";
  const size_t end = std::min(content->find('\n'), size_t(60));
  return std::to_string(content->size()) + " bytes beginning \"" + content->substr(0, end) + "\"";
}

class StoreKillTest : public TodosTest {
 protected:
  void SetUp() override {
    TodosTest::SetUp();
    // About 200 KB of main list, so that its saves take a while; the day list holds twins
    // of its first tasks.
    for (int i = 1; mainSeed_.size() < 200 * 1024; ++i) {
      const std::string line = "(B) task " + std::to_string(i) + " of a long list +work @desk\n";
      mainSeed_ += line;
      if (i <= 5) daySeed_ += line;
    }
    Seed(mainSeed_, daySeed_);
  }

  // Toggles the first task of each list for ever, reporting each change.
  int ToggleForever(int fd) {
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
      for (const Side side : {Side::Main, Side::Day}) {
        const tasks::TodoTask& task = *todos.List(side).Find(1);
        (void)SetCompleted(todos, side, 1, !task.Completed);
        fault_test::Report(fd, side == Side::Main ? &kMainChanged : &kDayChanged,
                           sizeof(uint64_t));
      }
    }
  }

  // The file versions the store can write here: as seeded, with the first task ticked, and
  // with it unticked again (written from its fields, which may or may not give the seeded
  // line back).
  void CollectVersions() {
    const std::string copy = JoinPath(dir_, "reference");
    std::filesystem::create_directories(JoinPath(copy, "exec"));
    const std::string dayName = std::filesystem::path(DayPath()).filename().string();
    const std::string copyMain = JoinPath(copy, "todo.txt");
    const std::string copyDay = JoinPath(JoinPath(copy, "exec"), dayName);
    WriteFile(copyMain, mainSeed_);
    WriteFile(copyDay, daySeed_);
    Todos todos(copy);
    ASSERT_TRUE(todos.LoadLists(kStartup).ok());
    mainVersions_ = {mainSeed_};
    dayVersions_ = {daySeed_};
    for (const bool completed : {true, false}) {
      (void)SetCompleted(todos, Side::Main, 1, completed);
      (void)SetCompleted(todos, Side::Day, 1, completed);
      mainVersions_.insert(*ReadFile(copyMain));
      dayVersions_.insert(*ReadFile(copyDay));
    }
    ASSERT_GE(mainVersions_.size(), 2u);
    ASSERT_GE(dayVersions_.size(), 2u);
    std::filesystem::remove_all(copy);
  }

  std::string mainSeed_;
  std::string daySeed_;
  std::set<std::string> mainVersions_;
  std::set<std::string> dayVersions_;
};

TEST_F(StoreKillTest, BothFilesStayWholeAndLoadable) {
  ASSERT_NO_FATAL_FAILURE(CollectVersions());
  ASSERT_THAT(logs_, ::testing::IsEmpty());
  const int rounds = fault_test::CountFromEnvironment("TVK_KILL_ROUNDS", kDefaultKillRounds);
  const std::string dayDir = JoinPath(dir_, "exec");
  const std::string dayName = std::filesystem::path(DayPath()).filename().string();

  // The time one change takes here, on average over a few: the scale for the kill delays.
  std::chrono::microseconds changeTime{1000};
  {
    ChildProcess child([&](int fd) { return ToggleForever(fd); });
    uint64_t record = 0;
    ASSERT_TRUE(child.ReadExactly(&record, sizeof record, 60s));
    ASSERT_EQ(record, kLoaded);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(child.ReadExactly(&record, sizeof record, 60s));
    changeTime = std::max(std::chrono::duration_cast<std::chrono::microseconds>(
                              (std::chrono::steady_clock::now() - start) / 10),
                          std::chrono::microseconds(50));
  }
  // That child, too, was killed where it stood: the start below settles it.

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("random seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int64_t> delayUs(0, 3 * changeTime.count());
  std::uniform_int_distribution<int64_t> earlyDelayUs(0, 2000);
  int tempFilesLeft = 0;
  int copiesKept = 0;
  // A start's settling of what a killed save left: conflict copies only, each holding a
  // version the store wrote or the start of one; they are counted and cleared away.
  auto settle = [&] {
    {
      Todos next(dir_);
      ASSERT_TRUE(next.LoadLists(kStartup).ok());
      logs_.clear();  // the kept copies are told, as they should be
    }
    for (const auto& [folder, listName, versions] :
         {std::tuple{dir_, std::string("todo.txt"), &mainVersions_},
          std::tuple{dayDir, dayName, &dayVersions_}}) {
      for (const std::string& name : SortedNames(folder)) {
        if (name == listName || name == "exec") continue;
        ASSERT_TRUE(name.starts_with(listName + ".conflict-")) << name << " left in " << folder;
        const std::optional<std::string> kept = ReadFile(JoinPath(folder, name));
        ASSERT_TRUE(kept.has_value());
        bool known = false;
        for (const std::string& version : *versions) known = known || version.starts_with(*kept);
        ASSERT_TRUE(known) << name << ": " << Describe(kept);
        ++copiesKept;
        std::filesystem::remove(JoinPath(folder, name));
      }
    }
  };
  ASSERT_NO_FATAL_FAILURE(settle());

  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("kill " + std::to_string(round + 1) + " of " + std::to_string(rounds));
    ChildProcess child([&](int fd) { return ToggleForever(fd); });
    ASSERT_TRUE(child.started());
    uint64_t record = 0;
    ASSERT_TRUE(child.ReadExactly(&record, sizeof record, 60s)) << "the child never loaded";
    ASSERT_EQ(record, kLoaded) << child.ReadAll(10s);
    if (round % 2 == 1) {
      // Soon after the day list was written, while the main list is rendered, opened and
      // written, a stretch that random moments over whole changes (mostly syncing) seldom
      // hit.
      do {
        ASSERT_TRUE(child.ReadExactly(&record, sizeof record, 60s)) << "no change was made";
        ASSERT_NE(record, kFailed) << child.ReadAll(10s);
      } while (record != kDayChanged);
      ::usleep(useconds_t(earlyDelayUs(random)));
    } else {
      ::usleep(useconds_t(delayUs(random)));
    }
    const std::optional<int> status = child.Kill();
    const std::string reports = child.ReadAll(30s);
    for (size_t at = 0; at + sizeof record <= reports.size(); at += sizeof record) {
      std::memcpy(&record, reports.data() + at, sizeof record);
      ASSERT_NE(record, kFailed) << reports.substr(at + sizeof record);
    }
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL)
        << fault_test::DescribeWaitStatus(*status);

    const std::optional<std::string> main = ReadFile(MainPath());
    const std::optional<std::string> day = ReadFile(DayPath());
    ASSERT_TRUE(main && mainVersions_.contains(*main)) << "main list: " << Describe(main);
    ASSERT_TRUE(day && dayVersions_.contains(*day)) << "day list: " << Describe(day);
    ASSERT_TRUE(tasks::ReadListFile(MainPath()).ok());
    ASSERT_TRUE(tasks::ReadListFile(DayPath()).ok());

    tempFilesLeft += int(SortedNames(dir_).size() - 2 + SortedNames(dayDir).size() - 1);
    ASSERT_NO_FATAL_FAILURE(settle());
  }

  Todos todos(dir_);
  EXPECT_TRUE(todos.LoadLists(kStartup).ok());
  EXPECT_THAT(logs_, ::testing::IsEmpty());
  std::printf(
      "[ kills    ] %d kills, changes of %lld us on average; %d temporary files left, %d kept "
      "as conflict copies at the next start\n",
      rounds, static_cast<long long>(changeTime.count()), tempFilesLeft, copiesKept);
}

}  // namespace
}  // namespace tovik::testing
