#include "tovik/task_search.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tasks/line_format.h"

namespace tovik {
namespace {

tasks::TodoTaskList List(const std::vector<std::string>& lines) {
  std::vector<tasks::TodoTaskPtr> tasks;
  int64_t id = 0;
  for (const std::string& line : lines) {
    auto task = std::make_shared<tasks::TodoTask>(tasks::DecodeTaskLine(line));
    task->ID = ++id;
    task->Pristine = true;
    tasks.push_back(std::move(task));
  }
  return tasks::TodoTaskList(std::move(tasks));
}

TEST(TaskSearchTest, LooksAtTheWholeLineIgnoringCase) {
  const tasks::TodoTaskList list = List({"(A) 2024-01-02 Buy MILK @Shop due:2024-03-04",
                                         "x call bob +Work k:Value", "Straße fegen", "ÉTÉ plan"});
  struct Case {
    const char* text;
    std::vector<bool> matches;
  };
  for (const Case& c : {
           Case{"milk", {true, false, false, false}},
           Case{"@shop", {true, false, false, false}},
           Case{"(a) 2024", {true, false, false, false}},
           Case{"due:2024-03", {true, false, false, false}},
           Case{"x CALL", {false, true, false, false}},
           Case{"k:value", {false, true, false, false}},
           // Case folding, not only ASCII: ß folds to ss, É to é.
           Case{"STRASSE", {false, false, true, false}},
           Case{"été", {false, false, false, true}},
           Case{"nothing", {false, false, false, false}},
       }) {
    TaskSearch search(c.text);
    for (size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(search.Matches(*list[i]), c.matches[i]) << c.text << " in " << i;
    }
  }
}

TEST(TaskSearchTest, AChangedTaskIsSearchedAsItWouldBeWritten) {
  tasks::TodoTaskList list = List({"call bob"});
  list[0]->Contexts = tasks::WordList{"phone"};
  list[0]->Pristine = false;
  EXPECT_TRUE(TaskSearch("bob @phone").Matches(*list[0]));
}

TEST(TaskSearchTest, NextGoesOnFromTheRowAfterAndWraps) {
  const tasks::TodoTaskList list = List({"a milk", "b", "c milk", "d"});
  TaskSearch search("milk");
  struct Case {
    int64_t after;
    size_t index;
    bool wrapped;
  };
  for (const Case& c : {Case{-1, 0, false}, Case{0, 2, false}, Case{2, 0, true}, Case{3, 0, true},
                        Case{1, 2, false}, Case{9, 0, false}}) {
    auto found = search.Next(list, c.after);
    ASSERT_TRUE(found) << c.after;
    EXPECT_EQ(found->index, c.index) << c.after;
    EXPECT_EQ(found->wrapped, c.wrapped) << c.after;
  }
  EXPECT_FALSE(TaskSearch("tea").Next(list, 0));
  EXPECT_FALSE(search.Next(tasks::TodoTaskList(), -1));
  // The selected task itself comes last.
  auto self = TaskSearch("b").Next(list, 1);
  ASSERT_TRUE(self);
  EXPECT_EQ(self->index, 1u);
  EXPECT_TRUE(self->wrapped);
}

}  // namespace
}  // namespace tovik
