// The signals that end the program wait while a save holds them, and end it after; the
// threads that tasks starts never take them, so that a hold in one thread holds the process.

#include "tasks/signal_deferral.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tasks/list_file.h"
#include "tests/tasks/fault_child.h"
#include "tests/tasks/test_files.h"

namespace tasks {
namespace {

using namespace std::chrono_literals;
using fault_test::ChildProcess;

bool Blocked(int signal) {
  sigset_t mask;
  sigemptyset(&mask);
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, signal) == 1;
}

// Runs `body` in a child with a report pipe; gives what it reported and how it ended.
std::pair<std::string, std::string> InChild(const std::function<void(int report)>& body) {
  ChildProcess child([&](int fd) {
    // No core files from SIGQUIT, and the signals' own action whatever the test runner's.
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) ::signal(signal, SIG_DFL);
    body(fd);
    return 0;
  });
  if (!child.started()) return {"", "not started"};
  std::string reports = child.ReadAll(30s);
  const std::optional<int> status = child.Wait(30s);
  return {reports, status ? fault_test::DescribeWaitStatus(*status) : "not reaped"};
}

void Say(int fd, const std::string& text) { fault_test::Report(fd, text.data(), text.size()); }

std::string SignalEnd(int signal) {
  return "signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
}

TEST(EndingSignalsTest, AHeldSignalWaitsAndThenEndsTheProcess) {
  for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    const auto [reports, end] = InChild([signal](int fd) {
      {
        const EndingSignalsHeld outer;
        {
          const EndingSignalsHeld inner;
          ::kill(::getpid(), signal);
          Say(fd, "held;");
        }
        // The inner hold put back the mask it found: the outer one's.
        Say(fd, "still held;");
      }
      Say(fd, "not ended");
    });
    EXPECT_EQ(reports, "held;still held;");
    EXPECT_EQ(end, SignalEnd(signal));
  }
}

TEST(EndingSignalsTest, TheMaskIsPutBackAsItWas) {
  const auto [reports, end] = InChild([](int fd) {
    sigset_t hup;
    sigemptyset(&hup);
    sigaddset(&hup, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &hup, nullptr);
    std::string seen;
    {
      const EndingSignalsHeld held;
      for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1}) {
        seen += Blocked(signal) ? "1" : "0";
      }
    }
    seen += " ";
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1}) {
      seen += Blocked(signal) ? "1" : "0";
    }
    Say(fd, seen);
  });
  EXPECT_EQ(reports, "11110 10000");
  EXPECT_EQ(end, "exit 0");
}

// A large list is read by worker threads: each reads through pread, where the test looks at
// the mask of the thread it runs on.
TEST(EndingSignalsTest, TheListReadingThreadsNeverTakeThem) {
  tasks_test::TempDir dir;
  std::string content;
  for (int line = 0; content.size() < 2 * 1024 * 1024; ++line) {
    content += "(B) task " + std::to_string(line) + " +project @context\n";
  }
  tasks_test::WriteFile(dir / "todo.txt", content);
  std::mutex mutex;
  int worker_reads = 0;
  int unblocked_worker_reads = 0;
  const std::thread::id caller = std::this_thread::get_id();
  FileOps ops = SystemFileOps();
  ops.pread = [&](int fd, void* buffer, size_t size, off_t offset) {
    if (std::this_thread::get_id() != caller) {
      const bool blocked = Blocked(SIGHUP) && Blocked(SIGINT) && Blocked(SIGQUIT) &&
                           Blocked(SIGTERM);
      const std::lock_guard lock(mutex);
      ++worker_reads;
      if (!blocked) ++unblocked_worker_reads;
    }
    return SystemFileOps().pread(fd, buffer, size, offset);
  };
  ASSERT_FALSE(Blocked(SIGTERM));
  ListReadOptions options;
  options.parallelFromBytes = 0;
  options.threads = 4;
  auto read = ReadListFile(dir / "todo.txt", ops, options);
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_GT(worker_reads, 0);
  EXPECT_EQ(unblocked_worker_reads, 0);
  // The caller's own mask is as it was.
  EXPECT_FALSE(Blocked(SIGTERM));
}

}  // namespace
}  // namespace tasks
