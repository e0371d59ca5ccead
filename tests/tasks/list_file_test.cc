#include "tasks/list_file.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "tasks/line_format.h"
#include "tests/tasks/test_files.h"

namespace tasks {
namespace {

using tasks_test::ListDir;
using tasks_test::ReadFile;
using tasks_test::ReadList;
using tasks_test::TempDir;
using tasks_test::WriteFile;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ListFileTest : public ::testing::Test {
 protected:
  // Writes `content` to todo.txt and loads it.
  Result<TodoTaskList> Load(const std::string& content) {
    WriteFile(path_, content);
    return ReadList(path_);
  }

  static std::vector<std::string> Todos(const TodoTaskList& list) {
    std::vector<std::string> todos;
    for (const auto& task : list) todos.push_back(task->Todo);
    return todos;
  }
  static std::vector<int64_t> Ids(const TodoTaskList& list) {
    std::vector<int64_t> ids;
    for (const auto& task : list) ids.push_back(task->ID);
    return ids;
  }

  TempDir dir_;
  const std::string path_ = dir_ / "todo.txt";
};

TEST_F(ListFileTest, NumbersTasksSkippingCommentAndBlankLines) {
  Result<TodoTaskList> list =
      Load("# heading\nfirst\n\n  \t\n # note\n#tag buy milk\nsecond\nthird\n");
  ASSERT_TRUE(list.ok()) << list.error().message;
  EXPECT_THAT(Todos(*list), ElementsAre("first", "second", "third"));
  EXPECT_THAT(Ids(*list), ElementsAre(1, 2, 3));
  EXPECT_EQ(list->MaxID(), 3);
}

TEST_F(ListFileTest, ARecordCopiedOutOfTheListOutlivesIt) {
  // The loader keeps the lines' text with its records; a copy of a record owns its own.
  std::string content;
  for (int i = 0; i < 5000; ++i) content += "task number " + std::to_string(i) + " @home\n";
  Result<TodoTaskList> list = Load(content);
  ASSERT_TRUE(list.ok()) << list.error().message;
  TodoTask copy = *(*list)[4321];
  TodoTask assigned;
  assigned = *(*list)[17];
  *list = TodoTaskList();
  EXPECT_EQ(copy.Original, "task number 4321 @home");
  EXPECT_EQ(copy.ReadLine(), "task number 4321 @home");
  EXPECT_EQ(assigned.Original, "task number 17 @home");
}

TEST_F(ListFileTest, ReadsLineEndsAndTheLastLine) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> todos;
    std::string rendered;
  };
  const Case cases[] = {
      {"empty file", "", {}, ""},
      {"only blank and comment lines", "\n# a\n\n", {}, "\n# a\n\n"},
      // A last line keeps its ending as written: none, or a bare carriage return.
      {"no final line feed", "a\nb", {"a", "b"}, "a\nb"},
      {"carriage return and line feed", "a\r\nb\r\n", {"a", "b"}, "a\r\nb\r\n"},
      {"carriage return on the last line", "a\r\nb\r", {"a", "b"}, "a\r\nb\r"},
      {"carriage return on the last line of an LF file", "a\nb\r", {"a", "b"}, "a\nb\r"},
      {"two carriage returns on the last line", "a\nb\r\r", {"a", "b"}, "a\nb\r\r"},
      {"only one carriage return is a line end", "a\r\r\n", {"a"}, "a\r\r\n"},
      {"carriage return alone ends no line", "a\rb\n", {"a\rb"}, "a\rb\n"},
      {"blank lines with carriage returns", "\r\na\r\n\r\n", {"a"}, "\r\na\r\n\r\n"},
      {"no final line feed after CR LF", "a\r\nb", {"a", "b"}, "a\r\nb"},
      {"last comment without a line feed", "# c\r\na\n# end", {"a"}, "# c\r\na\n# end"},
      {"last comment with a bare carriage return", "a\n# end\r", {"a"}, "a\n# end\r"},
      {"last blank line of a carriage return", "a\n\r", {"a"}, "a\n\r"},
      {"one line without a line feed", "a", {"a"}, "a"},
  };
  for (const Case& c : cases) {
    Result<TodoTaskList> list = Load(c.content);
    ASSERT_TRUE(list.ok()) << c.name << ": " << list.error().message;
    EXPECT_EQ(Todos(*list), c.todos) << c.name;
    EXPECT_EQ(RenderTaskList(*list), c.rendered) << c.name;
  }
}

// Lines that other programs write are read whatever their dates: what does not read as a
// date stays in the description or is kept as a tag, and the file comes back unchanged,
// also when every task is written from its record.
TEST_F(ListFileTest, ReadsEveryLineWhateverItsDates) {
  const std::string content =
      "Foo @bar due:tod id:1\n"
      "2024-13-01 starts with no date\n"
      "x 2024-02-30 done on no day\n"
      "(A) 2023-02-29 t\n"
      "Test 1 t:2016-12-06 test:group4 test:group5\n";
  Result<TodoTaskList> list = Load(content);
  ASSERT_TRUE(list.ok()) << list.error().message;
  EXPECT_THAT(Todos(*list), ElementsAre("Foo", "2024-13-01 starts with no date",
                                        "2024-02-30 done on no day", "2023-02-29 t", "Test 1"));
  EXPECT_EQ(RenderTaskList(*list), content);
  for (TodoTaskPtr& task : list->tasks()) {
    auto changed = std::make_shared<TodoTask>(*task);
    changed->Pristine = false;
    task = changed;
  }
  EXPECT_EQ(RenderTaskList(*list), content);
}

TEST_F(ListFileTest, LimitsLinesTo65535BytesBeforeTheLineFeed) {
  const std::string longest(kMaxLineBytes, 'a');
  const std::string too_long(kMaxLineBytes + 1, 'a');
  const std::string too_long_message = path_ + ":3: line too long (more than 65535 bytes)";
  struct Case {
    const char* name;
    std::string content;
    bool loads;
  };
  const Case cases[] = {
      {"longest line", "x\n\n" + longest + "\nlast\n", true},
      {"longest last line without line feed", "x\n\n" + longest, true},
      {"longest line counting its carriage return", "x\n\n" + longest.substr(1) + "\r\n", true},
      {"blank line of the longest length", "x\n\n" + std::string(kMaxLineBytes, ' ') + "\n", true},
      {"one byte more", "x\n\n" + too_long + "\nlast\n", false},
      {"one byte more without line feed", "x\n\n" + too_long, false},
      {"carriage return makes it too long", "x\n\n" + longest + "\r\n", false},
      {"comment line too long", "x\n\n#" + longest + "\n", false},
      // Written back, a last line without a line end takes the file's: in a CR LF file
      // that is one byte more.
      {"longest last line without line end in a CR LF file", "x\r\n\r\n" + longest, false},
      {"one byte less in a CR LF file", "x\r\n\r\n" + longest.substr(1), true},
      {"far too long, no line feed at all", "x\n\n" + std::string(1 << 20, 'b'), false},
  };
  for (const Case& c : cases) {
    Result<TodoTaskList> list = Load(c.content);
    EXPECT_EQ(list.ok(), c.loads) << c.name;
    if (!c.loads && !list.ok()) {
      EXPECT_EQ(list.error().message, too_long_message) << c.name;
    }
  }
  Result<TodoTaskList> list = Load(longest + "\n");
  ASSERT_TRUE(list.ok());
  EXPECT_EQ((*list)[0]->Todo, longest);
}

TEST_F(ListFileTest, ReportsOpenAndReadErrors) {
  // A missing file is a list not written yet (see ReadListFileTest); any other failure to
  // open it is an error.
  FileOps denied = SystemFileOps();
  denied.open = [](const char*, int, mode_t) {
    errno = EACCES;
    return -1;
  };
  Result<TodoTaskList> closed = ReadList(path_, denied);
  ASSERT_FALSE(closed.ok());
  EXPECT_EQ(closed.error().message, "open " + path_ + ": permission denied");

  Result<TodoTaskList> directory = ReadList(dir_.path());
  ASSERT_FALSE(directory.ok());
  EXPECT_EQ(directory.error().message, dir_.path() + " is a directory, not a regular file");

  // A read that fails part-way gives the error and no tasks at all.
  WriteFile(path_, "a\nb\n");
  FileOps ops = SystemFileOps();
  int reads = 0;
  int closes = 0;
  ops.read = [&](int fd, void* buffer, size_t size) -> ssize_t {
    if (++reads == 1) return SystemFileOps().read(fd, buffer, std::min<size_t>(size, 2));
    errno = EIO;
    return -1;
  };
  ops.close = [&](int fd) {
    ++closes;
    return SystemFileOps().close(fd);
  };
  Result<TodoTaskList> failed = ReadList(path_, ops);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message, "read " + path_ + ": input/output error");
  EXPECT_EQ(closes, 1);
}

TEST_F(ListFileTest, ReadsToTheEndWhateverTheFileStatusSays) {
  // The read buffer and the cutting into stretches come from the status; a file that grew
  // since must still be read whole, by one thread or by several.
  std::string content;
  for (int i = 1; i <= 3000; ++i) content += "task " + std::to_string(i) + " @home\n";
  WriteFile(path_, content);
  for (const size_t shownSize : {size_t(0), size_t(1), content.size() / 3}) {
    FileOps ops = SystemFileOps();
    ops.fstat = [shownSize](int fd, struct stat* info) {
      const int got = SystemFileOps().fstat(fd, info);
      info->st_size = off_t(shownSize);
      return got;
    };
    ListReadOptions parallel;
    parallel.parallelFromBytes = 0;
    parallel.threads = 3;
    for (const ListReadOptions& options : {ListReadOptions(), parallel}) {
      auto read = ReadListFile(path_, ops, options);
      ASSERT_TRUE(read.ok()) << shownSize << ": " << read.error().message;
      ASSERT_EQ(read->list.size(), 3000u) << shownSize;
      EXPECT_EQ(read->list[2999]->Todo, "task 3000") << shownSize;
      EXPECT_EQ(read->list[2999]->ID, 3000) << shownSize;
      EXPECT_EQ(RenderTaskList(read->list), content) << shownSize;
      EXPECT_EQ(read->snapshot.hash, ContentHash(content)) << shownSize;
    }
  }
}

TEST_F(ListFileTest, AFailingStatusCallIsReported) {
  WriteFile(path_, "task\n");
  FileOps ops = SystemFileOps();
  ops.fstat = [](int, struct stat*) {
    errno = EIO;
    return -1;
  };
  Result<TodoTaskList> list = ReadList(path_, ops);
  ASSERT_FALSE(list.ok());
  EXPECT_EQ(list.error().message, "stat " + path_ + ": input/output error");
}

TEST_F(ListFileTest, KeepsWhatALosslessSaveNeeds) {
  Result<TodoTaskList> list = Load("# one\n\n  padded\t\nplain\n# two\r\nlast\r\n\n# end\n");
  ASSERT_TRUE(list.ok()) << list.error().message;
  ASSERT_EQ(list->size(), 3u);
  const TodoTask& padded = *(*list)[0];
  EXPECT_EQ(padded.Original, "padded");
  EXPECT_EQ(padded.Raw, "  padded\t");
  EXPECT_EQ(padded.Preamble, "# one\n\n");
  EXPECT_TRUE(padded.Pristine);
  const TodoTask& plain = *(*list)[1];
  EXPECT_THAT(plain.Raw, IsEmpty());  // the line is its Original
  EXPECT_THAT(plain.Preamble, IsEmpty());
  const TodoTask& last = *(*list)[2];
  EXPECT_THAT(last.Raw, IsEmpty());  // the carriage return belongs to the line end
  EXPECT_EQ(last.Preamble, "# two\r\n");
  EXPECT_EQ(list->Trailer, "\n# end\n");
  EXPECT_EQ(padded.End, LineEnd::Lf);
  EXPECT_EQ(last.End, LineEnd::CrLf);
  EXPECT_EQ(list->NewLineEnd, LineEnd::Lf);
  EXPECT_FALSE(list->ByteOrderMark);
}

TEST_F(ListFileTest, ALastLineWithoutALineFeedKeepsWhatEndsIt) {
  const struct {
    std::string content;
    LineEnd end;
    LineEnd newLineEnd;
  } cases[] = {
      {"a\nb", LineEnd::None, LineEnd::Lf},     {"a\r\nb", LineEnd::None, LineEnd::CrLf},
      {"a\nb\r", LineEnd::Cr, LineEnd::Lf},     {"a", LineEnd::None, LineEnd::Lf},
      {"a\r", LineEnd::Cr, LineEnd::CrLf},      {"a\nb\n", LineEnd::Lf, LineEnd::Lf},
      {"a\nb\r\n", LineEnd::CrLf, LineEnd::Lf},
  };
  for (const auto& c : cases) {
    Result<TodoTaskList> list = Load(c.content);
    ASSERT_TRUE(list.ok()) << list.error().message;
    EXPECT_EQ(list->tasks().back()->End, c.end) << c.content;
    EXPECT_EQ(list->NewLineEnd, c.newLineEnd) << c.content;
  }
}

TEST_F(ListFileTest, LoadThenSaveGivesBackTheSameBytes) {
  const std::string content =
      "# my list\n"
      "\n"
      "  x  2024-03-01 (A) t\t\n"
      "k:1 k:2\n"
      "meet 10:30 Bob\n"
      "\t# indented comment\n"
      "buy @shop milk +home   \n"
      "@b @B @b\n"
      "x 2024-03-01 (B) 2024-02-20 call Bob @phone +work due:2024-03-05 ref:42\n"
      "caf\xc3\xa9 \x01 odd\vbytes\f\n"
      "   \n"
      "# trailing comment\n";
  WriteFile(path_, content);
  Result<TodoTaskList> list = ReadList(path_);
  ASSERT_TRUE(list.ok()) << list.error().message;
  EXPECT_EQ(list->size(), 7u);
  EXPECT_EQ(RenderTaskList(*list), content);
  ASSERT_TRUE(SaveTaskList(*list, path_).ok());
  EXPECT_EQ(ReadFile(path_), content);
}

TEST_F(ListFileTest, ChangedAndNewTasksAreWrittenCanonically) {
  Result<TodoTaskList> list = Load("# c\n  k:1 k:2  \nmeet 10:30 Bob\n# end\n");
  ASSERT_TRUE(list.ok());
  // What the store does when it changes a task: a new record in the old one's place.
  auto changed = std::make_shared<TodoTask>(*(*list)[0]);
  changed->Pristine = false;
  list->tasks()[0] = changed;
  auto added = std::make_shared<TodoTask>(DecodeTaskLine("(B) new @ctx"));
  added->ID = list->MaxID() + 1;
  list->Append(added);
  EXPECT_EQ(RenderTaskList(*list), "# c\n k:1 k:2\nmeet 10:30 Bob\n(B) new @ctx\n# end\n");
}

// Each line keeps its own line end: a list shared with a Windows machine is not rewritten
// as a whole at the first save, only the lines that changed are.
TEST_F(ListFileTest, EveryLineKeepsItsLineEnd) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<size_t> changed;  // the tasks a command changes
    std::string saved;            // empty: the content as it was
  };
  const Case cases[] = {
      {"CR LF throughout", "# c\r\n\r\na\r\nb\r\n# end\r\n\r\n", {}, ""},
      {"mixed", "a\r\nb\n\r\n# c\n d \r\n#e\r\n", {}, ""},
      {"changed tasks keep their line ends",
       "a\r\n# c\nb\nc @x\r\n",
       {0, 1, 2},
       "x a\r\n# c\nx b\nx c @x\r\n"},
      {"a changed padded line loses its blanks, not its line end",
       "  a\t\r\nb\n",
       {0},
       "x a\r\nb\n"},
      {"a changed last line keeps having no line end", "a\r\nb", {1}, "a\r\nx b"},
      {"a changed last line keeps its bare carriage return", "a\nb\r", {1}, "a\nx b\r"},
      {"a last line keeps its bare carriage return while another changes",
       "a\r\nb\r\nc\r",
       {0},
       "x a\r\nb\r\nc\r"},
      {"a last line keeps having no line end while another changes", "a\nb", {0}, "x a\nb"},
      {"a last comment keeps its ending while a task changes",
       "a\r\n# end\r",
       {0},
       "x a\r\n# end\r"},
  };
  for (const Case& c : cases) {
    Result<TodoTaskList> list = Load(c.content);
    ASSERT_TRUE(list.ok()) << c.name << ": " << list.error().message;
    for (size_t i : c.changed) {
      auto task = std::make_shared<TodoTask>(*(*list)[i]);
      task->Completed = true;
      task->Pristine = false;
      list->tasks()[i] = task;
    }
    const std::string expected = c.saved.empty() ? c.content : c.saved;
    ASSERT_TRUE(SaveTaskList(*list, path_).ok()) << c.name;
    EXPECT_EQ(ReadFile(path_), expected) << c.name;
  }
}

// A task from no line of the file takes the line end of the file's first line, whatever
// that line is; a line feed in a new or empty file.
TEST_F(ListFileTest, ANewTaskTakesTheFirstLinesLineEnd) {
  struct Case {
    const char* name;
    std::string content;
    LineEnd newLineEnd;
    std::string rendered;  // with "(B) new" added at the end
  };
  const Case cases[] = {
      {"empty file", "", LineEnd::Lf, "(B) new\n"},
      {"first line a task with CR LF", "a\r\nb\n", LineEnd::CrLf, "a\r\nb\n(B) new\r\n"},
      {"first line a task with LF", "a\nb\r\n", LineEnd::Lf, "a\nb\r\n(B) new\n"},
      {"first line a comment with CR LF", "# c\r\na\n", LineEnd::CrLf, "# c\r\na\n(B) new\r\n"},
      {"first line blank with CR LF", "\r\n", LineEnd::CrLf, "(B) new\r\n\r\n"},
      {"first line without a line feed", "a", LineEnd::Lf, "a\n(B) new\n"},
      {"first line ends in a carriage return", "a\r", LineEnd::CrLf, "a\r\n(B) new\r\n"},
  };
  for (const Case& c : cases) {
    Result<TodoTaskList> list = Load(c.content);
    ASSERT_TRUE(list.ok()) << c.name << ": " << list.error().message;
    EXPECT_EQ(list->NewLineEnd, c.newLineEnd) << c.name;
    auto added = std::make_shared<TodoTask>(DecodeTaskLine("(B) new"));
    added->ID = list->MaxID() + 1;
    list->Append(added);
    EXPECT_EQ(RenderTaskList(*list), c.rendered) << c.name;
  }
  // A list made in memory ends its lines with line feeds, or with what it is told.
  TodoTaskList list;
  list.Append(std::make_shared<TodoTask>(DecodeTaskLine("a")));
  EXPECT_EQ(RenderTaskList(list), "a\n");
  list.NewLineEnd = LineEnd::CrLf;
  EXPECT_EQ(RenderTaskList(list), "a\r\n");
}

// A last line's own ending (none, a bare carriage return) ends no line: once another line
// follows it, it ends as the file's lines do (a bare CR gets its line feed).
TEST_F(ListFileTest, ALastLineThatIsFollowedEndsALine) {
  const struct {
    const char* name;
    std::string content;
    bool swapLastTwo;  // else a task is added at the end
    std::string rendered;
  } cases[] = {
      {"added after no line end", "a\nb", false, "a\nb\n(B) new\n"},
      {"added after no line end in a CR LF file", "a\r\nb", false, "a\r\nb\r\n(B) new\r\n"},
      {"added after a bare carriage return", "a\nb\r", false, "a\nb\r\n(B) new\n"},
      {"moved up from the end", "a\nb", true, "b\na\n"},
      {"moved up from the end with a bare carriage return", "a\nb\r", true, "b\r\na\n"},
      {"added before a last comment", "a\n# end", false, "a\n(B) new\n# end"},
  };
  for (const auto& c : cases) {
    Result<TodoTaskList> list = Load(c.content);
    ASSERT_TRUE(list.ok()) << c.name << ": " << list.error().message;
    if (c.swapLastTwo) {
      std::vector<TodoTaskPtr>& tasks = list->tasks();
      std::swap(tasks[tasks.size() - 2], tasks.back());
    } else {
      auto added = std::make_shared<TodoTask>(DecodeTaskLine("(B) new"));
      added->ID = list->MaxID() + 1;
      list->Append(added);
    }
    const std::string rendered = RenderTaskList(*list);
    EXPECT_EQ(rendered, c.rendered) << c.name;
    // And it reads back as the same tasks.
    Result<TodoTaskList> reread = ParseTaskList(rendered, "t");
    ASSERT_TRUE(reread.ok()) << c.name;
    EXPECT_EQ(Todos(*reread), Todos(*list)) << c.name;
  }
}

// Notepad starts a file with a UTF-8 byte order mark: it is no part of the first task (whose
// priority would hide behind it), and every save writes it back.
TEST_F(ListFileTest, AByteOrderMarkIsKeptAndIsNoPartOfTheFirstLine) {
  const std::string bom = "\xEF\xBB\xBF";
  const struct {
    const char* name;
    std::string content;
    bool mark;
    std::vector<std::string> todos;
    std::string firstPriority;
    std::string changedSecond;  // the file after x on the second task
  } cases[] = {
      {"before a task",
       bom + "(A) first\nsecond\n",
       true,
       {"first", "second"},
       "A",
       bom + "(A) first\nx second\n"},
      {"CR LF, last line with a bare CR",
       bom + "(A) first\r\nsecond\r",
       true,
       {"first", "second"},
       "A",
       bom + "(A) first\r\nx second\r"},
      {"before a comment",
       bom + "# list\n(B) first\nsecond",
       true,
       {"first", "second"},
       "B",
       bom + "# list\n(B) first\nx second"},
      {"before blanks around a task",
       bom + "  (C) first \nsecond\n",
       true,
       {"first", "second"},
       "C",
       bom + "  (C) first \nx second\n"},
      {"only the first is a mark",
       bom + bom + "(A) first\nsecond\n",
       true,
       {bom + "(A) first", "second"},
       "",
       bom + bom + "(A) first\nx second\n"},
      {"on the second line it is a character",
       "first\n" + bom + "second\n",
       false,
       {"first", bom + "second"},
       "",
       "first\nx " + bom + "second\n"},
      {"alone", bom, true, {}, "", bom},
      {"and an empty line", bom + "\n", true, {}, "", bom + "\n"},
      {"none", "(A) first\nsecond\n", false, {"first", "second"}, "A", "(A) first\nx second\n"},
      {"a part of one",
       "\xEF\xBB(A) first\nsecond\n",
       false,
       {"\xEF\xBB(A) first", "second"},
       "",
       "\xEF\xBB(A) first\nx second\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Result<TodoTaskList> list = Load(c.content);
    ASSERT_TRUE(list.ok()) << list.error().message;
    EXPECT_EQ(list->ByteOrderMark, c.mark);
    EXPECT_EQ(Todos(*list), c.todos);
    if (!list->empty()) {
      EXPECT_EQ((*list)[0]->Priority, c.firstPriority);
    }
    EXPECT_EQ(RenderTaskList(*list), c.content);
    if (list->size() > 1) {
      auto task = std::make_shared<TodoTask>(*(*list)[1]);
      task->Completed = true;
      task->Pristine = false;
      list->tasks()[1] = task;
    }
    ASSERT_TRUE(SaveTaskList(*list, path_).ok());
    EXPECT_EQ(ReadFile(path_), c.changedSecond);
  }
}

// A file without a mark whose first bytes come to be U+FEFF (a task that starts with it,
// brought to the front) gets a mark before them: a reader takes the first mark for the
// file's own and strips it, which could leave a comment where the task was.
TEST_F(ListFileTest, ALineThatComesToTheFrontWithAByteOrderMarkKeepsIt) {
  const std::string bom = "\xEF\xBB\xBF";
  enum class Change { kDeleteFirst, kWriteFirst, kSwap };
  const struct {
    const char* name;
    std::string content;
    Change change;
    std::string saved;
    std::vector<std::string> todos;  // read back from the saved file
  } cases[] = {
      {"a task after the first, as read, once the first is deleted",
       "first\n" + bom + "#859 fix @wo\n", Change::kDeleteFirst, bom + bom + "#859 fix @wo\n",
       {bom + "#859 fix"}},
      {"a first task written from its fields, its marker words last",
       "@wo# " + bom + " #859 fix\n", Change::kWriteFirst, bom + bom + " #859 fix @wo#\n",
       {bom + " #859 fix"}},
      {"a task moved up", "first\n" + bom + "# second\n", Change::kSwap,
       bom + bom + "# second\nfirst\n", {bom + "# second", "first"}},
      {"none at the front", "first\n" + bom + "second\n", Change::kWriteFirst,
       "first\n" + bom + "second\n", {"first", bom + "second"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Result<TodoTaskList> list = Load(c.content);
    ASSERT_TRUE(list.ok()) << list.error().message;
    ASSERT_FALSE(list->ByteOrderMark);
    std::vector<TodoTaskPtr>& tasks = list->tasks();
    switch (c.change) {
      case Change::kDeleteFirst: {
        // The lines before the deleted task stay, as the store keeps them.
        auto next = std::make_shared<TodoTask>(*tasks[1]);
        next->Preamble = tasks[0]->Preamble.view();
        tasks.erase(tasks.begin());
        tasks[0] = next;
        break;
      }
      case Change::kWriteFirst: {
        auto changed = std::make_shared<TodoTask>(*tasks[0]);
        changed->Pristine = false;
        tasks[0] = changed;
        break;
      }
      case Change::kSwap:
        std::swap(tasks[0], tasks[1]);
        break;
    }
    ASSERT_TRUE(SaveTaskList(*list, path_).ok());
    EXPECT_EQ(ReadFile(path_), c.saved);
    Result<TodoTaskList> reread = ReadList(path_);
    ASSERT_TRUE(reread.ok());
    EXPECT_EQ(Todos(*reread), c.todos);
    EXPECT_EQ(RenderTaskList(*reread), c.saved);
  }
}

// A large file is read in stretches on several threads: only the first starts the file.
TEST_F(ListFileTest, AByteOrderMarkIsReadOnceWhenTheFileIsReadInStretches) {
  const std::string bom = "\xEF\xBB\xBF";
  std::string content = bom + "(A) first\n";
  for (int i = 0; i < 3000; ++i) {
    content += (i % 500 == 0 ? bom : std::string()) + "task " + std::to_string(i) + "\n";
  }
  WriteFile(path_, content);
  ListReadOptions stretches;
  stretches.parallelFromBytes = 0;
  stretches.threads = 4;
  const Result<TodoTaskList> parallel = ReadList(path_, SystemFileOps(), stretches);
  const Result<TodoTaskList> single = ReadList(path_);
  ASSERT_TRUE(parallel.ok() && single.ok());
  EXPECT_TRUE(parallel->ByteOrderMark);
  EXPECT_EQ(Todos(*parallel), Todos(*single));
  EXPECT_EQ((*parallel)[0]->Priority, "A");
  EXPECT_EQ((*parallel)[1]->Todo, bom + "task 0");
  EXPECT_EQ(RenderTaskList(*parallel), content);
}

TEST_F(ListFileTest, AnEmptyListSavesAsAnEmptyFile) {
  WriteFile(path_, "old content\n");
  ASSERT_TRUE(SaveTaskList(TodoTaskList(), path_).ok());
  EXPECT_EQ(ReadFile(path_), "");
  EXPECT_THAT(ListDir(dir_.path()), ElementsAre("todo.txt"));
}

TEST(TaskListTest, CopiesShareRecords) {
  TodoTaskList list;
  for (int64_t id : {1, 2, 3}) {
    auto task = std::make_shared<TodoTask>();
    task->ID = id;
    task->Todo = "t" + std::to_string(id);
    list.Append(task);
  }
  const TodoTaskList copy = list;
  EXPECT_EQ(copy.Find(3), list.Find(3));
  EXPECT_EQ(list.Find(7), nullptr);
}

TEST(TaskListTest, ChangingTheSequenceOfOneCopyLeavesTheOthers) {
  auto record = [](int64_t id) {
    auto task = std::make_shared<TodoTask>();
    task->ID = id;
    return task;
  };
  TodoTaskList list;
  for (int64_t id : {1, 2, 3}) list.Append(record(id));
  const TodoTaskList before = list;

  std::swap(list.tasks()[0], list.tasks()[2]);
  list.Append(record(9));
  TodoTaskList replaced = before;
  replaced.Replace({before[1]});

  ASSERT_EQ(before.size(), 3u);
  EXPECT_EQ(before[0]->ID, 1);
  EXPECT_EQ(before[2]->ID, 3);
  ASSERT_EQ(replaced.size(), 1u);
  EXPECT_EQ(replaced[0]->ID, 2);
  // The moved records are still found by ID, wherever they now stand.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list.IndexOf(3), 0);
  EXPECT_EQ(list.IndexOf(1), 2);
  EXPECT_EQ(list.Find(9), list[3]);
  EXPECT_EQ(list.IndexOf(4), -1);
}

TEST(TaskListTest, FindsTheFirstRecordWithAnIDWhateverTheOrder) {
  auto listOf = [](std::initializer_list<int64_t> ids) {
    TodoTaskList list;
    for (int64_t id : ids) {
      auto task = std::make_shared<TodoTask>();
      task->ID = id;
      list.Append(task);
    }
    return list;
  };
  struct Case {
    std::initializer_list<int64_t> ids;
    int64_t wanted;
    int64_t at;
  };
  for (const Case& c : std::initializer_list<Case>{
           {{1, 2, 3}, 2, 1},
           {{1, 2, 3}, 4, -1},
           {{2, 5, 9}, 9, 2},
           {{2, 2}, 2, 0},
           {{3, 1, 2}, 2, 2},
           {{1, 3, 2, 3}, 3, 1},
           {{}, 1, -1},
       }) {
    TodoTaskList list = listOf(c.ids);
    EXPECT_EQ(list.IndexOf(c.wanted), c.at) << "ID " << c.wanted;
    // The same again once the list's order is known.
    EXPECT_EQ(list.IndexOf(c.wanted), c.at) << "ID " << c.wanted;
  }

  // A record put in another's place with another ID is found.
  TodoTaskList list = listOf({1, 2, 3, 4});
  ASSERT_EQ(list.IndexOf(4), 3);
  list.tasks()[1] = listOf({7})[0];
  EXPECT_EQ(list.IndexOf(7), 1);
  // Appending a lower ID ends the rising order.
  list.Append(listOf({0})[0]);
  EXPECT_EQ(list.IndexOf(0), 4);
}

}  // namespace
}  // namespace tasks
