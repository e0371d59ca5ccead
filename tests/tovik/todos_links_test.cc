// The links between twins: the indexed rebuild against the plain nested scan, and what
// repeated texts do to removal and exchange.

#include <random>

#include "tests/tovik/todos_fixture.h"

namespace tovik::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using LinksTest = TodosTest;

// The rebuild by the definition: each day-list task scans the main list as it stands,
// including copies appended for earlier day-list tasks.
struct ScanResult {
  // Holds the main list as it stands after the rebuild, appended copies included, with mainIDs
  // parallel to mainTexts.
  std::vector<std::string> mainTexts;
  std::vector<int64_t> mainIDs;
  LinkMap mainToDay;
  LinkMap dayToMain;
  std::vector<std::string> logs;
};

// Works on texts alone, with IDs counted from 1 in file order. For main {"b"} and day {"a", "a"},
// the first "a" is missing and is appended as main task 2. The second "a" then finds that copy, so
// there is one log line and one addition, not two.
ScanResult NestedScan(const std::vector<std::string>& main, const std::vector<std::string>& day) {
  ScanResult result;
  result.mainTexts = main;
  for (size_t i = 0; i < main.size(); ++i) result.mainIDs.push_back(int64_t(i) + 1);
  for (size_t d = 0; d < day.size(); ++d) {
    const int64_t dayID = int64_t(d) + 1;
    size_t m = 0;
    while (m < result.mainTexts.size() && result.mainTexts[m] != day[d]) ++m;
    if (m == result.mainTexts.size()) {
      result.logs.push_back("error: exec list task \"" + day[d] +
                            "\" not found in main list; adding");
      result.mainTexts.push_back(day[d]);
      // Here m is still the length before the append, so m + 1 is the next ID in sequence, and
      // mainIDs[m] below is valid in both cases.
      result.mainIDs.push_back(int64_t(m) + 1);
    }
    // Assignment overwrites: when a day text repeats, the main task ends up pointing at the later
    // day task, while each day task keeps its own entry in dayToMain.
    result.mainToDay[result.mainIDs[m]] = dayID;
    result.dayToMain[dayID] = result.mainIDs[m];
  }
  return result;
}

// Ends every text with a newline; an empty list gives an empty file.
std::string Lines(const std::vector<std::string>& texts) {
  std::string bytes;
  for (const auto& text : texts) bytes += text + "\n";
  return bytes;
}

TEST_F(LinksTest, RebuildGivesTheNestedScanLinksOnRandomListsWithRepeatedTexts) {
  // The fixed seed makes the rounds repeat from run to run, so a failing round can be reproduced.
  std::mt19937 random(20240610);
  // Few distinct texts, so that repeats on both lists and misses are common.
  const std::vector<std::string> words = {"a", "b", "c", "d", "e"};
  // Zero is included so that an empty main list, an empty day list and both at once can come up.
  std::uniform_int_distribution<size_t> size(0, 7);
  std::uniform_int_distribution<size_t> word(0, words.size() - 1);

  for (int round = 0; round < 120; ++round) {
    std::vector<std::string> main(size(random));
    std::vector<std::string> day(size(random));
    for (auto& text : main) text = words[word(random)];
    for (auto& text : day) text = words[word(random)];
    SCOPED_TRACE("main: " + Lines(main) + "day: " + Lines(day));

    // Both files are rewritten each round, since the rounds share one directory and the previous
    // load may have appended tasks to the main list.
    WriteFile(MainPath(), Lines(main));
    WriteFile(DayPath(), Lines(day));
    // Cleared before the load, because the lines the load itself logs are compared below.
    // LoadAndAge would not do here: it clears them afterwards.
    logs_.clear();
    Todos todos(dir_);
    tasks::Status loaded = todos.LoadLists(kStartup);
    ASSERT_TRUE(loaded.ok()) << Describe(loaded);

    // The words carry no priority, date or tag, so tasks with the same text are equal in every
    // field and the first match is also the preferred twin.
    const ScanResult expected = NestedScan(main, day);
    EXPECT_THAT(Texts(todos.List(Side::Main)), ElementsAreArray(expected.mainTexts));
    EXPECT_THAT(IDs(todos.List(Side::Main)), ElementsAreArray(expected.mainIDs));
    EXPECT_EQ(todos.Links(Side::Main), expected.mainToDay);
    EXPECT_EQ(todos.Links(Side::Day), expected.dayToMain);
    EXPECT_THAT(logs_, ElementsAreArray(expected.logs));
    // Appended twins must reach the file too, not just the list in memory.
    EXPECT_EQ(ReadFile(MainPath()), Lines(expected.mainTexts));
  }
}

TEST_F(LinksTest, RepeatedDayTextsLinkToOneMainTaskWhichHoldsTheLater) {
  Seed("a\nb\n", "a\nb\na\n");
  Todos todos = LoadAndAge();

  // Day tasks 1 and 3 both link to main task 1, whose single entry holds 3, the later one.
  EXPECT_EQ(todos.Links(Side::Main), (LinkMap{{1, 3}, {2, 2}}));
  EXPECT_EQ(todos.Links(Side::Day), (LinkMap{{1, 1}, {2, 2}, {3, 1}}));
}

TEST_F(LinksTest, RemovingTheMainTaskOfRepeatedDayTextsRemovesOnlyTheLaterAndTheOtherWaits) {
  Seed("a\nb\n", "# first a\na\nb\n# second a\na\n");
  Todos todos = LoadAndAge();

  // Main task 1 links to day task 3, so that twin goes with it, while day task 1 merely loses its
  // link.
  ASSERT_TRUE(todos.RemoveTask(Side::Main, 1).ok());

  // The other day task stays, without a twin until the next start gives it one.
  EXPECT_THAT(logs_, IsEmpty());
  EXPECT_THAT(Texts(todos.List(Side::Day)), ElementsAre("a", "b"));
  EXPECT_THAT(IDs(todos.List(Side::Day)), ElementsAre(1, 2));
  EXPECT_THAT(Texts(todos.List(Side::Main)), ElementsAre("b"));
  EXPECT_EQ(todos.Links(Side::Main), (LinkMap{{2, 2}}));
  EXPECT_EQ(todos.Links(Side::Day), (LinkMap{{2, 2}}));
  EXPECT_EQ(ReadFile(MainPath()), "b\n");
  // The removed task's comment stays, now at the end of the file.
  EXPECT_EQ(ReadFile(DayPath()), "# first a\na\nb\n# second a\n");
  EXPECT_TRUE(WasWritten(DayPath()));

  // A fresh load numbers the tasks anew: "b" is now main task 1, and the "a" appended for the
  // waiting day task is main task 2.
  Todos again = LoadAndAge();
  EXPECT_THAT(Texts(again.List(Side::Main)), ElementsAre("b", "a"));
  EXPECT_EQ(ReadFile(MainPath()), "b\na\n");
  EXPECT_EQ(again.Links(Side::Day), (LinkMap{{1, 2}, {2, 1}}));
}

TEST_F(LinksTest, RemovingOneOfRepeatedDayTextsLeavesTheOtherLinked) {
  Seed("a\n", "a\na\n");
  Todos todos = LoadAndAge();

  // Main task 1 pointed at day task 2 until now; its link has to fall back to day task 1, the
  // remaining "a".
  ASSERT_TRUE(todos.RemoveTask(Side::Day, 2).ok());

  EXPECT_EQ(todos.Links(Side::Main), (LinkMap{{1, 1}}));
  EXPECT_EQ(todos.Links(Side::Day), (LinkMap{{1, 1}}));
  EXPECT_EQ(ReadFile(DayPath()), "a\n");
  EXPECT_FALSE(WasWritten(MainPath()));
}

TEST_F(LinksTest, ExchangingRepeatedMainTextsMovesTheLinkToTheNewFirst) {
  Seed("# one\na\nb\n# three\na\n", "a\n");
  Todos todos = LoadAndAge();
  ASSERT_EQ(todos.Links(Side::Main), (LinkMap{{1, 1}}));

  // Swap takes positions counted from 0, unlike RemoveTask, which takes IDs. The IDs and the
  // comment lines above each task travel with it, so the "a" with ID 3 comes first and takes over
  // the link.
  ASSERT_TRUE(todos.Swap(Side::Main, 0, 2).ok());

  EXPECT_THAT(IDs(todos.List(Side::Main)), ElementsAre(3, 2, 1));
  EXPECT_EQ(todos.Links(Side::Main), (LinkMap{{3, 1}}));
  EXPECT_EQ(todos.Links(Side::Day), (LinkMap{{1, 3}}));
  EXPECT_EQ(ReadFile(MainPath()), "# three\na\nb\n# one\na\n");
  EXPECT_FALSE(WasWritten(DayPath()));
  EXPECT_THAT(logs_, IsEmpty());
}

TEST_F(LinksTest, ExchangingDayTasksWritesOnlyTheDayList) {
  Seed("a\nb\n", "a\n# before b\nb\n");
  Todos todos = LoadAndAge();

  // The positions are given in descending order here, which must work as well.
  ASSERT_TRUE(todos.Swap(Side::Day, 1, 0).ok());

  EXPECT_THAT(IDs(todos.List(Side::Day)), ElementsAre(2, 1));
  ExpectLinksFollowNestedScan(todos);
  EXPECT_EQ(ReadFile(DayPath()), "# before b\nb\na\n");
  EXPECT_FALSE(WasWritten(MainPath()));
}

TEST_F(LinksTest, ExchangeOutsideTheListChangesNothing) {
  Seed("a\nb\n", "a\n");
  Todos todos = LoadAndAge();

  // Each call has one position just past the end: 2 in a main list of two tasks, 1 in a day list
  // of one.
  EXPECT_FALSE(todos.Swap(Side::Main, 0, 2).ok());
  EXPECT_FALSE(todos.Swap(Side::Day, 1, 0).ok());

  EXPECT_THAT(IDs(todos.List(Side::Main)), ElementsAre(1, 2));
  EXPECT_FALSE(WasWritten(MainPath()));
  EXPECT_FALSE(WasWritten(DayPath()));
}

TEST_F(LinksTest, ChangingATextKeepsTheLinkAndRenamesTheTwin) {
  Seed("a\nb\n", "a\n");
  Todos todos = LoadAndAge();

  ASSERT_TRUE(SetText(todos, Side::Main, 1, "renamed").ok());

  EXPECT_EQ(todos.Links(Side::Main), (LinkMap{{1, 1}}));
  EXPECT_EQ(todos.Links(Side::Day), (LinkMap{{1, 1}}));
  EXPECT_EQ(todos.List(Side::Day)[0]->Todo, "renamed");
}

// Among main tasks with a day task's description, the twin is the one equal to it in every
// field; only when none is, the first.
struct TwinCase {
  // Also becomes part of the test's name, so it may hold only letters and digits.
  const char* name;
  const char* main;
  const char* day;
  LinkMap dayToMain;
};

// Googletest finds this by argument-dependent lookup and shows the case's name as the parameter's
// value.
void PrintTo(const TwinCase& c, std::ostream* out) {
  *out << c.name;
}

class TwinChoiceTest : public TodosTest, public ::testing::WithParamInterface<TwinCase> {};

// Every day task here shares its description with some main task, so the load has nothing to
// append and the main file stays unwritten.
TEST_P(TwinChoiceTest, EqualTaskIsPreferredToTheFirst) {
  Seed(GetParam().main, GetParam().day);
  Todos todos = LoadAndAge();
  EXPECT_EQ(todos.Links(Side::Day), GetParam().dayToMain);
  EXPECT_FALSE(WasWritten(MainPath()));
}

// In FirstOfSeveralEqual, main task 1 is completed and so differs from the open day task; tasks 2
// and 3 both equal it, and 2 wins as the earlier. In EachDayTaskItsOwn only the priority tells the
// two tasks apart, so the links cross.
INSTANTIATE_TEST_SUITE_P(
    Cases, TwinChoiceTest,
    ::testing::Values(TwinCase{"EqualOneIsNotFirst", "Call mom @home\nCall mom @phone +urgent\n",
                               "Call mom @phone +urgent\n", LinkMap{{1, 2}}},
                      TwinCase{"NoneEqualTakesTheFirst", "Call mom @home\nCall mom @phone\n",
                               "Call mom\n", LinkMap{{1, 1}}},
                      TwinCase{"FirstOfSeveralEqual", "x a\na\na\n", "a\n", LinkMap{{1, 2}}},
                      TwinCase{"EachDayTaskItsOwn", "(A) a\n(B) a\n", "(B) a\n(A) a\n",
                               LinkMap{{1, 2}, {2, 1}}},
                      TwinCase{"CompletionDateCounts", "x 2024-01-01 a\nx 2024-01-02 a\n",
                               "x 2024-01-02 a\n", LinkMap{{1, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovik::testing
