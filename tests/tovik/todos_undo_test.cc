// Undo and redo: every command taken back leaves both files byte for byte as they were
// before it, and made again as they were after it; random sequences of commands over
// random lists, then undone and redone whole.

#include <random>

#include "tests/tovik/todos_fixture.h"

namespace tovik::testing {
namespace {

using ::testing::ElementsAre;

class UndoTest : public TodosTest {
 protected:
  // Thousands of saves: on a memory file system when there is one, where a sync is free.
  void UseMemoryDir() {
    if (!std::filesystem::is_directory("/dev/shm")) return;
    std::string pattern = "/dev/shm/todos_test.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return;
    std::filesystem::remove_all(dir_);
    dir_ = pattern;
  }

  // Both files' bytes (or "<none>").
  std::pair<std::string, std::string> Files() const {
    return {ReadFile(MainPath()).value_or("<none>"), ReadFile(DayPath()).value_or("<none>")};
  }

  // The notices the store gave, in order.
  std::vector<std::string> notices_;
  void Watch(Todos& todos) {
    CollectEvents(todos, [this](const StoreEvent& e) {
      if (e.kind == StoreEvent::Kind::Notice) notices_.push_back(e.message);
    });
  }
};

// Each command once: undone, both files are what they were; redone, what they were after.
struct CommandCase {
  const char* name;
  std::function<void(Todos&)> run;
  const char* notice;  // what undo says
};

void PrintTo(const CommandCase& c, std::ostream* out) {
  *out << c.name;
}

constexpr const char* kMain =
    "# shopping\r\n(A) 2024-01-02 buy milk @shop due:2024-01-09\r\n\r\n"
    "# work\r\ncall Bob @phone k:1 k:2\r\nwrite  report +work\r\n# end\r\n";
constexpr const char* kDay = "# today\ncall Bob @phone k:1 k:2\n";

class UndoEachCommand : public UndoTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(UndoEachCommand, UndoGivesTheFilesBackAndRedoMakesThemAgain) {
  Seed(kMain, kDay);
  Todos todos = LoadAndAge();
  Watch(todos);
  const auto before = Files();

  GetParam().run(todos);
  const auto after = Files();
  ASSERT_NE(after, before) << "the command changed nothing";

  ASSERT_TRUE(todos.Undo());
  EXPECT_EQ(Files(), before);
  ASSERT_TRUE(todos.Redo());
  EXPECT_EQ(Files(), after);
  ASSERT_TRUE(todos.Undo());
  EXPECT_EQ(Files(), before);
  EXPECT_FALSE(todos.Undo());
  EXPECT_THAT(notices_,
              ElementsAre(std::string("undone: ") + GetParam().notice,
                          std::string("redone: ") + GetParam().notice,
                          std::string("undone: ") + GetParam().notice, "nothing to undo"));
  ExpectLinksFollowNestedScan(todos);
}

tasks::TaskChange Contexts(std::initializer_list<std::string_view> words) {
  tasks::TaskChange change;
  change.contexts = tasks::WordList(words);
  return change;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, UndoEachCommand,
    ::testing::Values(
        CommandCase{"AddToMain", [](Todos& t) { (void)t.AddTask(Side::Main, "new @x"); },
                    "new task 'new'"},
        CommandCase{"AddFromDay", [](Todos& t) { (void)t.AddTask(Side::Day, "both"); },
                    "new task 'both'"},
        CommandCase{"CopyToDay", [](Todos& t) { (void)t.CopyToDay(1); },
                    "copy to the day list 'buy milk'"},
        CommandCase{"DeleteWithTwinAndComments",
                    [](Todos& t) { (void)t.RemoveTask(Side::Main, 2); }, "delete 'call Bob'"},
        CommandCase{"DeleteLastBeforeTrailer", [](Todos& t) { (void)t.RemoveTask(Side::Main, 3); },
                    "delete 'write  report'"},
        CommandCase{"DeleteFromDay", [](Todos& t) { (void)t.RemoveTask(Side::Day, 1); },
                    "delete 'call Bob'"},
        CommandCase{"Move", [](Todos& t) { (void)t.Swap(Side::Main, 1, 0); }, "move 'buy milk'"},
        CommandCase{"Complete", [](Todos& t) { (void)SetCompleted(t, Side::Day, 1, true); },
                    "complete 'call Bob'"},
        CommandCase{"Edit", [](Todos& t) { (void)SetText(t, Side::Main, 1, "buy oat milk"); },
                    "edit 'buy milk'"},
        CommandCase{"Contexts",
                    [](Todos& t) { (void)t.ChangeTask(Side::Main, 2, Contexts({"home"})); },
                    "contexts 'call Bob'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UndoTest, ANewCommandDropsWhatCouldBeRedone) {
  Seed("a\nb\n", std::nullopt);
  Todos todos = LoadAndAge();
  Watch(todos);
  ASSERT_TRUE(SetCompleted(todos, Side::Main, 1, true).ok());
  ASSERT_TRUE(todos.Undo());
  ASSERT_TRUE(SetCompleted(todos, Side::Main, 2, true).ok());
  EXPECT_FALSE(todos.Redo());
  EXPECT_EQ(ReadFile(MainPath()), "a\nx b\n");
  EXPECT_THAT(notices_, ElementsAre("undone: complete 'a'", "nothing to redo"));
}

TEST_F(UndoTest, ACommandThatChangedNothingIsNotRecorded) {
  Seed("(A) a\n", std::nullopt);
  Todos todos = LoadAndAge();
  tasks::TaskChange same;
  same.priority = "A";
  ASSERT_TRUE(todos.ChangeTask(Side::Main, 1, same).ok());
  EXPECT_FALSE(todos.Undo());
}

// Undo is a command like any other: its save merges with what another program wrote since,
// whether a look took it in first or the save finds it.
TEST_F(UndoTest, AnUndoMergesWithAnotherProgramsChange) {
  for (const bool looked : {true, false}) {
    SCOPED_TRACE(looked ? "looked at first" : "found by the save");
    Seed("a\nb\n", std::nullopt);
    Todos todos = LoadAndAge();
    Watch(todos);
    ASSERT_TRUE(SetCompleted(todos, Side::Main, 1, true).ok());
    // A new inode and another size: seen whatever the clock's grain.
    WriteFile(MainPath() + ".new", "x a\nb\nfrom elsewhere\n");
    ASSERT_EQ(std::rename((MainPath() + ".new").c_str(), MainPath().c_str()), 0);
    if (looked) {
      ASSERT_TRUE(todos.CheckForChanges());
    }
    ASSERT_TRUE(todos.Undo());
    EXPECT_EQ(ReadFile(MainPath()), "a\nb\nfrom elsewhere\n");
    ASSERT_TRUE(todos.Redo());
    EXPECT_EQ(ReadFile(MainPath()), "x a\nb\nfrom elsewhere\n");
    EXPECT_THAT(notices_, ElementsAre("undone: complete 'a'", "redone: complete 'a'"));
    notices_.clear();
  }
}

// An edit whose task another program changed since is not taken back over that change:
// nothing of the command is, and the notice says why.
TEST_F(UndoTest, AnUndoLeavesATaskAnotherProgramChangedSince) {
  Seed("a\nb\n", "a\n");
  Todos todos = LoadAndAge();
  Watch(todos);
  ASSERT_TRUE(SetCompleted(todos, Side::Main, 1, true).ok());
  ASSERT_EQ(ReadFile(DayPath()), "x a\n");
  WriteFile(MainPath() + ".new", "x a +garden\nb\n");
  ASSERT_EQ(std::rename((MainPath() + ".new").c_str(), MainPath().c_str()), 0);
  ASSERT_TRUE(todos.CheckForChanges());
  ASSERT_EQ(ReadFile(DayPath()), "x a +garden\n");

  EXPECT_FALSE(todos.Undo());
  EXPECT_EQ(ReadFile(MainPath()), "x a +garden\nb\n");
  EXPECT_EQ(ReadFile(DayPath()), "x a +garden\n");
  EXPECT_THAT(notices_,
              ElementsAre("cannot undo complete 'a': another program changed it since"));
  // It is gone from the history; older commands can still be taken back.
  EXPECT_FALSE(todos.Undo());
}

// Space links the copy to the task it was copied from, also among equal tasks; undo and
// redo take the link back and make it again.
TEST_F(UndoTest, TheLinkOfACopyIsUndoneAndRedone) {
  Seed("same\nsame\n", std::nullopt);
  Todos todos = LoadAndAge();
  auto copy = todos.CopyToDay(2);
  ASSERT_TRUE(copy.ok());
  EXPECT_EQ(todos.TwinOf(Side::Day, *copy), 2);
  ASSERT_TRUE(todos.Undo());
  EXPECT_TRUE(todos.List(Side::Day).empty());
  ASSERT_TRUE(todos.Redo());
  EXPECT_EQ(todos.TwinOf(Side::Day, *copy), 2);
  EXPECT_EQ(todos.TwinOf(Side::Main, 2), *copy);
  EXPECT_FALSE(todos.TwinOf(Side::Main, 1).has_value());
}

TEST_F(UndoTest, TheHistoryHoldsAThousandCommands) {
  UseMemoryDir();
  Seed("a\n", std::nullopt);
  Todos todos = LoadAndAge();
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(SetCompleted(todos, Side::Main, 1, i % 2 == 0).ok());
  int undone = 0;
  while (todos.Undo()) ++undone;
  EXPECT_EQ(undone, 1000);
  EXPECT_EQ(ReadFile(MainPath()), "a\n");
}

// Random lists (comments, blank lines, CR LF, twins, repeated texts, due dates) and random
// sequences of every command, undone whole and redone whole.
class RandomHistory : public UndoTest {
 protected:
  std::mt19937 random_{20261217};

  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }

  std::string RandomTask() {
    static const char* kWords[] = {"call", "buy", "milk", "Bob", "report", "bike"};
    std::string line;
    if (Pick(4) == 0) line += "x ";
    if (Pick(3) == 0) line += std::string("(") + char('A' + Pick(4)) + ") ";
    if (Pick(3) == 0)
      line += "2024-0" + std::to_string(1 + Pick(9)) + "-1" + std::to_string(Pick(10)) + " ";
    line += kWords[Pick(6)];
    if (Pick(2) == 0) line += std::string(" ") + kWords[Pick(6)];
    if (Pick(3) == 0) line += " @home";
    if (Pick(4) == 0)
      line += " +work k:" + std::to_string(Pick(3)) + " k:" + std::to_string(Pick(3));
    if (Pick(3) == 0) line += " due:2024-02-0" + std::to_string(1 + Pick(9));
    return line;
  }

  std::string RandomFile(std::vector<std::string>* lines) {
    const std::string end = Pick(3) == 0 ? "\r\n" : "\n";
    std::string file;
    const size_t n = Pick(8);
    for (size_t i = 0; i < n; ++i) {
      if (Pick(5) == 0) file += "# note " + std::to_string(i) + end;
      if (Pick(8) == 0) file += end;
      std::string task =
          lines->empty() || Pick(3) != 0 ? RandomTask() : (*lines)[Pick(lines->size())];
      lines->push_back(task);
      file += task + end;
    }
    if (Pick(4) == 0) file += "# the end" + end;
    return file;
  }

  void RunRandomCommand(Todos& todos) {
    const Side side = Pick(2) == 0 ? Side::Main : Side::Day;
    const tasks::TodoTaskList& list = todos.List(side);
    auto someID = [&]() -> int64_t { return list.empty() ? 1 : list[Pick(list.size())]->ID; };
    switch (Pick(9)) {
      case 0:
        (void)todos.AddTask(side, RandomTask());
        break;
      case 1:
        if (!todos.List(Side::Main).empty()) {
          (void)todos.CopyToDay(todos.List(Side::Main)[Pick(todos.List(Side::Main).size())]->ID);
        }
        break;
      case 2:
        (void)todos.RemoveTask(side, someID());
        break;
      case 3:
        if (list.size() >= 2) {
          const size_t at = Pick(list.size() - 1);
          (void)todos.Swap(side, at + 1, at);
        }
        break;
      case 4:
        (void)SetCompleted(todos, side, someID(), Pick(2) == 0);
        break;
      case 5: {
        tasks::TaskChange change;
        change.priority = std::string(1, char('A' + Pick(8)));
        (void)todos.ChangeTask(side, someID(), change);
        break;
      }
      case 6:
        (void)todos.ChangeTask(side, someID(), tasks::ChangeFromTypedText(RandomTask()));
        break;
      case 7: {
        tasks::TaskChange change;
        change.contexts = Pick(2) == 0 ? tasks::WordList{} : tasks::WordList{"phone", "home"};
        (void)todos.ChangeTask(side, someID(), change);
        break;
      }
      case 8: {
        tasks::TaskChange change;
        change.due = Pick(2) == 0 ? tasks::Date{} : tasks::Date{2025, 3, int8_t(1 + Pick(28))};
        (void)todos.ChangeTask(side, someID(), change);
        break;
      }
    }
  }
};

TEST_F(RandomHistory, UndoingAllGivesTheFilesBackAndRedoingAllMakesThemAgain) {
  UseMemoryDir();
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<std::string> lines;
    const std::string main = RandomFile(&lines);
    const std::string day = RandomFile(&lines);
    Seed(main, day);
    Todos todos = LoadAndAge();
    const auto before = Files();
    const size_t commands = 1 + Pick(40);
    for (size_t i = 0; i < commands; ++i) RunRandomCommand(todos);
    const auto after = Files();

    while (todos.Undo()) {
    }
    EXPECT_EQ(Files(), before) << "main before:\n" << main << "day before:\n" << day;
    while (todos.Redo()) {
    }
    EXPECT_EQ(Files(), after);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace tovik::testing
