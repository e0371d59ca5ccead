#include "tovik/task_filter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tasks/line_format.h"

namespace tovik {
namespace {

tasks::TodoTask Task(const std::string& line) {
  tasks::TodoTask task = tasks::DecodeTaskLine(line);
  task.Pristine = true;
  return task;
}

const std::vector<std::string> kLines = {
    "(A) 2026-01-02 Call Mom @Phone +Family due:2026-12-20",  // 0
    "call the bank @phone @errands +money",                    // 1
    "x 2026-12-01 email Bob @computer +work",                  // 2
    "buy milk @phones +Familyhome",                            // 3
    "Straße fegen @Draußen +Haus",                             // 4
    "ÉTÉ plan @été k:v",                                        // 5
    "pay - rent @home",                                        // 6
};

struct FilterCase {
  const char* text;
  std::vector<size_t> matching;  // the lines above that match
};

class TaskFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(TaskFilterTest, MatchesEveryWord) {
  const FilterCase& c = GetParam();
  TaskFilter filter(c.text);
  std::vector<size_t> matching;
  for (size_t i = 0; i < kLines.size(); ++i) {
    if (filter.Matches(Task(kLines[i]))) matching.push_back(i);
  }
  EXPECT_EQ(matching, c.matching) << "filter \"" << c.text << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Words, TaskFilterTest,
    ::testing::Values(
        // A context is the whole word, in any case: @phone is not @phones.
        FilterCase{"@phone", {0, 1}}, FilterCase{"@PHONE", {0, 1}}, FilterCase{"@phones", {3}},
        FilterCase{"@pho", {}},
        // A project likewise; +family is not +familyhome.
        FilterCase{"+family", {0}}, FilterCase{"+FamilyHome", {3}},
        // Text is looked for anywhere in the line as written, ignoring case, as / does:
        // markers, dates and tags included.
        FilterCase{"call", {0, 1}}, FilterCase{"CALL mom", {0}}, FilterCase{"phone", {0, 1, 3}},
        FilterCase{"2026-12", {0, 2}}, FilterCase{"k:v", {5}}, FilterCase{"(a)", {0}},
        // Every word must match.
        FilterCase{"@phone +money", {1}}, FilterCase{"@phone bank mom", {}},
        // -word leaves out: text, contexts and projects.
        FilterCase{"-call", {2, 3, 4, 5, 6}}, FilterCase{"@phone -+family", {1}},
        FilterCase{"-@phone -@phones", {2, 4, 5, 6}}, FilterCase{"call -mom", {1}},
        // Unicode, folded as / folds it: ß is ss, É is é.
        FilterCase{"STRASSE", {4}}, FilterCase{"@draussen", {4}}, FilterCase{"@ÉTÉ", {5}},
        FilterCase{"été", {5}}, FilterCase{"-+haus", {0, 1, 2, 3, 5, 6}},
        // A lone sign is text; blanks around and between words do not count.
        FilterCase{"-", {0, 2, 6}}, FilterCase{"  @home\t pay  ", {6}},
        FilterCase{"@", {0, 1, 2, 3, 4, 5, 6}},
        FilterCase{"", {0, 1, 2, 3, 4, 5, 6}}));

TEST(TaskFilterText, IsTheWordsJoinedByOneBlank) {
  EXPECT_EQ(TaskFilter("  @phone\t -work  call ").text(), "@phone -work call");
  EXPECT_TRUE(TaskFilter(" \t ").empty());
  EXPECT_FALSE(TaskFilter("-").empty());
}

TEST(TaskFilterText, ChangedTasksAreMatchedOnTheirLineAsItWillBeWritten) {
  tasks::TodoTask task = Task("call mom");
  task.Pristine = false;
  task.Todo = "write to mom";
  EXPECT_TRUE(TaskFilter("write").Matches(task));
  EXPECT_FALSE(TaskFilter("call").Matches(task));
}

struct WaitingCase {
  const char* line;
  bool waiting;  // on 2026-12-17
};

TEST(Waiting, IsAThresholdDateAfterToday) {
  const tasks::Date today{2026, 12, 17};
  for (const WaitingCase& c : {
           WaitingCase{"plan t:2026-12-18", true},
           WaitingCase{"plan t:2026-12-17", false},  // today: no longer waiting
           WaitingCase{"plan t:2026-01-01", false},
           WaitingCase{"plan", false},
           WaitingCase{"plan t:someday", false},     // no date: nothing to wait for
           WaitingCase{"plan t:2026-02-30", false},  // no such day
           WaitingCase{"plan t:2026-01-01 t:2027-01-01", true},
           WaitingCase{"plan due:2027-01-01", false},
           WaitingCase{"plan T:2027-01-01", false},  // tag keys are case-sensitive
       }) {
    EXPECT_EQ(Waiting(Task(c.line), today), c.waiting) << c.line;
  }
}

}  // namespace
}  // namespace tovik
