// A save ended by a signal just when it has traded places with another program's version:
// the version renamed over the list while the save wrote its temporary file must afterwards
// be in the list or in a conflict copy, never lost. SIGHUP, SIGTERM, SIGINT and SIGQUIT wait
// until the save has kept it; SIGKILL cannot wait, and the start-up's settling keeps what it
// leaves under the temporary name.
//
// TVK_EXCHANGE_KILL_ROUNDS sets the number of kills in the long run (HUP, TERM and KILL in
// turn); the default keeps the test short, the long form is TVK_EXCHANGE_KILL_ROUNDS=100.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tasks/file_replace.h"
#include "tasks/kept_copy.h"
#include "tasks/stale_temp_files.h"
#include "tests/tasks/fault_child.h"
#include "tests/tasks/test_files.h"

namespace tasks {
namespace {

using namespace std::chrono_literals;
using fault_test::ChildProcess;
using tasks_test::ListDir;
using tasks_test::ReadFile;
using tasks_test::TempDir;
using tasks_test::WriteFile;

constexpr int kDefaultRounds = 12;

std::string Body(int lines) {
  std::string body;
  for (int line = 0; line < lines; ++line) {
    body += "(B) task " + std::to_string(line) + " of a long list +project @context\n";
  }
  return body;
}

// When the signal comes: before the `callsAfter`th file call after the exchange (0: at once
// after it returns), or never.
struct Moment {
  int signal = 0;
  int callsAfter = 0;
};

class ExchangeKillTest : public ::testing::Test {
 protected:
  // Saves `ours` over the list in a child. When the save's temporary file appears, another
  // program renames `theirs` over the list; then the child signals itself (a signal to the
  // process, as kill sends it) at `moment`. Gives how the child ended.
  std::string SaveAgainstAnotherVersion(const std::string& ours, const std::string& theirs,
                                        Moment moment) {
    const std::string outside = outside_ / "theirs";
    WriteFile(outside, theirs);
    std::string seen_content;
    const FileSnapshot seen = *ReadFileSnapshot(path_, seen_content);
    ChildProcess child([&](int) {
      const rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      ::signal(moment.signal, SIG_DFL);
      int after = -1;  // calls since the exchange
      auto signal_at = [&] {
        if (after >= 0 && after++ == moment.callsAfter) ::kill(::getpid(), moment.signal);
      };
      FileOps ops = SystemFileOps();
      ops.open = [&](const char* path, int flags, mode_t mode) {
        signal_at();
        const int fd = SystemFileOps().open(path, flags, mode);
        if (fd >= 0 && (flags & O_EXCL) != 0 && std::strstr(path, ".tvk-tmp-") != nullptr &&
            ::access(outside.c_str(), F_OK) == 0) {
          ::rename(outside.c_str(), path_.c_str());
        }
        return fd;
      };
      ops.renameat2 = [&](const char* from, const char* to, unsigned flags) {
        signal_at();
        const int result = SystemFileOps().renameat2(from, to, flags);
        if (result == 0 && flags == RENAME_EXCHANGE && after < 0) {
          after = 0;
          signal_at();
        }
        return result;
      };
      ops.read = [&](int fd, void* buffer, size_t size) {
        signal_at();
        return SystemFileOps().read(fd, buffer, size);
      };
      ops.write = [&](int fd, const void* buffer, size_t size) {
        signal_at();
        return SystemFileOps().write(fd, buffer, size);
      };
      ops.fstat = [&](int fd, struct stat* info) {
        signal_at();
        return SystemFileOps().fstat(fd, info);
      };
      ops.fsync = [&](int fd) {
        signal_at();
        return SystemFileOps().fsync(fd);
      };
      ops.close = [&](int fd) {
        signal_at();
        return SystemFileOps().close(fd);
      };
      ops.unlink = [&](const char* path) {
        signal_at();
        return SystemFileOps().unlink(path);
      };
      const ReplaceOptions options{
          .seen = seen, .keepAs = ConflictCopyName(path_, std::chrono::system_clock::now())};
      (void)ReplaceFile(path_, [&](const ContentSink& write) { return write(ours); }, options,
                        ops);
      // Past the end of the save: the signal comes now.
      ::kill(::getpid(), moment.signal);
      ::pause();
      return 0;
    });
    if (!child.started()) return "not started";
    const std::optional<int> status = child.Wait(60s);
    return status ? fault_test::DescribeWaitStatus(*status) : "not reaped";
  }

  // The conflict copies that hold `content`.
  std::vector<std::string> KeptHolding(const std::string& content) const {
    std::vector<std::string> names;
    for (const std::string& name : ConflictCopies()) {
      if (ReadFile(dir_ / name) == content) names.push_back(name);
    }
    return names;
  }

  // The files of the folder that hold `content`.
  std::vector<std::string> Holding(const std::string& content) const {
    std::vector<std::string> names;
    for (const std::string& name : ListDir(dir_.path())) {
      if (ReadFile(dir_ / name) == content) names.push_back(name);
    }
    return names;
  }

  std::vector<std::string> ConflictCopies() const {
    std::vector<std::string> names;
    for (const std::string& name : ListDir(dir_.path())) {
      if (name.starts_with("todo.txt.conflict-")) names.push_back(name);
    }
    return names;
  }

  void RemoveConflictCopies() const {
    for (const std::string& name : ConflictCopies()) ::unlink((dir_ / name).c_str());
  }

  TempDir dir_;
  TempDir outside_;
  const std::string path_ = dir_ / "todo.txt";
};

std::string SignalEnd(int signal) {
  return "signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
}

// Every call from the exchange to the end of the save, with each way the program ends.
TEST_F(ExchangeKillTest, TheOtherVersionIsKeptWhicheverCallTheSignalComesAt) {
  const std::string body = Body(2000);
  const std::string ours = "(A) ours\n" + body;
  const std::string theirs = "(A) theirs\n" + body;
  for (const int signal : {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGKILL}) {
    for (int calls_after = 0; calls_after < 16; ++calls_after) {
      SCOPED_TRACE(std::string(strsignal(signal)) + " before call " +
                   std::to_string(calls_after) + " after the exchange");
      WriteFile(path_, "(A) old\n" + body);
      RemoveConflictCopies();
      EXPECT_EQ(SaveAgainstAnotherVersion(ours, theirs, {signal, calls_after}), SignalEnd(signal));
      EXPECT_EQ(ReadFile(path_), ours);
      if (signal != SIGKILL) {
        // It waited until the version was kept: nothing is left for the start-up.
        EXPECT_EQ(KeptHolding(theirs).size(), 1u);
        EXPECT_EQ(ListDir(dir_.path()).size(), 2u);
      }
      const SettledTempFiles settled = SettleStaleTempFiles(dir_.path(), dir_.path(),
                                                            std::chrono::system_clock::now());
      ASSERT_TRUE(settled.status.ok()) << settled.status.error().message;
      EXPECT_EQ(Holding(theirs).size(), 1u) << "their version is lost or kept twice";
      EXPECT_EQ(ConflictCopies().size(), 1u);
      EXPECT_EQ(ListDir(dir_.path()).size(), 2u);
    }
  }
}

// The long run: kills at the exchange or a few calls after it, HUP, TERM and KILL in turn,
// with another version each time.
TEST_F(ExchangeKillTest, EveryOutsideVersionIsInTheListOrAConflictCopy) {
  const int rounds = fault_test::CountFromEnvironment("TVK_EXCHANGE_KILL_ROUNDS", kDefaultRounds);
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("random seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> calls_after(0, 6);
  const std::string body = Body(20000);
  const int signals[] = {SIGHUP, SIGTERM, SIGKILL};
  int kept_by_save = 0;
  int kept_at_start = 0;
  WriteFile(path_, "(A) first\n" + body);
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("kill " + std::to_string(round + 1) + " of " + std::to_string(rounds));
    const int signal = signals[round % 3];
    const std::string theirs = "(A) theirs " + std::to_string(round) + "\n" + body;
    const std::string ours = "(A) ours " + std::to_string(round) + "\n" + body;
    const Moment moment{signal, round % 2 == 0 ? 0 : calls_after(random)};
    ASSERT_EQ(SaveAgainstAnotherVersion(ours, theirs, moment), SignalEnd(signal));
    const bool by_save = !KeptHolding(theirs).empty();
    const SettledTempFiles settled =
        SettleStaleTempFiles(dir_.path(), dir_.path(), std::chrono::system_clock::now());
    ASSERT_TRUE(settled.status.ok()) << settled.status.error().message;
    const std::vector<std::string> holding = Holding(theirs);
    ASSERT_EQ(holding.size(), 1u) << "their version is lost or kept twice";
    ASSERT_TRUE(ReadFile(path_) == ours || ReadFile(path_) == theirs);
    ASSERT_EQ(ListDir(dir_.path()).size(), 2u);
    ++(by_save ? kept_by_save : kept_at_start);
    if (signal != SIGKILL) {
      ASSERT_TRUE(by_save) << "ended before it kept their version";
    }
    RemoveConflictCopies();
  }
  std::printf(
      "[ exchange ] %d kills at or after the exchange (HUP, TERM, KILL in turn), another "
      "version renamed in each time: %d kept by the save before it ended, %d kept by the "
      "start-up after it; none lost\n",
      rounds, kept_by_save, kept_at_start);
}

}  // namespace
}  // namespace tasks
