// Another program's change of the main list, taken in by the store: the save of a key command
// (ChangeTask completing or reopening a task) that finds a version on disk differing by one
// line from what the store last wrote, and merges it, beside the same save when nothing
// changed the file; the first such save after loading; the three-way merge itself on
// content in memory; and a look (CheckForChanges) that takes such a version in.
//
// Before each timed command, outside the timing, another program's version is written to a
// new file, synced, and renamed over todo.txt, as a sync tool or an editor puts it in place.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bench/benchmarks.h"
#include "bench/floors.h"
#include "tasks/list_file.h"
#include "tasks/list_lines.h"
#include "tasks/task_change.h"
#include "tasks/task_list_merge.h"
#include "tovik/todos.h"

extern char** environ;

namespace tvk::bench {
namespace {

using Clock = std::chrono::system_clock;

// The first merges after loading take most of their memory fresh from the kernel (about
// 10 µs a page on the machine of bench/README.md); later ones reuse what earlier ones freed.
// A store that merges now and then is in the second state, so the figures that stand for
// a merge in general come after this many untimed rounds. The first merge after loading is
// measured apart, in a process of its own.
constexpr int kWarmUpRounds = 8;

// The process's minor page faults so far: memory taken fresh from the kernel.
double MinorFaults() {
  struct rusage usage;
  return ::getrusage(RUSAGE_SELF, &usage) == 0 ? double(usage.ru_minflt) : 0;
}

// The minor page faults per round of the benchmark's loop, as the counter "faults".
void CountFaults(benchmark::State& state, double before) {
  state.counters["faults"] =
      benchmark::Counter(MinorFaults() - before, benchmark::Counter::kAvgIterations);
}

// Written and synced: what the other program leaves is on disk before the clock runs, so
// that its write-back never competes with the save being timed.
bool WriteSynced(const std::string& path, std::string_view content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0640);
  if (fd < 0) return false;
  bool ok = true;
  while (ok && !content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    ok = n > 0;
    if (ok) content.remove_prefix(size_t(n));
  }
  ok = ::fsync(fd) == 0 && ok;
  return ::close(fd) == 0 && ok;
}

// The other program's versions of one list file. Each round writes one to a new file in a
// folder of its own, synced, and renames it over the list, as an editor or a sync tool puts
// its version in place. (A link to a file kept for the next round would give the list a
// second name, and the store writes such a file in place instead of replacing it.)
class OtherProgram {
 public:
  OtherProgram(std::string listPath, std::string folder)
      : listPath_(std::move(listPath)), folder_(std::move(folder)) {}

  // Gives the version's number.
  int Prepare(std::string content) {
    versions_.push_back(std::move(content));
    return int(versions_.size() - 1);
  }

  bool Put(int version) {
    const std::string incoming = folder_ + "/incoming";
    return WriteSynced(incoming, versions_[size_t(version)]) &&
           ::rename(incoming.c_str(), listPath_.c_str()) == 0;
  }

 private:
  std::string listPath_;
  std::string folder_;
  std::vector<std::string> versions_;
};

// The line of the list file that holds the task at `index` (from 0), counting comment and
// blank lines.
size_t FileLineOf(const tasks::TodoTaskList& list, size_t index) {
  const std::vector<tasks::ListLine> lines = tasks::LinesOf(list);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].isTask && lines[i].task == index) return i;
  }
  return lines.size();
}

// The line at `number` (from 0), without its line end.
std::string_view LineAt(std::string_view content, size_t number) {
  const std::vector<std::string_view> lines = SplitLines(content);
  if (number >= lines.size()) return {};
  std::string_view line = lines[number];
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

// The content with line `number` (from 0) completed by the other program, as a phone or a
// second tvk would: "x " before it. Its line end stays.
std::string CompletedByThem(std::string_view content, size_t number) {
  const std::string_view line = LineAt(content, number);
  if (line.empty()) return std::string(content);
  const size_t start = size_t(line.data() - content.data());
  return std::string(content.substr(0, start)) + "x " + std::string(content.substr(start));
}

// Two open main tasks without a twin and without a priority: the one the key command
// changes, in the middle of the list, and the one the other program changes, halfway to the
// start. Neither change then reaches the day list, so that each command writes the main list
// only, merging or not.
struct Picked {
  size_t ours = 0;
  size_t theirs = 0;
  bool found = false;
};

Picked PickTasks(const tasks::TodoTaskList& list, const tovik::LinkMap& links) {
  auto from = [&](size_t start, size_t& at) {
    for (size_t i = start; i < list.size(); ++i) {
      const tasks::TodoTask& task = *list[i];
      if (!task.Completed && task.Priority.empty() && !links.contains(task.ID)) {
        at = i;
        return true;
      }
    }
    return false;
  };
  Picked picked;
  picked.found = from(list.size() / 2, picked.ours) && from(list.size() / 4, picked.theirs) &&
                 picked.theirs < picked.ours;
  return picked;
}

tasks::TaskChange Completion(bool completed) {
  tasks::TaskChange change;
  change.completed = completed;
  return change;
}

// A store over a todo folder whose key command completes and reopens one main task in turn,
// plainly or, when `merging`, each time after another program's one-line change was put in
// place. The other program completes and reopens a task of its own in turn, so that two
// prepared versions serve every round:
//
//   round  the store's base         put in place              the command writes
//   even   ours open, theirs open   theirs done               ours done, theirs done
//   odd    ours done, theirs done   ours done, theirs open    ours open, theirs open
//
// Completions are dated at a fixed time, so that each state is written with the same bytes.
class KeyRounds {
 public:
  KeyRounds(const std::string& dir, std::string otherFolder, bool merging)
      : todos_(dir), otherFolder_(std::move(otherFolder)), merging_(merging) {
    todos_.OnChange = [this](const tovik::StoreChange& change) {
      for (const tovik::StoreEvent& event : change.events) {
        if (event.kind == tovik::StoreEvent::Kind::Reloaded) {
          ++merges_;
        } else if (event.kind == tovik::StoreEvent::Kind::Saved) {
          ++saves_;
        } else if (failure_.empty()) {
          failure_ = event.message;
        }
      }
    };
  }
  KeyRounds(const KeyRounds&) = delete;
  KeyRounds& operator=(const KeyRounds&) = delete;

  // Loads the lists and makes the other program's versions; gives why that failed, or
  // nothing.
  std::optional<std::string> Start(Clock::time_point startup) {
    todos_.Now = [startup] { return startup; };
    if (tasks::Status loaded = todos_.LoadLists(startup); !loaded) return loaded.error().message;
    const tasks::TodoTaskList& main = todos_.List(tovik::Side::Main);
    const Picked picked = PickTasks(main, todos_.Links(tovik::Side::Main));
    if (!picked.found) return "no two open main tasks without a twin";
    ours_ = main[picked.ours]->ID;
    const std::string path = todos_.Path(tovik::Side::Main);
    other_.emplace(path, otherFolder_);

    // Once each way, plainly: the file then holds what the store writes in each state.
    if (!Command() || !Command()) return "the first plain rounds failed";
    if (merging_) {
      const size_t theirLine = FileLineOf(main, picked.theirs);
      const std::string open = ReadWholeFile(path);
      if (!Command()) return "the plain completion failed";
      const std::string done = ReadWholeFile(path);
      if (!Command()) return "the plain reopening failed";
      versions_[0] = other_->Prepare(CompletedByThem(open, theirLine));
      versions_[1] = other_->Prepare(done);
    }
    merges_ = 0;
    saves_ = 0;
    failure_.clear();
    return std::nullopt;
  }

  // The other program's part of a round (nothing when plain).
  bool Put() { return !merging_ || other_->Put(versions_[completing_ ? 0 : 1]); }
  // The key command's part.
  tasks::Status Command() {
    const tasks::Status done = todos_.ChangeTask(tovik::Side::Main, ours_, Completion(completing_));
    completing_ = !completing_;
    return done;
  }
  bool Round() { return Put() && Command().ok(); }

  // Gives what went wrong in the rounds since Start or the last Verify, or nothing: each
  // round must have written the list once, and merged once when merging.
  std::optional<std::string> Verify(int64_t rounds) {
    std::optional<std::string> wrong;
    if (!failure_.empty()) {
      wrong = "unexpected: " + failure_;
    } else if (merges_ != (merging_ ? rounds : 0)) {
      wrong = merging_ ? "a save did not merge" : "a plain save merged";
    } else if (saves_ != rounds) {
      wrong = "a round did not write the list once";
    }
    merges_ = 0;
    saves_ = 0;
    failure_.clear();
    return wrong;
  }

 private:
  tovik::Todos todos_;
  std::string otherFolder_;
  bool merging_;
  std::optional<OtherProgram> other_;
  int versions_[2] = {-1, -1};
  int64_t ours_ = 0;
  bool completing_ = true;
  int64_t merges_ = 0;
  int64_t saves_ = 0;
  std::string failure_;
};

// The key command's save after kWarmUpRounds untimed rounds.
void KeySave(benchmark::State& state, const BenchData* data, size_t tasks, bool merging) {
  const std::string name = Named(merging ? "key_save_merging" : "key_save_plain", tasks);
  KeyRounds rounds(data->CopyOfListDir(tasks, name), data->FreshScratchDir(name + "-other"),
                   merging);
  if (std::optional<std::string> failed = rounds.Start(data->startup())) {
    state.SkipWithError(failed->c_str());
    return;
  }
  for (int i = 0; i < kWarmUpRounds; ++i) {
    if (!rounds.Round()) {
      state.SkipWithError("an untimed round failed");
      return;
    }
  }
  if (std::optional<std::string> wrong = rounds.Verify(kWarmUpRounds)) {
    state.SkipWithError(wrong->c_str());
    return;
  }

  const double faults = MinorFaults();
  for (auto _ : state) {
    state.PauseTiming();
    const bool put = rounds.Put();
    state.ResumeTiming();
    if (!put) {
      state.SkipWithError("the other program's version could not be put in place");
      break;
    }
    if (tasks::Status saved = rounds.Command(); !saved) {
      state.SkipWithError(saved.error().message.c_str());
      break;
    }
  }
  CountFaults(state, faults);
  if (std::optional<std::string> wrong = rounds.Verify(int64_t(state.iterations()))) {
    state.SkipWithError(wrong->c_str());
  }
}

// What a process of its own measured, and how it told it: "<seconds> <page faults>".
struct Measured {
  double seconds = 0;
  double faults = 0;
};

// Runs this program again with `args` and reads what it measured; the error otherwise.
tasks::Result<Measured> MeasureInChild(const std::vector<std::string>& args) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return tasks::Error{"pipe failed"};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string said;
  char buffer[256];
  for (ssize_t n; spawned == 0 && (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
    said.append(buffer, size_t(n));
  }
  ::close(out[0]);
  if (spawned != 0) return tasks::Error{std::string("cannot run the child: ") + strerror(spawned)};
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return tasks::Error{"the child failed (its messages are above)"};
  }
  Measured measured;
  if (std::sscanf(said.c_str(), "%lf %lf", &measured.seconds, &measured.faults) != 2) {
    return tasks::Error{"the child said: " + said};
  }
  return measured;
}

constexpr const char* kFirstMergeFlag = "--first-merge";

// The first merging save after loading, in a process of its own (this program, run with
// kFirstMergeFlag): a process that has merged before, or has run other benchmarks, takes
// much of the memory from what it freed, which a store that has just loaded its lists
// cannot.
void FirstMerge(benchmark::State& state, const BenchData* data, size_t tasks) {
  const std::string name = Named("key_save_first_merge", tasks);
  const auto startup = data->startup().time_since_epoch().count();
  for (auto _ : state) {
    auto measured =
        MeasureInChild({"tvk_bench", kFirstMergeFlag, data->CopyOfListDir(tasks, name),
                        data->FreshScratchDir(name + "-other"), std::to_string(startup)});
    if (!measured) {
      state.SkipWithError(measured.error().message.c_str());
      break;
    }
    state.SetIterationTime(measured->seconds);
    state.counters["faults"] = measured->faults;
  }
}

// MergeTaskLists on content in memory: the base as read, ours with one task completed, and
// theirs with another task completed. Each result is freed after the next merge, as the
// store holds a merged list until the next one, and the timed merges follow kWarmUpRounds
// untimed ones.
void Merge(benchmark::State& state, const BenchData* data, size_t tasks) {
  const std::string path = data->MainPath(tasks);
  auto read = tasks::ReadListFile(path);
  if (!read) {
    state.SkipWithError(read.error().message.c_str());
    return;
  }
  const tasks::TodoTaskList& base = read->list;
  const Picked picked = PickTasks(base, {});
  if (!picked.found) {
    state.SkipWithError("no two open tasks");
    return;
  }
  tasks::TodoTaskList ours = base;
  auto done = std::make_shared<tasks::TodoTask>(*base[picked.ours]);
  (void)tasks::ApplyChange(Completion(true), *done);
  ours.tasks()[picked.ours] = std::move(done);
  const std::string theirs = CompletedByThem(ReadWholeFile(path), FileLineOf(base, picked.theirs));
  const int64_t firstNewID = base.MaxID() + 1;
  auto merge = [&] {
    int64_t nextID = firstNewID;
    return tasks::MergeTaskLists(base, ours, theirs, path, nextID);
  };

  tasks::TaskListMerge previous;
  for (int i = 0; i < kWarmUpRounds; ++i) {
    auto merged = merge();
    if (!merged) {
      state.SkipWithError(merged.error().message.c_str());
      return;
    }
    std::swap(previous, merged.value());
  }
  const double faults = MinorFaults();
  for (auto _ : state) {
    auto merged = merge();
    // The merged list as the store takes it: ours, with the merge's stretches in place.
    const size_t size = merged ? tasks::MergedList(*merged, ours).size() : 0;
    state.PauseTiming();
    if (!merged || merged->changed.size() != 1 || !merged->conflicts.empty() ||
        size != base.size()) {
      state.SkipWithError(merged ? "the merge did not take one changed task"
                                 : merged.error().message.c_str());
      break;
    }
    std::swap(previous, merged.value());
    { auto gone = std::move(merged); }
    state.ResumeTiming();
  }
  CountFaults(state, faults);
}

// CheckForChanges finding another program's version that differs by one line from the
// store's, and taking it (nothing of ours is missing from it, so nothing is written). The
// other program completes and reopens its task in turn. The timed looks follow
// kWarmUpRounds untimed ones.
void Look(benchmark::State& state, const BenchData* data, size_t tasks) {
  const std::string name = Named("look_merging", tasks);
  tovik::Todos todos(data->CopyOfListDir(tasks, name));
  int64_t merges = 0;
  std::string failure;
  todos.OnChange = [&](const tovik::StoreChange& change) {
    for (const tovik::StoreEvent& event : change.events) {
      if (event.kind == tovik::StoreEvent::Kind::Reloaded) {
        ++merges;
      } else if (failure.empty()) {
        failure = event.message;
      }
    }
  };
  if (tasks::Status loaded = todos.LoadLists(data->startup()); !loaded) {
    state.SkipWithError(loaded.error().message.c_str());
    return;
  }
  const tasks::TodoTaskList& main = todos.List(tovik::Side::Main);
  const Picked picked = PickTasks(main, todos.Links(tovik::Side::Main));
  if (!picked.found) {
    state.SkipWithError("no open main task without a twin");
    return;
  }
  const std::string path = todos.Path(tovik::Side::Main);
  const std::string open = ReadWholeFile(path);
  OtherProgram other(path, data->FreshScratchDir(name + "-other"));
  const int versions[2] = {other.Prepare(CompletedByThem(open, FileLineOf(main, picked.theirs))),
                           other.Prepare(open)};

  size_t round = 0;
  for (; round < kWarmUpRounds; ++round) {
    if (!other.Put(versions[round % 2]) || !todos.CheckForChanges()) {
      state.SkipWithError("an untimed look failed");
      return;
    }
  }
  merges = 0;
  failure.clear();

  const double faults = MinorFaults();
  for (auto _ : state) {
    state.PauseTiming();
    const bool put = other.Put(versions[round++ % 2]);
    state.ResumeTiming();
    if (!put) {
      state.SkipWithError("the other program's version could not be put in place");
      break;
    }
    if (!todos.CheckForChanges()) {
      state.SkipWithError("the look took nothing");
      break;
    }
  }
  CountFaults(state, faults);
  if (!failure.empty()) {
    state.SkipWithError(("unexpected: " + failure).c_str());
  } else if (merges != int64_t(state.iterations())) {
    state.SkipWithError("a look did not merge");
  }
}

}  // namespace

std::optional<int> RunChildMeasurement(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], kFirstMergeFlag) != 0) return std::nullopt;
  if (argc != 5) {
    std::fprintf(stderr, "usage: tvk_bench %s DIR OTHER_FOLDER STARTUP\n", kFirstMergeFlag);
    return 2;
  }
  const Clock::time_point startup{Clock::duration(std::stoll(argv[4]))};
  KeyRounds rounds(argv[2], argv[3], true);
  if (std::optional<std::string> failed = rounds.Start(startup)) {
    std::fprintf(stderr, "tvk_bench: %s\n", failed->c_str());
    return 1;
  }
  if (!rounds.Put()) {
    std::fprintf(stderr, "tvk_bench: the other program's version could not be put in place\n");
    return 1;
  }
  const double faults = MinorFaults();
  const auto start = std::chrono::steady_clock::now();
  const tasks::Status saved = rounds.Command();
  const auto end = std::chrono::steady_clock::now();
  const double faulted = MinorFaults() - faults;
  if (!saved) {
    std::fprintf(stderr, "tvk_bench: %s\n", saved.error().message.c_str());
    return 1;
  }
  if (std::optional<std::string> wrong = rounds.Verify(1)) {
    std::fprintf(stderr, "tvk_bench: %s\n", wrong->c_str());
    return 1;
  }
  std::printf("%.9f %.0f\n", std::chrono::duration<double>(end - start).count(), faulted);
  return 0;
}

void RegisterMergeBenchmarks(const BenchData& data) {
  const size_t tasks = kLargeList;
  benchmark::RegisterBenchmark(Named("key_save_plain", tasks).c_str(), KeySave, &data, tasks,
                               false);
  benchmark::RegisterBenchmark(Named("key_save_merging", tasks).c_str(), KeySave, &data, tasks,
                               true);
  benchmark::RegisterBenchmark(Named("key_save_first_merge", tasks).c_str(), FirstMerge, &data,
                               tasks)
      ->UseManualTime()
      ->Iterations(1);
  benchmark::RegisterBenchmark(Named("merge_lists", tasks).c_str(), Merge, &data, tasks);
  benchmark::RegisterBenchmark(Named("look_merging", tasks).c_str(), Look, &data, tasks);
}

}  // namespace tvk::bench
