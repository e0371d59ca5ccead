// Saves killed at random moments. A child process saves one file over and over while the
// test kills it with SIGKILL after a random short delay; whatever instant the kill lands
// at, the file must hold one whole content (the last save that finished, or the one that
// was under way), and the start-up's settling must leave no temporary file behind: what a
// kill left is kept as a conflict copy (part of the save's own content, or the version it
// replaced), never removed unseen.
//
// TVK_KILL_ROUNDS sets the number of kills; the default keeps the test short, the long
// form is TVK_KILL_ROUNDS=1000.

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

constexpr int kDefaultKillRounds = 150;
constexpr size_t kLargeBytes = 200 * 1024;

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

// The content of save number n: a first line with its number, then either a few bytes
// (even n) or about 200 KB (odd n), so that kills land inside writes as well as between
// them.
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

// Saves SaveContent(first), SaveContent(first + 1), ... until killed.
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

class SaveKillTest : public ::testing::Test {
 protected:
  // What a start-up does with the leftovers: gives the contents of the conflict copies it
  // made, which are then removed.
  std::vector<std::string> SettleAtStartUp() {
    const SettledTempFiles settled =
        SettleStaleTempFiles(dir_.path(), dir_.path(), std::chrono::system_clock::now());
    EXPECT_TRUE(settled.status.ok()) << settled.status.error().message;
    std::vector<std::string> kept;
    for (const std::string& path : settled.kept) {
      kept.push_back(ReadFile(path));
      ::unlink(path.c_str());
    }
    return kept;
  }

  TempDir dir_;
  const std::string path_ = dir_ / "todo.txt";
};

// How long one save takes here, on average over a few: the scale for the kill delays.
std::chrono::microseconds MeasureSaveTime(const std::string& path) {
  constexpr int kSaves = 20;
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

TEST_F(SaveKillTest, AKilledSaveLeavesTheOldOrTheNewContentWhole) {
  const int rounds = fault_test::CountFromEnvironment("TVK_KILL_ROUNDS", kDefaultKillRounds);
  const std::chrono::microseconds save_time = MeasureSaveTime(path_);
  (void)SettleAtStartUp();

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("random seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // Up to three saves long: kills land before, inside and after the large and small saves.
  std::uniform_int_distribution<int64_t> delay_us(0, 3 * save_time.count());
  std::uniform_int_distribution<int64_t> early_delay_us(0, 300);

  uint64_t on_disk = 0;
  WriteFile(path_, SaveContent(on_disk));
  // How the kills fell, for the record: temporary files left empty, partly written, or
  // written whole but not yet renamed.
  int temp_empty = 0;
  int temp_partial = 0;
  int temp_whole = 0;
  int newer_than_reported = 0;

  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("kill " + std::to_string(round + 1) + " of " + std::to_string(rounds));
    const uint64_t first = on_disk + 1;
    ChildProcess child([&](int fd) { return SaveForever(path_, first, fd); });
    ASSERT_TRUE(child.started());
    uint64_t record = 0;
    ASSERT_TRUE(child.ReadExactly(&record, sizeof record, 30s)) << "the child never started";
    ASSERT_EQ(record, kStarted);

    // The last save that told the parent it finished.
    uint64_t finished = first - 1;
    if (round % 2 == 1) {
      // Every other kill comes soon after a short save finished, in the stretch where the
      // next, large one opens and writes its file, which random moments over whole saves
      // (most of them spent syncing) seldom hit.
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
    // The child is gone, so its end of the pipe is closed and this reads to the end.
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
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL)
        << fault_test::DescribeWaitStatus(*status);

    const std::string content = ReadFile(path_);
    const std::optional<uint64_t> whole = WholeSaveNumber(content);
    ASSERT_TRUE(whole.has_value()) << "torn file: " << Describe(content);
    // The save under way when the kill came may have been renamed into place already.
    ASSERT_TRUE(*whole == finished || *whole == finished + 1)
        << "file holds save " << *whole << ", last finished save " << finished;
    if (*whole == finished + 1) ++newer_than_reported;
    on_disk = *whole;

    for (const std::string& name : ListDir(dir_.path())) {
      if (name == "todo.txt") continue;
      ASSERT_TRUE(IsReplaceTempFileName(name)) << "unexpected file " << name;
      const std::string temp = ReadFile(dir_ / name);
      ++(temp.empty() ? temp_empty : WholeSaveNumber(temp) ? temp_whole : temp_partial);
    }
    // What start-up does before the first save of a run: a leftover is the start of the save
    // under way, or the version its exchange replaced.
    for (const std::string& kept : SettleAtStartUp()) {
      ASSERT_TRUE(SaveContent(finished + 1).starts_with(kept) || kept == SaveContent(finished))
          << "kept: " << Describe(kept);
    }
    ASSERT_THAT(ListDir(dir_.path()), ElementsAre("todo.txt"));
  }

  std::printf(
      "[ kills    ] %d kills, saves of %lld us on average; temporary files left: %d empty, %d "
      "partly written, %d whole; %d kills after the rename before the save returned\n",
      rounds, static_cast<long long>(save_time.count()), temp_empty, temp_partial, temp_whole,
      newer_than_reported);
}

// The same at every step of a save, without chance: a child dies (SIGKILL from itself) just
// before its k-th file call, for every k, and once more after the save returned. Writes go
// out in 16 KB pieces, so some deaths fall between the pieces of one content. Up to and
// including the exchange's turn the file holds the old content, after it the new; a
// temporary file is left exactly while one exists (until the exchange, ours; then the
// replaced file, until it is removed), and the start-up keeps it as a conflict copy.
TEST_F(SaveKillTest, DeathBeforeEachCallLeavesTheOldOrTheNewContent) {
  const std::string old_content = SaveContent(1);
  const std::string new_content = SaveContent(3);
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
  const auto position = [&](const std::string& name) {
    return size_t(std::find(calls.begin(), calls.end(), name) - calls.begin());
  };
  const size_t temp_open = position("open");
  const size_t rename = position("renameat2");
  const size_t replaced_removed = position("unlink");
  ASSERT_LT(rename, replaced_removed);
  ASSERT_LT(replaced_removed, calls.size());
  ASSERT_GE(std::count(calls.begin(), calls.end(), "write"), 10);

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
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL)
        << fault_test::DescribeWaitStatus(*status);

    const std::string content = ReadFile(path_);
    if (k <= rename) {
      EXPECT_TRUE(content == old_content) << "expected the old content, got " << Describe(content);
    } else {
      EXPECT_TRUE(content == new_content) << "expected the new content, got " << Describe(content);
    }
    const bool temp_expected = k > temp_open && k <= replaced_removed;
    EXPECT_EQ(ListDir(dir_.path()).size(), temp_expected ? 2u : 1u);
    const std::vector<std::string> kept = SettleAtStartUp();
    EXPECT_EQ(kept.size(), temp_expected ? 1u : 0u);
    for (const std::string& copy : kept) {
      if (k <= rename) {
        EXPECT_TRUE(new_content.starts_with(copy)) << "kept: " << Describe(copy);
      } else {
        EXPECT_TRUE(copy == old_content) << "kept: " << Describe(copy);
      }
    }
    EXPECT_THAT(ListDir(dir_.path()), ElementsAre("todo.txt"));
  }
}

}  // namespace
}  // namespace tasks
