#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace tvk::bench {

// The list sizes measured.
inline constexpr size_t kSmallList = 1'000;
inline constexpr size_t kLargeList = 100'000;
inline constexpr size_t kHugeList = 1'000'000;
// The day list beside each main list, and the one the link rebuild is measured with.
inline constexpr size_t kDayListTasks = 20;
inline constexpr size_t kRebuildDayTasks = 1'000;

// The generated todo directories under one root (kept between runs: the generator is
// deterministic, so files that exist are the files it would write).
//
//   <root>/tasks-<n>/todo.txt                  the main list of n tasks
//   <root>/tasks-<n>/exec/<today>.txt          its day list of 20 tasks
//   <root>/rebuild-<n>/todo.txt                a link to tasks-<n>/todo.txt
//   <root>/rebuild-<n>/exec/<today>.txt        a day list of 1,000 tasks of that main list
//   <root>/scratch/                            copies that benchmarks may write
class BenchData {
 public:
  // Generates whatever is missing and writes today's day lists. Stops the program with a
  // message when the root cannot be written.
  explicit BenchData(std::string root);

  const std::string& root() const { return root_; }
  std::string ListDir(size_t tasks) const;
  std::string RebuildDir(size_t tasks) const;
  std::string MainPath(size_t tasks) const { return ListDir(tasks) + "/todo.txt"; }
  // A fresh, empty folder under scratch/ for one benchmark.
  std::string FreshScratchDir(const std::string& name) const;
  // A todo directory under scratch/ holding copies of tasks-<n>'s two lists.
  std::string CopyOfListDir(size_t tasks, const std::string& name) const;

  // The day list path of `dir` for the start-up time the benchmarks use.
  std::string DayPath(const std::string& dir) const;
  std::chrono::system_clock::time_point startup() const { return startup_; }

 private:
  std::string root_;
  std::chrono::system_clock::time_point startup_;
};

// The size of a file in bytes, 0 when it cannot be read.
size_t FileSize(const std::string& path);

// Writes a whole file; stops the program with a message on failure.
void WriteFileOrDie(const std::string& path, const std::string& content);

}  // namespace tvk::bench
