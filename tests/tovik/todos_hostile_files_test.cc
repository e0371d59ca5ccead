// Files that are not what a list should be, and names that are traps: a pipe or a device in
// a list's place (at start-up and while the store runs), a conflict copy's name planted as
// a link out of the todo directory, another run's save under way at start-up, and file
// names with control characters in them, which messages show escaped.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tasks/file_replace.h"
#include "tests/tasks/fault_child.h"
#include "tests/tovik/todos_fixture.h"

namespace tovik::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using Kind = StoreEvent::Kind;

// Runs a part of the test in a child, so that a call that blocks on a pipe fails the test
// in time instead of hanging it.
std::string InChild(const std::function<std::string()>& body) {
  return fault_test::RunInChild(body, std::chrono::seconds(10));
}

class HostileFilesTest : public TodosTest {
 protected:
  // The store's events as "Kind: message".
  std::vector<std::string> events_;
  void Watch(Todos& todos) {
    CollectEvents(todos, [this](const StoreEvent& e) {
      static constexpr const char* kNames[] = {"Saved",   "SaveFailed", "Conflict", "Reloaded",
                                               "ReloadFailed", "Refused", "Notice", "SaveWaits"};
      events_.push_back(std::string(kNames[int(e.kind)]) + ": " + e.message);
    });
  }
};

TEST_F(HostileFilesTest, APipeOrADeviceAsAListStopsTheLoadWithWhatItIs) {
  struct Case {
    const char* name;
    bool main;
    std::function<void(const std::string& path)> plant;
    const char* what;
  };
  const std::vector<Case> cases = {
      {"main list a FIFO", true, [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, "a FIFO"},
      {"day list a FIFO", false, [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, "a FIFO"},
      {"main list a link to /dev/urandom", true,
       [](const std::string& p) { ::symlink("/dev/urandom", p.c_str()); }, "a character device"},
      {"day list a link to /dev/zero", false,
       [](const std::string& p) { ::symlink("/dev/zero", p.c_str()); }, "a character device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(MainPath());
    std::filesystem::remove(DayPath());
    Seed("alpha\n", "alpha\n");
    const std::string path = c.main ? MainPath() : DayPath();
    std::filesystem::remove(path);
    c.plant(path);
    const std::string expected = std::string(c.main ? "reading main list: " : "") + path + " is " +
                                 c.what + ", not a regular file";
    EXPECT_EQ(InChild([&] {
                Todos todos(dir_);
                tasks::Status loaded = todos.LoadLists(kStartup);
                return loaded.ok() ? std::string("loaded") : loaded.error().message;
              }),
              expected);
  }
}

// While the store runs: a pipe renamed over the list is told once, not read, and nothing
// is written into it; a regular file in its place again is read.
TEST_F(HostileFilesTest, APipeInTheListsPlaceIsToldAndNeitherReadNorWritten) {
  Seed("alpha\nbravo\n", std::nullopt);
  const std::string transcript = InChild([&] {
    Todos todos(dir_);
    Watch(todos);
    if (!todos.LoadLists(kStartup).ok()) return std::string("not loaded");
    const std::string fifo = JoinPath(dir_, "pipe");
    ::mkfifo(fifo.c_str(), 0600);
    std::rename(fifo.c_str(), MainPath().c_str());
    std::string out = todos.CheckForChanges() ? "reloaded\n" : "not reloaded\n";
    out += todos.CheckForChanges() ? "reloaded\n" : "not reloaded\n";
    (void)SetCompleted(todos, Side::Main, 1, true);
    struct stat info {};
    ::lstat(MainPath().c_str(), &info);
    out += S_ISFIFO(info.st_mode) ? "still a FIFO\n" : "replaced\n";
    ::unlink(MainPath().c_str());
    std::ofstream(MainPath()) << "charlie\n";
    out += todos.CheckForChanges() ? "reloaded\n" : "not reloaded\n";
    for (const std::string& e : events_) out += e + "\n";
    out += ReadFile(MainPath()).value_or("(none)");
    return out;
  });
  const std::string notRegular = MainPath() + " is a FIFO, not a regular file";
  EXPECT_EQ(transcript,
            "not reloaded\nnot reloaded\nstill a FIFO\nreloaded\n"
            "ReloadFailed: not reloaded: " +
                notRegular + "\n" +
                // The tick is refused whole: nothing is written into the pipe, and nothing
                // waits; the version in the pipe's place is then read as it is.
                "Refused: not saved: mend it first: " + notRegular + "; nothing changed\n" +
                "Reloaded: todo.txt changed by another program: 1 task added, 2 removed\n" +
                "charlie\n");
}

// A name the conflict copy would take, planted beforehand as a link out of the todo
// directory, dangling or not: passed over, and nothing is written outside.
TEST_F(HostileFilesTest, AConflictCopysNamePlantedAsALinkIsPassedOver) {
  Seed("alpha\n", std::nullopt);
  Todos todos = LoadAndAge();
  Watch(todos);
  const std::string outside = JoinPath(dir_, "outside");
  std::filesystem::create_directory(outside);
  WriteFile(JoinPath(outside, "theirs"), "untouched\n");
  // Every second the save could fall in from now on.
  const std::time_t now = std::time(nullptr);
  std::vector<std::string> planted;
  for (std::time_t t = now; t <= now + 5; ++t) {
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string name = MainPath() + ".conflict-" + stamp;
    ASSERT_EQ(::symlink(JoinPath(outside, std::string("dangling-") + stamp).c_str(), name.c_str()),
              0);
    ASSERT_EQ(::symlink(JoinPath(outside, "theirs").c_str(), (name + "-2").c_str()), 0);
    planted.push_back(name);
  }
  // Another program changes the task that the store then completes: a conflict.
  WriteFile(MainPath() + ".other", "(A) alpha\nbravo\n");
  ASSERT_EQ(std::rename((MainPath() + ".other").c_str(), MainPath().c_str()), 0);

  (void)SetCompleted(todos, Side::Main, 1, true);

  EXPECT_EQ(ReadFile(MainPath()), "x alpha\nbravo\n");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(outside)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_THAT(names, ElementsAre("theirs"));
  EXPECT_EQ(ReadFile(JoinPath(outside, "theirs")), "untouched\n");
  ASSERT_EQ(events_.size(), 3u);
  ASSERT_THAT(events_[1], StartsWith("Conflict: "));
  const std::string copy = events_[1].substr(events_[1].rfind(' ') + 1);
  EXPECT_TRUE(copy.ends_with("-3")) << events_[1];
  EXPECT_EQ(ReadFile(JoinPath(dir_, copy)), "(A) alpha\nbravo\n");
}

// Another run's save under way when this run starts: its temporary file stays; a stale
// one goes.
TEST_F(HostileFilesTest, StartUpRemovesOnlyTemporaryFilesNoSaveHolds) {
  Seed("alpha\n", std::nullopt);
  const std::string inUse = JoinPath(dir_, ".todo.txt.tvk-tmp-InUse1");
  const std::string stale = JoinPath(dir_, ".todo.txt.tvk-tmp-Stale1");
  WriteFile(inUse, "alpha\nbeing saved\n");
  WriteFile(stale, "alpha\nkilled\n");
  const int held = ::open(inUse.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  Todos todos = LoadAndAge();
  EXPECT_TRUE(std::filesystem::exists(inUse));
  EXPECT_FALSE(std::filesystem::exists(stale));
  ::close(held);
}

// Names with control characters: the store's messages and the log show them escaped.
TEST_F(HostileFilesTest, ControlCharactersInFileNamesReachNoMessageRaw) {
  const std::string odd = JoinPath(dir_,
                                   "odd\x1b[2J\xc2\x9b"
                                   "dir");
  const std::string shown = dir_ + "/odd\\x1b[2J\\u009bdir";
  std::filesystem::create_directories(odd + "/exec");
  // A line too long to read is what still stops a load.
  WriteFile(odd + "/todo.txt", "alpha\n" + std::string(70000, 'w') + "\n");
  Todos broken(odd);
  tasks::Status loaded = broken.LoadLists(kStartup);
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error().message,
            "reading main list: " + shown + "/todo.txt:2: line too long (more than 65535 bytes)");

  WriteFile(odd + "/todo.txt", "alpha\n");
  Todos todos(odd);
  Watch(todos);
  ASSERT_TRUE(todos.LoadLists(kStartup).ok());
  (void)SetCompleted(todos, Side::Main, 1, true);
  EXPECT_THAT(events_, ElementsAre("Saved: " + shown + "/todo.txt"));
  for (const std::string& e : events_) {
    EXPECT_EQ(e.find('\x1b'), std::string::npos);
    EXPECT_EQ(e.find("\xc2\x9b"), std::string::npos);
  }
}

}  // namespace
}  // namespace tovik::testing
