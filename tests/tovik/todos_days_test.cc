// The day lists of other dates: showing one, finding the neighbouring dates that have one,
// bringing the open tasks of an earlier one forward, and undo across them.

#include "tests/tovik/todos_fixture.h"
#include "tovik/day_lists.h"

namespace tovik::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The start-up date is Mon 2024-06-10.
constexpr tasks::Date kToday{2024, 6, 10};
constexpr tasks::Date kJune8{2024, 6, 8};
constexpr tasks::Date kJune5{2024, 6, 5};
constexpr tasks::Date kJune1{2024, 6, 1};

class DaysTest : public TodosTest {
 protected:
  std::string DayPathOn(tasks::Date date) const {
    return JoinPath(JoinPath(dir_, "exec"), DayFileName(date));
  }
  void WriteDay(tasks::Date date, std::string_view bytes) {
    std::filesystem::create_directories(JoinPath(dir_, "exec"));
    WriteFile(DayPathOn(date), bytes);
    Age(DayPathOn(date));
  }
  std::vector<std::string> ExecNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(JoinPath(dir_, "exec"))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  void Watch(Todos& todos) {
    CollectEvents(todos, [this](const StoreEvent& e) {
      if (e.kind == StoreEvent::Kind::Notice || e.kind == StoreEvent::Kind::Refused) {
        notices_.push_back(e.message);
      }
    });
  }
  std::vector<std::string> notices_;
};

TEST_F(DaysTest, OnlyDayListNamesCountAsDates) {
  WriteDay(kJune1, "a\n");
  WriteDay(kJune8, "b\n");
  const std::string exec = JoinPath(dir_, "exec");
  // A conflict copy, a temporary file, a date that does not exist, a short name, a folder.
  for (const char* other : {"20240605.txt.conflict-20240605-101010", ".20240606.txt.tmp",
                            "20240231.txt", "2024067.txt", "20240607.TXT", "notes.txt"}) {
    WriteFile(JoinPath(exec, other), "x\n");
  }
  std::filesystem::create_directory(JoinPath(exec, "20240609.txt"));
  EXPECT_THAT(DayListDates(exec), ElementsAre(kJune1, kJune8));
  EXPECT_EQ(DayFileDate("20240608.txt"), kJune8);
  EXPECT_EQ(DayFileDate("00010101.txt"), std::nullopt);  // the empty date

  Seed("a\nb\n", std::nullopt);
  Todos todos = LoadAndAge();
  EXPECT_EQ(todos.DayListBefore(kToday), kJune8);
  EXPECT_EQ(todos.DayListBefore(kJune8), kJune1);
  EXPECT_EQ(todos.DayListBefore(kJune1), std::nullopt);
  EXPECT_EQ(todos.DayListAfter(kJune1), kJune8);
  EXPECT_EQ(todos.DayListAfter(kJune5), kJune8);
  EXPECT_EQ(todos.DayListAfter(kJune8), std::nullopt);
}

TEST_F(DaysTest, ADateOnlyLookedAtGetsNoFileUntilATaskIsAdded) {
  Seed("a\nb\n", "a\n");
  Todos todos = LoadAndAge();
  const int64_t todayA = todos.List(Side::Day)[0]->ID;
  ASSERT_TRUE(todos.ShowDay(kJune5).ok());
  EXPECT_EQ(todos.DayDate(), kJune5);
  EXPECT_THAT(todos.List(Side::Day), IsEmpty());
  EXPECT_THAT(todos.Links(Side::Main), IsEmpty());
  EXPECT_THAT(ExecNames(), ElementsAre("20240610.txt"));

  ASSERT_TRUE(todos.CopyToDay(todos.List(Side::Main)[1]->ID).ok());
  EXPECT_EQ(ReadFile(DayPathOn(kJune5)), "b\n");
  EXPECT_FALSE(WasWritten(DayPath()));
  // A new ID: never one handed out before in the run.
  EXPECT_GT(todos.List(Side::Day)[0]->ID, todayA);
  EXPECT_EQ(todos.Path(Side::Day), DayPathOn(kJune5));
}

TEST_F(DaysTest, AnEarlierListsTasksWithoutATwinStayOffTheMainList) {
  Seed("a\nb\n", "a\n");
  WriteDay(kJune8, "b\ndeleted since\nx a\n");
  Todos todos = LoadAndAge();
  const int64_t highest = todos.List(Side::Day)[0]->ID;
  ASSERT_TRUE(todos.ShowDay(kJune8).ok());
  EXPECT_THAT(Texts(todos.List(Side::Day)), ElementsAre("b", "deleted since", "a"));
  EXPECT_THAT(Texts(todos.List(Side::Main)), ElementsAre("a", "b"));
  EXPECT_FALSE(WasWritten(MainPath()));
  EXPECT_FALSE(WasWritten(DayPathOn(kJune8)));
  for (const auto& task : todos.List(Side::Day)) EXPECT_GT(task->ID, highest);
  // Its twins are linked; the task without one has none, and commands work on it all the same.
  const int64_t b = todos.List(Side::Day)[0]->ID;
  EXPECT_EQ(todos.TwinOf(Side::Day, b), todos.List(Side::Main)[1]->ID);
  EXPECT_EQ(todos.TwinOf(Side::Day, todos.List(Side::Day)[1]->ID), std::nullopt);
  ASSERT_TRUE(SetCompleted(todos, Side::Day, b, true).ok());
  EXPECT_EQ(ReadFile(DayPathOn(kJune8)), "x b\ndeleted since\nx a\n");
  EXPECT_EQ(ReadFile(MainPath()), "a\nx b\n");
  EXPECT_FALSE(WasWritten(DayPath()));
}

TEST_F(DaysTest, AListShownAgainIsTheSameAndItsUndoWorksThere) {
  Seed("a\nb\n", "");
  WriteDay(kJune8, "a\n");
  Todos todos = LoadAndAge();
  Watch(todos);
  ASSERT_TRUE(todos.CopyToDay(todos.List(Side::Main)[1]->ID).ok());  // b, on today's list
  ASSERT_TRUE(todos.ShowDay(kJune8).ok());
  // Undo would take b off June 8's list, which does not hold it: it waits.
  EXPECT_FALSE(todos.Undo());
  EXPECT_THAT(notices_, ElementsAre("cannot undo copy to the day list 'b': it was made on the "
                                    "day list of Mon 2024-06-10"));
  EXPECT_THAT(Texts(todos.List(Side::Day)), ElementsAre("a"));
  EXPECT_FALSE(WasWritten(DayPathOn(kJune8)));

  ASSERT_TRUE(todos.ShowDay(kToday).ok());
  EXPECT_THAT(Texts(todos.List(Side::Day)), ElementsAre("b"));
  EXPECT_TRUE(todos.Undo());
  EXPECT_THAT(Texts(todos.List(Side::Day)), IsEmpty());
  EXPECT_EQ(ReadFile(DayPath()), "");
  // A change of the main list alone is undone on any day.
  ASSERT_TRUE(todos.ShowDay(kJune8).ok());
  ASSERT_TRUE(todos.RemoveTask(Side::Main, todos.List(Side::Main)[1]->ID).ok());
  ASSERT_TRUE(todos.ShowDay(kToday).ok());
  EXPECT_TRUE(todos.Undo());
  EXPECT_EQ(ReadFile(MainPath()), "a\nb\n");
}

TEST_F(DaysTest, WhatAnotherProgramWroteToAListWhileItWasAwayIsThereOnReturn) {
  Seed("a\nb\nc\n", "a\n");
  Todos todos = LoadAndAge();
  ASSERT_TRUE(todos.CopyToDay(todos.List(Side::Main)[1]->ID).ok());  // b
  ASSERT_TRUE(todos.ShowDay(kJune5).ok());
  // Another program adds c to today's list, as renamed into place.
  WriteFile(DayPath() + ".new", "a\nb\nc\n");
  ASSERT_EQ(std::rename((DayPath() + ".new").c_str(), DayPath().c_str()), 0);
  ASSERT_TRUE(todos.ShowDay(kToday).ok());
  EXPECT_THAT(Texts(todos.List(Side::Day)), ElementsAre("a", "b", "c"));
  EXPECT_EQ(todos.TwinOf(Side::Day, todos.List(Side::Day)[2]->ID), todos.List(Side::Main)[2]->ID);
  // The copy of b is undone where it was made; c stays.
  EXPECT_TRUE(todos.Undo());
  EXPECT_EQ(ReadFile(DayPath()), "a\nc\n");
}

TEST_F(DaysTest, ADayListThatWaitsToBeSavedIsNotLeft) {
  Seed("a\n", "");
  Todos todos = LoadAndAge();
  Watch(todos);
  // Another program holds the folder's lock: the copy waits to be saved.
  auto lock = tasks::LockFolder(dir_);
  ASSERT_TRUE(lock.ok());
  ASSERT_TRUE(todos.CopyToDay(todos.List(Side::Main)[0]->ID).ok());
  ASSERT_TRUE(todos.HasUnsaved(Side::Day));
  EXPECT_FALSE(todos.ShowDay(kJune5).ok());
  EXPECT_EQ(todos.DayDate(), kToday);
  EXPECT_EQ(notices_.back(), "not done: the day list of Mon 2024-06-10 waits to be saved");
}

// b: the open tasks of the latest earlier list that has any.
TEST_F(DaysTest, BringForwardTakesOpenTasksWhoseMainTwinIsStillOpen) {
  Seed("(A) open one +p\nx 2024-06-09 done on main\nplanned already\nolder open\n",
       "planned already\n");
  WriteDay(kJune1, "older open\n");
  WriteDay(kJune5, "older open\n");
  WriteDay(kJune8,
           "x 2024-06-08 open one\n"   // completed that day: stays
           "open one\n"                 // its text again, open: comes (its main line)
           "deleted from main\n"        // the user deleted it since: stays deleted
           "done on main\n"             // finished since: stays
           "planned already\n");        // on today's list: skipped
  Todos todos = LoadAndAge();
  Watch(todos);
  tasks::Result<int> brought = todos.BringForward();
  ASSERT_TRUE(brought.ok());
  EXPECT_EQ(*brought, 1);
  EXPECT_EQ(ReadFile(DayPath()), "planned already\n(A) open one +p\n");
  EXPECT_FALSE(WasWritten(MainPath()));
  EXPECT_FALSE(WasWritten(DayPathOn(kJune8)));
  EXPECT_EQ(notices_.back(), "brought forward 1 task from 2024-06-08");
  const int64_t copy = todos.List(Side::Day)[1]->ID;
  EXPECT_EQ(todos.TwinOf(Side::Day, copy), todos.List(Side::Main)[0]->ID);

  // Once they are all here, there is nothing more to bring from that list.
  EXPECT_EQ(*todos.BringForward(), 0);
  EXPECT_EQ(notices_.back(),
            "nothing to bring forward: the open tasks of 2024-06-08 are on the day list");

  EXPECT_TRUE(todos.Undo());
  EXPECT_EQ(notices_.back(), "undone: bring forward 1 task from 2024-06-08");
  EXPECT_EQ(ReadFile(DayPath()), "planned already\n");
}

TEST_F(DaysTest, BringForwardLooksPastListsWithNothingOpenAndIsOneUndo) {
  Seed("a\nb\nc\nx 2024-06-02 d\n", std::nullopt);
  WriteDay(kJune1, "a\nb\nd\n");
  WriteDay(kJune5, "x 2024-06-05 c\nd\ngone\n");  // nothing open that may come
  Todos todos = LoadAndAge();
  Watch(todos);
  ASSERT_TRUE(todos.ShowDay(kJune8).ok());  // a date with no list yet
  ASSERT_EQ(*todos.BringForward(), 2);
  EXPECT_EQ(notices_.back(), "brought forward 2 tasks from 2024-06-01");
  EXPECT_EQ(ReadFile(DayPathOn(kJune8)), "a\nb\n");
  EXPECT_FALSE(std::filesystem::exists(DayPath()));
  EXPECT_TRUE(todos.Undo());
  EXPECT_EQ(ReadFile(DayPathOn(kJune8)), "");
  EXPECT_TRUE(todos.Redo());
  EXPECT_EQ(ReadFile(DayPathOn(kJune8)), "a\nb\n");

  // The earliest list has nothing before it.
  ASSERT_TRUE(todos.ShowDay(kJune1).ok());
  EXPECT_EQ(*todos.BringForward(), 0);
  EXPECT_EQ(notices_.back(), "no earlier day list has open tasks");
}

TEST_F(DaysTest, OpenTasksBeforeCountsWhatBWouldBring) {
  Seed("a\nb\nc\n", "");
  WriteDay(kJune8, "a\nx b\nc\nc\n");
  Todos todos = LoadAndAge();
  std::optional<Todos::OpenTasks> open = todos.OpenTasksBefore(kToday);
  ASSERT_TRUE(open);
  EXPECT_EQ(open->date, kJune8);
  EXPECT_EQ(open->mainIDs.size(), 2u);
  EXPECT_EQ(todos.OpenTasksBefore(kJune8), std::nullopt);
  EXPECT_EQ(todos.OpenTasksBefore(kToday, 0), std::nullopt);
}

}  // namespace
}  // namespace tovik::testing
