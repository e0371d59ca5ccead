// Adding, removing and changing tasks: the IDs handed out, the files written (and only
// those), the comments of the files kept, and failed writes.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tasks/date.h"
#include "tasks/list_file.h"
#include "tests/tovik/todos_fixture.h"

namespace tovik::testing {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::EndsWith;
using ::testing::IsEmpty;
using ::testing::StartsWith;

using AddTest = TodosTest;
using RemoveTest = TodosTest;
using ChangeTest = TodosTest;
using namespace std::chrono_literals;

// The tasks of mainFile load as 1, 2, 3 and so on, the IDs in removed then go in that order, and
// expectedID is what the next added task must get. With "a\nb\nc\n" and 3 removed, the answer is
// still 4, not the freed 3.
struct NextIDCase {
  const char* name;
  const char* mainFile;
  std::vector<int64_t> removed;
  int64_t expectedID;
};

// GoogleTest finds this by argument lookup when it prints a parameter, so a failure shows the
// case's name instead of a dump of its bytes.
void PrintTo(const NextIDCase& c, std::ostream* out) {
  *out << c.name;
}

class NextIDTest : public TodosTest, public ::testing::WithParamInterface<NextIDCase> {};

// An ID names one task for the whole run: a removed task's ID is never handed out again, so
// that an undo, a twin link or a merge never takes a new task for the old one.
TEST_P(NextIDTest, NewTaskGetsAnIDNeverHandedOutBefore) {
  Seed(GetParam().mainFile, std::nullopt);
  Todos todos = LoadAndAge();
  // A removal that fails would leave the list as loaded and the expected ID would prove nothing,
  // so the test stops there and names the ID.
  for (int64_t id : GetParam().removed) ASSERT_TRUE(todos.RemoveTask(Side::Main, id).ok()) << id;

  auto main = todos.AddTask(Side::Main, "new");
  ASSERT_TRUE(main.ok()) << main.error().message;
  EXPECT_EQ(*main, GetParam().expectedID);
  auto day = todos.AddTask(Side::Day, "today");
  ASSERT_TRUE(day.ok()) << day.error().message;
  // Each list counts its own IDs: the day list starts empty, so its first task is 1 however far
  // the main list has got.
  EXPECT_EQ(*day, 1);
}

// The name becomes the end of the test's name, so it must be unique in the suite and hold no
// blanks or punctuation. In GapsStay, removing 3 and 4 of five tasks leaves the next ID at 6: gaps
// are not filled.
INSTANTIATE_TEST_SUITE_P(
    Lists, NextIDTest,
    ::testing::Values(NextIDCase{"Empty", "", {}, 1}, NextIDCase{"Loaded", "a\nb\nc\n", {}, 4},
                      NextIDCase{"GapsStay", "a\nb\nc\nd\ne\n", {3, 4}, 6},
                      NextIDCase{"GreatestIsNotHandedOutAgain", "a\nb\nc\n", {3}, 4},
                      NextIDCase{"AllRemoved", "a\nb\n", {1, 2}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// What a typed text becomes: the fields of the line it reads as, and the line written.
struct TypedCase {
  const char* name;
  const char* typed;
  const char* line;  // in the file
  // The description alone: priority, markers and tags are taken out, so "@home call +family mom"
  // gives "call mom".
  const char* todo;
  const char* priority;
  bool completed;
  std::vector<std::string> contexts;
  // An empty string stands for a task without a due date.
  const char* due;
};

void PrintTo(const TypedCase& c, std::ostream* out) {
  *out << c.name;
}

class TypedTextTest : public TodosTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedTextTest, IsReadLikeALineAndWrittenAsTyped) {
  const TypedCase& c = GetParam();
  Seed("# notes\nfirst\n", "first\n");
  Todos todos = LoadAndAge();

  auto id = todos.AddTask(Side::Main, c.typed);

  ASSERT_TRUE(id.ok()) << id.error().message;
  // "first" took ID 1 when the list was loaded, and the comment line above it takes none.
  EXPECT_EQ(*id, 2);
  const tasks::TodoTask& added = *todos.List(Side::Main)[1];
  EXPECT_EQ(added.Todo, c.todo);
  EXPECT_EQ(added.Priority, c.priority);
  EXPECT_EQ(added.Completed, c.completed);
  EXPECT_THAT(added.Contexts, ElementsAreArray(c.contexts));
  // An empty date is compared as "" and is not passed to FormatDate. The conditional yields a
  // std::string, so the comparison with the const char* is by content, not by pointer.
  EXPECT_EQ(added.DueDate.empty() ? "" : tasks::FormatDate(added.DueDate), c.due);
  // The whole file is compared, which also shows that the comment stayed and that the new line
  // went to the end.
  EXPECT_EQ(ReadFile(MainPath()), std::string("# notes\nfirst\n") + c.line + "\n");
  EXPECT_FALSE(WasWritten(DayPath()));
  // Adding to the main list does not relink.
  EXPECT_EQ(todos.Links(Side::Main), (LinkMap{{1, 1}}));
}

// The typed line and the fields read from it are checked apart. In BadDueIsATag, "due:soon" is no
// date: the due date stays empty and the word is not part of the description "pay", yet the line
// is written with it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedTextTest,
    ::testing::Values(
        TypedCase{"Plain", "second", "second", "second", "", false, {}, ""},
        TypedCase{"EveryField",
                  "(B) New task @x due:2026-12-24",
                  "(B) New task @x due:2026-12-24",
                  "New task",
                  "B",
                  false,
                  {"x"},
                  "2026-12-24"},
        TypedCase{"MarkersKeepTheirPlace",
                  "@home call +family mom",
                  "@home call +family mom",
                  "call mom",
                  "",
                  false,
                  {"home"},
                  ""},
        TypedCase{"Completed", "x 2026-12-16 sent", "x 2026-12-16 sent", "sent", "", true, {}, ""},
        TypedCase{"BlanksAroundAreTrimmed", "  \tspaced  ", "spaced", "spaced", "", false, {}, ""},
        TypedCase{"BadDueIsATag", "pay due:soon", "pay due:soon", "pay", "", false, {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Adding a blank text succeeds with the ID -1, and adding a task the list already holds succeeds
// with that task's ID. Callers must therefore not take an ok result to mean that a task was added.
TEST_F(AddTest, BlankOrEqualTaskAddsAndWritesNothing) {
  Seed("a\nb @x\n", "b @x\n");
  Todos todos = LoadAndAge();

  struct Case {
    bool day;
    std::string text;
    int64_t expectedID;
  };
  // The cases share one store, which works because none of them adds a task. "@x   b" finds task
  // 2, written "b @x", since equality goes by the fields and not by the order or spacing of the
  // words.
  for (const Case& c : {Case{false, "", -1}, Case{false, " \t ", -1}, Case{false, "b @x", 2},
                        Case{false, "@x   b", 2}, Case{true, "", -1}, Case{true, "b @x", 1}}) {
    // The loop's checks sit on the same lines for each case, so the trace is what tells a failing
    // one apart.
    SCOPED_TRACE((c.day ? "day list, text '" : "main list, text '") + c.text + "'");
    auto id = c.day ? todos.AddTask(Side::Day, c.text) : todos.AddTask(Side::Main, c.text);
    ASSERT_TRUE(id.ok()) << id.error().message;
    EXPECT_EQ(*id, c.expectedID);
  }
  EXPECT_THAT(Texts(todos.List(Side::Main)), ElementsAre("a", "b"));
  EXPECT_THAT(Texts(todos.List(Side::Day)), ElementsAre("b"));
  EXPECT_FALSE(WasWritten(MainPath()));
  EXPECT_FALSE(WasWritten(DayPath()));
}

// The descriptions are equal here, but @home differs from @phone, and that makes it a second task.
// Twins across the two lists are looser: there an equal description can be enough.
TEST_F(AddTest, TaskThatDiffersInAFieldIsAdded) {
  Seed("Call mom @phone\n", std::nullopt);
  Todos todos = LoadAndAge();

  auto id = todos.AddTask(Side::Main, "Call mom @home");

  ASSERT_TRUE(id.ok()) << id.error().message;
  EXPECT_EQ(*id, 2);
  EXPECT_EQ(ReadFile(MainPath()), "Call mom @phone\nCall mom @home\n");
}

TEST_F(AddTest, TooLongTextIsRefusedAndNothingWritten) {
  Seed("a\n", std::nullopt);
  Todos todos = LoadAndAge();
  // On a list with LF line ends the line end does not count, so a new task may use the full 65535
  // bytes.
  EXPECT_EQ(todos.TypedTextRoom(Side::Main), tasks::kMaxLineBytes);

  auto id = todos.AddTask(Side::Main, std::string(tasks::kMaxLineBytes + 1, 'w'));

  ASSERT_FALSE(id.ok());
  EXPECT_EQ(id.error().message, "the task is too long: a line holds at most 65535 bytes");
  EXPECT_EQ(todos.List(Side::Main).size(), 1u);
  EXPECT_FALSE(WasWritten(MainPath()));
  // The limit is inclusive: one byte more was refused, exactly 65535 pass. It also shows that a
  // refusal leaves the store ready for the next command.
  ASSERT_TRUE(todos.AddTask(Side::Main, std::string(tasks::kMaxLineBytes, 'w')).ok());
}

// What cannot be read back as the task typed is refused, and the screen is told why.
TEST_F(AddTest, TextThatWouldNotReadBackIsRefused) {
  Seed("a\n", std::nullopt);
  Todos todos = LoadAndAge();
  std::vector<std::string> events;
  CollectEvents(todos, [&](const StoreEvent& e) {
    if (e.kind == StoreEvent::Kind::Refused) events.push_back(e.message);
  });

  auto comment = todos.AddTask(Side::Main, "#123 fix the bug");
  ASSERT_FALSE(comment.ok());
  // The caller gets the bare reason, while the event for the screen carries the same text behind
  // "not done: ".
  EXPECT_EQ(comment.error().message, R"(a line that starts with "#" is a comment, not a task)");
  EXPECT_THAT(events,
              ElementsAre(R"(not done: a line that starts with "#" is a comment, not a task)"));
  EXPECT_EQ(todos.List(Side::Main).size(), 1u);
  EXPECT_FALSE(WasWritten(MainPath()));

  // With a marker, the line is written from its fields, which puts the marker first.
  ASSERT_TRUE(todos.AddTask(Side::Main, "#123 fix the bug @work").ok());
  EXPECT_EQ(ReadFile(MainPath()), "a\n@work #123 fix the bug\n");
  // The "#" is harmless once it no longer opens the line, so it stays part of the description.
  EXPECT_EQ(todos.List(Side::Main)[1]->Todo, "#123 fix the bug");
}

// The two lists may have different line ends. The new day task also goes to the main list, which
// has no "b" yet, and each file gets the line with its own end.
TEST_F(AddTest, NewTasksTakeTheLineEndOfTheirFilesFirstLine) {
  Seed("a\n", "a\r\n");
  Todos todos = LoadAndAge();
  // The CR counts towards the line's limit, so one byte less is left for the text.
  EXPECT_EQ(todos.TypedTextRoom(Side::Day), tasks::kMaxLineBytes - 1) << "a CR LF list";
  EXPECT_EQ(todos.TypedTextRoom(Side::Main), tasks::kMaxLineBytes);

  ASSERT_TRUE(todos.AddTask(Side::Day, "b").ok());

  EXPECT_EQ(ReadFile(MainPath()), "a\nb\n");
  EXPECT_EQ(ReadFile(DayPath()), "a\r\nb\r\n");
}

// The main list already holds "b" as task 2, so the new day task is only linked to it and the main
// file needs no write.
TEST_F(AddTest, DayTaskWithAMainTwinLinksAndWritesOnlyTheDayList) {
  Seed("a\nb\n", "a\n");
  Todos todos = LoadAndAge();

  auto id = todos.AddTask(Side::Day, "b");

  ASSERT_TRUE(id.ok()) << id.error().message;
  EXPECT_EQ(*id, 2);
  EXPECT_EQ(todos.Links(Side::Main), (LinkMap{{1, 1}, {2, 2}}));
  EXPECT_EQ(todos.Links(Side::Day), (LinkMap{{1, 1}, {2, 2}}));
  EXPECT_EQ(ReadFile(DayPath()), "a\nb\n");
  EXPECT_FALSE(WasWritten(MainPath()));
  EXPECT_THAT(logs_, IsEmpty());
}

// A day task without a twin is added to the main list as well, priority included, so that the two
// can be linked. The ID returned is the day task's; both happen to be 2.
TEST_F(AddTest, NewDayTaskGoesToTheMainListFirst) {
  Seed("a\n", "a\n");
  Todos todos = LoadAndAge();

  auto id = todos.AddTask(Side::Day, "(A) new");

  ASSERT_TRUE(id.ok()) << id.error().message;
  EXPECT_EQ(*id, 2);
  EXPECT_THAT(logs_, IsEmpty());
  EXPECT_THAT(Texts(todos.List(Side::Main)), ElementsAre("a", "new"));
  EXPECT_EQ(todos.Links(Side::Main), (LinkMap{{1, 1}, {2, 2}}));
  EXPECT_EQ(ReadFile(MainPath()), "a\n(A) new\n");
  EXPECT_EQ(ReadFile(DayPath()), "a\n(A) new\n");
}

using CopyTest = TodosTest;

// The copy is the line without the blanks around it, and the comment "# book" stays behind. The
// creation date and the tag k:1 come along, so nothing the main line says is lost on the day list.
TEST_F(CopyTest, DayListTakesTheMainTasksWholeLine) {
  const std::string line = "(B) 2014-01-02 Outline chapter 5 +Novel @Computer due:2014-02-17 k:1";
  Seed("# book\n  " + line + "\t\n", std::nullopt);
  Todos todos = LoadAndAge();

  auto id = todos.CopyToDay(1);

  ASSERT_TRUE(id.ok()) << id.error().message;
  EXPECT_EQ(*id, 1);
  EXPECT_TRUE(tasks::SameFields(*todos.List(Side::Day)[0], *todos.List(Side::Main)[0]));
  EXPECT_EQ(ReadFile(DayPath()), line + "\n");
  EXPECT_FALSE(WasWritten(MainPath()));
  EXPECT_EQ(todos.Links(Side::Main), (LinkMap{{1, 1}}));
}

// The priorities differ, (A) against (C), but the equal descriptions made these two twins at load.
// The copy then gives back the twin's ID and does not bring its priority into line.
TEST_F(CopyTest, TaskWithATwinAlreadyAddsNothing) {
  Seed("(A) a\n", "(C) a\n");
  Todos todos = LoadAndAge();

  auto id = todos.CopyToDay(1);

  ASSERT_TRUE(id.ok()) << id.error().message;
  EXPECT_EQ(*id, 1);
  EXPECT_EQ(todos.List(Side::Day).size(), 1u);
  EXPECT_FALSE(WasWritten(DayPath()));
}

TEST_F(CopyTest, CopyStaysTheTwinOfItsSourceAmongEqualDescriptions) {
  Seed("Call mom @home\nCall mom @phone +urgent\nCall mom @phone +urgent\n", std::nullopt);
  Todos todos = LoadAndAge();

  // The third is equal in every field to the second, which would win a plain search.
  ASSERT_TRUE(todos.CopyToDay(3).ok());
  // The links of the day list map a day ID to a main ID: day task 1 belongs to main task 3, the
  // one copied.
  EXPECT_EQ(todos.Links(Side::Day), (LinkMap{{1, 3}}));
  // Relinking (another command's) keeps the pair.
  ASSERT_TRUE(todos.AddTask(Side::Main, "other").ok());
  // Swap takes positions counted from 0, not IDs. Positions 0 and 3 hold tasks 1 and 4, so the
  // order becomes 4, 2, 3, 1 and the copied task stays where it is.
  ASSERT_TRUE(todos.Swap(Side::Main, 0, 3).ok());
  EXPECT_EQ(todos.Links(Side::Day), (LinkMap{{1, 3}}));
  // Until the source goes: then the day task finds a twin by its fields.
  ASSERT_TRUE(todos.RemoveTask(Side::Main, 3).ok());
  // Main task 2 equals the removed one in every field, yet the day task is not handed over to it:
  // the removal follows the link and takes the linked twin along.
  EXPECT_TRUE(todos.List(Side::Day).empty()) << "the twin goes with its main task";
}

TEST_F(CopyTest, UnknownTaskIsNotFound) {
  Seed("a\n", std::nullopt);
  Todos todos = LoadAndAge();
  auto id = todos.CopyToDay(5);
  ASSERT_FALSE(id.ok());
  EXPECT_EQ(id.error().message, "task not found");
  EXPECT_FALSE(WasWritten(DayPath()));
}

TEST_F(RemoveTest, DayTaskGoesAndItsMainTwinStays) {
  Seed("a\nb\n", "# morning\na\n# afternoon\nb\n");
  Todos todos = LoadAndAge();

  ASSERT_TRUE(todos.RemoveTask(Side::Day, 1).ok());

  // The remaining task keeps its ID 2 although it is now the first; IDs do not follow positions.
  EXPECT_THAT(IDs(todos.List(Side::Day)), ElementsAre(2));
  EXPECT_THAT(Texts(todos.List(Side::Main)), ElementsAre("a", "b"));
  EXPECT_EQ(todos.Links(Side::Main), (LinkMap{{2, 2}}));
  EXPECT_EQ(todos.Links(Side::Day), (LinkMap{{2, 2}}));
  // The removed task's comment passes to the task that followed it.
  EXPECT_EQ(ReadFile(DayPath()), "# morning\n# afternoon\nb\n");
  EXPECT_FALSE(WasWritten(MainPath()));
}

// Main task 2 is "b", whose twin is day task 1. Both go, and both files are written. The blank
// line and the comment before "b" pass to "c", the next task.
TEST_F(RemoveTest, MainTaskTakesItsDayTwinAlong) {
  Seed("a\n\n# b's notes\nb\nc\n", "b\nc\n");
  Todos todos = LoadAndAge();

  ASSERT_TRUE(todos.RemoveTask(Side::Main, 2).ok());

  EXPECT_THAT(IDs(todos.List(Side::Main)), ElementsAre(1, 3));
  EXPECT_THAT(IDs(todos.List(Side::Day)), ElementsAre(2));
  // Each map is keyed by the IDs of the list asked for, and the two mirror each other: main 3
  // leads to day 2, and day 2 back to main 3.
  EXPECT_EQ(todos.Links(Side::Main), (LinkMap{{3, 2}}));
  EXPECT_EQ(todos.Links(Side::Day), (LinkMap{{2, 3}}));
  EXPECT_EQ(ReadFile(MainPath()), "a\n\n# b's notes\nc\n");
  EXPECT_EQ(ReadFile(DayPath()), "c\n");
  EXPECT_THAT(logs_, IsEmpty());
}

// Only "b" is on the day list, so removing "a" leaves the link from main 2 to day 1 as it was and
// gives no cause to write the day file.
TEST_F(RemoveTest, MainTaskWithoutTwinWritesOnlyTheMainList) {
  Seed("a\nb\n# the end\n", "b\n");
  Todos todos = LoadAndAge();

  ASSERT_TRUE(todos.RemoveTask(Side::Main, 1).ok());

  EXPECT_EQ(ReadFile(MainPath()), "b\n# the end\n");
  EXPECT_EQ(todos.Links(Side::Main), (LinkMap{{2, 1}}));
  EXPECT_FALSE(WasWritten(DayPath()));
}

// No task follows "b" that could take over its comment, so the comment joins the end of the file,
// ahead of what already stood there.
TEST_F(RemoveTest, LastTaskLeavesItsCommentsBeforeTheTrailer) {
  Seed("a\n# about b\nb\n# trailer\n", std::nullopt);
  Todos todos = LoadAndAge();

  ASSERT_TRUE(todos.RemoveTask(Side::Main, 2).ok());

  EXPECT_EQ(ReadFile(MainPath()), "a\n# about b\n# trailer\n");
}

TEST_F(RemoveTest, UnknownIDIsNotFoundAndWritesNothing) {
  Seed("a\n", "a\n");
  Todos todos = LoadAndAge();

  for (Side side : {Side::Main, Side::Day}) {
    tasks::Status removed = todos.RemoveTask(side, 7);
    ASSERT_FALSE(removed.ok());
    EXPECT_EQ(removed.error().message, "task not found");
  }
  EXPECT_EQ(todos.List(Side::Main).size(), 1u);
  EXPECT_EQ(todos.List(Side::Day).size(), 1u);
  EXPECT_FALSE(WasWritten(MainPath()));
  EXPECT_FALSE(WasWritten(DayPath()));
}

// Noon UTC keeps the calendar date at the 17th in every time zone less than twelve hours from UTC;
// midnight would show the 16th to the west.
const auto kToday = std::chrono::sys_days{std::chrono::year{2026} / 12 / 17} + 12h;

// A store whose clock says kToday.
Todos WithToday(Todos todos) {
  // Completing a task writes the day's date into some lines. With the real clock the expected
  // files would be right on one day only.
  todos.Now = [] { return kToday; };
  return todos;
}

// The helpers below set one field each and leave the rest of the change as constructed, so that
// ChangeTask has just that field to apply and to carry to the twin.
tasks::TaskChange Priority(std::string letter) {
  tasks::TaskChange change;
  change.priority = std::move(letter);
  return change;
}

tasks::TaskChange Contexts(tasks::WordList words) {
  tasks::TaskChange change;
  change.contexts = std::move(words);
  return change;
}

tasks::TaskChange Due(tasks::Date due) {
  tasks::TaskChange change;
  change.due = due;
  return change;
}

// Twins whose other fields differ: a change carries only what it is about, each in its own
// words.
struct TwinCase {
  const char* name;
  Side side;  // the list of the task the change is made on
  tasks::TaskChange change;
  // The task's line alone: the test puts "# main" before it and adds the line end.
  const char* mainAfter;
  const char* dayAfter;
};

void PrintTo(const TwinCase& c, std::ostream* out) {
  *out << c.name;
}

tasks::TaskChange Completion(bool done) {
  tasks::TaskChange change;
  change.completed = done;
  return change;
}

// The twins share nothing but the description "Call mom", which is what links them. Date,
// priority, context, tags and due date are each on one side only or differ, so a field carried
// over by mistake shows up in the files.
constexpr const char* kTwinMain = "# main\n2013-02-22 Call mom @home k:1 k:2 due:2026-12-20\n";
constexpr const char* kTwinDay = "(C) Call mom @phone\n";

class TwinChangeTest : public TodosTest, public ::testing::WithParamInterface<TwinCase> {};

TEST_P(TwinChangeTest, TwinTakesOnlyTheChangedFields) {
  const TwinCase& c = GetParam();
  Seed(kTwinMain, kTwinDay);
  Todos todos = WithToday(LoadAndAge());
  // Task 1 is the twin of task 1, so the same ID serves whichever list a case starts from.
  ASSERT_EQ(todos.Links(Side::Main), (LinkMap{{1, 1}}));

  ASSERT_TRUE(todos.ChangeTask(c.side, 1, c.change).ok());

  EXPECT_EQ(ReadFile(MainPath()), std::string("# main\n") + c.mainAfter + "\n");
  EXPECT_EQ(ReadFile(DayPath()), std::string(c.dayAfter) + "\n");
  EXPECT_THAT(logs_, IsEmpty());
}

// Completion dates the main line, which has a creation date, and gives the day line, which has
// none, a bare "x". Typing "Call dad" with the old markers changes only the description, so the
// twin keeps @phone. Typing just "Call mom" removes the contexts, so the twin loses @phone too,
// while the front of each line, priority or creation date, stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, TwinChangeTest,
    ::testing::Values(
        TwinCase{"CompletedOnMain", Side::Main, Completion(true),
                 "x 2026-12-17 2013-02-22 Call mom @home k:1 k:2 due:2026-12-20",
                 "x (C) Call mom @phone"},
        TwinCase{"CompletedOnDay", Side::Day, Completion(true),
                 "x 2026-12-17 2013-02-22 Call mom @home k:1 k:2 due:2026-12-20",
                 "x (C) Call mom @phone"},
        TwinCase{"Priority", Side::Day, Priority("B"),
                 "(B) 2013-02-22 Call mom @home k:1 k:2 due:2026-12-20", "(B) Call mom @phone"},
        // The twin read otherwise after its front: it takes what changed,
        // in its own words.
        TwinCase{"TypedDescription", Side::Main,
                 tasks::ChangeFromTypedText("Call dad @home k:1 k:2 due:2026-12-20"),
                 "2013-02-22 Call dad @home k:1 k:2 due:2026-12-20", "(C) Call dad @phone"},
        TwinCase{"TypedWithoutTheMarkers", Side::Main, tasks::ChangeFromTypedText("Call mom"),
                 "2013-02-22 Call mom", "(C) Call mom"},
        TwinCase{"Contexts", Side::Day, Contexts({"car"}),
                 "2013-02-22 Call mom @car k:1 k:2 due:2026-12-20", "(C) Call mom @car"},
        TwinCase{"DueDate", Side::Day, Due(tasks::Date{2027, 1, 5}),
                 "2013-02-22 Call mom @home k:1 k:2 due:2027-01-05",
                 "(C) Call mom @phone due:2027-01-05"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChangeTest, OwnListIsWrittenFirstThenTheTwins) {
  Seed("a\n", "a\n");
  Todos todos = LoadAndAge();
  std::vector<std::string> saved;
  // Saved events arrive in the order the files are written, which the files themselves could not
  // show afterwards.
  CollectEvents(todos, [&](const StoreEvent& event) {
    if (event.kind == StoreEvent::Kind::Saved) {
      saved.push_back(event.side == Side::Main ? "main" : "day");
    }
  });

  ASSERT_TRUE(SetCompleted(todos, Side::Day, 1, true).ok());
  ASSERT_TRUE(SetCompleted(todos, Side::Main, 1, false).ok());

  // Both twins change each time, so each command saves two files: the first was given on the day
  // list, the second on the main list.
  EXPECT_THAT(saved, ElementsAre("day", "main", "main", "day"));
}

TEST_F(ChangeTest, ReopeningDropsTheCompletionDateAndKeepsTheCreationDate) {
  Seed("2013-02-22 Pick up milk @GroceryStore\n", std::nullopt);
  Todos todos = WithToday(LoadAndAge());

  ASSERT_TRUE(SetCompleted(todos, Side::Main, 1, true).ok());
  EXPECT_EQ(ReadFile(MainPath()), "x 2026-12-17 2013-02-22 Pick up milk @GroceryStore\n");
  // Read again, as the next start would.
  Todos again = WithToday(LoadAndAge());
  ASSERT_TRUE(SetCompleted(again, Side::Main, 1, false).ok());
  // The front holds the completion date before the creation date. Reopening must drop the first
  // and keep the second, and do so from what was read back from the file.
  EXPECT_EQ(ReadFile(MainPath()), "2013-02-22 Pick up milk @GroceryStore\n");
}

// Nothing differs on the twin either; if it did, its list would be written, as in the next test.
TEST_F(ChangeTest, NothingToChangeWritesNothing) {
  Seed("(A) a\n", "(A) a\n");
  Todos todos = LoadAndAge();

  ASSERT_TRUE(todos.ChangeTask(Side::Main, 1, Priority("A")).ok());
  ASSERT_TRUE(SetCompleted(todos, Side::Day, 1, false).ok());

  EXPECT_FALSE(WasWritten(MainPath()));
  EXPECT_FALSE(WasWritten(DayPath()));
}

// The twins match by description although one is completed. The main task already is what the
// command asks for, but the command still carries the state to the twin.
TEST_F(ChangeTest, OnlyTheTwinChangingWritesOnlyItsList) {
  Seed("x a\n", "a\n");
  Todos todos = LoadAndAge();

  ASSERT_TRUE(SetCompleted(todos, Side::Main, 1, true).ok());

  EXPECT_FALSE(WasWritten(MainPath()));
  EXPECT_EQ(ReadFile(DayPath()), "x a\n");
}

TEST_F(ChangeTest, UnknownIDIsLoggedForEitherListAndWritesNothing) {
  Seed("a\n", "a\n");
  Todos todos = LoadAndAge();

  EXPECT_EQ(Describe(SetCompleted(todos, Side::Main, 9, true)), "task not found");
  EXPECT_EQ(Describe(SetCompleted(todos, Side::Day, -3, true)), "task not found");

  EXPECT_THAT(logs_, ElementsAre("got an update event for task 9 that wasn't in the main list",
                                 "got an update event for task -3 that wasn't in the main list"));
  EXPECT_FALSE(WasWritten(MainPath()));
  EXPECT_FALSE(WasWritten(DayPath()));
}

TEST_F(ChangeTest, LineTooLongForTheFileChangesNeitherTwin) {
  Seed("(A) a @home\n", "(A) a\n");
  Todos todos = LoadAndAge();
  // The edit prompt holds the line after its front, which takes its share of the line.
  const size_t room = todos.TypedTextRoom(Side::Main, 1);
  // The front "(A) " takes 4 of the 65535 bytes, so 65531 are left for the typed text.
  EXPECT_EQ(room, tasks::kMaxLineBytes - std::string("(A) ").size());
  auto typed = [&](size_t bytes) {
    return todos.ChangeTask(Side::Main, 1, tasks::ChangeFromTypedText(std::string(bytes, 'w')));
  };

  // 4 + 65532 bytes is one too many. The check must come before either list is touched, or one
  // twin would change without the other.
  tasks::Status changed = typed(room + 1);

  EXPECT_EQ(Describe(changed), "the task is too long: a line holds at most 65535 bytes");
  EXPECT_EQ(todos.List(Side::Main)[0]->Todo, "a");
  EXPECT_EQ(todos.List(Side::Day)[0]->Todo, "a");
  EXPECT_FALSE(WasWritten(MainPath()));
  EXPECT_FALSE(WasWritten(DayPath()));
  EXPECT_TRUE(typed(room).ok());
  // The typed text has no @home, and the day line has the same front of 4 bytes, so the longest
  // text fits there just as well.
  EXPECT_EQ(ReadFile(DayPath()), "(A) " + std::string(room, 'w') + "\n");
}

TEST_F(ChangeTest, DescriptionsThatWouldNotReadBackAreRefused) {
  Seed("a\n", std::nullopt);
  Todos todos = LoadAndAge();
  for (const char* text : {"a\nb", "a\rb"}) {
    EXPECT_EQ(Describe(SetText(todos, Side::Main, 1, text)),
              "a task is one line: line breaks cannot be written");
  }
  // An empty text is an error for a change, whereas adding one is quietly accepted as nothing to
  // do.
  EXPECT_EQ(Describe(SetText(todos, Side::Main, 1, "")), "the task is empty");
  EXPECT_EQ(Describe(SetText(todos, Side::Main, 1, "#5")),
            R"(a line that starts with "#" is a comment, not a task)");
  EXPECT_EQ(todos.List(Side::Main)[0]->Todo, "a");
  EXPECT_FALSE(WasWritten(MainPath()));
}

TEST_F(ChangeTest, ACrLfLineHoldsOneByteLess) {
  Seed("a\r\n", std::nullopt);
  Todos todos = LoadAndAge();
  const size_t room = todos.TypedTextRoom(Side::Main, 1);
  // This line has no front, so the CR is all that is taken off: 65534 bytes are left.
  EXPECT_EQ(room, tasks::kMaxLineBytes - 1);
  EXPECT_FALSE(SetText(todos, Side::Main, 1, std::string(room + 1, 'w')).ok());
  ASSERT_TRUE(SetText(todos, Side::Main, 1, std::string(room, 'w')).ok());
  EXPECT_EQ(ReadFile(MainPath()), std::string(room, 'w') + "\r\n");
}

TEST_F(ChangeTest, CommentsSurviveASequenceOfEdits) {
  Seed("# header\n\na\n# before b\nb\nc\n# footer\n", "# today\nb\n");
  Todos todos = LoadAndAge();

  ASSERT_TRUE(todos.AddTask(Side::Main, "d").ok());
  ASSERT_TRUE(todos.Swap(Side::Main, 0, 1).ok());
  ASSERT_TRUE(SetCompleted(todos, Side::Main, 3, true).ok());
  ASSERT_TRUE(todos.RemoveTask(Side::Main, 1).ok());
  ASSERT_TRUE(todos.CopyToDay(3).ok());

  // Comments move with the task they precede. The swap puts "b" with its comment first; removing
  // "a" then hands "# header" and its blank line to "c". The footer belongs to no task and stays
  // last, after the added "d". Completing "c" gives "x c", which is also the line copied to the
  // day list.
  EXPECT_EQ(ReadFile(MainPath()), "# before b\nb\n# header\n\nx c\nd\n# footer\n");
  EXPECT_EQ(ReadFile(DayPath()), "# today\nb\nx c\n");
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

// A command whose save fails is taken back: the lists show what the files hold, the notice
// says what failed and that nothing changed, and undo does not hold it.
TEST_F(FailedWrite, ACommandWhoseSaveFailsIsTakenBack) {
  Seed("a\n", std::nullopt);
  Todos todos = LoadAndAge();
  std::vector<StoreEvent> events;
  CollectEvents(todos, [&](const StoreEvent& e) { events.push_back(e); });
  // The path is changed after the load, so the store holds "a" from the readable file and only the
  // saves run into the blocker.
  todos.SetPath(Side::Main, Unwritable());

  auto id = todos.AddTask(Side::Main, "b");
  ASSERT_FALSE(id.ok());
  EXPECT_THAT(Texts(todos.List(Side::Main)), ElementsAre("a"));
  EXPECT_FALSE(SetText(todos, Side::Main, 1, "a2").ok());
  EXPECT_EQ(todos.List(Side::Main)[0]->Todo, "a");
  // One event for each refused command and no other: a Saved or waiting event here would tell the
  // screen something untrue.
  ASSERT_EQ(events.size(), 2u);
  for (const StoreEvent& e : events) {
    EXPECT_EQ(e.kind, StoreEvent::Kind::Refused);
    EXPECT_THAT(e.message, StartsWith("not saved: "));
    EXPECT_THAT(e.message, EndsWith("; nothing changed"));
  }
  // Each failure is logged as the screen is told it.
  EXPECT_THAT(logs_, ElementsAre(events[0].message, events[1].message));
  EXPECT_FALSE(todos.HasUnsaved());
  // Undo has nothing to take back, since neither refused command was recorded.
  EXPECT_FALSE(todos.Undo());
  EXPECT_FALSE(WasWritten(MainPath()));

  // Nothing waited in memory: the next change is the only one written.
  todos.SetPath(Side::Main, MainPath());
  auto next = todos.AddTask(Side::Main, "c");
  ASSERT_TRUE(next.ok()) << next.error().message;
  // Neither "b" nor "a2" comes along with this save, which shows that the refused commands left no
  // trace in the list.
  EXPECT_EQ(ReadFile(MainPath()), "a\nc\n");
}

// A command that wrote one list before the other's save failed writes that one back: both
// files are as they were, and so are both lists.
TEST_F(FailedWrite, AListWrittenBeforeTheOtherFailedIsWrittenBack) {
  Seed("a\nb\n", "a\n");
  Todos todos = LoadAndAge();
  todos.SetPath(Side::Day, Unwritable());

  // The command's own list is saved first, so the main file already holds "x a" when the day list
  // fails.
  ASSERT_FALSE(SetCompleted(todos, Side::Main, 1, true).ok());

  // Checked by content and not with WasWritten, since the file is written twice on the way back to
  // what it held.
  EXPECT_EQ(ReadFile(MainPath()), "a\nb\n");
  EXPECT_EQ(ReadFile(DayPath()), "a\n");
  EXPECT_FALSE(todos.List(Side::Main)[0]->Completed);
  EXPECT_FALSE(todos.List(Side::Day)[0]->Completed);
  EXPECT_EQ(todos.Links(Side::Day), (LinkMap{{1, 1}}));
}

TEST_F(FailedWrite, RemoveAndSwapWhoseSavesFailChangeNothing) {
  Seed("a\nb\n", "a\nb\n");
  Todos todos = LoadAndAge();
  todos.SetPath(Side::Main, Unwritable());
  // The removal would take the day twin along, so both lists must get their task back, not only
  // the one whose save failed.
  EXPECT_FALSE(todos.RemoveTask(Side::Main, 1).ok());
  EXPECT_THAT(Texts(todos.List(Side::Main)), ElementsAre("a", "b"));
  EXPECT_THAT(Texts(todos.List(Side::Day)), ElementsAre("a", "b"));

  todos.SetPath(Side::Main, MainPath());
  todos.SetPath(Side::Day, Unwritable());
  EXPECT_FALSE(todos.Swap(Side::Day, 0, 1).ok());
  EXPECT_FALSE(todos.RemoveTask(Side::Day, 1).ok());
  EXPECT_THAT(IDs(todos.List(Side::Day)), ElementsAre(1, 2));
  // The links are restored with the tasks; without them a later change would no longer reach the
  // twin.
  EXPECT_EQ(todos.Links(Side::Day), (LinkMap{{1, 1}, {2, 2}}));
  EXPECT_FALSE(WasWritten(DayPath()));
  EXPECT_FALSE(WasWritten(MainPath()));
}

// An undo whose save fails stays in the history, to be tried again.
TEST_F(FailedWrite, AnUndoWhoseSaveFailsStaysToBeTriedAgain) {
  Seed("a\n", std::nullopt);
  Todos todos = LoadAndAge();
  ASSERT_TRUE(SetCompleted(todos, Side::Main, 1, true).ok());
  todos.SetPath(Side::Main, Unwritable());
  EXPECT_FALSE(todos.Undo());
  // The failed undo is itself taken back: the list goes on showing what the file holds, and the
  // entry stays for the second Undo below.
  EXPECT_TRUE(todos.List(Side::Main)[0]->Completed);
  todos.SetPath(Side::Main, MainPath());
  EXPECT_TRUE(todos.Undo());
  EXPECT_EQ(ReadFile(MainPath()), "a\n");
}

// Another program that holds the todo folder's lock does not hold up a command: it is made,
// its save waits, and goes through once the lock is let go.
TEST_F(FailedWrite, ASaveWaitsForAnotherProgramsLock) {
  Seed("a\n", std::nullopt);
  Todos todos = LoadAndAge();
  std::vector<StoreEvent> events;
  CollectEvents(todos, [&](const StoreEvent& e) { events.push_back(e); });
  {
    // The lock is let go when this variable leaves the block, so the braces decide when the
    // waiting save can go through.
    auto held = tasks::LockFolder(dir_);
    ASSERT_TRUE(held.ok() && held->held());
    // The command reports success although nothing is on disk yet. Waiting for a lock differs from
    // a failed save, which would be refused and taken back.
    ASSERT_TRUE(SetCompleted(todos, Side::Main, 1, true).ok());
    EXPECT_TRUE(todos.List(Side::Main)[0]->Completed);
    EXPECT_TRUE(todos.HasUnsaved());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, StoreEvent::Kind::SaveWaits);
    EXPECT_EQ(events[0].message, "todo.txt waits to be saved: lock " + dir_ +
                                     ": held by another program for more "
                                     "than 200 ms");
    // A retry while the lock is still held returns false and keeps the change in memory for the
    // next one.
    EXPECT_FALSE(todos.SaveWaiting());
    EXPECT_FALSE(WasWritten(MainPath()));
  }
  EXPECT_TRUE(todos.SaveWaiting());
  EXPECT_FALSE(todos.HasUnsaved());
  EXPECT_EQ(ReadFile(MainPath()), "x a\n");
  // It is a command like any other.
  EXPECT_TRUE(todos.Undo());
  EXPECT_EQ(ReadFile(MainPath()), "a\n");
}

// Every path that writes a task's line checks that it reads back, its line end counted: a
// copy to a CR LF day list, and the twin a start gives a day task on a CR LF main list.
TEST_F(FailedWrite, ACopyWhoseLineWouldNotReadBackIsRefused) {
  // 65535 bytes just fit a line ending in LF; with a CR they come to 65536. The run of "x" is one
  // word, so it is not read as a completion mark, which needs a blank after the "x".
  const std::string longest(tasks::kMaxLineBytes, 'x');
  Seed(longest + "\n", "first\r\n");
  Todos todos = LoadAndAge();
  auto copied = todos.CopyToDay(1);
  ASSERT_FALSE(copied.ok());
  EXPECT_EQ(copied.error().message,
            "the task is too long for a list with CR LF line ends: a line holds at most 65535 "
            "bytes, the CR included");
  EXPECT_THAT(Texts(todos.List(Side::Day)), ElementsAre("first"));
  EXPECT_FALSE(WasWritten(DayPath()));

  // The other way round: the long task is on the day list and the main list has CR LF ends. The
  // start cannot give it a main twin that fits, so the main list and its file stay as they are.
  Seed("first\r\n", longest + "\n");
  Todos started = LoadAndAge();
  EXPECT_THAT(Texts(started.List(Side::Main)), ElementsAre("first"));
  EXPECT_EQ(ReadFile(MainPath()), "first\r\n");
}

}  // namespace
}  // namespace tovik::testing
