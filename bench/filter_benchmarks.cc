// A pane shown through a filter (f) over a whole list, beside the search floor of the same
// run (bench/search_benchmarks.cc): the filter folds each line as / does, so the floor of a
// search is its floor too.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/benchmarks.h"
#include "cmd/tvk/list_pane.h"
#include "tasks/list_file.h"

namespace tvk::bench {
namespace {

// The slowest filter there is: a word no task holds, so every line is folded and looked
// through.
constexpr std::string_view kAbsent = "no task holds this";
// A filter as a user types it, with H on: a context, a project left out, a word.
constexpr std::string_view kMixed = "@phone -+Taxes call";

void Filter(benchmark::State& state, std::string path, std::string_view text, bool hide) {
  tasks::Result<tasks::ListFile> read = tasks::ReadListFile(path);
  if (!read) {
    state.SkipWithError(read.error().message.c_str());
    return;
  }
  const tasks::TodoTaskList& list = read->list;
  const tasks::Date today{2026, 12, 17};
  ListPane pane(tovik::Side::Main, " Main List ");
  pane.view().SetFilter(text);
  pane.view().SetHiding(hide);
  for (auto _ : state) {
    pane.Show(list, &today);
    benchmark::DoNotOptimize(pane.RowCount());
  }
  state.counters["shown"] = double(pane.RowCount());
}

}  // namespace

void RegisterFilterBenchmarks(const BenchData& data) {
  for (size_t tasks : {kLargeList, kHugeList}) {
    const std::string main = data.MainPath(tasks);
    benchmark::RegisterBenchmark(Named("filter_none", tasks).c_str(), Filter, main, kAbsent,
                                 false);
    benchmark::RegisterBenchmark(Named("filter_mixed", tasks).c_str(), Filter, main, kMixed, true);
  }
}

}  // namespace tvk::bench
