// tvk_bench: every benchmark and its floor in one run, then the results table.
//
//   tvk_bench [--data=DIR] [--table=FILE] [Google Benchmark flags]
//
// DIR holds the generated lists (created when missing; default $TVK_BENCH_DATA, else
// /tmp/tvk-bench). The table also goes to FILE when given. Unless told otherwise each
// benchmark runs five times, interleaved at random with the others so that a floor and its
// figure meet the same load on a shared machine, and the fastest repetition counts.
//
// Run with --first-merge (see RunChildMeasurement) it is the process of its own in which one
// measurement runs, and does nothing else.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "bench/benchmarks.h"
#include "bench/figures.h"
#include "bench/results_table.h"

namespace {

bool HasFlag(const std::vector<std::string>& args, const std::string& prefix) {
  for (const std::string& arg : args) {
    if (arg.starts_with(prefix)) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::optional<int> code = tvk::bench::RunChildMeasurement(argc, argv)) return *code;
  std::string dataDir;
  std::string tableFile;
  std::vector<std::string> args = {argc > 0 ? argv[0] : "tvk_bench"};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with("--data=")) {
      dataDir = arg.substr(7);
    } else if (arg.starts_with("--table=")) {
      tableFile = arg.substr(8);
    } else {
      args.push_back(arg);
    }
  }
  if (dataDir.empty()) {
    const char* env = std::getenv("TVK_BENCH_DATA");
    dataDir = env != nullptr && *env != '\0' ? env : "/tmp/tvk-bench";
  }
  if (!HasFlag(args, "--benchmark_repetitions")) args.push_back("--benchmark_repetitions=5");
  if (!HasFlag(args, "--benchmark_min_time")) args.push_back("--benchmark_min_time=0.2");
  if (!HasFlag(args, "--benchmark_enable_random_interleaving")) {
    args.push_back("--benchmark_enable_random_interleaving=true");
  }

  std::vector<char*> argvs;
  for (std::string& arg : args) argvs.push_back(arg.data());
  int count = int(argvs.size());
  benchmark::Initialize(&count, argvs.data());
  if (benchmark::ReportUnrecognizedArguments(count, argvs.data())) return 2;

  const tvk::bench::BenchData data(dataDir);
  tvk::bench::RegisterLineBenchmarks();
  tvk::bench::RegisterListFileBenchmarks(data);
  tvk::bench::RegisterStoreBenchmarks(data);
  tvk::bench::RegisterMergeBenchmarks(data);
  tvk::bench::RegisterScreenBenchmarks(data);
  tvk::bench::RegisterSearchBenchmarks(data);
  tvk::bench::RegisterFilterBenchmarks(data);
  tvk::bench::RegisterProcessBenchmarks(data, TVK_BINARY);

  tvk::bench::Figures figures;
  tvk::bench::RecordingReporter reporter(figures);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const std::string table = tvk::bench::ResultsTable(figures, data);
  std::printf("\n%s", table.c_str());
  if (!tableFile.empty()) {
    std::ofstream out(tableFile, std::ios::trunc);
    out << table;
  }
  return 0;
}
