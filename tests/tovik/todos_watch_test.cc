// Other programs' changes to the list files: how the store merges them in (at a look and at
// a save), what it waits for, a version that does not read, a change of ours still waiting
// for the disk, and the copy kept when a task was changed on both sides.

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

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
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
    case Kind::SaveWaits:
      return "SaveWaits";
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
  std::vector<int64_t> ids;  // the tasks it kept keep theirs; new ones get new ones
  std::string summary;
};

void PrintTo(const ReloadCase& c, std::ostream* out) {
  *out << c.name;
}

class ReloadTest : public WatchTest, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(ReloadTest, ChangedFileIsMergedInAndNotWritten) {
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
  EXPECT_EQ(IDs(todos.List(Side::Main)), GetParam().ids);
  EXPECT_THAT(TakeEvents(), ElementsAre("Reloaded main: todo.txt changed by another program: " +
                                        GetParam().summary));
  // Read, not written.
  EXPECT_EQ(ReadFile(MainPath()), GetParam().after);
  EXPECT_EQ(StatOf(MainPath()).st_ino, changed.st_ino);
  EXPECT_EQ(CtimeNs(StatOf(MainPath())), CtimeNs(changed));

  // Seen once: the next look finds nothing new.
  EXPECT_FALSE(todos.CheckForChanges());
  EXPECT_THAT(TakeEvents(), IsEmpty());

  // The next save builds on the merged version and keeps no copy of it.
  ASSERT_TRUE(todos.AddTask(Side::Main, "echo").ok());
  EXPECT_EQ(ReadFile(MainPath()), GetParam().after + "echo\n");
  EXPECT_THAT(ConflictCopies(MainPath()), IsEmpty());
  EXPECT_THAT(TakeEvents(), ElementsAre("Saved main: " + MainPath()));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ReloadTest,
    ::testing::Values(
        ReloadCase{"Append",
                   [](WatchTest&, const std::string& path) { AppendTo(path, "foxtrot\n"); },
                   "alpha\ncharlie\ndelta\nfoxtrot\n",
                   {"alpha", "charlie", "delta", "foxtrot"},
                   {1, 3, 4, 5},
                   "1 task added"},
        ReloadCase{
            "ReplaceByRename",
            [](WatchTest&, const std::string& path) { ReplaceByRename(path, "golf\nalpha\n"); },
            "golf\nalpha\n",
            {"golf", "alpha"},
            {5, 1},
            "1 task added, 2 removed"},
        ReloadCase{"DeleteAndRecreate",
                   [](WatchTest&, const std::string& path) {
                     ASSERT_EQ(::unlink(path.c_str()), 0);
                     WriteBytes(path, "hotel\n");
                   },
                   "hotel\n",
                   {"hotel"},
                   {5},
                   "1 task added, 3 removed"},
        ReloadCase{
            "Truncate",
            [](WatchTest&, const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 6), 0); },
            "alpha\n",
            {"alpha"},
            {1},
            "2 tasks removed"},
        // A task changed in place keeps its number: a twin, a selection, an undo find it.
        ReloadCase{"SameSizeOldModificationTime",
                   [](WatchTest& test, const std::string& path) {
                     test.WaitForNextTimestamp(path);
                     RewriteKeepingTimes(path, "alpha\ncharlie\nindia\n");
                   },
                   "alpha\ncharlie\nindia\n",
                   {"alpha", "charlie", "india"},
                   {1, 3, 4},
                   "1 task changed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WatchTest, ReloadKeepsNumbersAndRelinksBothLists) {
  Seed(kBefore, "charlie\nalpha\n");
  Todos todos = Load();
  ASSERT_TRUE(todos.RemoveTask(Side::Main, 2).ok());
  ASSERT_THAT(IDs(todos.List(Side::Main)), ElementsAre(1, 3));
  ASSERT_EQ(todos.Links(Side::Day), (LinkMap{{1, 3}, {2, 1}}));

  ReplaceByRename(MainPath(), "alpha\nzulu\ncharlie\n");
  ASSERT_TRUE(todos.CheckForChanges());
  EXPECT_THAT(IDs(todos.List(Side::Main)), ElementsAre(1, 4, 3));
  EXPECT_EQ(todos.Links(Side::Day), (LinkMap{{1, 3}, {2, 1}}));
  ExpectLinksFollowNestedScan(todos);

  // Both files at once. The day list's new task is on no main-list task, and the main list
  // dropped charlie: neither brings anything back to the main list (a start would).
  ReplaceByRename(MainPath(), "alpha\nzulu\n");
  ReplaceByRename(DayPath(), "yankee\nzulu\n");
  TakeEvents();
  logs_.clear();
  ASSERT_TRUE(todos.CheckForChanges());
  EXPECT_EQ(Texts(todos.List(Side::Main)), (std::vector<std::string>{"alpha", "zulu"}));
  EXPECT_THAT(IDs(todos.List(Side::Main)), ElementsAre(1, 4));
  EXPECT_EQ(Texts(todos.List(Side::Day)), (std::vector<std::string>{"yankee", "zulu"}));
  EXPECT_EQ(todos.Links(Side::Day).count(todos.List(Side::Day)[0]->ID), 0u);
  EXPECT_EQ(todos.Links(Side::Day).at(todos.List(Side::Day)[1]->ID), 4);
  EXPECT_THAT(logs_, IsEmpty());
  EXPECT_EQ(ReadFile(MainPath()), "alpha\nzulu\n");
  EXPECT_EQ(ReadFile(DayPath()), "yankee\nzulu\n");
  EXPECT_THAT(ConflictCopies(MainPath()), IsEmpty());
  const std::string dayName = DayPath().substr(DayPath().rfind('/') + 1);
  EXPECT_THAT(
      TakeEvents(),
      ElementsAre("Reloaded exec: " + dayName + " changed by another program: 2 tasks changed",
                  "Reloaded main: todo.txt changed by another program: 1 task removed"));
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
  EXPECT_EQ(todos.Links(Side::Day), (LinkMap{{1, 2}}));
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

  // The same at a save: the other version is merged in, not written over unseen.
  (void)SetCompleted(todos, Side::Main, 1, false);
  RewriteKeepingTimes(MainPath(), "alpha\nbravo\nlima456\n");
  (void)SetCompleted(todos, Side::Main, 2, true);
  EXPECT_THAT(ConflictCopies(MainPath()), IsEmpty());
  EXPECT_EQ(ReadFile(MainPath()), "alpha\nx bravo\nlima456\n");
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
  // The add is taken back whole. (A new day-list task gets its main-list twin first,
  // which is saved, and then written back out.)
  EXPECT_THAT(TakeEvents(), Contains(StartsWith(std::string("Refused ") + Side() +
                                                ": not saved: mend it first: " + where)));
  EXPECT_EQ(ReadFile(Path()), broken);
  EXPECT_EQ(ReadFile(MainPath()), GetParam().main ? broken : std::string(kBefore));
  EXPECT_THAT(Texts(List(todos)),
              (GetParam().main ? std::vector<std::string>{"alpha", "bravo", "charlie"}
                               : std::vector<std::string>{"alpha"}));
  EXPECT_THAT(ConflictCopies(Path()), IsEmpty());

  // Still broken after that, and told no more.
  EXPECT_FALSE(todos.CheckForChanges());
  EXPECT_THAT(TakeEvents(), IsEmpty());

  // Another broken version is told again, with its own line.
  ReplaceByRename(Path(), "alpha\n" + std::string(80000, 'y') + "\n");
  EXPECT_FALSE(todos.CheckForChanges());
  EXPECT_THAT(TakeEvents(), ElementsAre(StartsWith(std::string("ReloadFailed ") + Side() +
                                                   ": not reloaded: " + Path() + ":2: ")));

  // Mended: read as it is (the refused task did not wait in memory), and saves go on from
  // there without a copy.
  ReplaceByRename(Path(), "alpha\nmike\n");
  EXPECT_TRUE(todos.CheckForChanges());
  EXPECT_THAT(Texts(List(todos)), ElementsAre("alpha", "mike"));
  EXPECT_THAT(TakeEvents(), Contains(StartsWith(std::string("Reloaded ") + Side() + ": " +
                                                Path().substr(Path().rfind('/') + 1) +
                                                " changed by another program")));
  EXPECT_EQ(ReadFile(Path()), "alpha\nmike\n");
  ASSERT_TRUE(Add(todos, "november").ok());
  EXPECT_EQ(ReadFile(Path()), "alpha\nmike\nnovember\n");
  EXPECT_THAT(ConflictCopies(Path()), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Lists, BrokenVersionTest,
                         ::testing::Values(BrokenCase{"MainList", true},
                                           BrokenCase{"DayList", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- merges at a save, and conflict copies ----

TEST_F(WatchTest, ASaveMergesAnUnseenChangeByteForByte) {
  Seed(kBefore, std::nullopt);
  Todos todos = Load();
  TakeEvents();
  // Nothing has looked at the file since: the save is the first to find the change. Its
  // lines come through as they are, line ends and all.
  ReplaceByRename(MainPath(), "alpha\r\nbravo\ncharlie\n\n# theirs\nno line end");

  ASSERT_TRUE(SetCompleted(todos, Side::Main, 2, true).ok());

  // The last line keeps having no line end, as a load and save give.
  EXPECT_EQ(ReadFile(MainPath()), "alpha\r\nx bravo\ncharlie\n\n# theirs\nno line end");
  EXPECT_THAT(ConflictCopies(MainPath()), IsEmpty());
  EXPECT_THAT(TakeEvents(),
              ElementsAre("Reloaded main: todo.txt changed by another program: 1 task added, "
                          "1 changed; merged",
                          "Saved main: " + MainPath()));
  EXPECT_THAT(Texts(todos.List(Side::Main)),
              ElementsAre("alpha", "bravo", "charlie", "no line end"));
  EXPECT_THAT(IDs(todos.List(Side::Main)), ElementsAre(1, 2, 3, 4));
  // The file is ours now: nothing to read again.
  EXPECT_FALSE(todos.CheckForChanges());
}

// Another program's version with a byte order mark (Notepad's) merges line by line: the
// mark stays at the start once, also when that program changed the first line.
TEST_F(WatchTest, ASaveMergesAVersionWithAByteOrderMark) {
  const std::string bom = "\xEF\xBB\xBF";
  Seed(bom + "(A) alpha\nbravo\ncharlie\r", std::nullopt);
  Todos todos = Load();
  TakeEvents();
  EXPECT_EQ(todos.List(Side::Main)[0]->Priority, "A");
  ReplaceByRename(MainPath(), bom + "(B) alpha\nbravo\ncharlie\r");

  ASSERT_TRUE(SetCompleted(todos, Side::Main, 2, true).ok());

  EXPECT_EQ(ReadFile(MainPath()), bom + "(B) alpha\nx bravo\ncharlie\r");
  EXPECT_THAT(ConflictCopies(MainPath()), IsEmpty());
  EXPECT_EQ(todos.List(Side::Main)[0]->Priority, "B");
  EXPECT_THAT(Texts(todos.List(Side::Main)), ElementsAre("alpha", "bravo", "charlie"));

  // And the next look after another change of theirs, without a save of ours.
  ReplaceByRename(MainPath(), bom + "(B) alpha\nx bravo\ncharlie\r\ndelta\n");
  EXPECT_TRUE(todos.CheckForChanges());
  ASSERT_TRUE(SetCompleted(todos, Side::Main, 3, true).ok());
  EXPECT_EQ(ReadFile(MainPath()), bom + "(B) alpha\nx bravo\nx charlie\r\ndelta\n");
}

// Only a task that both changed, each in its own way, is a conflict: ours stays in the list,
// and the other version is kept whole beside it, with a notice that names the task.
TEST_F(WatchTest, ATaskChangedOnBothSidesKeepsOursAndTheirsInACopy) {
  Seed(kBefore, std::nullopt);
  Todos todos = Load();
  TakeEvents();
  const std::string theirs = "(A) alpha\nbravo\ncharlie\nfrom the phone\n";
  ReplaceByRename(MainPath(), theirs);

  ASSERT_TRUE(SetCompleted(todos, Side::Main, 1, true).ok());

  auto copies = ConflictCopies(MainPath());
  ASSERT_THAT(copies, SizeIs(1));
  EXPECT_TRUE(std::regex_match(copies[0], std::regex(".*/todo\\.txt\\.conflict-\\d{8}-\\d{6}")))
      << copies[0];
  EXPECT_EQ(ReadFile(copies[0]), theirs);
  EXPECT_EQ(ReadFile(MainPath()), "x alpha\nbravo\ncharlie\nfrom the phone\n");
  const std::string copyName = copies[0].substr(copies[0].rfind('/') + 1);
  EXPECT_THAT(TakeEvents(),
              ElementsAre("Reloaded main: todo.txt changed by another program: 1 task added; "
                          "merged",
                          "Conflict main: 'alpha' changed here and by another program; theirs "
                          "is kept as " +
                              copyName,
                          "Saved main: " + MainPath()));

  // A second conflict, quite possibly within the same second, gets a copy of its own.
  ReplaceByRename(MainPath(), "x alpha\n(B) bravo\ncharlie\nfrom the phone\nanother\n");
  tasks::TaskChange priority;
  priority.priority = "C";
  ASSERT_TRUE(todos.ChangeTask(Side::Main, 2, priority).ok());
  copies = ConflictCopies(MainPath());
  ASSERT_THAT(copies, SizeIs(2));
  EXPECT_EQ(ReadFile(copies[0]), theirs);
  EXPECT_EQ(ReadFile(copies[1]), "x alpha\n(B) bravo\ncharlie\nfrom the phone\nanother\n");
  EXPECT_EQ(ReadFile(MainPath()), "x alpha\n(C) bravo\ncharlie\nfrom the phone\nanother\n");

  // A copy is no list: the store reads only the list files.
  Todos again = Load();
  EXPECT_EQ(Texts(again.List(Side::Main)),
            (std::vector<std::string>{"alpha", "bravo", "charlie", "from the phone", "another"}));
}

// A task that one side deleted and the other changed stays: a change never loses to a
// deletion.
TEST_F(WatchTest, AChangeOutlivesADeletionOnTheOtherSide) {
  Seed(kBefore, std::nullopt);
  Todos todos = Load();
  TakeEvents();
  ReplaceByRename(MainPath(), "alpha\ncharlie\n");  // bravo deleted elsewhere
  ASSERT_TRUE(SetCompleted(todos, Side::Main, 2, true).ok());
  EXPECT_EQ(ReadFile(MainPath()), "alpha\nx bravo\ncharlie\n");

  ReplaceByRename(MainPath(), "alpha\nx bravo\ncharlie, later\n");  // charlie changed there
  ASSERT_TRUE(todos.RemoveTask(Side::Main, 3).ok());
  EXPECT_EQ(ReadFile(MainPath()), "alpha\nx bravo\ncharlie, later\n");
  EXPECT_THAT(Texts(todos.List(Side::Main)), ElementsAre("alpha", "bravo", "charlie, later"));
  EXPECT_THAT(ConflictCopies(MainPath()), IsEmpty());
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

// A command whose save failed left nothing waiting in memory: another program's version
// that comes meanwhile is simply taken in, and nothing is written. The save is made to fail
// by putting a plain file where the day list's directory was.
TEST_F(WatchTest, AFailedCommandLeavesNothingToMergeWithTheOtherVersion) {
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
  EXPECT_THAT(TakeEvents(), ElementsAre(AllOf(StartsWith("Refused exec: not saved: "),
                                              EndsWith("; nothing changed"))));
  EXPECT_THAT(Texts(todos.List(Side::Day)), ElementsAre("alpha"));
  EXPECT_FALSE(todos.CheckForChanges());  // the file cannot be looked at: wait

  ASSERT_EQ(::unlink(dayDir.c_str()), 0);
  ASSERT_EQ(std::rename(away.c_str(), dayDir.c_str()), 0);
  ReplaceByRename(DayPath(), "alpha\ncharlie\n");
  AgeFiles();

  EXPECT_TRUE(todos.CheckForChanges());
  EXPECT_THAT(Texts(todos.List(Side::Day)), ElementsAre("alpha", "charlie"));
  EXPECT_FALSE(WasWritten(DayPath()));
  EXPECT_FALSE(todos.CheckForChanges());
}

// ---- what a look takes, and when ----

TEST_F(WatchTest, ALookThatMayNotTakeLeavesTheListsForTheNextLook) {
  Seed(kBefore, std::nullopt);
  Todos todos = Load();
  TakeEvents();
  AppendTo(MainPath(), "delta\n");

  int asked = 0;
  EXPECT_FALSE(todos.CheckForChanges([&] {
    ++asked;
    return false;
  }));
  EXPECT_EQ(asked, 1);
  EXPECT_THAT(Texts(todos.List(Side::Main)), ElementsAre("alpha", "bravo", "charlie"));
  EXPECT_THAT(TakeEvents(), IsEmpty());

  // A command meanwhile acts on the lists as they are, and its save merges the change.
  ASSERT_TRUE(SetCompleted(todos, Side::Main, 1, true).ok());
  EXPECT_EQ(ReadFile(MainPath()), "x alpha\nbravo\ncharlie\ndelta\n");
  EXPECT_THAT(Texts(todos.List(Side::Main)), ElementsAre("alpha", "bravo", "charlie", "delta"));
  // Nothing is left to take.
  EXPECT_FALSE(todos.CheckForChanges([&] {
    ++asked;
    return true;
  }));
  EXPECT_EQ(asked, 1);
}

TEST_F(WatchTest, ALookWaitsWhileAnotherProgramHoldsTheFolder) {
  Seed(kBefore, std::nullopt);
  Todos todos = Load();
  AppendTo(MainPath(), "delta\n");
  {
    auto held = tasks::LockFolder(dir_);
    ASSERT_TRUE(held.ok() && held->held());
    EXPECT_FALSE(todos.CheckForChanges());
    EXPECT_THAT(Texts(todos.List(Side::Main)), ElementsAre("alpha", "bravo", "charlie"));
  }
  EXPECT_TRUE(todos.CheckForChanges());
  EXPECT_THAT(Texts(todos.List(Side::Main)), ElementsAre("alpha", "bravo", "charlie", "delta"));
}

// ---- another program's change reaches the twin ----

TEST_F(WatchTest, AnOutsideChangeOfAMainTaskReachesItsTwinAndADeletionLeavesIt) {
  Seed("(B) Cal mom +family\nbuy milk\nwater plants\n", "(B) Cal mom +family\nwater plants\n");
  Todos todos = Load();
  TakeEvents();
  // An editor fixes the typo; the phone completes the plants.
  ReplaceByRename(MainPath(), "(B) Call mom +family\nbuy milk\nx water plants\n");

  ASSERT_TRUE(todos.CheckForChanges());
  EXPECT_THAT(Texts(todos.List(Side::Day)), ElementsAre("Call mom", "water plants"));
  EXPECT_EQ(ReadFile(DayPath()), "(B) Call mom +family\nx water plants\n");
  // Nothing old came back.
  EXPECT_EQ(ReadFile(MainPath()), "(B) Call mom +family\nbuy milk\nx water plants\n");
  EXPECT_EQ(todos.Links(Side::Day), (LinkMap{{1, 1}, {2, 3}}));

  // A twin whose fields differ takes only what changed.
  ReplaceByRename(DayPath(), "(B) Call mom +family @phone\nx water plants\n");
  ASSERT_TRUE(todos.CheckForChanges());
  ReplaceByRename(MainPath(), "(A) Call mom +family\nbuy milk\nx water plants\n");
  ASSERT_TRUE(todos.CheckForChanges());
  EXPECT_EQ(ReadFile(DayPath()), "(A) Call mom +family @phone\nx water plants\n");

  // Deleted on the main list: the day task stays as it is, and nothing is added back.
  ReplaceByRename(MainPath(), "buy milk\nx water plants\n");
  ASSERT_TRUE(todos.CheckForChanges());
  EXPECT_THAT(Texts(todos.List(Side::Day)), ElementsAre("Call mom", "water plants"));
  EXPECT_EQ(ReadFile(MainPath()), "buy milk\nx water plants\n");
  EXPECT_EQ(ReadFile(DayPath()), "(A) Call mom +family @phone\nx water plants\n");
  EXPECT_FALSE(todos.CheckForChanges());
  EXPECT_EQ(ReadFile(MainPath()), "buy milk\nx water plants\n");
}

}  // namespace
}  // namespace tovik::testing
