// Other writers at the same moment as the store's saves: another program renaming new
// versions over the list in a tight loop, and two stores (two tvk) saving the same list at
// once. Whatever the timing, no version of the list is lost: each is merged in by the store
// (at a look or at a save), kept as a conflict copy, or still the list at the end (or was
// replaced by its own writer).
//
// TVK_RENAME_ROUNDS and TVK_WRITER_ROUNDS set the number of outside versions and of saves
// per store (the long form is 1000 of each).

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/tasks/fault_child.h"
#include "tests/tovik/todos_fixture.h"

namespace tovik::testing {
namespace {

using fault_test::ChildProcess;

constexpr int kDefaultRenameRounds = 200;
constexpr int kDefaultWriterRounds = 300;

// The bytes of every file beside the list whose name starts with the list's name and
// ".conflict-".
std::vector<std::string> ConflictCopies(const std::string& listPath) {
  const std::filesystem::path list(listPath);
  const std::string prefix = list.filename().string() + ".conflict-";
  std::vector<std::string> copies;
  for (const auto& entry : std::filesystem::directory_iterator(list.parent_path())) {
    if (!entry.path().filename().string().starts_with(prefix)) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    copies.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return copies;
}

// ---- another program renaming versions over the list ----

std::string OutsideVersion(int n) {
  return "alpha\nbravo\noutside " + std::to_string(n) + "\n";
}

// The number of the outside version a list holds a task of, or 0.
int OutsideNumber(const tasks::TodoTaskList& list) {
  for (const auto& task : list) {
    if (task->Todo.starts_with("outside ")) return std::stoi(task->Todo.substr(8));
  }
  return 0;
}

class StoreRenameStorm : public TodosTest {};

// The other program writes each version to a file of its own and puts it in the list's
// place in one step. It exchanges rather than renames only to see what it replaced: when
// that is its own previous version, the loss of that version is its own doing, not the
// store's. For the list file it is the same as a rename.
TEST_F(StoreRenameStorm, EveryOutsideVersionIsMergedInOrKept) {
  Seed("alpha\nbravo\n", std::nullopt);
  Todos todos = LoadAndAge();
  const int rounds = fault_test::CountFromEnvironment("TVK_RENAME_ROUNDS", kDefaultRenameRounds);

  // The time one save takes here: the scale of the writer's pauses, so that its renames
  // land before, during and after the saves.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 10; ++i) (void)SetCompleted(todos, Side::Main, 1, i % 2 == 0);
  const auto saveTime = std::max(std::chrono::duration_cast<std::chrono::microseconds>(
                                     (std::chrono::steady_clock::now() - start) / 10),
                                 std::chrono::microseconds(50));

  std::vector<char> replacedByWriter(size_t(rounds) + 1, 0);
  std::atomic<bool> writerDone = false;
  std::string writerError;
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("random seed " + std::to_string(seed));
  std::thread writer([&] {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int64_t> pauseUs(0, 2 * saveTime.count());
    const std::string temp = JoinPath(dir_, "other-program.tmp");
    for (int n = 1; n <= rounds && writerError.empty(); ++n) {
      const std::string version = OutsideVersion(n);
      const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd < 0 || ::write(fd, version.data(), version.size()) != ssize_t(version.size())) {
        writerError = "write " + temp;
      }
      if (fd >= 0) ::close(fd);
      if (::syscall(SYS_renameat2, AT_FDCWD, temp.c_str(), AT_FDCWD, MainPath().c_str(),
                    RENAME_EXCHANGE) != 0) {
        writerError = "exchange: " + std::string(std::strerror(errno));
        break;
      }
      const std::optional<std::string> replaced = ReadFile(temp);
      if (n > 1 && replaced == OutsideVersion(n - 1)) replacedByWriter[size_t(n - 1)] = 1;
      ::unlink(temp.c_str());
      std::this_thread::sleep_for(std::chrono::microseconds(pauseUs(random)));
    }
    writerDone = true;
  });

  std::set<int> readIn;
  int saves = 0;
  bool completed = false;
  while (!writerDone) {
    completed = !completed;
    (void)SetCompleted(todos, Side::Main, 1, completed);
    ++saves;
    // A save that found a version merges it in, as a look does.
    readIn.insert(OutsideNumber(todos.List(Side::Main)));
    if (todos.CheckForChanges()) readIn.insert(OutsideNumber(todos.List(Side::Main)));
  }
  writer.join();
  ASSERT_EQ(writerError, "");
  if (todos.CheckForChanges()) readIn.insert(OutsideNumber(todos.List(Side::Main)));

  const std::vector<std::string> copies = ConflictCopies(MainPath());
  const std::set<std::string> kept(copies.begin(), copies.end());
  const std::optional<std::string> last = ReadFile(MainPath());
  int replaced = 0;
  int read = 0;
  int copied = 0;
  std::vector<int> lost;
  for (int n = 1; n <= rounds; ++n) {
    if (replacedByWriter[size_t(n)]) {
      ++replaced;
    } else if (readIn.contains(n) || last == OutsideVersion(n)) {
      ++read;
    } else if (kept.contains(OutsideVersion(n))) {
      ++copied;
    } else {
      lost.push_back(n);
    }
  }
  EXPECT_THAT(lost, ::testing::IsEmpty()) << "outside versions lost";
  // The log holds the kept copies, and no failure.
  for (const std::string& line : logs_) {
    EXPECT_THAT(line, ::testing::AnyOf(
                          ::testing::StartsWith("todo.txt was changed by another program"),
                          ::testing::HasSubstr(" changed here and by another program; theirs "
                                               "is kept as ")));
  }
  std::printf(
      "[ renames  ] %d versions written during %d saves: %d replaced by the writer itself, %d "
      "merged in, %d kept as copies, %zu lost\n",
      rounds, saves, replaced, read, copied, lost.size());
}

// ---- two stores saving the same list ----

// Records from a saving child: "added <text>" for each task whose save went through, the
// save errors, then kDone.
constexpr char kDone[] = "\ndone\n";

class StoreTwoWriters : public TodosTest {
 protected:
  // Adds tasks named after `name` one after the other, looking for other programs' changes
  // now and then as the program's ticker does; reports each task whose save went through.
  int AddTasks(int fd, const std::string& name, int rounds, const int start[2]) {
    SetLogSinkForTesting({});
    ::close(start[1]);
    char go = 0;
    if (::read(start[0], &go, 1) < 0) return 4;
    Todos todos(dir_);
    if (!todos.LoadLists(kStartup).ok()) return 3;
    std::string failures;
    CollectEvents(todos, [&](const StoreEvent& event) {
      if (event.kind == StoreEvent::Kind::SaveFailed) failures += event.message + "\n";
    });
    // A pause after each change, as between keys, lets the other store have its turn.
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> pauseUs(0, 1000);
    for (int i = 1; i <= rounds; ++i) {
      std::this_thread::sleep_for(std::chrono::microseconds(pauseUs(random)));
      const std::string text = name + std::to_string(i);
      if (todos.AddTask(Side::Main, text).ok()) {
        const std::string record = "added " + text + "\n";
        fault_test::Report(fd, record.data(), record.size());
      }
      if (i % 3 == 0) (void)todos.CheckForChanges();
    }
    if (!failures.empty())
      fault_test::Report(fd, ("failed: " + failures).data(), failures.size() + 8);
    fault_test::Report(fd, kDone, sizeof kDone - 1);
    return 0;
  }
};

TEST_F(StoreTwoWriters, EveryTaskEitherAddedIsInTheListOrACopy) {
  Seed("base one\nbase two\n", std::nullopt);
  (void)DayPath();  // the day list's directory, made beforehand as by an earlier run
  const int rounds = fault_test::CountFromEnvironment("TVK_WRITER_ROUNDS", kDefaultWriterRounds);

  int start[2];
  ASSERT_EQ(::pipe2(start, O_CLOEXEC), 0);
  std::vector<std::unique_ptr<ChildProcess>> children;
  for (const char* name : {"A", "B"}) {
    children.push_back(std::make_unique<ChildProcess>(
        [&, name](int fd) { return AddTasks(fd, name, rounds, start); }));
    ASSERT_TRUE(children.back()->started());
  }
  ::close(start[0]);
  ::close(start[1]);  // both go at once

  std::set<std::string> added;
  for (auto& child : children) {
    const std::string reports = child->ReadAll(60s);
    ASSERT_TRUE(reports.ends_with(kDone)) << reports;
    EXPECT_EQ(reports.find("failed: "), std::string::npos) << reports;
    std::istringstream lines(reports);
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("added ")) added.insert(line.substr(6));
    }
    const std::optional<int> status = child->Wait(10s);
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  }
  ASSERT_EQ(added.size(), size_t(2 * rounds));

  std::vector<std::string> files = ConflictCopies(MainPath());
  const size_t copies = files.size();
  files.push_back(ReadFile(MainPath()).value_or(""));
  std::vector<std::string> lost;
  for (const std::string& text : added) {
    bool found = false;
    for (const std::string& file : files) {
      found = found || ("\n" + file).find("\n" + text + "\n") != std::string::npos;
    }
    if (!found) lost.push_back(text);
  }
  EXPECT_THAT(lost, ::testing::IsEmpty()) << "tasks in no file";
  std::printf("[ writers  ] 2 stores, %d saves each: %zu conflict copies, %zu tasks lost\n", rounds,
              copies, lost.size());
}

}  // namespace
}  // namespace tovik::testing
