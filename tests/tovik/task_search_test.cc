#include "tovik/task_search.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <array>
#include <cstdlib>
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

TEST(TaskSearchTest, EachCodePointIsFoldedAndBytesThatAreNotUtf8StayAsTheyAre) {
  // A byte that is not UTF-8 folds the rest of the line all the same; the Kelvin sign folds
  // to an ASCII k; an upper-case needle finds lower-case text.
  const tasks::TodoTaskList list = List({"CAF\xC3\x89 \xFF MENU", "5 \xE2\x84\xAA", "été"});
  EXPECT_TRUE(TaskSearch("café \xFF menu").Matches(*list[0]));
  EXPECT_TRUE(TaskSearch("5 k").Matches(*list[1]));
  EXPECT_TRUE(TaskSearch("ÉTÉ").Matches(*list[2]));
  EXPECT_FALSE(TaskSearch("\xFE").Matches(*list[0]));
}

// The library's folding of a whole text, as the reference for ours.
std::string Casefolded(const std::string& text) {
  utf8proc_uint8_t* folded = nullptr;
  const utf8proc_ssize_t length =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                   utf8proc_ssize_t(text.size()), &folded, UTF8PROC_CASEFOLD);
  std::string result =
      length < 0 ? text : std::string(reinterpret_cast<char*>(folded), size_t(length));
  std::free(folded);
  return result;
}

TEST(TaskSearchTest, EveryCodePointFoldsAsTheLibraryFoldsIt) {
  // Each code point beside upper-case ASCII, in a task and as the search's text: the search
  // for the library's folding of the line finds it, and so does the line's own text.
  for (utf8proc_int32_t codePoint = 0x80; codePoint <= 0x1FFFF; ++codePoint) {
    if (!utf8proc_codepoint_valid(codePoint)) continue;
    std::array<utf8proc_uint8_t, 4> bytes;
    const std::string encoded(reinterpret_cast<char*>(bytes.data()),
                              size_t(utf8proc_encode_char(codePoint, bytes.data())));
    const std::string line = "A" + encoded + "B";
    const tasks::TodoTaskList list = List({line});
    ASSERT_TRUE(TaskSearch(Casefolded(line)).Matches(*list[0])) << std::hex << codePoint;
    ASSERT_TRUE(TaskSearch(line).Matches(*list[0])) << std::hex << codePoint;
  }
}

TEST(TaskSearchTest, AChangedTaskIsSearchedAsItWouldBeWritten) {
  tasks::TodoTaskList list = List({"call bob"});
  tasks::TodoTask task = *list[0];
  task.Contexts = tasks::WordList{"phone"};
  task.Pristine = false;
  EXPECT_TRUE(TaskSearch("bob @phone").Matches(task));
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
