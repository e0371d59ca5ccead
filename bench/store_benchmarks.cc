// The link rebuild: a day list of 1,000 tasks over a main list with repeated texts. The
// rebuild is private to the store, so it is measured through CopyToDay, which appends one
// day task, rebuilds the links and writes the day list; the day list's save floor is
// measured beside it, and the difference is the rebuild (and the short scan of the day list).
//
// The archive: Archive on a fresh copy of the generated list (its completed tasks, 40% of
// them, go to a new done.txt, and todo.txt is saved without them), each round loaded anew
// outside the timing.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>

#include "bench/benchmarks.h"
#include "bench/floors.h"
#include "tovik/todos.h"

namespace tvk::bench {
namespace {

namespace fs = std::filesystem;

// A todo directory whose day list may be written: a copy of the day list, and the main list
// through a link (the benchmark never writes it, as every day task has its twin).
std::string WritableRebuildDir(const BenchData& data, size_t tasks) {
  const std::string dir = data.FreshScratchDir(Named("add_day_item", tasks));
  fs::create_symlink(data.MainPath(tasks), dir + "/todo.txt");
  fs::create_directories(dir + "/exec");
  fs::copy_file(data.DayPath(data.RebuildDir(tasks)), data.DayPath(dir));
  return dir;
}

void CopyToDay(benchmark::State& state, const BenchData* data, size_t tasks) {
  const std::string dir = WritableRebuildDir(*data, tasks);
  tovik::Todos todos(dir);
  if (tasks::Status loaded = todos.LoadLists(data->startup()); !loaded) {
    state.SkipWithError(loaded.error().message.c_str());
    return;
  }
  // Main tasks that are not on the day list yet, taken from all over the list.
  std::vector<int64_t> ids;
  const size_t step = std::max<size_t>(1, todos.List(tovik::Side::Main).size() / 1000);
  for (size_t i = 0; i < todos.List(tovik::Side::Main).size(); i += step) {
    const int64_t id = todos.List(tovik::Side::Main)[i]->ID;
    if (!todos.Links(tovik::Side::Main).contains(id)) ids.push_back(id);
  }
  size_t next = 0;
  for (auto _ : state) {
    auto added = todos.CopyToDay(ids[next++ % ids.size()]);
    state.PauseTiming();
    if (!added) {
      state.SkipWithError(added.error().message.c_str());
      break;
    }
    // Back to 1,000 day tasks for the next round.
    (void)todos.RemoveTask(tovik::Side::Day, *added);
    state.ResumeTiming();
  }
  if (todos.List(tovik::Side::Main).size() != tasks)
    state.SkipWithError("the main list was added to");
}

void Archive(benchmark::State& state, const BenchData* data, size_t tasks) {
  size_t archived = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<tovik::Todos> todos;
    {
      const std::string dir = data->FreshScratchDir(Named("archive", tasks));
      fs::copy_file(data->MainPath(tasks), dir + "/todo.txt");
      todos.emplace(dir);
      if (tasks::Status loaded = todos->LoadLists(data->startup()); !loaded) {
        state.SkipWithError(loaded.error().message.c_str());
        break;
      }
    }
    const size_t before = todos->List(tovik::Side::Main).size();
    state.ResumeTiming();
    tasks::Status done = todos->Archive();
    state.PauseTiming();
    if (!done) {
      state.SkipWithError(done.error().message.c_str());
      break;
    }
    archived = before - todos->List(tovik::Side::Main).size();
    todos.reset();  // a million records freed outside the timing
    state.ResumeTiming();
  }
  state.counters["archived"] = double(archived);
}

}  // namespace

void RegisterStoreBenchmarks(const BenchData& data) {
  for (size_t tasks : {kLargeList, kHugeList}) {
    benchmark::RegisterBenchmark(Named("add_day_item", tasks).c_str(), CopyToDay, &data, tasks);
  }
  for (size_t tasks : {kLargeList, kHugeList}) {
    // Each round loads the list anew (a second for a million tasks): a few rounds do.
    benchmark::RegisterBenchmark(Named("archive", tasks).c_str(), Archive, &data, tasks)
        ->Iterations(3);
  }
}

}  // namespace tvk::bench
