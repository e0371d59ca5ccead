// Archiving completed tasks to the done file, recurring tasks and creation dates on add,
// through the store: the files' bytes before and after, undo and redo, and the done file's
// failures.

#include <sys/stat.h>
#include <unistd.h>

#include "tasks/list_file.h"
#include "tests/tovik/todos_fixture.h"

namespace tovik::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class ArchiveTest : public TodosTest {
 protected:
  std::string DonePath() const { return JoinPath(dir_, "done.txt"); }
  std::string Main() const { return ReadFile(MainPath()).value_or("<none>"); }
  std::string Day() const { return ReadFile(DayPath()).value_or("<none>"); }
  std::string Done() const { return ReadFile(DonePath()).value_or("<none>"); }

  // The clock is pinned to kStartup, so dates the store writes come out as 2024-06-10. The
  // listener captures the fixture and not the local store, so it stays valid when the store is
  // returned.
  Todos Load() {
    Todos todos = LoadAndAge();
    todos.Now = [] { return kStartup; };
    CollectEvents(todos, [this](const StoreEvent& e) {
      if (e.kind != StoreEvent::Kind::Saved) events_.push_back(e.message);
    });
    return todos;
  }

  // Grows with each store loaded in a test, so a loop over cases has to clear it.
  std::vector<std::string> events_;
};

TEST_F(ArchiveTest, MovesCompletedTasksByteForByteAndKeepsCommentsAndTheDayList) {
  // CR LF lines, a comment above a completed task, blanks around a line, a completed last
  // line without a line end.
  Seed(
      "# home\r\n"
      "x 2024-06-01 2024-05-01 buy milk @shop\r\n"
      "(A) call Bob @phone\r\n"
      "\r\n"
      "# work\r\n"
      "  x   write report +work  \r\n"
      "plan trip due:2024-07-01\r\n"
      "x 2024-06-09 file taxes",
      "x 2024-06-01 2024-05-01 buy milk @shop\n(A) call Bob @phone\n");
  // Ends in LF while the main list uses CR LF: the old line must keep its own ending next to the
  // new ones.
  WriteFile(DonePath(), "x 2024-05-01 old thing\n");
  Todos todos = Load();

  ASSERT_TRUE(todos.Archive().ok());
  EXPECT_EQ(Main(),
            "# home\r\n"
            "(A) call Bob @phone\r\n"
            "\r\n"
            "# work\r\n"
            "plan trip due:2024-07-01\r\n");
  // Moved lines keep their blanks and CR LF. The last one had no line end and gets the main list's
  // CR LF, not the LF already used in the done file.
  EXPECT_EQ(Done(),
            "x 2024-05-01 old thing\n"
            "x 2024-06-01 2024-05-01 buy milk @shop\r\n"
            "  x   write report +work  \r\n"
            "x 2024-06-09 file taxes\r\n");
  // The day list is that day's record: it keeps its completed task.
  EXPECT_EQ(Day(), "x 2024-06-01 2024-05-01 buy milk @shop\n(A) call Bob @phone\n");
  // Equal bytes would also result from a rewrite, so the write itself is ruled out separately.
  EXPECT_FALSE(WasWritten(DayPath()));
  EXPECT_THAT(Texts(todos.List(Side::Main)), ElementsAre("call Bob", "plan trip"));
  EXPECT_THAT(events_, ElementsAre("archived 3 tasks to done.txt"));
}

TEST_F(ArchiveTest, UndoGivesBothFilesBackAndRedoArchivesAgain) {
  const std::string main =
      "# list\nx 2024-06-01 done one\nopen one\n# about two\nx done two\n# end\n";
  Seed(main, std::nullopt);
  WriteFile(DonePath(), "x earlier");  // its last line has no line end
  Todos todos = Load();

  ASSERT_TRUE(todos.Archive().ok());
  const std::string archivedMain = Main();
  const std::string archivedDone = Done();
  EXPECT_EQ(archivedMain, "# list\nopen one\n# about two\n# end\n");
  // A line end first, else the first task would join the last line.
  EXPECT_EQ(archivedDone, "x earlier\nx 2024-06-01 done one\nx done two\n");

  ASSERT_TRUE(todos.Undo());
  EXPECT_EQ(Main(), main);
  // The line end added before the first moved task goes away too.
  EXPECT_EQ(Done(), "x earlier");
  ASSERT_TRUE(todos.Redo());
  EXPECT_EQ(Main(), archivedMain);
  EXPECT_EQ(Done(), archivedDone);
  ASSERT_TRUE(todos.Undo());
  EXPECT_EQ(Main(), main);
  EXPECT_EQ(Done(), "x earlier");
  EXPECT_THAT(
      events_,
      ElementsAre("archived 2 tasks to done.txt", "undone: archive 2 tasks to done.txt",
                  "redone: archive 2 tasks to done.txt", "undone: archive 2 tasks to done.txt"));
}

TEST_F(ArchiveTest, UndoOfTheArchiveThatMadeTheDoneFileRemovesIt) {
  Seed("x a\nb\n", std::nullopt);
  Todos todos = Load();
  ASSERT_TRUE(todos.Archive().ok());
  EXPECT_EQ(Done(), "x a\n");
  ASSERT_TRUE(todos.Undo());
  EXPECT_EQ(Main(), "x a\nb\n");
  // An empty file left behind would not do: there was none before the archive.
  EXPECT_FALSE(std::filesystem::exists(DonePath()));
}

TEST_F(ArchiveTest, UndoIsRefusedWhenAnotherProgramAddedToTheDoneFile) {
  Seed("x a\nb\n", std::nullopt);
  Todos todos = Load();
  ASSERT_TRUE(todos.Archive().ok());
  {
    // After this the done file is no longer what the archive left, so taking the lines back could
    // lose the other program's line.
    std::ofstream out(DonePath(), std::ios::app);
    out << "x added by todo.sh\n";
  }
  Age(MainPath());
  EXPECT_FALSE(todos.Undo());
  // Both files stay as they were: putting "x a" back here alone would leave it in both.
  EXPECT_EQ(Main(), "b\n");
  EXPECT_FALSE(WasWritten(MainPath()));
  EXPECT_EQ(Done(), "x a\nx added by todo.sh\n");
  EXPECT_THAT(Texts(todos.List(Side::Main)), ElementsAre("b"));
  EXPECT_THAT(events_.back(), HasSubstr("cannot undo archive 1 task to done.txt"));
}

TEST_F(ArchiveTest, ASaveOfTodoThatFailsTakesTheLinesOutOfTheDoneFileAgain) {
  Seed("x a\nb\n", std::nullopt);
  WriteFile(DonePath(), "x old\n");
  Todos todos = Load();
  // todo.txt cannot be replaced: the archive is taken back, the done file too.
  todos.SetPath(Side::Main, JoinPath(dir_, "missing/todo.txt"));
  // MainPath() still names the seeded file, so the checks below show that it was left alone and
  // that the list in memory got its completed task back.
  EXPECT_FALSE(todos.Archive().ok());
  EXPECT_EQ(Done(), "x old\n");
  EXPECT_EQ(Main(), "x a\nb\n");
  EXPECT_THAT(Texts(todos.List(Side::Main)), ElementsAre("a", "b"));
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_THAT(events_[0], HasSubstr("nothing changed"));
  EXPECT_FALSE(todos.Undo());
}

TEST_F(ArchiveTest, NothingToArchiveWritesNothing) {
  Seed("a\nb\n", std::nullopt);
  Todos todos = Load();
  // Having nothing to move counts as success, but it records no undo step, as the last check
  // shows.
  ASSERT_TRUE(todos.Archive().ok());
  EXPECT_FALSE(WasWritten(MainPath()));
  EXPECT_FALSE(std::filesystem::exists(DonePath()));
  EXPECT_THAT(events_, ElementsAre("nothing to archive: no task is completed"));
  EXPECT_FALSE(todos.Undo());
}

TEST_F(ArchiveTest, ADoneFileThatIsNoRegularFileOrNotWritableMovesNothing) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* says;
  };
  for (const Case& c : {
           Case{"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
                "is a FIFO, not a regular file"},
           Case{"a directory", [](const std::string& p) { std::filesystem::create_directory(p); },
                "is a directory, not a regular file"},
           Case{"read-only",
                [](const std::string& p) {
                  TodosTest::WriteFile(p, "x old\n");
                  ::chmod(p.c_str(), 0400);
                },
                "permission denied"},
       }) {
    SCOPED_TRACE(c.name);
    // Root may write in spite of mode 0400, so the case would not fail as expected there.
    if (std::string(c.name) == "read-only" && ::geteuid() == 0) continue;
    // The entry left by the case before must go first, or mkfifo would fail on an existing path.
    std::filesystem::remove_all(DonePath());
    Seed("x a\nb\n", std::nullopt);
    c.make(DonePath());
    events_.clear();
    Todos todos = Load();
    EXPECT_FALSE(todos.Archive().ok());
    EXPECT_FALSE(WasWritten(MainPath()));
    EXPECT_EQ(Main(), "x a\nb\n");
    EXPECT_THAT(Texts(todos.List(Side::Main)), ElementsAre("a", "b"));
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_THAT(events_[0], HasSubstr(c.says));
    EXPECT_THAT(events_[0], HasSubstr("nothing moved"));
    EXPECT_FALSE(todos.Undo());
    ::chmod(DonePath().c_str(), 0600);
  }
}

TEST_F(ArchiveTest, DoneFileFromTheEnvironmentAndThroughALink) {
  const std::string elsewhere = JoinPath(dir_, "archive");
  std::filesystem::create_directory(elsewhere);
  const std::string target = JoinPath(elsewhere, "finished.txt");
  WriteFile(target, "x old\n");
  std::filesystem::create_symlink(target, JoinPath(dir_, "mydone.txt"));
  ::setenv("DONE_FILE", JoinPath(dir_, "mydone.txt").c_str(), 1);
  Seed("x a\nb\n", std::nullopt);
  // DONE_FILE is unset again before the archive, so this passes only if the store takes the path
  // while it is made or loaded.
  Todos todos = Load();
  ::unsetenv("DONE_FILE");
  ASSERT_TRUE(todos.Archive().ok());
  // The lines go into the link's target and the link survives, whereas replacing the path itself
  // would turn it into a regular file; the message still names the link.
  EXPECT_EQ(ReadFile(target), "x old\nx a\n");
  EXPECT_TRUE(std::filesystem::is_symlink(JoinPath(dir_, "mydone.txt")));
  EXPECT_FALSE(std::filesystem::exists(DonePath()));
  EXPECT_THAT(events_, ElementsAre("archived 1 task to mydone.txt"));
}

TEST_F(ArchiveTest, MergesAnotherProgramsVersionFirst) {
  Seed("x a\nb\nc\n", std::nullopt);
  Todos todos = Load();
  // Another program completes c and reopens a.
  WriteFile(MainPath(), "a\nb\nx c\n");
  // In memory a is completed and c open, on disk it is the other way round. The archive has to
  // take in the disk's version before it picks tasks, so c moves and a stays.
  ASSERT_TRUE(todos.Archive().ok());
  EXPECT_EQ(Main(), "a\nb\n");
  EXPECT_EQ(Done(), "x c\n");
}

TEST_F(ArchiveTest, ACompletedDayTaskWhoseTwinWasArchivedStaysOffTheMainList) {
  Seed("x 2024-06-10 water plants\nopen task\n", "x 2024-06-10 water plants\nx call Bob\n");
  {
    Todos todos = Load();
    // "call Bob" is on no main task: at load it was added to the main list.
    ASSERT_TRUE(todos.Archive().ok());
  }
  EXPECT_EQ(Main(), "open task\n");
  EXPECT_EQ(Done(), "x 2024-06-10 water plants\nx call Bob\n");
  // Aged so that the check below sees only writes made by the second load.
  AgeFiles();
  Todos again(dir_);
  // The day list still holds both completed tasks with no twin on the main list. Their lines in
  // the done file are what keeps this load from adding them again.
  ASSERT_TRUE(again.LoadLists(kStartup).ok());
  EXPECT_EQ(Main(), "open task\n");
  EXPECT_FALSE(WasWritten(MainPath()));
  EXPECT_THAT(Texts(again.List(Side::Main)), ElementsAre("open task"));
  EXPECT_THAT(Texts(again.List(Side::Day)), ElementsAre("water plants", "call Bob"));
}

TEST_F(ArchiveTest, ADayTaskNotInTheDoneFileIsStillAddedBack) {
  // An open day task, and a completed one the done file does not hold.
  Seed("", "x call Bob\nopen day task\n");
  WriteFile(DonePath(), "x something else\ncall Bob\n");  // an open "call Bob" is no record
  Todos todos(dir_);
  ASSERT_TRUE(todos.LoadLists(kStartup).ok());
  EXPECT_THAT(Texts(todos.List(Side::Main)), ElementsAre("call Bob", "open day task"));
}

// Recurrence through the store: completing adds the next instance after the task, in one
// command.
class RecurrenceStoreTest : public ArchiveTest {};

TEST_F(RecurrenceStoreTest, CompletingFromTheMainPaneAddsTheNextInstanceAfterIt) {
  Seed("a\r\n2024-01-02 water plants due:2024-06-01 rec:1w\r\nb\r\n", std::nullopt);
  Todos todos = Load();
  const int64_t id = todos.List(Side::Main)[1]->ID;
  ASSERT_TRUE(SetCompleted(todos, Side::Main, id, true).ok());
  // rec:1w counts from the day of completion: 2024-06-10 plus 7 days gives 2024-06-17, where the
  // old due date would give 2024-06-08. The task has a creation date, so a completion date is
  // written too, and the next instance is created today.
  EXPECT_EQ(Main(),
            "a\r\n"
            "x 2024-06-10 2024-01-02 water plants due:2024-06-01 rec:1w\r\n"
            "2024-06-10 water plants due:2024-06-17 rec:1w\r\n"
            "b\r\n");
  EXPECT_THAT(events_, ElementsAre("next 'water plants' due 2024-06-17"));
  // Reopening adds nothing.
  ASSERT_TRUE(SetCompleted(todos, Side::Main, id, false).ok());
  // These are a, the reopened task, its next instance and b: reopening does not take the instance
  // back.
  EXPECT_EQ(todos.List(Side::Main).size(), 4u);
  // One undo for each command: the reopening, then the completion with its next instance.
  ASSERT_TRUE(todos.Undo());
  ASSERT_TRUE(todos.Undo());
  EXPECT_EQ(Main(), "a\r\n2024-01-02 water plants due:2024-06-01 rec:1w\r\nb\r\n");
}

TEST_F(RecurrenceStoreTest, CompletingFromTheDayPaneCompletesTheTwinWhichRecurs) {
  Seed("pay rent due:2024-01-31 rec:+1m\nother\n", "pay rent due:2024-01-31 rec:+1m\n");
  Todos todos = Load();
  ASSERT_TRUE(SetCompleted(todos, Side::Day, todos.List(Side::Day)[0]->ID, true).ok());
  // With the plus sign the due date is the base: 2024-01-31 plus a month is cut to 2024-02-29, the
  // last day of that February. With no creation date, no completion date is written.
  EXPECT_EQ(Main(),
            "x pay rent due:2024-01-31 rec:+1m\n"
            "pay rent due:2024-02-29 rec:+1m\n"
            "other\n");
  EXPECT_EQ(Day(), "x pay rent due:2024-01-31 rec:+1m\n");
  // One undo covers both files, though only the main list had gained a next instance.
  ASSERT_TRUE(todos.Undo());
  EXPECT_EQ(Main(), "pay rent due:2024-01-31 rec:+1m\nother\n");
  EXPECT_EQ(Day(), "pay rent due:2024-01-31 rec:+1m\n");
}

TEST_F(RecurrenceStoreTest, ABadRecValueCompletesWithoutANextInstance) {
  Seed("water plants rec:often\n", std::nullopt);
  Todos todos = Load();
  ASSERT_TRUE(SetCompleted(todos, Side::Main, 1, true).ok());
  EXPECT_EQ(Main(), "x water plants rec:often\n");
  EXPECT_THAT(events_, IsEmpty());
}

TEST_F(RecurrenceStoreTest, ArchiveAfterRecurrenceKeepsTheNextInstance) {
  Seed("water plants due:2024-06-01 rec:3d\n", "water plants due:2024-06-01 rec:3d\n");
  Todos todos = Load();
  ASSERT_TRUE(SetCompleted(todos, Side::Main, 1, true).ok());
  ASSERT_TRUE(todos.Archive().ok());
  // rec:3d counts from completion, so 2024-06-10 gives 2024-06-13; only the completed line moves.
  EXPECT_EQ(Main(), "water plants due:2024-06-13 rec:3d\n");
  EXPECT_EQ(Done(), "x water plants due:2024-06-01 rec:3d\n");
  EXPECT_EQ(Day(), "x water plants due:2024-06-01 rec:3d\n");
}

class DateOnAddTest : public ArchiveTest {};

TEST_F(DateOnAddTest, NewTasksTakeTodayUnlessTheTextHasADate) {
  Seed("", std::nullopt);
  Todos todos = Load();
  todos.DateOnAdd = true;
  ASSERT_TRUE(todos.AddTask(Side::Main, "call Bob @phone").ok());
  ASSERT_TRUE(todos.AddTask(Side::Main, "(A) pay rent").ok());
  ASSERT_TRUE(todos.AddTask(Side::Main, "2024-01-01 dated already").ok());
  ASSERT_TRUE(todos.AddTask(Side::Day, "from the day pane").ok());
  // The date goes after a priority, and text that brings its own date keeps it. A task added on
  // the day side lands in both files with the same date.
  EXPECT_EQ(Main(),
            "2024-06-10 call Bob @phone\n"
            "(A) 2024-06-10 pay rent\n"
            "2024-01-01 dated already\n"
            "2024-06-10 from the day pane\n");
  EXPECT_EQ(Day(), "2024-06-10 from the day pane\n");
  todos.DateOnAdd = false;
  ASSERT_TRUE(todos.AddTask(Side::Main, "undated").ok());
  // The line end in front shows that no date precedes the text.
  EXPECT_THAT(Main(), HasSubstr("\nundated\n"));
}

}  // namespace
}  // namespace tovik::testing
