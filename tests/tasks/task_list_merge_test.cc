// Another program's version of a list merged into ours: which tasks keep their records and
// numbers, which are new, changed, removed or in conflict; the other version as tasks (the
// next merge's base); and the file's comments, line ends and last line.
#include "tasks/task_list_merge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "tasks/line_merge.h"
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
  EXPECT_EQ(RenderTaskList(MergedList(*merge, ours)), "x alpha\n(A) bravo\ndelta\necho\n");
  EXPECT_THAT(IDs(MergedList(*merge, ours)), ElementsAre(1, 2, 4, 10));
  EXPECT_EQ(next, 11);
  // Ours' own change and an untouched task are the very records of ours.
  EXPECT_EQ(MergedList(*merge, ours)[0], ours[0]);
  EXPECT_EQ(MergedList(*merge, ours)[2], ours[3]);
  ASSERT_EQ(merge->changed.size(), 1u);
  EXPECT_EQ(merge->changed[0].first, ours[1]);
  EXPECT_EQ(merge->changed[0].second, MergedList(*merge, ours)[1]);
  EXPECT_THAT(Texts(merge->added), ElementsAre("echo"));
  EXPECT_THAT(Texts(merge->removed), ElementsAre("charlie"));
  EXPECT_THAT(merge->conflicts, IsEmpty());
  EXPECT_FALSE(merge->sameAsTheirs);
  // Theirs as tasks, numbered as ours: alpha is the other version's, with ours' ID.
  EXPECT_EQ(RenderTaskList(TheirList(*merge, ours)), "alpha\n(A) bravo\ndelta\necho\n");
  EXPECT_THAT(IDs(TheirList(*merge, ours)), ElementsAre(1, 2, 4, 10));
}

TEST(TaskListMergeTest, AVersionThatHoldsAllOfOursIsTheSame) {
  const TodoTaskList base = Parse("alpha\nbravo\n");
  int64_t next = 3;
  auto merge = MergeTaskLists(base, base, "# a note\nalpha\nbravo\ncharlie\n", "todo.txt", next);
  ASSERT_TRUE(merge.ok());
  EXPECT_TRUE(merge->sameAsTheirs);
  EXPECT_EQ(RenderTaskList(MergedList(*merge, base)), "# a note\nalpha\nbravo\ncharlie\n");
  // The comment stands before alpha: the same task with another Preamble, same ID.
  EXPECT_THAT(IDs(MergedList(*merge, base)), ElementsAre(1, 2, 3));
  EXPECT_EQ(MergedList(*merge, base)[0]->Preamble, "# a note\n");
  EXPECT_THAT(merge->changed, IsEmpty());
}

TEST(TaskListMergeTest, BothChangingATaskIsAConflictWhereOursStays) {
  const TodoTaskList base = Parse("alpha\nbravo\n");
  const TodoTaskList ours = Changed(base, 1, "x bravo");
  int64_t next = 3;
  auto merge = MergeTaskLists(base, ours, "alpha\n(B) bravo\n", "todo.txt", next);
  ASSERT_TRUE(merge.ok());
  EXPECT_EQ(RenderTaskList(MergedList(*merge, ours)), "alpha\nx bravo\n");
  EXPECT_THAT(Texts(merge->conflicts), ElementsAre("bravo"));
  // Theirs keeps its own line, numbered as ours: the next merge sees ours' change of it.
  EXPECT_EQ(RenderTaskList(TheirList(*merge, ours)), "alpha\n(B) bravo\n");
  EXPECT_THAT(IDs(TheirList(*merge, ours)), ElementsAre(1, 2));
  int64_t again = next;
  auto next_merge = MergeTaskLists(TheirList(*merge, ours), MergedList(*merge, ours),
                                   "alpha\n(B) bravo\n", "todo.txt", again);
  ASSERT_TRUE(next_merge.ok());
  EXPECT_THAT(next_merge->conflicts, IsEmpty());
  EXPECT_EQ(RenderTaskList(MergedList(*next_merge, MergedList(*merge, ours))), "alpha\nx bravo\n");
}

TEST(TaskListMergeTest, AChangeOutlivesADeletionEitherWay) {
  const TodoTaskList base = Parse("alpha\nbravo\ncharlie\n");
  int64_t next = 4;
  // Ours changed bravo, theirs deleted it.
  const TodoTaskList changed = Changed(base, 1, "x bravo");
  auto kept = MergeTaskLists(base, changed, "alpha\ncharlie\n", "t", next);
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(RenderTaskList(MergedList(*kept, changed)), "alpha\nx bravo\ncharlie\n");
  EXPECT_THAT(Texts(kept->revived), ElementsAre("bravo"));
  // Ours deleted bravo, theirs changed it: theirs' line comes back, as a new task.
  TodoTaskList ours = base;
  ours.tasks().erase(ours.tasks().begin() + 1);
  auto back = MergeTaskLists(base, ours, "alpha\n(C) bravo\ncharlie\n", "t", next);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(RenderTaskList(MergedList(*back, ours)), "alpha\n(C) bravo\ncharlie\n");
  EXPECT_THAT(Texts(back->revived), ElementsAre("bravo"));
  EXPECT_THAT(IDs(MergedList(*back, ours)), ElementsAre(1, 4, 3));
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
  EXPECT_EQ(RenderTaskList(MergedList(*merge, base)), RenderTaskList(Parse(theirs)));
  EXPECT_TRUE(merge->theirSplices.empty());  // the merge stands for it
  EXPECT_TRUE(MergedList(*merge, base)[1]->Pristine);
  EXPECT_EQ(MergedList(*merge, base)[1]->ReadLine(), "  (A) bravo  ");
}

// A byte order mark is no part of a line: the lines merge without it, and the mark is the
// one of the side that changed it (only another program does).
TEST(TaskListMergeTest, AByteOrderMarkStaysOnceAndIsTheChangingSides) {
  const std::string bom = "\xEF\xBB\xBF";
  const struct {
    const char* name;
    std::string base;
    std::string theirs;
    std::string merged;  // ours completes "second"
    std::string firstPriority;
  } cases[] = {
      {"theirs adds a task", bom + "(A) first\nsecond\n", bom + "(A) first\nsecond\nthird\n",
       bom + "(A) first\nx second\nthird\n", "A"},
      {"theirs changes the first line", bom + "(A) first\nsecond\n", bom + "(B) first\nsecond\n",
       bom + "(B) first\nx second\n", "B"},
      {"theirs adds a line before the first", bom + "(A) first\nsecond\n",
       bom + "zero\n(A) first\nsecond\n", bom + "zero\n(A) first\nx second\n", ""},
      {"theirs drops the mark", bom + "(A) first\nsecond\n", "(A) first\nsecond\n",
       "(A) first\nx second\n", "A"},
      {"theirs adds a mark", "(A) first\nsecond\n", bom + "(A) first\nsecond\n",
       bom + "(A) first\nx second\n", "A"},
      {"theirs is the base", bom + "(A) first\nsecond\n", bom + "(A) first\nsecond\n",
       bom + "(A) first\nx second\n", "A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TodoTaskList base = Parse(c.base);
    const TodoTaskList ours = Changed(base, 1, "x second");
    int64_t next = 10;
    auto merge = MergeTaskLists(base, ours, c.theirs, "t", next);
    ASSERT_TRUE(merge.ok()) << merge.error().message;
    const TodoTaskList merged = MergedList(*merge, ours);
    EXPECT_EQ(RenderTaskList(merged), c.merged);
    EXPECT_EQ(merged[0]->Priority, c.firstPriority);
    EXPECT_THAT(merge->conflicts, IsEmpty());
    EXPECT_FALSE(merge->sameAsTheirs);
    EXPECT_EQ(RenderTaskList(TheirList(*merge, ours)), c.theirs);
  }
}

// The file's last line keeps its ending (none, a bare CR) while it stays last, and ends a
// line once another comes after it, whichever side put it there.
TEST(TaskListMergeTest, TheLastLineKeepsItsEndingUntilALineFollowsIt) {
  const struct {
    const char* name;
    std::string base;
    size_t ours;  // the task ours completes
    std::string theirs;
    std::string merged;
  } cases[] = {
      {"theirs changes another line", "a\nb\r", 1, "(A) a\nb\r", "(A) a\nx b\r"},
      {"ours changes another line", "a\nb\r", 0, "a\nb\r\nc\n", "x a\nb\r\nc\n"},
      {"theirs appends after no line end", "a\nb", 1, "a\nb\nc", "a\nx b\nc"},
      {"theirs lengthens the last line", "a\nb", 0, "a\nbc", "x a\nbc"},
      {"theirs appends to the last line's bare CR", "a\nb\r", 0, "a\nb\r\r", "x a\nb\r\r"},
      {"theirs appends a comment without an end", "a\nb\n", 1, "a\nb\n# note", "a\nx b\n# note"},
      {"CR LF file, ours changes the last line", "a\r\nb", 1, "(A) a\r\nb", "(A) a\r\nx b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TodoTaskList base = Parse(c.base);
    TodoTaskList ours = Changed(base, c.ours, "x " + std::string(base[c.ours]->Todo));
    // A command keeps the line end of the line it changes.
    auto kept = std::make_shared<TodoTask>(*ours[c.ours]);
    kept->End = base[c.ours]->End;
    ours.tasks()[c.ours] = kept;
    int64_t next = 10;
    auto merge = MergeTaskLists(base, ours, c.theirs, "t", next);
    ASSERT_TRUE(merge.ok()) << merge.error().message;
    EXPECT_EQ(RenderTaskList(MergedList(*merge, ours)), c.merged);
    EXPECT_THAT(merge->conflicts, IsEmpty());
    EXPECT_EQ(RenderTaskList(TheirList(*merge, ours)), c.theirs);
  }
}

// Ours added a task at the end, theirs a comment without a line end there: both stay, the
// comment ended as a line.
TEST(TaskListMergeTest, AnUnendedLastCommentOfTheirsBeforeOursEndsALine) {
  const TodoTaskList base = Parse("a\n");
  TodoTaskList ours = base;
  auto added = std::make_shared<TodoTask>(*Parse("new\n")[0]);
  added->ID = 2;
  ours.Append(added);
  int64_t next = 3;
  auto merge = MergeTaskLists(base, ours, "a\n# note", "t", next);
  ASSERT_TRUE(merge.ok());
  const std::string merged = RenderTaskList(MergedList(*merge, ours));
  EXPECT_EQ(merged, "a\n# note\nnew\n");
}

TEST(TaskListMergeTest, ALineTooLongIsAnErrorNamingItsPlace) {
  const TodoTaskList base = Parse("alpha\n");
  int64_t next = 2;
  auto merge =
      MergeTaskLists(base, base, "alpha\n" + std::string(70000, 'x') + "\n", "todo.txt", next);
  ASSERT_FALSE(merge.ok());
  EXPECT_EQ(merge.error().message, "todo.txt:2: line too long (more than 65535 bytes)");
  // A carriage return before the line feed counts, as the reader counts it.
  auto crlf =
      MergeTaskLists(base, base, "alpha\n" + std::string(65535, 'x') + "\r\n", "todo.txt", next);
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
  EXPECT_EQ(RenderTaskList(MergedList(*merge, ours)), "alpha\ntheirs\nours\n");
  EXPECT_THAT(IDs(MergedList(*merge, ours)), ElementsAre(1, 3, 2));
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
  const TodoTaskList merged = MergedList(*merge, base);
  ASSERT_EQ(merged.size(), base.size());
  size_t same = 0;
  for (size_t i = 0; i < base.size(); ++i) same += merged[i] == base[i] ? 1 : 0;
  EXPECT_EQ(same, base.size() - 1);
  EXPECT_EQ(merged[50000]->ID, 50001);
  EXPECT_TRUE(merge->sameAsTheirs);
}

// The same lines whether they come from a list in memory or from the bytes of a file: what
// a save writes is what a read of it gives.
TEST(ListLinesTest, AListAndItsFileGiveTheSameLines) {
  for (const char* content : {
           "",
           "a\n",
           "a\r\nb\n",
           "# c\n\n  a  \nb\n# end\n",
           "a\nlast",
           "a\r\nlast",
           "a\n# last comment",
           "(A) x 2020-01-01 b @c +p k:v\n\t\n",
           "a\r\nlast\r",
       }) {
    const TodoTaskList list = Parse(content);
    const std::string written = RenderTaskList(list);
    const std::vector<ListLine> fromList = LinesOf(list);
    auto fromFile = LinesOfFile(content, "t");
    auto fromWritten = LinesOfFile(written, "t");
    ASSERT_TRUE(fromFile.ok() && fromWritten.ok());
    ASSERT_EQ(fromList.size(), fromFile->lines.size()) << content;
    std::string scratch;
    for (size_t i = 0; i < fromList.size(); ++i) {
      const LineText line = TextOf(list, fromList[i], scratch);
      EXPECT_EQ(line, fromFile->lines[i].line) << content << " line " << i;
      EXPECT_EQ(line, fromWritten->lines[i].line) << content << " line " << i;
      EXPECT_EQ(fromList[i].isTask, fromFile->lines[i].isTask) << content << " line " << i;
    }
  }
  // The line end is part of the line.
  EXPECT_NE(LineHash("a", LineEnd::Lf), LineHash("a", LineEnd::CrLf));
}

// A change at each end of a long list, on either side or both: only the stretches that
// differ are compared, and the ends are still right.
TEST(TaskListMergeTest, ChangesAtTheEndsAndInTheMiddleOfBothSides) {
  std::string content;
  for (int i = 0; i < 50; ++i) content += "t" + std::to_string(i) + "\n";
  const TodoTaskList base = Parse(content);
  struct Case {
    const char* name;
    size_t ours;  // the task ours completes
    std::string theirs;
    std::string merged;
  };
  auto replace = [&](std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::vector<Case> cases = {
      {"FirstAndLast", 0, replace(content, "t49\n", "t49 @x\n"),
       replace(replace(content, "t49\n", "t49 @x\n"), "t0\n", "x t0\n")},
      {"LastAndFirst", 49, replace(content, "t0\n", "(A) t0\n"),
       replace(replace(content, "t0\n", "(A) t0\n"), "t49\n", "x t49\n")},
      {"SameLine", 10, replace(content, "t10\n", "x t10\n"), replace(content, "t10\n", "x t10\n")},
      {"TheirsPrependsAndAppends", 25, "new first\n" + content + "new last\n",
       "new first\n" + replace(content, "t25\n", "x t25\n") + "new last\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TodoTaskList ours = Changed(base, c.ours, "x t" + std::to_string(c.ours));
    int64_t next = 100;
    auto merge = MergeTaskLists(base, ours, c.theirs, "t", next);
    ASSERT_TRUE(merge.ok());
    EXPECT_EQ(RenderTaskList(MergedList(*merge, ours)), c.merged);
    EXPECT_THAT(merge->conflicts, IsEmpty());
    EXPECT_EQ(merge->sameAsTheirs, c.merged == c.theirs);
    // Theirs as tasks is theirs, whichever way it was made.
    EXPECT_EQ(RenderTaskList(TheirList(*merge, ours)), c.theirs);
  }
}

// The merge works on the stretches where ours or theirs differ from the base, and keeps the
// rest as it is. Whatever the edits, it gives what a line-by-line merge of the whole lists
// gives: held against one here, on random lists with comments and CR LF. (Every line is
// unique: where lines repeat, which of two equal lines an edit took is a matter of choice,
// and the stretches know it better than a diff of the whole lists can.)
TEST(TaskListMergeTest, GivesWhatAMergeOfTheWholeListsGives) {
  std::mt19937 random(20261218);
  const std::vector<std::string> lines = {"a", "b", "c", "(A) a", "x b", "# note", "d @x", "e +p"};
  auto pick = [&](size_t n) { return size_t(random() % n); };
  int unique = 0;
  auto line = [&] { return lines[pick(lines.size())] + " " + std::to_string(++unique); };
  for (int round = 0; round < 3000; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string end = round % 7 == 0 ? "\r\n" : "\n";
    std::string content;
    const size_t count = pick(12);
    for (size_t i = 0; i < count; ++i) content += line() + end;
    const TodoTaskList base = Parse(content);
    int64_t nextID = base.MaxID() + 1;

    // Ours: commands' edits of whole tasks.
    TodoTaskList ours = base;
    for (size_t edits = pick(3); edits > 0; --edits) {
      const size_t kind = pick(3);
      if (kind == 0 || ours.empty()) {
        auto added =
            std::make_shared<TodoTask>(*Parse("new " + std::to_string(++unique) + "\n")[0]);
        added->ID = nextID++;
        std::vector<TodoTaskPtr>& all = ours.tasks();
        all.insert(all.begin() + ptrdiff_t(pick(all.size() + 1)), added);
      } else if (kind == 1) {
        ours = Changed(ours, pick(ours.size()), "x changed " + std::to_string(++unique));
      } else {
        std::vector<TodoTaskPtr>& all = ours.tasks();
        all.erase(all.begin() + ptrdiff_t(pick(all.size())));
      }
    }
    // Theirs: an editor's edits of lines.
    std::vector<std::string> theirLines;
    for (size_t at = 0; at < content.size();) {
      const size_t feed = content.find('\n', at);
      theirLines.push_back(content.substr(at, feed + 1 - at));
      at = feed + 1;
    }
    for (size_t edits = pick(3); edits > 0; --edits) {
      const size_t kind = pick(3);
      if (kind == 0 || theirLines.empty()) {
        theirLines.insert(theirLines.begin() + ptrdiff_t(pick(theirLines.size() + 1)),
                          line() + end);
      } else if (kind == 1) {
        theirLines[pick(theirLines.size())] = "(B) theirs " + std::to_string(++unique) + end;
      } else {
        theirLines.erase(theirLines.begin() + ptrdiff_t(pick(theirLines.size())));
      }
    }
    std::string theirs;
    for (const std::string& line : theirLines) theirs += line;

    // The whole lists, line by line.
    const std::vector<ListLine> baseLines = LinesOf(base);
    const std::vector<ListLine> ourLines = LinesOf(ours);
    auto file = LinesOfFile(theirs, "t");
    ASSERT_TRUE(file.ok());
    std::string scratch;
    auto hashes = [&](const TodoTaskList& list, const std::vector<ListLine>& all) {
      std::vector<uint64_t> out;
      for (const ListLine& line : all) {
        const LineText text = TextOf(list, line, scratch);
        out.push_back(LineHash(text.text, text.end));
      }
      return out;
    };
    std::vector<uint64_t> theirHashes;
    for (const FileLine& line : file->lines) {
      theirHashes.push_back(LineHash(line.line.text, line.line.end));
    }
    const std::vector<uint64_t> baseHashes = hashes(base, baseLines);
    const std::vector<uint64_t> ourHashes = hashes(ours, ourLines);
    const VersionChange ourChange = DiffVersion(
        baseHashes, ourHashes,
        [&](size_t b, size_t o) {
          return baseLines[b].isTask && ourLines[o].isTask &&
                 base[baseLines[b].task]->ID == ours[ourLines[o].task]->ID;
        },
        false);
    const VersionChange theirChange = DiffVersion(
        baseHashes, theirHashes,
        [&](size_t b, size_t t) {
          return baseLines[b].isTask && file->lines[t].isTask &&
                 TaskOfLine(file->lines[t], "t")->Todo == base[baseLines[b].task]->Todo;
        },
        true);
    const LineMerge whole = MergeLines(ourChange, theirChange, ourHashes, theirHashes);
    std::string expected;
    for (const MergedLine& line : whole.lines) {
      const LineText text = line.from == MergedLine::From::Ours
                                ? TextOf(ours, ourLines[line.line], scratch)
                                : file->lines[line.line].line;
      expected += std::string(text.text) + std::string(LineEndBytes(text.end));
    }

    int64_t next = nextID;
    auto merge = MergeTaskLists(base, ours, theirs, "t", next);
    ASSERT_TRUE(merge.ok()) << merge.error().message;
    EXPECT_EQ(RenderTaskList(MergedList(*merge, ours)), expected) << "base:\n"
                                                                  << content << "theirs:\n"
                                                                  << theirs << "ours:\n"
                                                                  << RenderTaskList(ours);
    EXPECT_EQ(merge->conflicts.size(), whole.conflicts.size());
    if (merge->sameAsTheirs) {
      EXPECT_EQ(expected, RenderTaskList(Parse(theirs)));
    }
    // Theirs as tasks is theirs, and every ID names one task.
    EXPECT_EQ(RenderTaskList(TheirList(*merge, ours)), RenderTaskList(Parse(theirs)));
    std::set<int64_t> ids;
    for (const auto& task : MergedList(*merge, ours)) EXPECT_TRUE(ids.insert(task->ID).second);
  }
}

}  // namespace
}  // namespace tasks
