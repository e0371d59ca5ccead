// Search over a whole list for a text that no task holds (the slowest search there is),
// beside its floor: the file's lines, lower-cased byte by byte in ASCII and looked through
// with memmem.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <string>

#include "bench/benchmarks.h"
#include "bench/floors.h"
#include "tasks/list_file.h"
#include "tovik/task_search.h"

namespace tvk::bench {
namespace {

constexpr std::string_view kAbsent = "no task holds this";

void SearchFloor(benchmark::State& state, std::string path) {
  const SplitFile file = ReadAndSplitFloor(path);
  std::string lowered;
  for (auto _ : state) {
    size_t found = 0;
    for (std::string_view line : file.lines) {
      lowered.resize(line.size());
      for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        lowered[i] = c >= 'A' && c <= 'Z' ? char(c + 32) : c;
      }
      found += memmem(lowered.data(), lowered.size(), kAbsent.data(), kAbsent.size()) != nullptr;
    }
    benchmark::DoNotOptimize(found);
  }
}

void Search(benchmark::State& state, std::string path) {
  tasks::Result<tasks::ListFile> read = tasks::ReadListFile(path);
  if (!read) {
    state.SkipWithError(read.error().message.c_str());
    return;
  }
  const tasks::TodoTaskList& list = read->list;
  for (auto _ : state) {
    tovik::TaskSearch search(kAbsent);
    auto found = search.Next(list, -1);
    benchmark::DoNotOptimize(found);
  }
}

}  // namespace

void RegisterSearchBenchmarks(const BenchData& data) {
  for (size_t tasks : {kLargeList, kHugeList}) {
    const std::string main = data.MainPath(tasks);
    benchmark::RegisterBenchmark(Named("floor_search", tasks).c_str(), SearchFloor, main);
    benchmark::RegisterBenchmark(Named("search_none", tasks).c_str(), Search, main);
  }
}

}  // namespace tvk::bench
