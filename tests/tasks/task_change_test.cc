#include "tasks/task_change.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tasks/line_format.h"

namespace tasks {
namespace {

const Date kToday{2026, 12, 17};

// A task as the loader gives it: decoded from its line, and pristine.
TodoTask Read(std::string_view line) {
  TodoTask task = DecodeTaskLine(line);
  task.Pristine = true;
  return task;
}

TaskChange Completing() {
  TaskChange change;
  change.completed = true;
  change.completedOn = kToday;
  return change;
}

TaskChange Reopening() {
  TaskChange change;
  change.completed = false;
  change.completedOn = kToday;
  return change;
}

TaskChange Prioritising(std::string priority) {
  TaskChange change;
  change.priority = std::move(priority);
  return change;
}

TaskChange Typed(std::string_view text) {
  TaskChange change = ChangeFromTypedText(text);
  if (change.completed && change.completedOn.empty()) change.completedOn = kToday;
  return change;
}

struct ChangeCase {
  const char* name;
  const char* before;
  TaskChange change;
  const char* after;  // the task's line afterwards
  bool changed = true;
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
  *out << c.name;
}

class ApplyChangeTest : public ::testing::TestWithParam<ChangeCase> {};

// The line a save writes for the task.
std::string Written(const TodoTask& task) {
  return task.Pristine ? std::string(task.ReadLine()) : EncodeTaskLine(task);
}

TEST_P(ApplyChangeTest, SetsOnlyTheFieldsTheChangeNames) {
  const ChangeCase& c = GetParam();
  TodoTask task = Read(c.before);
  EXPECT_EQ(ApplyChange(c.change, task), c.changed);
  EXPECT_EQ(Written(task), c.after);
  if (!c.changed) {
    EXPECT_TRUE(task.Pristine);
  }
  // What is written reads back as the same task.
  EXPECT_TRUE(SameFields(DecodeTaskLine(Written(task)), task));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyChangeTest,
    ::testing::Values(
        // A creation date alone after "x" would read as the completion date.
        ChangeCase{"CompletingWithCreationDateDatesIt", "2013-02-22 Pick up milk @GroceryStore",
                   Completing(), "x 2026-12-17 2013-02-22 Pick up milk @GroceryStore"},
        ChangeCase{"CompletingWithoutCreationDateAddsNoDate", "Pick up milk @GroceryStore",
                   Completing(), "x Pick up milk @GroceryStore"},
        // A change of the front keeps the rest of the line as written.
        ChangeCase{"CompletingKeepsEveryOtherField",
                   "(B) Outline chapter 5 +Novel @Computer due:2014-02-17 t:1 t:2", Completing(),
                   "x (B) Outline chapter 5 +Novel @Computer due:2014-02-17 t:1 t:2"},
        ChangeCase{"TheFrontIsWrittenAnew", "x 2020-01-01 (B)   a @x  b", Reopening(),
                   "(B) a @x  b"},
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
        // Any other change writes the line from the fields.
        ChangeCase{"TypedDescriptionReplacesTheOldOne", "2020-01-01 old @home text +p k:v",
                   Typed("new text"), "2020-01-01 new text @home +p k:v"},
        ChangeCase{"TypedMarkersAreAddedToTheTasksOwn", "a @home +p k:v due:2020-01-01",
                   Typed("a @phone +p k:w k:v due:2021-02-03"),
                   "a @home @phone +p k:v k:w due:2021-02-03"},
        ChangeCase{"TypedPrefixSetsItsFields", "old @home", Typed("(C) 2024-05-06 new"),
                   "(C) 2024-05-06 new @home"},
        ChangeCase{"TypedCompletionWithItsDate", "2020-01-01 a", Typed("x 2024-05-06 a"),
                   "x 2024-05-06 2020-01-01 a"},
        ChangeCase{"TypedCompletionIsDatedToday", "2020-01-01 a", Typed("x a"),
                   "x 2026-12-17 2020-01-01 a"},
        ChangeCase{"TypedSameTextChangesNothing", "a @home", Typed("a @home"), "a @home", false},
        ChangeCase{"EmptyChangeChangesNothing", "a", TaskChange{}, "a", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChangeFromTypedTextTest, NamesOnlyWhatWasTyped) {
  TaskChange change = ChangeFromTypedText("buy milk");
  EXPECT_EQ(change.todo, "buy milk");
  EXPECT_FALSE(change.completed);
  EXPECT_FALSE(change.priority);
  EXPECT_FALSE(change.createdDate);
  EXPECT_FALSE(change.due);
  EXPECT_TRUE(change.addContexts.empty());
  EXPECT_TRUE(change.addTags.empty());
}

// Another program's change of a task, carried to its twin: the change between the two
// versions, applied to the twin, gives the twin the new fields and leaves its own others.
struct BetweenCase {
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
  ApplyChange(change, before);
  EXPECT_TRUE(SameFields(before, Read(c.after))) << Written(before);
  TodoTask twin = Read(c.twin);
  const bool changed = ApplyChange(change, twin);
  EXPECT_EQ(Written(twin), c.twinAfter);
  EXPECT_EQ(changed, std::string(c.twin) != c.twinAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeBetweenTest,
    ::testing::Values(
        BetweenCase{"Description", "Cal mom @phone", "Call mom @phone", "Cal mom @phone @home",
                    "Call mom @home @phone"},
        BetweenCase{"CompletionWithTheOtherProgramsDate", "2026-12-01 Call mom",
                    "x 2026-12-16 2026-12-01 Call mom", "Call mom", "x 2026-12-16 Call mom"},
        BetweenCase{"Reopening", "x 2026-12-16 a", "a", "x 2026-12-16 a +p", "a +p"},
        BetweenCase{"PriorityRemoved", "(A) a", "a", "(A) a due:2027-01-01", "a due:2027-01-01"},
        BetweenCase{"TagsReplaced", "a t:2027-01-03 rec:1w", "a rec:1w", "a t:2027-01-03 rec:1w",
                    "a rec:1w"},
        BetweenCase{"DueDateRemoved", "a due:2027-01-01", "a", "a due:2027-01-01", "a"},
        BetweenCase{"ContextsReplaced", "a @home", "a @work", "a @home +p", "a @work +p"},
        BetweenCase{"NothingChanged", "a @home", "a  @home", "a @home", "a @home"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SameFieldsTest, ComparesEverythingALineHolds) {
  const TodoTask base = Read("x 2024-01-02 (A) 2024-01-01 a @c +p k:v due:2024-02-02");
  EXPECT_TRUE(SameFields(base, Read("x 2024-01-02 (A) 2024-01-01 a +p @c due:2024-02-02 k:v")));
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
