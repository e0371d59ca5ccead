#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "bench/bench_data.h"

namespace tvk::bench {

// Benchmark names: "<what>/<tasks>", e.g. "save/100000". The results table finds figures
// and their floors by these names.
inline std::string Named(std::string_view what, size_t tasks) {
  return std::string(what) + "/" + std::to_string(tasks);
}

// Each registers its benchmarks with Google Benchmark; `data` must outlive the run.
void RegisterLineBenchmarks();
void RegisterListFileBenchmarks(const BenchData& data);
void RegisterStoreBenchmarks(const BenchData& data);
void RegisterMergeBenchmarks(const BenchData& data);
// A measurement that runs in a process of its own: this program run again with the flag it
// registers. Gives the exit code when the arguments ask for one, else nothing.
std::optional<int> RunChildMeasurement(int argc, char** argv);
void RegisterScreenBenchmarks(const BenchData& data);
void RegisterSearchBenchmarks(const BenchData& data);
// The pane shown through a filter; its floor is the search floor.
void RegisterFilterBenchmarks(const BenchData& data);
// Starts the real program in a pseudo-terminal; `program` is the path of tvk.
void RegisterProcessBenchmarks(const BenchData& data, const std::string& program);

// The two lines the decoder is measured on.
std::string TypicalLine();
std::string LongLine();

}  // namespace tvk::bench
