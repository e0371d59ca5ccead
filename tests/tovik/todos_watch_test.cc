// Other programs' changes to the list files: what the store reloads and what it waits for,
// a version that does not read, a change of ours still waiting for the disk, and the copy
// kept before writing over a version the store has not seen.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/tovik/todos_fixture.h"

namespace tovik::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using ::testing::StartsWith;
using Kind = StoreEvent::Kind;

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Saved:
      return "Saved";
    case Kind::SaveFailed:
      return "SaveFailed";
    case Kind::Conflict:
      return "Conflict";
    case Kind::Reloaded:
      return "Reloaded";
    case Kind::ReloadFailed:
      return "ReloadFailed";
    case Kind::Refused:
      return "Refused";
    case Kind::Notice:
      return "Notice";
  }
  return "?";
}

struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info;
}

int64_t CtimeNs(const struct stat& info) {
  return int64_t(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec;
}

// ---- ways another program changes a file ----

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << path;
}

void AppendTo(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  ::close(fd);
}

// The way editors and sync tools save: a new file renamed over the old one.
void ReplaceByRename(const std::string& path, const std::string& bytes) {
  const std::string temp = path + ".other-program";
  WriteBytes(temp, bytes);
  ASSERT_EQ(std::rename(temp.c_str(), path.c_str()), 0) << path;
}

// Rewrites the file where it is with bytes of the same length and puts its modification
// time back: only the status change time tells.
void RewriteKeepingTimes(const std::string& path, const std::string& bytes) {
  const struct stat before = StatOf(path);
  ASSERT_EQ(int64_t(bytes.size()), int64_t(before.st_size)) << "not the same size";
  WriteBytes(path, bytes);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

class WatchTest : public TodosTest {
 protected:
  // A store over the seeded files that tells this test of everything happening to them.
  Todos Load() {
    Todos todos(dir_);
    CollectEvents(todos, [this](const StoreEvent& event) { events_.push_back(event); });
    tasks::Status loaded = todos.LoadLists(kStartup);
    EXPECT_TRUE(loaded.ok()) << Describe(loaded);
    return todos;
  }

  // The events since the last look as "Kind main|exec: message", forgetting them.
  std::vector<std::string> TakeEvents() {
    std::vector<std::string> lines;
    for (const StoreEvent& e : events_) {
      lines.push_back(std::string(KindName(e.kind)) +
                      (e.side == Side::Main ? " main: " : " exec: ") + e.message);
    }
    events_.clear();
    return lines;
  }

  // (Public: the table of changes below calls it.)
 public:
  // File systems stamp changes with a clock that moves in ticks of some milliseconds. A
  // test about a change that only the status change time shows waits here until that
  // clock has moved past the file's last change.
  void WaitForNextTimestamp(const std::string& path) {
    const int64_t last = CtimeNs(StatOf(path));
    const std::string probe = JoinPath(dir_, "clock-probe");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      WriteBytes(probe, "tick");
      if (CtimeNs(StatOf(probe)) > last) {
        std::filesystem::remove(probe);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "the file system clock did not move";
  }

 protected:
  // The conflict copies beside a list file, by name.
  static std::vector<std::string> ConflictCopies(const std::string& listPath) {
    const std::filesystem::path list(listPath);
    const std::string prefix = list.filename().string() + ".conflict-";
    std::vector<std::string> copies;
    for (const auto& entry : std::filesystem::directory_iterator(list.parent_path())) {
      if (entry.path().filename().string().starts_with(prefix)) {
        copies.push_back(entry.path().string());
      }
    }
    std::sort(copies.begin(), copies.end());
    return copies;
  }

  static std::string ConflictNotice(const std::string& path, const std::string& copy) {
    auto base = [](const std::string& p) { return p.substr(p.rfind('/') + 1); };
    return base(path) + " was changed by another program; its version is kept as " + base(copy);
  }

  std::vector<StoreEvent> events_;
};

constexpr const char* kBefore = "alpha\nbravo\ncharlie\n";

// ---- reloads ----

struct ReloadCase {
  const char* name;
  std::function<void(WatchTest&, const std::string& path)> change;
  std::string after;  // the file as the other program left it
  std::vector<std::string> texts;
};

void PrintTo(const ReloadCase& c, std::ostream* out) {
  *out << c.name;
}

class ReloadTest : public WatchTest, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(ReloadTest, ChangedFileIsReadAgainNumberedAnewAndNotWritten) {
  Seed(kBefore, std::nullopt);
  Todos todos = Load();
  // Writes of our own first: the store compares with what it wrote, not with what it read.
  ASSERT_TRUE(todos.AddTask(Side::Main, "delta").ok());
  ASSERT_TRUE(todos.RemoveTask(Side::Main, 2).ok());
  ASSERT_EQ(ReadFile(MainPath()), "alpha\ncharlie\ndelta\n");
  ASSERT_THAT(IDs(todos.List(Side::Main)), ElementsAre(1, 3, 4));
  TakeEvents();

  GetParam().change(*this, MainPath());
  const struct stat changed = StatOf(MainPath());

  EXPECT_TRUE(todos.CheckForChanges());
  EXPECT_EQ(Texts(todos.List(Side::Main)), GetParam().texts);
  std::vector<int64_t> numbered;
  for (size_t i = 1; i <= GetParam().texts.size(); ++i) numbered.push_back(int64_t(i));
  EXPECT_EQ(IDs(todos.List(Side::Main)), numbered);
  // The add and the removal could be undone before; no more.
  EXPECT_THAT(TakeEvents(), ElementsAre("Reloaded main: reloaded todo.txt"
                                        ": changed by another program; undo history cleared"));
  // Read, not written.
  EXPECT_EQ(ReadFile(MainPath()), GetParam().after);
  EXPECT_EQ(StatOf(MainPath()).st_ino, changed.st_ino);
  EXPECT_EQ(CtimeNs(StatOf(MainPath())), CtimeNs(changed));

  // Seen once: the next look finds nothing new.
  EXPECT_FALSE(todos.CheckForChanges());
  EXPECT_THAT(TakeEvents(), IsEmpty());

  // The next save builds on the reloaded version and keeps no copy of it.
  ASSERT_TRUE(todos.AddTask(Side::Main, "echo").ok());
  EXPECT_EQ(ReadFile(MainPath()), GetParam().after + "echo\n");
  EXPECT_THAT(ConflictCopies(MainPath()), IsEmpty());
  EXPECT_THAT(TakeEvents(), ElementsAre("Saved main: " + MainPath()));
}

INSTANTIATE_TEST_SUITE_P(Changes, ReloadTest,
                         ::testing::Values(ReloadCase{"Append",
                                                      [](WatchTest&, const std::string& path) {
                                                        AppendTo(path, "foxtrot\n");
                                                      },
                                                      "alpha\ncharlie\ndelta\nfoxtrot\n",
                                                      {"alpha", "charlie", "delta", "foxtrot"}},
                                           ReloadCase{"ReplaceByRename",
                                                      [](WatchTest&, const std::string& path) {
                                                        ReplaceByRename(path, "golf\nalpha\n");
                                                      },
                                                      "golf\nalpha\n",
                                                      {"golf", "alpha"}},
                                           ReloadCase{"DeleteAndRecreate",
                                                      [](WatchTest&, const std::string& path) {
                                                        ASSERT_EQ(::unlink(path.c_str()), 0);
                                                        WriteBytes(path, "hotel\n");
                                                      },
                                                      "hotel\n",
                                                      {"hotel"}},
                                           ReloadCase{"Truncate",
                                                      [](WatchTest&, const std::string& path) {
                                                        ASSERT_EQ(::truncate(path.c_str(), 6), 0);
                                                      },
                                                      "alpha\n",
                                                      {"alpha"}},
                                           ReloadCase{"SameSizeOldModificationTime",
                                                      [](WatchTest& test, const std::string& path) {
                                                        test.WaitForNextTimestamp(path);
                                                        RewriteKeepingTimes(
                                                            path, "alpha\ncharlie\nindia\n");
                                                      },
                                                      "alpha\ncharlie\nindia\n",
                                                      {"alpha", "charlie", "india"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WatchTest, ReloadRenumbersAndRelinksBothLists) {
  Seed(kBefore, "charlie\nalpha\n");
  Todos todos = Load();
  ASSERT_TRUE(todos.RemoveTask(Side::Main, 2).ok());
  ASSERT_THAT(IDs(todos.List(Side::Main)), ElementsAre(1, 3));
  ASSERT_EQ(todos.Links(Side::Day), (LinkMap{{1, 3}, {2, 1}}));

  ReplaceByRename(MainPath(), "charlie\nzulu\nalpha\n");
  ASSERT_TRUE(todos.CheckForChanges());
  EXPECT_THAT(IDs(todos.List(Side::Main)), ElementsAre(1, 2, 3));
  EXPECT_EQ(todos.Links(Side::Day), (LinkMap{{1, 1}, {2, 3}}));
  ExpectLinksFollowNestedScan(todos);

  // Both files at once; the new day list has a task that is on no main-list task, so the
  // relinking gives it a twin and writes the main list, over the version it has just read.
  ReplaceByRename(MainPath(), "zulu\nalpha\n");
  ReplaceByRename(DayPath(), "yankee\nzulu\n");
  TakeEvents();
  logs_.clear();
  ASSERT_TRUE(todos.CheckForChanges());
  EXPECT_EQ(Texts(todos.List(Side::Main)), (std::vector<std::string>{"zulu", "alpha", "yankee"}));
  EXPECT_THAT(IDs(todos.List(Side::Main)), ElementsAre(1, 2, 3));
  EXPECT_THAT(IDs(todos.List(Side::Day)), ElementsAre(1, 2));
  EXPECT_EQ(todos.Links(Side::Day), (LinkMap{{1, 3}, {2, 1}}));
  ExpectLinksFollowNestedScan(todos);
  EXPECT_THAT(
      logs_,
      ElementsAre(HasSubstr("error: exec list task \"yankee\" not found in main list; adding")));
  EXPECT_EQ(ReadFile(MainPath()), "zulu\nalpha\nyankee\n");
  EXPECT_EQ(ReadFile(DayPath()), "yankee\nzulu\n");
  EXPECT_THAT(ConflictCopies(MainPath()), IsEmpty());
  EXPECT_THAT(
      TakeEvents(),
      ElementsAre("Reloaded main: reloaded todo.txt: changed by another program",
                  "Reloaded exec: reloaded " + DayPath().substr(DayPath().rfind('/') + 1) +
                      ": changed by another program",
                  "Saved main: " + MainPath()));
}

TEST_F(WatchTest, NothingChangedNothingHappens) {
  Seed(kBefore, "alpha\n");
  Todos todos = Load();
  ASSERT_TRUE(todos.AddTask(Side::Day, "bravo").ok());
  AgeFiles();  // a touch: new times, the same bytes
  TakeEvents();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(todos.CheckForChanges());
  EXPECT_THAT(TakeEvents(), IsEmpty());
  EXPECT_FALSE(WasWritten(MainPath()));
  EXPECT_FALSE(WasWritten(DayPath()));
}

// A sync tool replacing a file may take it away for a moment. Until it is back the store
// keeps its lists, and does not bring the file back on its own.
TEST_F(WatchTest, MissingFileIsWaitedForNotTakenAsEmptied) {
  Seed(kBefore, "bravo\n");
  Todos todos = Load();
  TakeEvents();
  ASSERT_EQ(::unlink(MainPath().c_str()), 0);

  for (int i = 0; i < 3; ++i) EXPECT_FALSE(todos.CheckForChanges());
  EXPECT_EQ(Texts(todos.List(Side::Main)), (std::vector<std::string>{"alpha", "bravo", "charlie"}));
  EXPECT_EQ(todos.Links(Side::Day), (LinkMap{{1, 2}}));
  EXPECT_FALSE(std::filesystem::exists(MainPath()));
  EXPECT_THAT(TakeEvents(), IsEmpty());

  // Back with the same bytes: nothing to read again.
  WriteBytes(MainPath(), kBefore);
  EXPECT_FALSE(todos.CheckForChanges());
  EXPECT_THAT(TakeEvents(), IsEmpty());

  // Back with other bytes: read.
  ASSERT_EQ(::unlink(MainPath().c_str()), 0);
  EXPECT_FALSE(todos.CheckForChanges());
  WriteBytes(MainPath(), "bravo\nkilo\n");
  EXPECT_TRUE(todos.CheckForChanges());
  EXPECT_EQ(Texts(todos.List(Side::Main)), (std::vector<std::string>{"bravo", "kilo"}));
  EXPECT_EQ(todos.Links(Side::Day), (LinkMap{{1, 1}}));
  EXPECT_EQ(ReadFile(MainPath()), "bravo\nkilo\n");
}

// Where a file system stamps changes with a clock that moves in ticks (kernels without
// fine-grained stamps after a look), a same-sized rewrite in place right after the store
// wrote the file can leave every status field as the store saw it; it must still be seen.
TEST_F(WatchTest, SameSizedRewriteWithinOneClockTickIsSeen) {
  Seed(kBefore, std::nullopt);
  Todos todos = Load();
  (void)SetCompleted(todos, Side::Main, 1, true);
  RewriteKeepingTimes(MainPath(), "x alpha\nbravo\nkilo123\n");
  EXPECT_TRUE(todos.CheckForChanges());
  EXPECT_THAT(Texts(todos.List(Side::Main)), ElementsAre("alpha", "bravo", "kilo123"));

  // The same at a save: the other version is kept, not written over unseen.
  (void)SetCompleted(todos, Side::Main, 1, false);
  RewriteKeepingTimes(MainPath(), "alpha\nbravo\nlima456\n");
  (void)SetCompleted(todos, Side::Main, 2, true);
  auto copies = ConflictCopies(MainPath());
  ASSERT_THAT(copies, SizeIs(1));
  EXPECT_EQ(ReadFile(copies[0]), "alpha\nbravo\nlima456\n");
  EXPECT_EQ(ReadFile(MainPath()), "alpha\nx bravo\nkilo123\n");
}

// ---- a version that does not read ----

struct BrokenCase {
  const char* name;
  bool main;
};

void PrintTo(const BrokenCase& c, std::ostream* out) {
  *out << c.name;
}

class BrokenVersionTest : public WatchTest, public ::testing::WithParamInterface<BrokenCase> {
 protected:
  std::string Path() { return GetParam().main ? MainPath() : DayPath(); }
  const char* Side() const { return GetParam().main ? "main" : "exec"; }
  const tasks::TodoTaskList& List(const Todos& todos) const {
    return GetParam().main ? todos.List(Side::Main) : todos.List(Side::Day);
  }
  tasks::Result<int64_t> Add(Todos& todos, const std::string& text) {
    return GetParam().main ? todos.AddTask(Side::Main, text) : todos.AddTask(Side::Day, text);
  }
};

TEST_P(BrokenVersionTest, KeepsTheListsRefusesSavesUntilMended) {
  Seed(kBefore, "alpha\n");
  Todos todos = Load();
  TakeEvents();
  const std::string broken = "alpha\n# a note\nno such line " + std::string(70000, 'x') + "\n";
  ReplaceByRename(Path(), broken);

  EXPECT_FALSE(todos.CheckForChanges());
  const std::string where = Path() + ":3: ";
  EXPECT_THAT(TakeEvents(), ElementsAre(StartsWith(std::string("ReloadFailed ") + Side() +
                                                   ": not reloaded: " + where)));
  EXPECT_THAT(Texts(List(todos)),
              (GetParam().main ? std::vector<std::string>{"alpha", "bravo", "charlie"}
                               : std::vector<std::string>{"alpha"}));
  // Told once for one version.
  EXPECT_FALSE(todos.CheckForChanges());
  EXPECT_THAT(TakeEvents(), IsEmpty());

  // Nothing is written over it; the refusal names the file and the line.
  auto added = Add(todos, "lima");
  ASSERT_FALSE(added.ok());
  EXPECT_THAT(added.error().message, StartsWith("mend it first: " + where));
  // (A new day-list task gets its main-list twin first, which is saved.)
  EXPECT_THAT(TakeEvents(), Contains(StartsWith(std::string("SaveFailed ") + Side() +
                                                ": not saved: mend it first: " + where)));
  EXPECT_EQ(ReadFile(Path()), broken);
  EXPECT_THAT(ConflictCopies(Path()), IsEmpty());

  // Still broken after that, and told no more.
  EXPECT_FALSE(todos.CheckForChanges());
  EXPECT_THAT(TakeEvents(), IsEmpty());

  // Another broken version is told again, with its own line.
  ReplaceByRename(Path(), "alpha\n" + std::string(80000, 'y') + "\n");
  EXPECT_FALSE(todos.CheckForChanges());
  EXPECT_THAT(TakeEvents(), ElementsAre(StartsWith(std::string("ReloadFailed ") + Side() +
                                                   ": not reloaded: " + Path() + ":2: ")));

  // Mended: read again, and saves go on from the mended version without a copy.
  ReplaceByRename(Path(), "alpha\nmike\n");
  EXPECT_TRUE(todos.CheckForChanges());
  EXPECT_THAT(Texts(List(todos)), ElementsAre("alpha", "mike"));
  EXPECT_THAT(TakeEvents(),
              Contains(StartsWith(std::string("Reloaded ") + Side() + ": reloaded " +
                                  Path().substr(Path().rfind('/') + 1) +
                                  ": changed by another program")));
  ASSERT_TRUE(Add(todos, "november").ok());
  EXPECT_EQ(ReadFile(Path()), "alpha\nmike\nnovember\n");
  EXPECT_THAT(ConflictCopies(Path()), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Lists, BrokenVersionTest,
                         ::testing::Values(BrokenCase{"MainList", true},
                                           BrokenCase{"DayList", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- conflict copies ----

TEST_F(WatchTest, WriteAfterAnUnseenChangeKeepsTheOtherVersionByteForByte) {
  Seed(kBefore, std::nullopt);
  Todos todos = Load();
  TakeEvents();
  // Nothing has looked at the file since: the save is the first to find the change.
  const std::string theirs = "alpha\r\nbravo\ncharlie\n\n# theirs\nno line end";
  ReplaceByRename(MainPath(), theirs);

  (void)SetCompleted(todos, Side::Main, 2, true);

  auto copies = ConflictCopies(MainPath());
  ASSERT_THAT(copies, SizeIs(1));
  EXPECT_TRUE(std::regex_match(copies[0], std::regex(".*/todo\\.txt\\.conflict-\\d{8}-\\d{6}")))
      << copies[0];
  EXPECT_EQ(ReadFile(copies[0]), theirs);
  EXPECT_EQ(ReadFile(MainPath()), "alpha\nx bravo\ncharlie\n");
  EXPECT_THAT(TakeEvents(), ElementsAre("Conflict main: " + ConflictNotice(MainPath(), copies[0]),
                                        "Saved main: " + MainPath()));
  // The file is ours now: nothing to read again.
  EXPECT_FALSE(todos.CheckForChanges());

  // A second unseen change, quite possibly within the same second, gets a copy of its own.
  AppendTo(MainPath(), "another\n");
  (void)SetCompleted(todos, Side::Main, 2, false);
  copies = ConflictCopies(MainPath());
  ASSERT_THAT(copies, SizeIs(2));
  EXPECT_EQ(ReadFile(copies[0]), theirs);
  EXPECT_EQ(ReadFile(copies[1]), "alpha\nx bravo\ncharlie\nanother\n");
  EXPECT_EQ(ReadFile(MainPath()), kBefore);

  // A copy is no list: the store reads only the list files.
  Todos again = Load();
  EXPECT_EQ(Texts(again.List(Side::Main)), (std::vector<std::string>{"alpha", "bravo", "charlie"}));
}

TEST_F(WatchTest, NewTimesOnTheSameBytesAreNoConflict) {
  Seed(kBefore, std::nullopt);
  Todos todos = Load();
  TakeEvents();
  const timespec times[2] = {{kAgedSeconds, 0}, {kAgedSeconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, MainPath().c_str(), times, 0), 0);

  (void)SetCompleted(todos, Side::Main, 1, true);
  EXPECT_EQ(ReadFile(MainPath()), "x alpha\nbravo\ncharlie\n");
  EXPECT_THAT(ConflictCopies(MainPath()), IsEmpty());
  EXPECT_THAT(TakeEvents(), ElementsAre("Saved main: " + MainPath()));

  // Touched again: a look finds the same bytes and reloads nothing.
  ASSERT_EQ(::utimensat(AT_FDCWD, MainPath().c_str(), times, 0), 0);
  EXPECT_FALSE(todos.CheckForChanges());
  EXPECT_THAT(TakeEvents(), IsEmpty());
}

// A save that failed leaves a change of ours that only memory holds. Another program's
// version that comes meanwhile is not read over it; the next save that works keeps it as a
// copy. The save is made to fail by putting a plain file where the day list's directory was.
TEST_F(WatchTest, ChangeOfOursWaitingIsNotReloadedOverAndTheOtherVersionIsKept) {
  Seed(kBefore, "alpha\n");
  Todos todos = Load();
  TakeEvents();
  const std::string dayDir = JoinPath(dir_, "exec");
  const std::string away = JoinPath(dir_, "exec.away");
  ASSERT_EQ(std::rename(dayDir.c_str(), away.c_str()), 0);
  WriteBytes(dayDir, "a file in the way\n");

  auto added = todos.AddTask(Side::Day, "bravo");
  ASSERT_FALSE(added.ok());
  EXPECT_THAT(added.error().message, HasSubstr("not a directory"));
  EXPECT_THAT(TakeEvents(), ElementsAre(StartsWith("SaveFailed exec: not saved: ")));
  EXPECT_FALSE(todos.CheckForChanges());  // the file cannot be looked at: wait

  ASSERT_EQ(::unlink(dayDir.c_str()), 0);
  ASSERT_EQ(std::rename(away.c_str(), dayDir.c_str()), 0);
  const std::string theirs = "charlie\n";
  ReplaceByRename(DayPath(), theirs);

  for (int i = 0; i < 2; ++i) EXPECT_FALSE(todos.CheckForChanges());
  EXPECT_THAT(Texts(todos.List(Side::Day)), ElementsAre("alpha", "bravo"));
  EXPECT_EQ(ReadFile(DayPath()), theirs);
  EXPECT_THAT(TakeEvents(), IsEmpty());

  (void)SetCompleted(todos, Side::Day, 1, true);
  auto copies = ConflictCopies(DayPath());
  ASSERT_THAT(copies, SizeIs(1));
  EXPECT_EQ(ReadFile(copies[0]), theirs);
  EXPECT_EQ(ReadFile(DayPath()), "x alpha\nbravo\n");
  // The twin on the main list is completed too.
  EXPECT_THAT(TakeEvents(), ElementsAre("Conflict exec: " + ConflictNotice(DayPath(), copies[0]),
                                        "Saved exec: " + DayPath(), "Saved main: " + MainPath()));
  EXPECT_FALSE(todos.CheckForChanges());
}

}  // namespace
}  // namespace tovik::testing
