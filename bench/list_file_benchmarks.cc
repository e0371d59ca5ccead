// Loading and saving whole list files, each beside its floor: the file read and split, the
// file parsed into spans, and the same bytes written to a temporary file, synced and renamed.
#include <benchmark/benchmark.h>

#include "bench/benchmarks.h"
#include "bench/floors.h"
#include "tasks/list_file.h"
#include "tovik/todos.h"

namespace tvk::bench {
namespace {

// What a benchmark built in its timed loop is destroyed outside the timing: the program
// never frees its lists before it exits, and the floors are measured the same way.
template <typename T>
void DestroyUntimed(benchmark::State& state, T& value) {
  state.PauseTiming();
  T gone = std::move(value);
  (void)gone;
  state.ResumeTiming();
}

void ReadSplit(benchmark::State& state, std::string path) {
  for (auto _ : state) {
    SplitFile file = ReadAndSplitFloor(path);
    benchmark::DoNotOptimize(file.lines.data());
    DestroyUntimed(state, file);
  }
}

void SpanParse(benchmark::State& state, std::string path) {
  for (auto _ : state) {
    ParsedFile parsed = SpanParseFloor(path);
    benchmark::DoNotOptimize(parsed.tasks.data());
    DestroyUntimed(state, parsed);
  }
}

void ReadListFile(benchmark::State& state, std::string path) {
  for (auto _ : state) {
    auto read = tasks::ReadListFile(path);
    if (!read) {
      state.SkipWithError(read.error().message.c_str());
      break;
    }
    DestroyUntimed(state, read->list);
  }
}

void LoadLists(benchmark::State& state, const BenchData* data, size_t tasks) {
  const std::string dir = data->ListDir(tasks);
  for (auto _ : state) {
    tovik::Todos todos(dir);
    if (tasks::Status loaded = todos.LoadLists(data->startup()); !loaded) {
      state.SkipWithError(loaded.error().message.c_str());
      break;
    }
    DestroyUntimed(state, todos);
  }
}

void SaveTaskList(benchmark::State& state, const BenchData* data, size_t tasks) {
  auto read = tasks::ReadListFile(data->MainPath(tasks));
  if (!read) {
    state.SkipWithError(read.error().message.c_str());
    return;
  }
  const tasks::TodoTaskList& list = read->list;
  const std::string path = data->FreshScratchDir(Named("save", tasks)) + "/todo.txt";
  for (auto _ : state) {
    if (tasks::Status saved = tasks::SaveTaskList(list, path); !saved) {
      state.SkipWithError(saved.error().message.c_str());
      break;
    }
  }
}

void WriteFsyncRename(benchmark::State& state, std::string path, std::string content) {
  for (auto _ : state) {
    if (!WriteFsyncRenameFloor(path, content)) {
      state.SkipWithError("write, fsync or rename failed");
      break;
    }
  }
}

}  // namespace

void RegisterListFileBenchmarks(const BenchData& data) {
  for (size_t tasks : {kSmallList, kLargeList, kHugeList}) {
    const std::string main = data.MainPath(tasks);
    benchmark::RegisterBenchmark(Named("floor_read_split", tasks).c_str(), ReadSplit, main);
    benchmark::RegisterBenchmark(Named("floor_span_parse", tasks).c_str(), SpanParse, main)
        ->MeasureProcessCPUTime();
    // A large list is read by several threads: the CPU time is every thread's, and the
    // real time is what the user waits for.
    benchmark::RegisterBenchmark(Named("read_list_file", tasks).c_str(), ReadListFile, main)
        ->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark(Named("load_lists", tasks).c_str(), LoadLists, &data, tasks)
        ->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark(Named("save", tasks).c_str(), SaveTaskList, &data, tasks);
    const std::string floorDir = data.FreshScratchDir(Named("floor_save", tasks));
    benchmark::RegisterBenchmark(Named("floor_save", tasks).c_str(), WriteFsyncRename,
                                 floorDir + "/todo.txt", ReadWholeFile(main));
  }
  // The day lists, for the floors of the operations that write them.
  for (auto [name, dir] :
       {std::pair{Named("floor_save_day", kDayListTasks), data.ListDir(kLargeList)},
        std::pair{Named("floor_save_day", kRebuildDayTasks), data.RebuildDir(kHugeList)}}) {
    const std::string floorDir = data.FreshScratchDir(name);
    benchmark::RegisterBenchmark(name.c_str(), WriteFsyncRename, floorDir + "/day.txt",
                                 ReadWholeFile(data.DayPath(dir)));
  }
}

}  // namespace tvk::bench
