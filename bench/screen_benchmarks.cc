// The program's screen on an in-memory terminal of 200x60: one full frame of both panes,
// and one key command end to end (x on a main task that has a twin on the day list: the
// change path, both saves and the next frame).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/benchmarks.h"
#include "cmd/tvk/ui.h"
#include "tovik/todos.h"
#include "tui/memory_screen.h"

namespace tvk::bench {
namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 60;

std::unique_ptr<UI> ScreenOver(tovik::Todos& todos) {
  auto ui = NewUI(todos, std::make_unique<tui::MemoryScreen>(kWidth, kHeight));
  ui->app().Draw();
  return ui;
}

void DrawFrame(benchmark::State& state, const BenchData* data, size_t tasks) {
  tovik::Todos todos(data->ListDir(tasks));
  if (tasks::Status loaded = todos.LoadLists(data->startup()); !loaded) {
    state.SkipWithError(loaded.error().message.c_str());
    return;
  }
  std::unique_ptr<UI> ui = ScreenOver(todos);
  for (auto _ : state) ui->app().Draw();
}

void CompleteKey(benchmark::State& state, const BenchData* data, size_t tasks) {
  const std::string dir = data->CopyOfListDir(tasks, Named("key_x", tasks));
  tovik::Todos todos(dir);
  if (tasks::Status loaded = todos.LoadLists(data->startup()); !loaded) {
    state.SkipWithError(loaded.error().message.c_str());
    return;
  }
  std::unique_ptr<UI> ui = ScreenOver(todos);
  // A main task in the middle of the list that has a twin.
  int row = -1;
  for (size_t i = todos.List(tovik::Side::Main).size() / 2;
       i < todos.List(tovik::Side::Main).size() && row < 0; ++i) {
    if (todos.Links(tovik::Side::Main).contains(todos.List(tovik::Side::Main)[i]->ID)) row = int(i);
  }
  for (size_t i = 0; i < todos.List(tovik::Side::Main).size() && row < 0; ++i) {
    if (todos.Links(tovik::Side::Main).contains(todos.List(tovik::Side::Main)[i]->ID)) row = int(i);
  }
  if (row < 0) {
    state.SkipWithError("no main task has a twin");
    return;
  }
  ui->pane(tovik::Side::Main).widget()->Select(row, 0);
  ui->app().Draw();
  const tui::KeyEvent x{tui::Key::Rune, U'x'};
  for (auto _ : state) {
    ui->app().Dispatch(x);
    ui->app().Draw();
  }
}

}  // namespace

void RegisterScreenBenchmarks(const BenchData& data) {
  for (size_t tasks : {kSmallList, kLargeList, kHugeList}) {
    benchmark::RegisterBenchmark(Named("draw", tasks).c_str(), DrawFrame, &data, tasks);
    benchmark::RegisterBenchmark(Named("key_x", tasks).c_str(), CompleteKey, &data, tasks);
  }
}

}  // namespace tvk::bench
