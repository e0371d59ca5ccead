// Which main task is a day task's twin: a function of the two lists and the copies made
// with Space, nothing else.
#include "tovik/twin_links.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tasks/list_file.h"

namespace tovik {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A text that doesn't parse fails the test through EXPECT_TRUE, which doesn't stop it, so an empty
// list is returned to keep the caller from reading a value that isn't there.
tasks::TodoTaskList Parse(std::string_view content) {
  auto list = tasks::ParseTaskList(content, "t");
  EXPECT_TRUE(list.ok());
  return list.ok() ? std::move(list).value() : tasks::TodoTaskList();
}

// The maps go by task ID, which counts tasks from 1 and skips comments, while unlinked holds
// positions counted from 0. In "# note\na\nx\nb\n" the task x has ID 2 and position 1, so it is
// linked as {2, 1}, and a and b are unlinked as 0 and 2. copiedFrom leads from a day ID to a main
// ID that may no longer exist, like 7.
struct LinkCase {
  const char* name;
  const char* main;
  const char* day;
  LinkMap copiedFrom;
  LinkMap dayToMain;
  std::vector<size_t> unlinked;
};

// gtest finds this by its name and prints the case name in failures instead of the raw bytes.
void PrintTo(const LinkCase& c, std::ostream* out) {
  *out << c.name;
}

class LinkTwinsTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkTwinsTest, LinksEachDayTaskToItsTwin) {
  const LinkCase& c = GetParam();
  const TwinLinks links = LinkTwins(Parse(c.day), Parse(c.main), c.copiedFrom);
  EXPECT_EQ(links.dayToMain, c.dayToMain);
  EXPECT_EQ(links.unlinked, c.unlinked);
  // The other way round, each main task to the last day task linked to it.
  LinkMap mainToDay;
  // Goes through the day list in order so that a later task overwrites an earlier one: with day
  // tasks 1 and 3 both linked to main task 1, the entry left is 1 to 3.
  for (const auto& task : Parse(c.day)) {
    if (auto twin = c.dayToMain.find(task->ID); twin != c.dayToMain.end()) {
      mainToDay[twin->second] = task->ID;
    }
  }
  EXPECT_EQ(links.mainToDay, mainToDay);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkTwinsTest,
    ::testing::Values(
        LinkCase{"SameDescription", "a\nb\n", "b\n", {}, {{1, 2}}, {}},
        LinkCase{"TheOneEqualInEveryFieldBeforeTheFirst", "a @x\na @y\n", "a @y\n", {}, {{1, 2}},
                 {}},
        LinkCase{"ElseTheFirstWithTheDescription", "a @x\na @y\n", "a @z\n", {}, {{1, 1}}, {}},
        LinkCase{"ACopyStaysWithItsSource", "a\na\n", "a\n", {{1, 2}}, {{1, 2}}, {}},
        LinkCase{"ACopyWhoseSourceChangedItsDescriptionIsLinkedAnew", "a\nb\n", "a\n", {{1, 2}},
                 {{1, 1}}, {}},
        LinkCase{"ACopyWhoseSourceIsGoneIsLinkedAnew", "a\n", "a\n", {{1, 7}}, {{1, 1}}, {}},
        LinkCase{"RepeatedDayTextsShareATwin", "a\n", "a\nb\na\n", {}, {{1, 1}, {3, 1}}, {1}},
        LinkCase{"NoTwinIsToldByPosition", "x\n", "# note\na\nx\nb\n", {}, {{2, 1}}, {0, 2}},
        LinkCase{"EmptyDayList", "a\n", "", {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovik
