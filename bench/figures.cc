/*
 * Collects benchmark timings during the run and boils them down afterwards. RecordingReporter
 * turns each finished repetition into seconds per iteration and hands it to Figures::Add, which
 * appends it under the benchmark's name. The queries then pick the least or greatest value, and
 * give nothing for a name or counter that was not recorded.
 */
#include "bench/figures.h"

#include <algorithm>

namespace tvk::bench {

void Figures::Add(const std::string& name, double realSeconds, double cpuSeconds,
                  const benchmark::UserCounters& counters) {
  real_[name].push_back(realSeconds);
  cpu_[name].push_back(cpuSeconds);
  for (const auto& [counter, value] : counters) counters_[name][counter].push_back(double(value));
}

std::optional<double> Figures::Best(const std::string& name, Clock clock) const {
  const auto& seconds = clock == Clock::kReal ? real_ : cpu_;
  auto found = seconds.find(name);
  if (found == seconds.end() || found->second.empty()) return std::nullopt;
  return *std::min_element(found->second.begin(), found->second.end());
}

// The pointer leads into the map's own vector, which a later Add may reallocate, so use it at
// once. It is null rather than pointing to an empty vector, so callers may dereference the minimum
// or maximum unchecked.
const std::vector<double>* Figures::CounterValues(const std::string& name,
                                                  const std::string& counter) const {
  auto found = counters_.find(name);
  if (found == counters_.end()) return nullptr;
  auto values = found->second.find(counter);
  if (values == found->second.end() || values->second.empty()) return nullptr;
  return &values->second;
}

std::optional<double> Figures::MinCounter(const std::string& name,
                                          const std::string& counter) const {
  const std::vector<double>* values = CounterValues(name, counter);
  if (values == nullptr) return std::nullopt;
  return *std::min_element(values->begin(), values->end());
}

std::optional<double> Figures::MaxCounter(const std::string& name,
                                          const std::string& counter) const {
  const std::vector<double>* values = CounterValues(name, counter);
  if (values == nullptr) return std::nullopt;
  return *std::max_element(values->begin(), values->end());
}

void RecordingReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    // Mean, median and similar summary rows would otherwise count as repetitions, and zero
    // iterations would divide by zero.
    if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
    const double iterations = double(run.iterations);
    // The accumulated times cover all iterations: 0.2 s over 50 gives 0.004 s. The function name
    // leaves out suffixes such as the repetition count, so lookups by registered name match.
    figures_.Add(run.run_name.function_name, run.real_accumulated_time / iterations,
                 run.cpu_accumulated_time / iterations, run.counters);
  }
  ConsoleReporter::ReportRuns(runs);
}

}  // namespace tvk::bench
