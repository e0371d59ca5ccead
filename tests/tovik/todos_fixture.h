#pragma once

// Shared ground for the store tests: a fresh todo directory per test, a fixed start-up
// time (so the day list's file name is known), captured log lines, and ways to tell which
// files an operation wrote.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tasks/task_change.h"
#include "tasks/task_list.h"
#include "tovik/locations.h"
#include "tovik/logger.h"
#include "tovik/todos.h"

namespace tovik::testing {

using namespace std::chrono_literals;

// Midday, so the local date is the same calendar day in nearly every time zone; the tests
// ask getDayPath for the name anyway.
inline const std::chrono::system_clock::time_point kStartup =
    std::chrono::sys_days{std::chrono::year{2024} / 6 / 10} + 12h;

// A modification time no write made: a file that still carries it was not written.
inline constexpr time_t kAgedSeconds = 978307200;  // 2001-01-01

inline std::string Describe(const tasks::Status& status) {
  return status.ok() ? "ok" : status.error().message;
}

inline std::vector<std::string> Texts(const tasks::TodoTaskList& list) {
  std::vector<std::string> texts;
  for (const auto& task : list) texts.push_back(task->Todo);
  return texts;
}

inline std::vector<int64_t> IDs(const tasks::TodoTaskList& list) {
  std::vector<int64_t> ids;
  for (const auto& task : list) ids.push_back(task->ID);
  return ids;
}

// The links by the definition: each day-list task in order against the main list from its
// start, for the first task with the same text (a missing twin would be appended; these
// callers expect none to be missing).
struct NestedScanLinks {
  LinkMap mainToDay;
  LinkMap dayToMain;
  std::vector<std::string> missing;  // day-list texts that found no twin
};

inline NestedScanLinks ScanLinks(const tasks::TodoTaskList& main, const tasks::TodoTaskList& day) {
  NestedScanLinks links;
  for (const auto& dayTask : day) {
    bool found = false;
    for (const auto& mainTask : main) {
      if (mainTask->Todo == dayTask->Todo) {
        links.mainToDay[mainTask->ID] = dayTask->ID;
        links.dayToMain[dayTask->ID] = mainTask->ID;
        found = true;
        break;
      }
    }
    if (!found) links.missing.push_back(dayTask->Todo);
  }
  return links;
}

// One command's change of a task through the store, as the keys make them: x, and e with a
// new description.
inline tasks::Status SetCompleted(Todos& todos, Side side, int64_t id, bool completed) {
  tasks::TaskChange change;
  change.completed = completed;
  return todos.ChangeTask(side, id, change);
}

inline tasks::Status SetText(Todos& todos, Side side, int64_t id, std::string text) {
  tasks::TaskChange change;
  change.todo = std::move(text);
  return todos.ChangeTask(side, id, change);
}

// Every event of every command the store tells, as they come.
inline void CollectEvents(Todos& todos, std::function<void(const StoreEvent&)> take) {
  todos.OnChange = [take = std::move(take)](const StoreChange& change) {
    for (const StoreEvent& event : change.events) take(event);
  };
}

class TodosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "todos_test.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = CleanPath(pattern);
    SetLogSinkForTesting([this](std::string_view line) { logs_.emplace_back(line); });
  }

  void TearDown() override {
    SetLogSinkForTesting({});
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string MainPath() const { return JoinPath(dir_, "todo.txt"); }
  // Resolving it creates the day directory, as loading does.
  std::string DayPath() const {
    auto path = getDayPath(dir_, kStartup);
    EXPECT_TRUE(path.ok()) << path.error().message;
    return path.ok() ? *path : std::string();
  }

  static void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
  }

  // The file's bytes, or nothing when it does not exist.
  static std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Marks existing files so that WasWritten tells a later write apart.
  static void Age(const std::string& path) {
    if (!std::filesystem::exists(path)) return;
    const timespec times[2] = {{kAgedSeconds, 0}, {kAgedSeconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
  }

  static bool WasWritten(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return false;
    return info.st_mtim.tv_sec != kAgedSeconds;
  }

  // Writes the two list files (an absent text leaves the file absent) and marks them.
  void Seed(std::optional<std::string_view> main, std::optional<std::string_view> day) {
    if (main) WriteFile(MainPath(), *main);
    if (day) WriteFile(DayPath(), *day);
    AgeFiles();
  }

  // A store over the test's directory, loaded, with its files marked afterwards so that
  // only the writes of the operation under test show.
  Todos LoadAndAge() {
    Todos todos(dir_);
    tasks::Status loaded = todos.LoadLists(kStartup);
    EXPECT_TRUE(loaded.ok()) << Describe(loaded);
    AgeFiles();
    logs_.clear();
    return todos;
  }

  void AgeFiles() {
    Age(MainPath());
    Age(DayPath());
  }

  // The store's links are the ones the nested scan gives for its current lists.
  static void ExpectLinksFollowNestedScan(const Todos& todos) {
    NestedScanLinks links = ScanLinks(todos.List(Side::Main), todos.List(Side::Day));
    EXPECT_THAT(links.missing, ::testing::IsEmpty());
    EXPECT_EQ(todos.Links(Side::Main), links.mainToDay);
    EXPECT_EQ(todos.Links(Side::Day), links.dayToMain);
  }

  std::string dir_;
  std::vector<std::string> logs_;
};

}  // namespace tovik::testing
