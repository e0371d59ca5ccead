/*
 * Checks that a change to a task alters only the words it names and leaves the rest of the line,
 * blanks included, as it stood. Task lines are decoded, a TaskChange is applied to them, and the
 * line a save would write is compared with the expected one. Changes are built by hand, from typed
 * text, or from the difference between two versions of a task; the last kind is also applied to a
 * twin whose line differs. Most checks are tables of lines, and comparisons by fields back them up
 * where spacing or word order does not matter.
 */
#include "tasks/task_change.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "tasks/line_format.h"
#include "tasks/list_file.h"

namespace tasks {
namespace {

const Date kToday{2026, 12, 17};

// A task as the loader gives it: decoded from its line, and pristine.
TodoTask Read(std::string_view line) {
  // The mark matters to Written, which returns a pristine task's line as read and encodes any
  // other anew from its fields, so odd blanks could not be checked without it.
  TodoTask task = DecodeTaskLine(line);
  task.Pristine = true;
  return task;
}

// The date is always given, but reaches the line only beside a creation date: "2013-02-22 Pick up
// milk" gets "x 2026-12-17" in front, an undated task just "x". A task already completed keeps its
// old date.
TaskChange Completing() {
  TaskChange change;
  change.completed = true;
  change.completedOn = kToday;
  return change;
}

// completedOn is filled in here too, yet no reopened line carries it: the completion date goes
// with the "x", and a creation date stays.
TaskChange Reopening() {
  TaskChange change;
  change.completed = false;
  change.completedOn = kToday;
  return change;
}

// An empty string removes the priority, while a change that leaves the field unset does not touch
// it. "b" is refused without an error: the result is ok and says that nothing changed.
TaskChange Prioritising(std::string priority) {
  TaskChange change;
  change.priority = std::move(priority);
  return change;
}

TaskChange Typed(std::string_view text) {
  return ChangeFromTypedText(text);
}

// A case gives the last field only when the change should leave the task as it was.
struct ChangeCase {
  const char* name;
  const char* before;
  TaskChange change;
  const char* after;  // the task's line afterwards
  bool changed = true;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ChangeCase. Without it a failure would show the struct's raw bytes.
void PrintTo(const ChangeCase& c, std::ostream* out) {
  *out << c.name;
}

class ApplyChangeTest : public ::testing::TestWithParam<ChangeCase> {};

// The line a save writes for the task.
std::string Written(const TodoTask& task) {
  return task.Pristine ? std::string(task.ReadLine()) : EncodeTaskLine(task);
}

// Besides the line, this checks that the task stays pristine, so that a save writes the edited
// line itself, and that decoding the line gives the task's fields back. A change that updated the
// line but not the fields, or the other way round, fails here.
TEST_P(ApplyChangeTest, ChangesOnlyTheWordsTheChangeNames) {
  const ChangeCase& c = GetParam();
  TodoTask task = Read(c.before);
  const Result<bool> changed = ApplyChange(c.change, task);
  ASSERT_TRUE(changed.ok()) << changed.error().message;
  EXPECT_EQ(*changed, c.changed);
  EXPECT_EQ(Written(task), c.after);
  EXPECT_TRUE(task.Pristine);
  // The task is what its line reads as.
  EXPECT_TRUE(SameFields(DecodeTaskLine(Written(task)), task));
}

// The list replaces all contexts of the task. An empty list is still a set field and removes them,
// unlike a TaskChange without contexts.
TaskChange Contexts(WordList words) {
  TaskChange change;
  change.contexts = std::move(words);
  return change;
}

TaskChange Projects(WordList words) {
  TaskChange change;
  change.projects = std::move(words);
  return change;
}

// The empty date, as in Due({}), removes every due word, even one like "due:tomorrow" that holds
// no date.
TaskChange Due(Date due) {
  TaskChange change;
  change.due = due;
  return change;
}

// The names become test names, so they must be unique and made of letters and digits. Blanks show
// which part was rewritten: reopening "x 2020-01-01 (B)   a @x  b" closes the gap after the
// priority, but the two blanks before b stay. Typing the contexts b, a, b into "a @x b" gives "a
// @b @a b": the repeat is dropped and the new words stand where the old one stood.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyChangeTest,
    ::testing::Values(
        // A creation date alone after "x" would read as the completion date.
        ChangeCase{"CompletingWithCreationDateDatesIt", "2013-02-22 Pick up milk @GroceryStore",
                   Completing(), "x 2026-12-17 2013-02-22 Pick up milk @GroceryStore"},
        ChangeCase{"CompletingWithoutCreationDateAddsNoDate", "Pick up milk @GroceryStore",
                   Completing(), "x Pick up milk @GroceryStore"},
        ChangeCase{"CompletingKeepsEveryWordInPlace",
                   "(B) Outline t:2027-01-03 chapter 5 +Novel @Computer due:2014-02-17 rec:1w",
                   Completing(),
                   "x (B) Outline t:2027-01-03 chapter 5 +Novel @Computer due:2014-02-17 rec:1w"},
        ChangeCase{"AChangedFrontIsWrittenAnew", "x 2020-01-01 (B)   a @x  b", Reopening(),
                   "(B) a @x  b"},
        ChangeCase{"AnUnchangedFrontKeepsItsBlanks", "(B)  2020-01-01   a @x  b", Contexts({"y"}),
                   "(B)  2020-01-01   a @y  b"},
        ChangeCase{"CompletingACompletedTaskKeepsItsDate", "x 2020-01-01 2019-01-01 done",
                   Completing(), "x 2020-01-01 2019-01-01 done", false},
        ChangeCase{"ReopeningDropsTheCompletionDate", "x 2026-12-17 2013-02-22 Pick up milk",
                   Reopening(), "2013-02-22 Pick up milk"},
        ChangeCase{"ReopeningWithoutDates", "x Pick up milk", Reopening(), "Pick up milk"},
        ChangeCase{"ReopeningAnOpenTask", "Pick up milk", Reopening(), "Pick up milk", false},
        ChangeCase{"PriorityLetterIsSet", "(B) a @x b", Prioritising("A"), "(A) a @x b"},
        ChangeCase{"EmptyPriorityRemovesIt", "(B) a", Prioritising(""), "a"},
        ChangeCase{"OtherPrioritiesAreRefused", "(B) a", Prioritising("b"), "(B) a", false},
        ChangeCase{"SamePriorityChangesNothing", "(B) a", Prioritising("B"), "(B) a", false},
        // The edit prompt: the typed text replaces everything after the front.
        ChangeCase{"TypedTextReplacesTheLineAfterTheFront", "2020-01-01 old @home text +p k:v",
                   Typed("new text"), "2020-01-01 new text"},
        ChangeCase{"TypedWordsStayWhereTyped", "(A) a @home",
                   Typed("call @phone t:2027-01-03 mom +family"),
                   "(A) call @phone t:2027-01-03 mom +family"},
        ChangeCase{"TypedTextIsReadAsALine", "(A) a", Typed("(B) b"), "(A) (B) b"},
        ChangeCase{"TypedCompletionWithoutAFront", "a", Typed("x a"), "x a"},
        ChangeCase{"BlanksAroundTheTypedTextGo", "a", Typed("  b  c "), "b  c"},
        ChangeCase{"TypedSameTextChangesNothing", "a @home", Typed("a @home"), "a @home", false},
        // c and p: the new words where the first old one stood.
        ChangeCase{"ContextsReplacedWhereTheFirstStood", "call @home mom @work about +p",
                   Contexts({"phone"}), "call @phone mom about +p"},
        ChangeCase{"ContextsInTheOrderTyped", "a @x b", Contexts({"b", "a", "b"}), "a @b @a b"},
        ChangeCase{"AFirstContextIsAddedAtTheEnd", "call mom +p due:2027-01-01",
                   Contexts({"phone"}), "call mom +p due:2027-01-01 @phone"},
        ChangeCase{"TheSameContextsInAnotherOrderChangeNothing", "a @b c @a", Contexts({"a", "b"}),
                   "a @b c @a", false},
        ChangeCase{"NoContextsRemoveThem", "@home call mom @phone", Contexts({}), "call mom"},
        ChangeCase{"ProjectsLeaveContextsAlone", "(C) plan +garden @home +house x:1",
                   Projects({"yard"}), "(C) plan +yard @home x:1"},
        // d: the due word in place.
        ChangeCase{"DueReplacedInPlace", "pay due:2026-12-20 rent @home", Due({2027, 1, 5}),
                   "pay due:2027-01-05 rent @home"},
        ChangeCase{"DueAddedAtTheEnd", "x 2026-12-01 2026-11-30 pay rent", Due({2027, 1, 5}),
                   "x 2026-12-01 2026-11-30 pay rent due:2027-01-05"},
        ChangeCase{"NoDueRemovesEveryDueWord", "pay due:tomorrow rent due:2026-12-20", Due({}),
                   "pay rent"},
        ChangeCase{"RepeatedDueWordsBecomeOne", "a due:2026-01-01 b due:2026-02-02",
                   Due({2027, 1, 5}), "a due:2027-01-05 b"},
        ChangeCase{"EmptyChangeChangesNothing", "a", TaskChange{}, "a", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ApplyChangeTest, AWordThatWouldBareADateChangesNothing) {
  // Without @home at the front of the description, 2024-01-01 would read as a creation date.
  TodoTask task = Read("(A) @home 2024-01-01 call");
  // This is an error, not an ok result of false as for a refused priority, and the task must come
  // out of it untouched.
  const Result<bool> changed = ApplyChange(Contexts({}), task);
  ASSERT_FALSE(changed.ok());
  EXPECT_EQ(changed.error().message, "the changed line would read back as another task");
  EXPECT_EQ(Written(task), "(A) @home 2024-01-01 call");
}

TEST(ApplyChangeTest, KeepsTheBlanksAndLineEndAroundTheLine) {
  Result<TodoTaskList> list = ParseTaskList("  (A) a @x b \r\nnext\r\n", "todo.txt");
  ASSERT_TRUE(list.ok());
  // This is a copy, so the change does not reach the list until the new record is put in its place
  // below. The two blanks in front, the one behind and the CR LF must all survive that.
  TodoTask task = *(*list)[0];
  ASSERT_TRUE(ApplyChange(Contexts({"y"}), task).ok());
  list->tasks()[0] = std::make_shared<TodoTask>(task);
  EXPECT_EQ(RenderTaskList(*list), "  (A) a @y b \r\nnext\r\n");
}

// A leading "x" or "(A)" in typed text is not taken apart here, so neither completed nor priority
// is set. How the words read is settled only when the body is put behind a task's front.
TEST(ChangeFromTypedTextTest, NamesOnlyTheBody) {
  TaskChange change = ChangeFromTypedText("x (A) buy milk");
  EXPECT_EQ(change.body, "x (A) buy milk");
  EXPECT_FALSE(change.todo);
  EXPECT_FALSE(change.completed);
  EXPECT_FALSE(change.priority);
  EXPECT_FALSE(change.due);
}

// Another program's change of a task, carried to its twin: the change between the two
// versions, applied to the twin, gives the twin the new fields and leaves its own others.
struct BetweenCase {
  // before and after are the two versions the change is taken from; twin is the line it is then
  // applied to, and twinAfter the result.
  const char* name;
  const char* before;
  const char* after;
  const char* twin;
  const char* twinAfter;
};

void PrintTo(const BetweenCase& c, std::ostream* out) {
  *out << c.name;
}

class ChangeBetweenTest : public ::testing::TestWithParam<BetweenCase> {};

TEST_P(ChangeBetweenTest, CarriesWhatChangedToTheTwin) {
  const BetweenCase& c = GetParam();
  const TaskChange change = ChangeBetween(Read(c.before), Read(c.after));
  // Applied to the version before, it gives the version after.
  TodoTask before = Read(c.before);
  // Only the fields are compared, because a change does not carry spacing: in NothingChanged the
  // two versions differ by one blank.
  ASSERT_TRUE(ApplyChange(change, before).ok());
  EXPECT_TRUE(SameFields(before, Read(c.after))) << Written(before);
  TodoTask twin = Read(c.twin);
  const Result<bool> changed = ApplyChange(change, twin);
  ASSERT_TRUE(changed.ok());
  EXPECT_EQ(Written(twin), c.twinAfter);
  // The result must be true exactly when the twin's line differs. The std::string makes this
  // compare text; two const char pointers would compare addresses.
  EXPECT_EQ(*changed, std::string(c.twin) != c.twinAfter);
}

// In the completion case the twin has no creation date but still gets "x 2026-12-16", the date in
// the other version, whereas completing an undated task by command adds none. In TagsReplaced only
// "t:2027-01-03" goes, and the twin's own "b" stays in place.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeBetweenTest,
    ::testing::Values(
        BetweenCase{"Description", "Cal mom @phone", "Call mom @phone", "Cal mom @phone @home",
                    "Call mom @phone @home"},
        BetweenCase{"DescriptionAroundMarkers", "buy @shop milk", "buy @shop fresh bread",
                    "buy @shop milk +home", "buy @shop fresh bread +home"},
        BetweenCase{"CompletionWithTheOtherProgramsDate", "2026-12-01 Call mom",
                    "x 2026-12-16 2026-12-01 Call mom", "Call mom", "x 2026-12-16 Call mom"},
        BetweenCase{"Reopening", "x 2026-12-16 a", "a", "x 2026-12-16 a +p", "a +p"},
        BetweenCase{"PriorityRemoved", "(A) a", "a", "(A) a due:2027-01-01", "a due:2027-01-01"},
        BetweenCase{"TagsReplaced", "a t:2027-01-03 rec:1w", "a rec:1w", "a t:2027-01-03 b rec:1w",
                    "a rec:1w b"},
        BetweenCase{"DueDateRemoved", "a due:2027-01-01", "a", "a due:2027-01-01 b", "a b"},
        BetweenCase{"ContextsReplaced", "a @home", "a @work", "a @home +p", "a @work +p"},
        BetweenCase{"NothingChanged", "a @home", "a  @home", "a @home", "a @home"}),
    [](const auto& info) { return std::string(info.param.name); });

// The edit prompt's text goes to a twin that read the same after its front; a twin whose
// words differ takes only what changed, in its own words.
TEST(ChangeForTwinTest, ATwinWithOtherWordsTakesOnlyWhatChanged) {
  struct Case {
    const char* task;
    const char* typed;
    const char* twin;
    const char* twinAfter;
  };
  // The first twin reads the same after its front, so it gains "rec:1w" and keeps its "x". The
  // second has its words in another order: only mom becomes dad, while "@phone" stays before it
  // and "+family" is not lost to the typed text.
  for (const Case& c : {
           Case{"(A) call mom @phone", "call mom @phone rec:1w", "x call mom @phone",
                "x call mom @phone rec:1w"},
           Case{"call mom @phone", "call dad @phone", "call @phone mom +family",
                "call @phone dad +family"},
       }) {
    const TodoTask before = Read(c.task);
    // ChangeForTwin is given the task both before and after the change, so the change is applied
    // to a copy and before stays as it was.
    TodoTask after = before;
    const TaskChange change = ChangeFromTypedText(c.typed);
    ASSERT_TRUE(ApplyChange(change, after).ok());
    TodoTask twin = Read(c.twin);
    ASSERT_TRUE(ApplyChange(ChangeForTwin(change, before, after, twin), twin).ok()) << c.task;
    EXPECT_EQ(Written(twin), c.twinAfter) << c.task;
  }
}

TEST(SameFieldsTest, ComparesEverythingALineHolds) {
  const TodoTask base = Read("x 2024-01-02 (A) 2024-01-01 a @c +p k:v due:2024-02-02");
  // The order of contexts, projects and tags does not count, since the same words are only moved
  // here.
  EXPECT_TRUE(SameFields(base, Read("x 2024-01-02 (A) 2024-01-01 a +p @c due:2024-02-02 k:v")));
  // Each line departs from base in one respect, such as the text, a date, the priority or a tag,
  // so a field left out of the comparison makes its line fail. The third drops the "x" together
  // with its date.
  for (const char* other : {
           "x 2024-01-02 (A) 2024-01-01 b @c +p k:v due:2024-02-02",
           "x 2024-01-03 (A) 2024-01-01 a @c +p k:v due:2024-02-02",
           "(A) 2024-01-01 a @c +p k:v due:2024-02-02",
           "x 2024-01-02 (B) 2024-01-01 a @c +p k:v due:2024-02-02",
           "x 2024-01-02 (A) 2024-01-02 a @c +p k:v due:2024-02-02",
           "x 2024-01-02 (A) 2024-01-01 a @d +p k:v due:2024-02-02",
           "x 2024-01-02 (A) 2024-01-01 a @c +q k:v due:2024-02-02",
           "x 2024-01-02 (A) 2024-01-01 a @c +p k:w due:2024-02-02",
           "x 2024-01-02 (A) 2024-01-01 a @c +p k:v due:2024-02-03",
       }) {
    EXPECT_FALSE(SameFields(base, Read(other))) << other;
  }
}

}  // namespace
}  // namespace tasks
