// Another program's version of a list merged into ours: which tasks keep their records and
// numbers, which are new, changed, removed or in conflict; the other version as tasks (the
// next merge's base); and the file's comments, line ends and last line.
#include "tasks/task_list_merge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tasks/list_file.h"
#include "tasks/list_lines.h"

namespace tasks {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TodoTaskList Parse(std::string_view content) {
  Result<TodoTaskList> list = ParseTaskList(content, "todo.txt");
  EXPECT_TRUE(list.ok()) << list.error().message;
  return list.ok() ? std::move(list).value() : TodoTaskList();
}

std::vector<int64_t> IDs(const TodoTaskList& list) {
  std::vector<int64_t> ids;
  for (const auto& task : list) ids.push_back(task->ID);
  return ids;
}

std::vector<std::string> Texts(const std::vector<TodoTaskPtr>& tasks) {
  std::vector<std::string> texts;
  for (const auto& task : tasks) texts.push_back(task->Todo);
  return texts;
}

// Ours as a command leaves it: the task at `index` replaced by one read from `line`, with
// its ID.
TodoTaskList Changed(TodoTaskList list, size_t index, std::string_view line) {
  auto task = std::make_shared<TodoTask>(*Parse(std::string(line) + "\n")[0]);
  task->ID = list[index]->ID;
  list.tasks()[index] = task;
  return list;
}

TEST(TaskListMergeTest, UntouchedTasksKeepTheirRecordsAndTheirChangesKeepTheIDs) {
  const TodoTaskList base = Parse("alpha\nbravo\ncharlie\ndelta\n");
  const TodoTaskList ours = Changed(base, 0, "x alpha");
  int64_t next = 10;
  auto merge = MergeTaskLists(base, ours, "alpha\n(A) bravo\ndelta\necho\n", "todo.txt", next);
  ASSERT_TRUE(merge.ok()) << merge.error().message;
  EXPECT_EQ(RenderTaskList(merge->merged), "x alpha\n(A) bravo\ndelta\necho\n");
  EXPECT_THAT(IDs(merge->merged), ElementsAre(1, 2, 4, 10));
  EXPECT_EQ(next, 11);
  // Ours' own change and an untouched task are the very records of ours.
  EXPECT_EQ(merge->merged[0], ours[0]);
  EXPECT_EQ(merge->merged[2], ours[3]);
  ASSERT_EQ(merge->changed.size(), 1u);
  EXPECT_EQ(merge->changed[0].first, ours[1]);
  EXPECT_EQ(merge->changed[0].second, merge->merged[1]);
  EXPECT_THAT(Texts(merge->added), ElementsAre("echo"));
  EXPECT_THAT(Texts(merge->removed), ElementsAre("charlie"));
  EXPECT_THAT(merge->conflicts, IsEmpty());
  EXPECT_FALSE(merge->sameAsTheirs);
  // Theirs as tasks, numbered as ours: alpha is the other version's, with ours' ID.
  EXPECT_EQ(RenderTaskList(merge->theirs), "alpha\n(A) bravo\ndelta\necho\n");
  EXPECT_THAT(IDs(merge->theirs), ElementsAre(1, 2, 4, 10));
}

TEST(TaskListMergeTest, AVersionThatHoldsAllOfOursIsTheSame) {
  const TodoTaskList base = Parse("alpha\nbravo\n");
  int64_t next = 3;
  auto merge = MergeTaskLists(base, base, "# a note\nalpha\nbravo\ncharlie\n", "todo.txt", next);
  ASSERT_TRUE(merge.ok());
  EXPECT_TRUE(merge->sameAsTheirs);
  EXPECT_EQ(RenderTaskList(merge->merged), "# a note\nalpha\nbravo\ncharlie\n");
  // The comment stands before alpha: the same task with another Preamble, same ID.
  EXPECT_THAT(IDs(merge->merged), ElementsAre(1, 2, 3));
  EXPECT_EQ(merge->merged[0]->Preamble, "# a note\n");
  EXPECT_THAT(merge->changed, IsEmpty());
}

TEST(TaskListMergeTest, BothChangingATaskIsAConflictWhereOursStays) {
  const TodoTaskList base = Parse("alpha\nbravo\n");
  const TodoTaskList ours = Changed(base, 1, "x bravo");
  int64_t next = 3;
  auto merge = MergeTaskLists(base, ours, "alpha\n(B) bravo\n", "todo.txt", next);
  ASSERT_TRUE(merge.ok());
  EXPECT_EQ(RenderTaskList(merge->merged), "alpha\nx bravo\n");
  EXPECT_THAT(Texts(merge->conflicts), ElementsAre("bravo"));
  // Theirs keeps its own line, numbered as ours: the next merge sees ours' change of it.
  EXPECT_EQ(RenderTaskList(merge->theirs), "alpha\n(B) bravo\n");
  EXPECT_THAT(IDs(merge->theirs), ElementsAre(1, 2));
  int64_t again = next;
  auto next_merge = MergeTaskLists(merge->theirs, merge->merged, "alpha\n(B) bravo\n", "todo.txt",
                                   again);
  ASSERT_TRUE(next_merge.ok());
  EXPECT_THAT(next_merge->conflicts, IsEmpty());
  EXPECT_EQ(RenderTaskList(next_merge->merged), "alpha\nx bravo\n");
}

TEST(TaskListMergeTest, AChangeOutlivesADeletionEitherWay) {
  const TodoTaskList base = Parse("alpha\nbravo\ncharlie\n");
  int64_t next = 4;
  // Ours changed bravo, theirs deleted it.
  auto kept = MergeTaskLists(base, Changed(base, 1, "x bravo"), "alpha\ncharlie\n", "t", next);
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(RenderTaskList(kept->merged), "alpha\nx bravo\ncharlie\n");
  EXPECT_THAT(Texts(kept->revived), ElementsAre("bravo"));
  // Ours deleted bravo, theirs changed it: theirs' line comes back, as a new task.
  TodoTaskList ours = base;
  ours.tasks().erase(ours.tasks().begin() + 1);
  auto back = MergeTaskLists(base, ours, "alpha\n(C) bravo\ncharlie\n", "t", next);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(RenderTaskList(back->merged), "alpha\n(C) bravo\ncharlie\n");
  EXPECT_THAT(Texts(back->revived), ElementsAre("bravo"));
  EXPECT_THAT(IDs(back->merged), ElementsAre(1, 4, 3));
}

TEST(TaskListMergeTest, AnEditorsFixOfTheDescriptionIsAChangeOfTheTask) {
  // sed 's/Cal mom/Call mom/': the same place, another description.
  const TodoTaskList base = Parse("Cal mom +family\nbuy milk\n");
  int64_t next = 3;
  auto merge = MergeTaskLists(base, base, "Call mom +family\nbuy milk\n", "t", next);
  ASSERT_TRUE(merge.ok());
  ASSERT_EQ(merge->changed.size(), 1u);
  EXPECT_EQ(merge->changed[0].first->Todo, "Cal mom");
  EXPECT_EQ(merge->changed[0].second->Todo, "Call mom");
  EXPECT_EQ(merge->changed[0].second->ID, 1);
  EXPECT_THAT(merge->added, IsEmpty());
  EXPECT_THAT(merge->removed, IsEmpty());
}

TEST(TaskListMergeTest, TheirLinesComeThroughAsTheyAre) {
  // CR LF lines, blanks around a line, a comment and a last line without a line end.
  const TodoTaskList base = Parse("alpha\r\nbravo\r\n");
  int64_t next = 3;
  const std::string theirs = "alpha\r\n  (A) bravo  \r\n\r\n# note\r\nno end";
  auto merge = MergeTaskLists(base, base, theirs, "t", next);
  ASSERT_TRUE(merge.ok());
  EXPECT_TRUE(merge->sameAsTheirs);
  // What reading the file and writing it back gives.
  EXPECT_EQ(RenderTaskList(merge->merged), RenderTaskList(Parse(theirs)));
  EXPECT_EQ(RenderTaskList(merge->theirs), RenderTaskList(Parse(theirs)));
  EXPECT_TRUE(merge->merged[1]->Pristine);
  EXPECT_EQ(merge->merged[1]->ReadLine(), "  (A) bravo  ");
}

TEST(TaskListMergeTest, ALineTooLongIsAnErrorNamingItsPlace) {
  const TodoTaskList base = Parse("alpha\n");
  int64_t next = 2;
  auto merge = MergeTaskLists(base, base, "alpha\n" + std::string(70000, 'x') + "\n", "todo.txt",
                              next);
  ASSERT_FALSE(merge.ok());
  EXPECT_EQ(merge.error().message, "todo.txt:2: line too long (more than 65535 bytes)");
  // A carriage return before the line feed counts, as the reader counts it.
  auto crlf = MergeTaskLists(base, base, "alpha\n" + std::string(65535, 'x') + "\r\n", "todo.txt",
                             next);
  EXPECT_FALSE(crlf.ok());
}

TEST(TaskListMergeTest, AddedOnBothSidesAllStayTheirsFirst) {
  const TodoTaskList base = Parse("alpha\n");
  TodoTaskList ours = base;
  auto added = std::make_shared<TodoTask>(*Parse("ours\n")[0]);
  added->ID = 2;
  ours.Append(added);
  int64_t next = 3;
  auto merge = MergeTaskLists(base, ours, "alpha\ntheirs\n", "t", next);
  ASSERT_TRUE(merge.ok());
  EXPECT_EQ(RenderTaskList(merge->merged), "alpha\ntheirs\nours\n");
  EXPECT_THAT(IDs(merge->merged), ElementsAre(1, 3, 2));
}

TEST(TaskListMergeTest, AOneLineChangeInALargeListKeepsEveryOtherRecord) {
  std::string content;
  for (int i = 0; i < 100000; ++i) content += "task " + std::to_string(i) + " @here\n";
  const TodoTaskList base = Parse(content);
  std::string theirs = content;
  theirs.replace(theirs.find("task 50000 "), 10, "task fifty");
  int64_t next = 100001;
  auto merge = MergeTaskLists(base, base, theirs, "t", next);
  ASSERT_TRUE(merge.ok());
  ASSERT_EQ(merge->merged.size(), base.size());
  size_t same = 0;
  for (size_t i = 0; i < base.size(); ++i) same += merge->merged[i] == base[i] ? 1 : 0;
  EXPECT_EQ(same, base.size() - 1);
  EXPECT_EQ(merge->merged[50000]->ID, 50001);
  EXPECT_TRUE(merge->sameAsTheirs);
}

// The same lines give the same hashes whether they come from a list in memory or from the
// bytes of a file: what a save writes is what a read of it gives.
TEST(ListLinesTest, AListAndItsFileGiveTheSameLines) {
  for (const char* content : {
           "", "a\n", "a\r\nb\n", "# c\n\n  a  \nb\n# end\n", "a\nlast", "a\r\nlast",
           "a\n# last comment", "(A) x 2020-01-01 b @c +p k:v\n\t\n",
       }) {
    const TodoTaskList list = Parse(content);
    const std::string written = RenderTaskList(list);
    const std::vector<ListLine> fromList = LinesOf(list);
    auto fromFile = LinesOfFile(content, "t");
    auto fromWritten = LinesOfFile(written, "t");
    ASSERT_TRUE(fromFile.ok() && fromWritten.ok());
    ASSERT_EQ(fromList.size(), fromFile->lines.size()) << content;
    for (size_t i = 0; i < fromList.size(); ++i) {
      EXPECT_EQ(fromList[i].hash, fromFile->lines[i].hash) << content << " line " << i;
      EXPECT_EQ(fromList[i].hash, fromWritten->lines[i].hash) << content << " line " << i;
      EXPECT_EQ(fromList[i].isTask, fromFile->lines[i].isTask) << content << " line " << i;
    }
  }
  // The line end is part of the line.
  EXPECT_NE(LineHash("a", LineEnd::Lf), LineHash("a", LineEnd::CrLf));
}

}  // namespace
}  // namespace tasks
