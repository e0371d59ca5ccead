#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tvk::bench {

// Which clock a figure is read from. Work that waits for the disk (saves) is measured in
// real time; work that only computes is measured in CPU time (of its thread, or of all
// threads where the work is spread over several), which a machine shared with other work
// disturbs far less than the real time.
enum class Clock { kReal, kCpu };

// What the benchmarks measured, by benchmark name: the time per iteration of every
// repetition (real time, or the benchmark's own manual time, and CPU time) and its counters.
class Figures {
 public:
  void Add(const std::string& name, double realSeconds, double cpuSeconds,
           const benchmark::UserCounters& counters);

  // The fastest repetition: on a shared machine the least disturbed one is the best estimate
  // of the cost itself, for a figure and its floor alike.
  std::optional<double> Best(const std::string& name, Clock clock) const;
  // The least and the greatest value a counter took over the repetitions.
  std::optional<double> MinCounter(const std::string& name, const std::string& counter) const;
  std::optional<double> MaxCounter(const std::string& name, const std::string& counter) const;

 private:
  std::map<std::string, std::vector<double>> real_;
  std::map<std::string, std::vector<double>> cpu_;
  std::map<std::string, std::map<std::string, std::vector<double>>> counters_;

  const std::vector<double>* CounterValues(const std::string& name,
                                           const std::string& counter) const;
};

// Prints as the console reporter does and records every repetition into `figures`.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  explicit RecordingReporter(Figures& figures) : figures_(figures) {}
  void ReportRuns(const std::vector<Run>& runs) override;

 private:
  Figures& figures_;
};

}  // namespace tvk::bench
