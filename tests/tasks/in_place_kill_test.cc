// In-place saves killed: a list with a second hard link is written over itself, which a kill
// part-way leaves torn; the redo file written first lets the next start finish the save.
// After a start-up's FinishInterruptedSave the list (under both its names) holds the old or
// the new content whole, and what the kill left of an unfinished redo file is settled like
// any save's leftover: kept, as part of the new content, never as anything else.
//
// TVK_INPLACE_KILL_ROUNDS sets the number of kills; the default keeps the test short, the
// long form is TVK_INPLACE_KILL_ROUNDS=1000.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tasks/file_replace.h"
#include "tasks/interrupted_save.h"
#include "tasks/stale_temp_files.h"
#include "tests/tasks/fault_child.h"
#include "tests/tasks/fault_file_ops.h"
#include "tests/tasks/test_files.h"

namespace tasks {
namespace {

using namespace std::chrono_literals;
using fault_test::ChildProcess;
using tasks_test::ListDir;
using tasks_test::ReadFile;
using tasks_test::TempDir;
using tasks_test::WriteFile;
using ::testing::ElementsAre;

constexpr int kDefaultKillRounds = 60;
constexpr size_t kLargeBytes = 1024 * 1024;

// Records the saving child sends: this marker once it is about to save, then the number of
// every save that returned success, or kFailed followed by the error text.
constexpr uint64_t kStarted = UINT64_MAX;
constexpr uint64_t kFailed = UINT64_MAX - 1;

std::string LargeBody() {
  std::string body;
  for (int line = 0; body.size() < kLargeBytes; ++line) {
    body += "(B) task " + std::to_string(line) + " of a long list +project @context\n";
  }
  return body;
}

// The content of save number n: a first line with its number, then a few bytes (even n) or
// about 1 MB (odd n), so that the list grows and shrinks and kills land inside the writes.
std::string SaveContent(uint64_t n) {
  static const std::string large = LargeBody();
  return "save " + std::to_string(n) + "\n" + (n % 2 == 1 ? large : "short list\n");
}

// The number of the save a file's content is, whole; nothing when it is not the exact
// content of any save (torn, mixed or empty).
std::optional<uint64_t> WholeSaveNumber(const std::string& content) {
  if (!content.starts_with("save ")) return std::nullopt;
  const size_t end = content.find('\n');
  if (end == std::string::npos) return std::nullopt;
  uint64_t n = 0;
  try {
    n = std::stoull(content.substr(5, end - 5));
  } catch (...) {
    return std::nullopt;
  }
  if (content != SaveContent(n)) return std::nullopt;
  return n;
}

std::string Describe(const std::string& content) {
  const size_t end = std::min(content.find('\n'), size_t(40));
  return std::to_string(content.size()) + " bytes beginning \"" + content.substr(0, end) + "\"";
}

int SaveForever(const std::string& path, uint64_t first, int report_fd) {
  fault_test::Report(report_fd, &kStarted, sizeof kStarted);
  for (uint64_t n = first;; ++n) {
    Status saved = ReplaceFileContent(path, SaveContent(n));
    if (!saved) {
      fault_test::Report(report_fd, &kFailed, sizeof kFailed);
      fault_test::Report(report_fd, saved.error().message.data(), saved.error().message.size());
      return 3;
    }
    fault_test::Report(report_fd, &n, sizeof n);
  }
}

class InPlaceKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(path_, SaveContent(0));
    ASSERT_EQ(::link(path_.c_str(), second_.c_str()), 0);
  }

  // What a start-up does: finish a save cut short, then settle the leftovers. Every
  // conflict copy made must hold the start of `saving` (what an unfinished redo file holds),
  // and is then removed. Gives whether a save was finished and how many copies were kept.
  std::pair<bool, int> StartUp(const std::string& saving) {
    const auto now = std::chrono::system_clock::now();
    auto finished = FinishInterruptedSave(path_, dir_.path(), now);
    EXPECT_TRUE(finished.ok()) << finished.error().message;
    if (!finished.ok()) return {false, 0};
    EXPECT_EQ(finished->keptAs, "");
    const SettledTempFiles settled = SettleStaleTempFiles(dir_.path(), dir_.path(), now);
    EXPECT_TRUE(settled.status.ok()) << settled.status.error().message;
    for (const std::string& kept : settled.kept) {
      const std::string copy = ReadFile(kept);
      EXPECT_TRUE(saving.starts_with(copy)) << "kept: " << Describe(copy);
      ::unlink(kept.c_str());
    }
    return {finished->finished, int(settled.kept.size())};
  }

  TempDir dir_;
  const std::string path_ = dir_ / "todo.txt";
  const std::string second_ = dir_ / "second";
};

// How long one in-place save takes here, on average over a few: the scale for the kill
// delays. Measured on a list of its own.
std::chrono::microseconds MeasureSaveTime() {
  constexpr int kSaves = 10;
  TempDir dir;
  const std::string path = dir / "todo.txt";
  WriteFile(path, SaveContent(0));
  if (::link(path.c_str(), (dir / "second").c_str()) != 0) return 1ms;
  ChildProcess child([&](int fd) { return SaveForever(path, 1, fd); });
  uint64_t record = 0;
  if (!child.ReadExactly(&record, sizeof record, 30s)) return 1ms;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kSaves; ++i) {
    if (!child.ReadExactly(&record, sizeof record, 30s)) break;
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  return std::max(std::chrono::duration_cast<std::chrono::microseconds>(elapsed / kSaves), 50us);
}

TEST_F(InPlaceKillTest, AKilledSaveIsOldOrNewWholeAfterTheNextStart) {
  const int rounds = fault_test::CountFromEnvironment("TVK_INPLACE_KILL_ROUNDS", kDefaultKillRounds);
  const std::chrono::microseconds save_time = MeasureSaveTime();

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("random seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int64_t> delay_us(0, 3 * save_time.count());
  std::uniform_int_distribution<int64_t> early_delay_us(0, 300);

  uint64_t on_disk = 0;
  int torn = 0;
  int finished_at_start = 0;
  int redo_leftovers_kept = 0;
  int newer_than_reported = 0;

  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("kill " + std::to_string(round + 1) + " of " + std::to_string(rounds));
    const uint64_t first = on_disk + 1;
    ChildProcess child([&](int fd) { return SaveForever(path_, first, fd); });
    ASSERT_TRUE(child.started());
    uint64_t record = 0;
    ASSERT_TRUE(child.ReadExactly(&record, sizeof record, 30s)) << "the child never started";
    ASSERT_EQ(record, kStarted);

    uint64_t finished = first - 1;
    if (round % 2 == 1) {
      // Soon after a short save finished: the next, large one writes its redo file and then
      // the list, which random moments over whole saves (most of them spent syncing) seldom
      // hit early on.
      do {
        ASSERT_TRUE(child.ReadExactly(&record, sizeof record, 30s)) << "no save finished";
        ASSERT_NE(record, kFailed) << child.ReadAll(30s);
        finished = record;
      } while (finished % 2 == 1);
      ::usleep(useconds_t(early_delay_us(random)));
    } else {
      ::usleep(useconds_t(delay_us(random)));
    }
    const std::optional<int> status = child.Kill();
    const std::string reports = child.ReadAll(30s);
    std::string failure;
    for (size_t at = 0; at + sizeof record <= reports.size(); at += sizeof record) {
      std::memcpy(&record, reports.data() + at, sizeof record);
      if (record == kFailed) {
        failure = reports.substr(at + sizeof record);
        break;
      }
      finished = record;
    }
    ASSERT_EQ(failure, "");
    ASSERT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL)
        << (status ? fault_test::DescribeWaitStatus(*status) : "not reaped");

    if (!WholeSaveNumber(ReadFile(path_))) ++torn;
    const auto [was_finished, kept] = StartUp(SaveContent(finished + 1));
    finished_at_start += was_finished ? 1 : 0;
    redo_leftovers_kept += kept;

    const std::string content = ReadFile(path_);
    const std::optional<uint64_t> whole = WholeSaveNumber(content);
    ASSERT_TRUE(whole.has_value()) << "torn after the start-up: " << Describe(content);
    ASSERT_TRUE(*whole == finished || *whole == finished + 1)
        << "list holds save " << *whole << ", last finished save " << finished;
    ASSERT_TRUE(ReadFile(second_) == content) << "the second name holds another file";
    ASSERT_THAT(ListDir(dir_.path()), ElementsAre("second", "todo.txt"));
    if (*whole == finished + 1) ++newer_than_reported;
    on_disk = *whole;
  }

  std::printf(
      "[ in place ] %d kills, in-place saves of %lld us on average: %d lists found torn and %d "
      "saves finished by the next start; %d unfinished redo files kept as conflict copies; "
      "%d kills after the list was whole before the save returned; none left torn\n",
      rounds, static_cast<long long>(save_time.count()), torn, finished_at_start,
      redo_leftovers_kept, newer_than_reported);
}

// The same at every step of an in-place save, without chance: a child dies (SIGKILL from
// itself) just before its k-th file call, for every k, and once more after the save
// returned. Writes go out in 16 KB pieces. Up to the redo file's naming the list holds the
// old content; from then on the start-up finishes it to the new.
TEST_F(InPlaceKillTest, DeathBeforeEachCallLeavesTheOldOrTheNewContent) {
  const std::string old_content = SaveContent(2) + std::string(40 * 1024, 'o') + "\n";
  const std::string new_content = SaveContent(1);
  auto save = [&](fault_test::CallGate gate) {
    return ReplaceFileContent(
        path_, new_content,
        fault_test::ShortWrites(fault_test::GateCalls(SystemFileOps(), std::move(gate)),
                                16 * 1024));
  };
  std::vector<std::string> calls;
  WriteFile(path_, old_content);
  ASSERT_TRUE(save([&](const std::string& name) {
                calls.push_back(name);
                return 0;
              }).ok());
  const size_t named = size_t(std::find(calls.begin(), calls.end(), "rename") - calls.begin());
  ASSERT_LT(named, calls.size());
  ASSERT_GE(std::count(calls.begin(), calls.end(), "write"), 100);

  for (size_t k = 0; k <= calls.size(); ++k) {
    SCOPED_TRACE("death before call " + std::to_string(k) +
                 (k < calls.size() ? " (" + calls[k] + ")" : " (after the save returned)"));
    WriteFile(path_, old_content);
    ChildProcess child([&](int) {
      size_t call = 0;
      (void)save([&](const std::string&) {
        if (call++ == k) ::raise(SIGKILL);
        return 0;
      });
      ::raise(SIGKILL);
      return 0;
    });
    ASSERT_TRUE(child.started());
    const std::optional<int> status = child.Wait(60s);
    ASSERT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);

    const auto [finished, kept] = StartUp(new_content);
    const std::string content = ReadFile(path_);
    if (k <= named) {
      EXPECT_TRUE(content == old_content) << "expected the old content, got " << Describe(content);
      EXPECT_FALSE(finished);
    } else {
      EXPECT_TRUE(content == new_content) << "expected the new content, got " << Describe(content);
      EXPECT_EQ(kept, 0);
    }
    EXPECT_TRUE(ReadFile(second_) == content);
    EXPECT_THAT(ListDir(dir_.path()), ElementsAre("second", "todo.txt"));
  }
}

}  // namespace
}  // namespace tasks
