// The compact forms of a record's short fields: text, word lists and tag maps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tasks/compact_text.h"
#include "tasks/tag_map.h"
#include "tasks/word_list.h"

namespace tasks {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

// Lengths around the change from the inline form to the heap block, and around the
// lengths whose prefix takes a second and a third byte.
const size_t kLengths[] = {0, 1, 6, 7, 8, 15, 16, 127, 128, 16383, 16384, 70000};

std::string Bytes(size_t n) {
  std::string text(n, '\0');
  for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>(i * 7 + 1);  // NULs included
  return text;
}

TEST(CompactTextTest, KeepsEveryLengthAndByte) {
  for (size_t n : kLengths) {
    const std::string text = Bytes(n);
    CompactText compact(text);
    EXPECT_EQ(compact.view(), text) << n;
    EXPECT_EQ(compact.size(), n);
    EXPECT_EQ(compact.empty(), n == 0);

    CompactText copy = compact;
    EXPECT_EQ(copy, compact);
    CompactText moved = std::move(copy);
    EXPECT_EQ(moved.view(), text);
    EXPECT_TRUE(copy.empty());  // a moved-from text is empty, and usable
    copy = "again";
    EXPECT_EQ(copy, "again");
  }
}

TEST(CompactTextTest, AssignsFromItselfAndItsOwnBytes) {
  for (size_t n : kLengths) {
    const std::string text = Bytes(n);
    CompactText compact(text);
    const CompactText& same = compact;
    compact = same;
    EXPECT_EQ(compact.view(), text) << n;
    // A view of its own bytes: the new form must be made before the old one is freed.
    compact = CompactText(compact.view().substr(n / 2));
    EXPECT_EQ(compact.view(), text.substr(n / 2)) << n;
    compact.clear();
    EXPECT_TRUE(compact.empty());
    EXPECT_EQ(compact, "");
  }
}

TEST(WordListTest, KeepsWordsInTheirOrderWithAnyBytes) {
  std::vector<std::string> texts;
  for (size_t n : kLengths) texts.push_back(Bytes(n));
  const std::vector<std::string_view> words(texts.begin(), texts.end());
  const WordList list(words);
  EXPECT_EQ(list.size(), words.size());
  EXPECT_EQ(std::vector<std::string_view>(list.begin(), list.end()), words);

  WordList grown;
  for (std::string_view word : words) grown.push_back(word);
  EXPECT_EQ(grown, list);
}

TEST(WordListTest, EqualOnlyForTheSameWordsInTheSameOrder) {
  EXPECT_EQ((WordList{"a", "b"}), (WordList{"a", "b"}));
  EXPECT_NE((WordList{"a", "b"}), (WordList{"b", "a"}));
  EXPECT_NE((WordList{"ab"}), (WordList{"a", "b"}));
  EXPECT_NE((WordList{""}), WordList{});  // one empty word is a word
  EXPECT_THAT(WordList{}, IsEmpty());
  EXPECT_THAT((WordList{"", "x"}), ElementsAre("", "x"));
}

TEST(TagMapTest, SortsByKeyAndTheLastValueOfAKeyWins) {
  const TagMap tags{{"z", "1"}, {"a", "2"}, {"m", "3"}, {"a", "4"}, {"Z", "5"}, {"a", "6"}};
  EXPECT_THAT(tags, ElementsAre(Pair("Z", "5"), Pair("a", "6"), Pair("m", "3"), Pair("z", "1")));
  EXPECT_EQ(tags.size(), 4u);
  EXPECT_EQ(tags.Find("a"), "6");
  EXPECT_EQ(tags.Find("b"), std::nullopt);
  EXPECT_EQ(tags, (TagMap{{"m", "3"}, {"a", "6"}, {"z", "1"}, {"Z", "5"}}));
}

TEST(TagMapTest, LongKeysAndValuesKeepTheirBytes) {
  const std::string key = Bytes(200);
  const std::string value = Bytes(20000);
  const TagMap tags{{key, value}, {"", ""}};
  EXPECT_THAT(tags, ElementsAre(Pair("", ""), Pair(key, value)));
}

}  // namespace
}  // namespace tasks
