// Loading the two lists: where they come from, what a missing or broken file does, and the
// main-list rewrite that restores twins missing from it.

#include <filesystem>

#include "tasks/line_format.h"
#include "tests/tovik/todos_fixture.h"

namespace tovik::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

using LoadListsTest = TodosTest;

// These cases put list files in place, build a store over their folder, and compare its lists,
// links, paths and log with the bytes on disk. LoadLists takes the main list first and the day
// list second; only when both are in does it copy day tasks without a twin to the main file and
// link the two sides. A fault in the main list therefore leaves the store empty, while one in the
// day list leaves the main list loaded but unlinked. A side's path is set once its list has
// loaded, a missing file included, and saving needs that path.
TEST_F(LoadListsTest, MissingFilesLoadEmptyAndTheFirstWritesCreateThem) {
  Todos todos(dir_);
  ASSERT_TRUE(todos.LoadLists(kStartup).ok());

  EXPECT_EQ(todos.Path(Side::Main), MainPath());
  EXPECT_EQ(todos.Path(Side::Day), DayPath());
  EXPECT_TRUE(todos.List(Side::Main).empty());
  EXPECT_TRUE(todos.List(Side::Day).empty());
  EXPECT_TRUE(todos.Links(Side::Main).empty());
  EXPECT_TRUE(todos.Links(Side::Day).empty());
  EXPECT_FALSE(std::filesystem::exists(MainPath()));
  EXPECT_FALSE(std::filesystem::exists(DayPath()));
  EXPECT_TRUE(std::filesystem::is_directory(JoinPath(dir_, "exec")));

  auto mainID = todos.AddTask(Side::Main, "first");
  ASSERT_TRUE(mainID.ok()) << mainID.error().message;
  EXPECT_EQ(*mainID, 1);
  EXPECT_EQ(ReadFile(MainPath()), "first\n");
  EXPECT_FALSE(std::filesystem::exists(DayPath()));

  auto dayID = todos.AddTask(Side::Day, "first");
  ASSERT_TRUE(dayID.ok()) << dayID.error().message;
  // Each list numbers its own tasks from 1, so this ID does not clash with the main list's task 1.
  EXPECT_EQ(*dayID, 1);
  EXPECT_EQ(ReadFile(DayPath()), "first\n");
}

TEST_F(LoadListsTest, NumbersTasksInFileOrderAndLinksTwinsWithoutWriting) {
  // Comments and blank lines take no number: the six main lines hold tasks 1 to 3.
  Seed("# work\n(A) call Bob @phone\n\nbuy milk +home\n# errands\nwrite report\n",
       "write report\ncall Bob\n");
  Todos todos(dir_);
  ASSERT_TRUE(todos.LoadLists(kStartup).ok());

  EXPECT_THAT(Texts(todos.List(Side::Main)), ElementsAre("call Bob", "buy milk", "write report"));
  EXPECT_THAT(IDs(todos.List(Side::Main)), ElementsAre(1, 2, 3));
  EXPECT_THAT(IDs(todos.List(Side::Day)), ElementsAre(1, 2));
  // Twins match on text alone, so "(A) call Bob @phone" pairs with plain "call Bob" (main 1, day
  // 2) in spite of the other fields. "buy milk" has no twin and gets no entry.
  EXPECT_EQ(todos.Links(Side::Main), (LinkMap{{3, 1}, {1, 2}}));
  EXPECT_EQ(todos.Links(Side::Day), (LinkMap{{1, 3}, {2, 1}}));
  EXPECT_FALSE(WasWritten(MainPath()));
  EXPECT_FALSE(WasWritten(DayPath()));
  EXPECT_THAT(logs_, IsEmpty());
}

TEST_F(LoadListsTest, DayTaskMissingFromMainListIsCopiedThereWithAllItsFields) {
  // The double blank after (A) would vanish if old lines were encoded afresh, so it shows that the
  // rewrite keeps them byte for byte.
  const std::string mainBytes = "# kept as read\n(A)  call Bob\n";
  Seed(mainBytes,
       "# today\n"
       "  x 2024-03-01 (B) 2024-02-20 say \"hi\" \\ now @phone +work due:2024-03-05 ref:42  \n"
       "call Bob\n");
  Todos todos(dir_);
  ASSERT_TRUE(todos.LoadLists(kStartup).ok());

  // The encoder puts ref:42 ahead of the due date, although the day file has them the other way
  // round.
  const std::string encoded =
      R"(x 2024-03-01 (B) 2024-02-20 say "hi" \ now @phone +work ref:42 due:2024-03-05)";
  // The log shows the encoded line in quotes, with the quotes and the backslash inside it escaped.
  EXPECT_THAT(
      logs_,
      ElementsAre(
          R"x(error: exec list task "x 2024-03-01 (B) 2024-02-20 say \"hi\" \\ now @phone +work ref:42 due:2024-03-05" not found in main list; adding)x"));

  // This has to stop the test on failure, because element 1 is read just below.
  ASSERT_EQ(todos.List(Side::Main).size(), 2u);
  const tasks::TodoTask& dayTask = *todos.List(Side::Day)[0];
  const tasks::TodoTask& copy = *todos.List(Side::Main)[1];
  EXPECT_NE(&copy, &dayTask) << "the main list needs a record of its own";
  EXPECT_EQ(copy.ID, 2);
  EXPECT_EQ(copy.Original, dayTask.Original);
  EXPECT_EQ(copy.Todo, "say \"hi\" \\ now");
  EXPECT_EQ(copy.Priority, "B");
  EXPECT_THAT(copy.Projects, ElementsAre("work"));
  EXPECT_THAT(copy.Contexts, ElementsAre("phone"));
  EXPECT_EQ(copy.AdditionalTags, dayTask.AdditionalTags);
  EXPECT_EQ(copy.CreatedDate, dayTask.CreatedDate);
  EXPECT_EQ(copy.DueDate, dayTask.DueDate);
  EXPECT_EQ(copy.CompletedDate, dayTask.CompletedDate);
  EXPECT_TRUE(copy.Completed);
  EXPECT_FALSE(copy.CompletedDate.empty());
  // The copy is the day task's line in the main file: neither the day file's blanks nor its
  // comments come along, and the line keeps the order its writer gave it.
  EXPECT_TRUE(copy.Raw.empty());
  EXPECT_TRUE(copy.Preamble.empty());
  EXPECT_EQ(tasks::EncodeTaskLine(copy), encoded);

  EXPECT_EQ(todos.Links(Side::Main), (LinkMap{{2, 1}, {1, 2}}));
  EXPECT_EQ(todos.Links(Side::Day), (LinkMap{{1, 2}, {2, 1}}));
  // The appended line comes from Original, not from the encoded form checked above.
  EXPECT_EQ(ReadFile(MainPath()), mainBytes + std::string(dayTask.Original.view()) + "\n");
  EXPECT_FALSE(WasWritten(DayPath()));
}

TEST_F(LoadListsTest, RepeatedMissingDayTextIsCopiedOnceAndBothLinkToTheCopy) {
  Seed("a\n", "b\nb\n");
  Todos todos(dir_);
  ASSERT_TRUE(todos.LoadLists(kStartup).ok());

  EXPECT_THAT(logs_, ElementsAre(R"(error: exec list task "b" not found in main list; adding)"));
  EXPECT_THAT(Texts(todos.List(Side::Main)), ElementsAre("a", "b"));
  // A main task holds one link, here to the later day task 2, while both day tasks point at main
  // task 2. With repeated texts the two maps are not inverses.
  EXPECT_EQ(todos.Links(Side::Main), (LinkMap{{2, 2}}));
  EXPECT_EQ(todos.Links(Side::Day), (LinkMap{{1, 2}, {2, 2}}));
  EXPECT_EQ(ReadFile(MainPath()), "a\nb\n");
}

TEST_F(LoadListsTest, MissingMainFileIsCreatedWhenTheDayListNeedsTwins) {
  Seed(std::nullopt, "(C) only today\n");
  Todos todos(dir_);
  ASSERT_TRUE(todos.LoadLists(kStartup).ok());

  // A load creates the main file only when there is a twin to put in it, and the copy keeps its
  // priority.
  EXPECT_EQ(ReadFile(MainPath()), "(C) only today\n");
  EXPECT_EQ(todos.Links(Side::Main), (LinkMap{{1, 1}}));
}

TEST_F(LoadListsTest, BrokenMainListFailsBeforeTheDayListAndWritesNothing) {
  // A line longer than a list may hold is the one fault of a file's bytes that stops a load.
  Seed("a\nb\n" + std::string(70000, 'x') + "\n", "not on the main list\n");
  const auto dayBytes = ReadFile(DayPath());
  Todos todos(dir_);
  tasks::Status loaded = todos.LoadLists(kStartup);

  ASSERT_FALSE(loaded.ok());
  // The fault is on the third line, which the message gives after the path.
  EXPECT_THAT(loaded.error().message, StartsWith("reading main list: " + MainPath() + ":3: "));
  EXPECT_TRUE(todos.Path(Side::Main).empty());
  // The two good lines before the fault are dropped too: a list loads whole or not at all.
  EXPECT_TRUE(todos.List(Side::Main).empty());
  // The day file itself is readable, but its only task would look like a missing twin beside a
  // main list that was never read.
  EXPECT_TRUE(todos.Path(Side::Day).empty());
  EXPECT_TRUE(todos.List(Side::Day).empty());
  EXPECT_TRUE(todos.Links(Side::Main).empty());
  EXPECT_TRUE(todos.Links(Side::Day).empty());
  EXPECT_FALSE(WasWritten(MainPath()));
  EXPECT_FALSE(WasWritten(DayPath()));
  EXPECT_EQ(ReadFile(DayPath()), dayBytes);
  EXPECT_THAT(logs_, IsEmpty());
}

TEST_F(LoadListsTest, UnreadableMainListIsReportedWithItsPrefix) {
  // A directory exists at the path but has no lines to read, so only the prefix of the message is
  // checked.
  std::filesystem::create_directory(MainPath());
  Todos todos(dir_);
  tasks::Status loaded = todos.LoadLists(kStartup);

  ASSERT_FALSE(loaded.ok());
  EXPECT_THAT(loaded.error().message, StartsWith("reading main list: "));
  EXPECT_TRUE(todos.Path(Side::Main).empty());
}

TEST_F(LoadListsTest, BrokenDayListKeepsTheMainListAndWritesNothing) {
  // Had the day list loaded, its second task would have been appended to the main list.
  Seed(std::nullopt, "a\nb " + std::string(70000, 'x') + "\n");
  Todos todos(dir_);
  tasks::Status loaded = todos.LoadLists(kStartup);

  ASSERT_FALSE(loaded.ok());
  // Day list errors start with the path itself, without the prefix that main list errors carry.
  EXPECT_THAT(loaded.error().message, StartsWith(DayPath() + ":2: "));
  // The main file is missing here, which counts as an empty list, so its path is set all the same.
  EXPECT_EQ(todos.Path(Side::Main), MainPath());
  EXPECT_TRUE(todos.Path(Side::Day).empty());
  EXPECT_TRUE(todos.List(Side::Day).empty());
  EXPECT_TRUE(todos.Links(Side::Main).empty());
  EXPECT_TRUE(todos.Links(Side::Day).empty());
  // Not even "a", which stands before the fault, is copied: twins wait until the whole day list
  // has loaded.
  EXPECT_FALSE(std::filesystem::exists(MainPath()));
  EXPECT_FALSE(WasWritten(DayPath()));
  EXPECT_THAT(logs_, IsEmpty());

  // Nothing can be written to a day list that has no path: the add is taken back.
  auto added = todos.AddTask(Side::Day, "c");
  ASSERT_FALSE(added.ok());
  EXPECT_TRUE(todos.List(Side::Day).empty());
}

TEST_F(LoadListsTest, DayListPathThatIsADirectoryFailsUnchanged) {
  Seed("a\n", std::nullopt);
  const std::string dayPath = DayPath();
  // create_directory makes only the last part of the path, so the folder above it must already
  // exist.
  std::filesystem::create_directory(dayPath);
  Todos todos(dir_);
  tasks::Status loaded = todos.LoadLists(kStartup);

  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error().message, dayPath + " exists and is a directory");
  // The main list was loaded before the day path was looked at, and it stays.
  EXPECT_THAT(Texts(todos.List(Side::Main)), ElementsAre("a"));
  EXPECT_TRUE(todos.Path(Side::Day).empty());
  EXPECT_FALSE(WasWritten(MainPath()));
}

TEST_F(LoadListsTest, StoreThatNeverLoadedCannotWrite) {
  // LoadLists is left out on purpose: building a store sets no paths, so both adds below are
  // refused.
  Todos todos(dir_);
  auto main = todos.AddTask(Side::Main, "a");
  ASSERT_FALSE(main.ok());
  EXPECT_EQ(main.error().message, "main list has no file to write to");
  // From the day pane too: the main list is written first.
  auto day = todos.AddTask(Side::Day, "a");
  ASSERT_FALSE(day.ok());
  EXPECT_EQ(day.error().message, "main list has no file to write to");
  EXPECT_FALSE(std::filesystem::exists(MainPath()));
}

}  // namespace
}  // namespace tovik::testing
