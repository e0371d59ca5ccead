// The whole program: from starting it in a pseudo-terminal to its first full frame on the
// terminal, and its peak resident memory by then (the lists are loaded and shown).
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>

#include "bench/benchmarks.h"
#include "support/pty_terminal.h"

namespace tvk::bench {
namespace {

constexpr int kCols = 200;
constexpr int kRows = 60;

// VmHWM of a running process, in bytes; 0 when it cannot be read.
double PeakResidentBytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) * 1024.0;
  }
  return 0;
}

// Both panes are on the screen: the day pane's title in the top row and the main pane's
// closing corners in the bottom row, which the terminal receives last. The main pane has the
// focus at start, so its border has double lines.
bool FullFrame(const test::PtyTerminal& term) {
  const std::string top = term.RowText(0);
  const std::string bottom = term.RowText(kRows - 1);
  return top.find("Day List") != std::string::npos && bottom.starts_with("\u255A") &&
         bottom.ends_with("\u255D");
}

void StartToFirstFrame(benchmark::State& state, std::string program, std::string dir,
                       std::string home) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    test::PtyTerminal term(
        {.argv = {program, dir}, .env = {{"HOME", home}}, .cols = kCols, .rows = kRows});
    auto framed = term.WaitFor([&] { return FullFrame(term); }, "the first full frame",
                               std::chrono::seconds(120));
    const auto end = std::chrono::steady_clock::now();
    if (!framed) {
      state.SkipWithError(framed.message());
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    state.counters["peak_rss"] = PeakResidentBytes(term.pid());
    // Ended at once rather than with q, so that its CPU time (read when it is reaped, and
    // counting the threads that loaded the lists and have ended) stops at the first frame
    // and does not take in the freeing of the lists on the way out.
    term.Kill(SIGKILL);
    if (!term.WaitExit(std::chrono::seconds(60))) {
      state.SkipWithError("the program did not end on SIGKILL");
      break;
    }
    state.counters["cpu_seconds"] = term.cpuSeconds();
  }
}

}  // namespace

void RegisterProcessBenchmarks(const BenchData& data, const std::string& program) {
  const std::string home = data.FreshScratchDir("home");
  // An empty todo directory: what the program costs before any task.
  const std::string empty = data.FreshScratchDir("empty");
  benchmark::RegisterBenchmark(Named("start_to_frame", 0).c_str(), StartToFirstFrame, program,
                               empty, home)
      ->UseManualTime()
      ->Iterations(1);
  for (size_t tasks : {kSmallList, kLargeList, kHugeList}) {
    benchmark::RegisterBenchmark(Named("start_to_frame", tasks).c_str(), StartToFirstFrame, program,
                                 data.ListDir(tasks), home)
        ->UseManualTime()
        ->Iterations(1);
  }
}

}  // namespace tvk::bench
