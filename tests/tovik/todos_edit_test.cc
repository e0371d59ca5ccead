// Adding, removing and changing tasks: the IDs handed out, the files written (and only
// those), the comments of the files kept, and failed writes.

#include <filesystem>
#include <ostream>

#include "tests/tovik/todos_fixture.h"

namespace tovik::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

using AddTest = TodosTest;
using RemoveTest = TodosTest;
using ChangeTest = TodosTest;

struct NextIDCase {
  const char* name;
  const char* mainFile;
  std::vector<int64_t> removed;
  int64_t expectedID;
};

void PrintTo(const NextIDCase& c, std::ostream* out) {
  *out << c.name;
}

class NextIDTest : public TodosTest, public ::testing::WithParamInterface<NextIDCase> {};

TEST_P(NextIDTest, NewTaskGetsOneMoreThanTheGreatestID) {
  Seed(GetParam().mainFile, std::nullopt);
  Todos todos = LoadAndAge();
  for (int64_t id : GetParam().removed) ASSERT_TRUE(todos.RemoveMainTaskByID(id).ok()) << id;

  auto main = todos.AddMainItem("new", "", false);
  ASSERT_TRUE(main.ok()) << main.error().message;
  EXPECT_EQ(*main, GetParam().expectedID);
  auto exec = todos.AddExecItem("today", "", false);
  ASSERT_TRUE(exec.ok()) << exec.error().message;
  EXPECT_EQ(*exec, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, NextIDTest,
    ::testing::Values(NextIDCase{"Empty", "", {}, 1}, NextIDCase{"Loaded", "a\nb\nc\n", {}, 4},
                      NextIDCase{"GapsStay", "a\nb\nc\nd\ne\n", {3, 4}, 6},
                      NextIDCase{"GreatestIsHandedOutAgain", "a\nb\nc\n", {3}, 3},
                      NextIDCase{"AllRemoved", "a\nb\n", {1, 2}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AddTest, MainTaskIsAppendedAndOnlyTheMainListWritten) {
  Seed("# notes\n(A) first\n# end\n", "first\n");
  Todos todos = LoadAndAge();

  auto id = todos.AddMainItem("second", "B", true);

  ASSERT_TRUE(id.ok()) << id.error().message;
  EXPECT_EQ(*id, 2);
  const tasks::TodoTask& added = *todos.MainList[1];
  EXPECT_EQ(added.Todo, "second");
  EXPECT_EQ(added.Priority, "B");
  EXPECT_TRUE(added.Completed);
  EXPECT_TRUE(added.Original.empty());
  EXPECT_TRUE(added.CreatedDate.empty());
  EXPECT_TRUE(added.CompletedDate.empty());
  EXPECT_FALSE(added.Pristine);
  EXPECT_EQ(ReadFile(MainPath()), "# notes\n(A) first\nx (B) second\n# end\n");
  EXPECT_FALSE(WasWritten(ExecPath()));
  // Adding to the main list does not relink.
  EXPECT_EQ(todos.MainToExec, (LinkMap{{1, 1}}));
}

TEST_F(AddTest, PriorityIsTakenAsGiven) {
  Seed("", std::nullopt);
  Todos todos = LoadAndAge();
  ASSERT_TRUE(todos.AddMainItem("odd", "b", false).ok());
  EXPECT_EQ(todos.MainList[0]->Priority, "b");
}

TEST_F(AddTest, EmptyOrPresentTextAddsAndWritesNothing) {
  Seed("a\nb\n", "b\n");
  Todos todos = LoadAndAge();

  struct Case {
    bool day;
    std::string text;
    int64_t expectedID;
  };
  for (const Case& c :
       {Case{false, "", -1}, Case{false, "b", 2}, Case{true, "", -1}, Case{true, "b", 1}}) {
    SCOPED_TRACE((c.day ? "day list, text '" : "main list, text '") + c.text + "'");
    auto id = c.day ? todos.AddExecItem(c.text, "C", true) : todos.AddMainItem(c.text, "C", true);
    ASSERT_TRUE(id.ok()) << id.error().message;
    EXPECT_EQ(*id, c.expectedID);
  }
  EXPECT_THAT(Texts(todos.MainList), ElementsAre("a", "b"));
  EXPECT_THAT(Texts(todos.ExecList), ElementsAre("b"));
  EXPECT_TRUE(todos.MainList[1]->Priority.empty()) << "the existing task is left alone";
  EXPECT_FALSE(WasWritten(MainPath()));
  EXPECT_FALSE(WasWritten(ExecPath()));
}

TEST_F(AddTest, DayTaskWithAMainTwinLinksAndWritesOnlyTheDayList) {
  Seed("a\nb\n", "a\n");
  Todos todos = LoadAndAge();

  auto id = todos.AddExecItem("b", "", false);

  ASSERT_TRUE(id.ok()) << id.error().message;
  EXPECT_EQ(*id, 2);
  EXPECT_EQ(todos.MainToExec, (LinkMap{{1, 1}, {2, 2}}));
  EXPECT_EQ(todos.ExecToMain, (LinkMap{{1, 1}, {2, 2}}));
  EXPECT_EQ(ReadFile(ExecPath()), "a\nb\n");
  EXPECT_FALSE(WasWritten(MainPath()));
  EXPECT_THAT(logs_, IsEmpty());
}

TEST_F(AddTest, DayTaskWithoutAMainTwinIsAlsoAppendedToTheMainList) {
  Seed("a\n", "a\n");
  Todos todos = LoadAndAge();

  auto id = todos.AddExecItem("new", "A", false);

  ASSERT_TRUE(id.ok()) << id.error().message;
  EXPECT_EQ(*id, 2);
  EXPECT_THAT(logs_,
              ElementsAre(R"(error: exec list task "(A) new" not found in main list; adding)"));
  EXPECT_THAT(Texts(todos.MainList), ElementsAre("a", "new"));
  EXPECT_EQ(todos.MainToExec, (LinkMap{{1, 1}, {2, 2}}));
  EXPECT_EQ(ReadFile(MainPath()), "a\n(A) new\n");
  EXPECT_EQ(ReadFile(ExecPath()), "a\n(A) new\n");
}

TEST_F(RemoveTest, DayTaskGoesAndItsMainTwinStays) {
  Seed("a\nb\n", "# morning\na\n# afternoon\nb\n");
  Todos todos = LoadAndAge();

  ASSERT_TRUE(todos.RemoveExecTaskByID(1).ok());

  EXPECT_THAT(IDs(todos.ExecList), ElementsAre(2));
  EXPECT_THAT(Texts(todos.MainList), ElementsAre("a", "b"));
  EXPECT_EQ(todos.MainToExec, (LinkMap{{2, 2}}));
  EXPECT_EQ(todos.ExecToMain, (LinkMap{{2, 2}}));
  // The removed task's comment passes to the task that followed it.
  EXPECT_EQ(ReadFile(ExecPath()), "# morning\n# afternoon\nb\n");
  EXPECT_FALSE(WasWritten(MainPath()));
}

TEST_F(RemoveTest, MainTaskTakesItsDayTwinAlong) {
  Seed("a\n\n# b's notes\nb\nc\n", "b\nc\n");
  Todos todos = LoadAndAge();

  ASSERT_TRUE(todos.RemoveMainTaskByID(2).ok());

  EXPECT_THAT(IDs(todos.MainList), ElementsAre(1, 3));
  EXPECT_THAT(IDs(todos.ExecList), ElementsAre(2));
  EXPECT_EQ(todos.MainToExec, (LinkMap{{3, 2}}));
  EXPECT_EQ(todos.ExecToMain, (LinkMap{{2, 3}}));
  EXPECT_EQ(ReadFile(MainPath()), "a\n\n# b's notes\nc\n");
  EXPECT_EQ(ReadFile(ExecPath()), "c\n");
  EXPECT_THAT(logs_, IsEmpty());
}

TEST_F(RemoveTest, MainTaskWithoutTwinWritesOnlyTheMainList) {
  Seed("a\nb\n# the end\n", "b\n");
  Todos todos = LoadAndAge();

  ASSERT_TRUE(todos.RemoveMainTaskByID(1).ok());

  EXPECT_EQ(ReadFile(MainPath()), "b\n# the end\n");
  EXPECT_EQ(todos.MainToExec, (LinkMap{{2, 1}}));
  EXPECT_FALSE(WasWritten(ExecPath()));
}

TEST_F(RemoveTest, LastTaskLeavesItsCommentsBeforeTheTrailer) {
  Seed("a\n# about b\nb\n# trailer\n", std::nullopt);
  Todos todos = LoadAndAge();

  ASSERT_TRUE(todos.RemoveMainTaskByID(2).ok());

  EXPECT_EQ(ReadFile(MainPath()), "a\n# about b\n# trailer\n");
}

TEST_F(RemoveTest, UnknownIDIsNotFoundAndWritesNothing) {
  Seed("a\n", "a\n");
  Todos todos = LoadAndAge();

  for (auto remove : {&Todos::RemoveMainTaskByID, &Todos::RemoveExecTaskByID}) {
    tasks::Status removed = (todos.*remove)(7);
    ASSERT_FALSE(removed.ok());
    EXPECT_EQ(removed.error().message, "task not found");
  }
  EXPECT_EQ(todos.MainList.size(), 1u);
  EXPECT_EQ(todos.ExecList.size(), 1u);
  EXPECT_FALSE(WasWritten(MainPath()));
  EXPECT_FALSE(WasWritten(ExecPath()));
}

// The main file holds one task whose line is not in canonical order, so a written file
// shows whether the task was re-encoded.
constexpr const char* kChangeFile = "# kept\n(A) 2024-02-20 call Bob due:2024-03-05 @phone\n";

struct ChangeCase {
  const char* name;
  std::string text;
  bool completed;
  std::string priority;
  bool written;
  std::string line;  // the task's line in the file afterwards
  std::string expectedPriority;
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
  *out << c.name;
}

class ChangeTableTest : public TodosTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeTableTest, TakesTextCompletionAndOnlyAValidPriority) {
  const ChangeCase& c = GetParam();
  Seed(kChangeFile, std::nullopt);
  Todos todos = LoadAndAge();
  const tasks::TodoTask before = *todos.MainList[0];

  todos.MainListChanged(1, c.text, c.completed, c.priority);

  const tasks::TodoTask& task = *todos.MainList[0];
  EXPECT_EQ(task.Todo, c.text);
  EXPECT_EQ(task.Completed, c.completed);
  EXPECT_EQ(task.Priority, c.expectedPriority);
  EXPECT_EQ(task.Pristine, !c.written);
  // Nothing else moves: no completion date appears, the dates and the read line stay.
  EXPECT_TRUE(task.CompletedDate.empty());
  EXPECT_EQ(task.CreatedDate, before.CreatedDate);
  EXPECT_EQ(task.DueDate, before.DueDate);
  EXPECT_EQ(task.Contexts, before.Contexts);
  EXPECT_EQ(task.Original, before.Original);
  EXPECT_EQ(WasWritten(MainPath()), c.written);
  EXPECT_EQ(ReadFile(MainPath()), "# kept\n" + c.line + "\n");
  EXPECT_THAT(logs_, IsEmpty());
}

const std::string kAsRead = "(A) 2024-02-20 call Bob due:2024-03-05 @phone";
const std::string kEncoded = "(A) 2024-02-20 call Bob @phone due:2024-03-05";

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeTableTest,
    ::testing::Values(ChangeCase{"Unchanged", "call Bob", false, "A", false, kAsRead, "A"},
                      ChangeCase{"Completed", "call Bob", true, "A", true,
                                 "x (A) 2024-02-20 call Bob @phone due:2024-03-05", "A"},
                      ChangeCase{"NewText", "call Ann", false, "A", true,
                                 "(A) 2024-02-20 call Ann @phone due:2024-03-05", "A"},
                      ChangeCase{"NewPriority", "call Bob", false, "Z", true,
                                 "(Z) 2024-02-20 call Bob @phone due:2024-03-05", "Z"},
                      // A priority that is not one capital letter is ignored, yet the call differed
                      // from the task, so the file is written with the same task.
                      ChangeCase{"EmptyPriorityKeepsOld", "call Bob", false, "", true, kEncoded,
                                 "A"},
                      ChangeCase{"LowerCaseKeepsOld", "call Bob", false, "b", true, kEncoded, "A"},
                      ChangeCase{"LongKeepsOld", "call Bob", false, "BC", true, kEncoded, "A"},
                      ChangeCase{"NonLetterKeepsOld", "call Bob", false, "[", true, kEncoded, "A"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChangeTest, DayListChangeWritesOnlyTheDayList) {
  Seed("a\n", "a\n");
  Todos todos = LoadAndAge();

  todos.ExecListChanged(1, "a", true, "");

  EXPECT_TRUE(todos.ExecList[0]->Completed);
  EXPECT_FALSE(todos.MainList[0]->Completed);
  EXPECT_EQ(ReadFile(ExecPath()), "x a\n");
  EXPECT_FALSE(WasWritten(MainPath()));
}

TEST_F(ChangeTest, UnknownIDIsLoggedForEitherListAndWritesNothing) {
  Seed("a\n", "a\n");
  Todos todos = LoadAndAge();

  todos.MainListChanged(9, "x", true, "A");
  todos.ExecListChanged(-3, "x", true, "A");

  EXPECT_THAT(logs_, ElementsAre("got an update event for task 9 that wasn't in the main list",
                                 "got an update event for task -3 that wasn't in the main list"));
  EXPECT_FALSE(WasWritten(MainPath()));
  EXPECT_FALSE(WasWritten(ExecPath()));
}

TEST_F(ChangeTest, CommentsSurviveASequenceOfEdits) {
  Seed("# header\n\na\n# before b\nb\nc\n# footer\n", "# today\nb\n");
  Todos todos = LoadAndAge();

  ASSERT_TRUE(todos.AddMainItem("d", "", false).ok());
  ASSERT_TRUE(todos.Swap(true, 0, 1).ok());
  todos.MainListChanged(3, "c", true, "");
  ASSERT_TRUE(todos.RemoveMainTaskByID(1).ok());
  ASSERT_TRUE(todos.AddExecItem("c", "", false).ok());

  EXPECT_EQ(ReadFile(MainPath()), "# before b\nb\n# header\n\nx c\nd\n# footer\n");
  EXPECT_EQ(ReadFile(ExecPath()), "# today\nb\nc\n");
  ExpectLinksFollowNestedScan(todos);
}

// A path under a regular file can never be written, whoever runs the tests.
class FailedWrite : public TodosTest {
 protected:
  std::string Unwritable() {
    const std::string blocker = JoinPath(dir_, "blocker");
    WriteFile(blocker, "");
    return JoinPath(blocker, "todo.txt");
  }
};

TEST_F(FailedWrite, AddKeepsTheTaskAndTheNextWriteCarriesIt) {
  Seed("a\n", std::nullopt);
  Todos todos = LoadAndAge();
  todos.MainListPath = Unwritable();

  auto id = todos.AddMainItem("b", "", false);
  ASSERT_FALSE(id.ok());
  EXPECT_THAT(Texts(todos.MainList), ElementsAre("a", "b"));

  todos.MainListChanged(1, "a2", false, "");
  ASSERT_EQ(logs_.size(), 1u);
  EXPECT_THAT(logs_[0], StartsWith("error saving list: "));
  EXPECT_EQ(todos.MainList[0]->Todo, "a2");
  EXPECT_FALSE(WasWritten(MainPath()));

  todos.MainListPath = MainPath();
  auto next = todos.AddMainItem("c", "", false);
  ASSERT_TRUE(next.ok()) << next.error().message;
  EXPECT_EQ(*next, 3);
  EXPECT_EQ(ReadFile(MainPath()), "a2\nb\nc\n");
}

TEST_F(FailedWrite, RemoveStopsAtTheFailedMainWrite) {
  Seed("a\nb\n", "a\n");
  Todos todos = LoadAndAge();
  todos.MainListPath = Unwritable();

  tasks::Status removed = todos.RemoveMainTaskByID(1);

  ASSERT_FALSE(removed.ok());
  EXPECT_THAT(Texts(todos.MainList), ElementsAre("b"));
  EXPECT_TRUE(todos.ExecList.empty());
  EXPECT_FALSE(WasWritten(ExecPath()));
}

TEST_F(FailedWrite, DayListFailureIsReturnedByRemoveAndSwap) {
  Seed("a\nb\n", "a\nb\n");
  Todos todos = LoadAndAge();
  todos.ExecListPath = Unwritable();

  EXPECT_FALSE(todos.Swap(false, 0, 1).ok());
  EXPECT_FALSE(todos.RemoveExecTaskByID(1).ok());
  EXPECT_THAT(IDs(todos.ExecList), ElementsAre(2));
  EXPECT_EQ(todos.ExecToMain, (LinkMap{{2, 2}}));
  EXPECT_FALSE(WasWritten(ExecPath()));
  EXPECT_FALSE(WasWritten(MainPath()));
}

}  // namespace
}  // namespace tovik::testing
