// The compact forms of a record's short fields: text, word lists and tag maps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tasks/compact_text.h"
#include "tasks/tag_map.h"
#include "tasks/text_arena.h"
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

TEST(TextArenaTest, KeepsEveryLengthAndByteAcrossChunks) {
  // Enough texts to fill several chunks, one longer than the largest chunk, and lengths
  // around the inline form; each is checked after all are made, when every chunk is full.
  auto arena = std::make_unique<TextArena>();
  std::vector<std::string> texts;
  for (int round = 0; round < 300; ++round) {
    for (size_t n : {size_t(0), size_t(7), size_t(8), size_t(9), size_t(100), size_t(1000)}) {
      texts.push_back(Bytes(n + size_t(round) % 5));
    }
  }
  texts.push_back(Bytes(200000));
  std::vector<CompactText> made(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) arena->Assign(made[i], texts[i]);
  for (size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(made[i].view(), texts[i]) << i;

  // Copies and moves own their bytes: they outlive the arena (and a sanitizer build would
  // report a read of its freed chunks).
  CompactText copy = made[5];
  CompactText assigned;
  assigned = made[5];
  CompactText moved = std::move(made[5]);
  EXPECT_TRUE(made[5].empty());
  CompactText moveAssigned("short");
  moveAssigned = std::move(made[11]);
  made.clear();
  arena.reset();
  EXPECT_EQ(copy.view(), texts[5]);
  EXPECT_EQ(assigned.view(), texts[5]);
  EXPECT_EQ(moved.view(), texts[5]);
  EXPECT_EQ(moveAssigned.view(), texts[11]);
}

TEST(TextArenaTest, ReplacesWhatTheTextHeld) {
  TextArena arena;
  const std::string long_text = Bytes(50);
  // Heap, inline and arena texts, each set again from the arena; a sanitizer build reports
  // a heap block that is not given back.
  for (const std::string& before : {Bytes(40), Bytes(3), Bytes(0)}) {
    CompactText text(before);
    arena.Assign(text, long_text);
    EXPECT_EQ(text.view(), long_text);
    arena.Assign(text, "tiny");
    EXPECT_EQ(text, "tiny");
    arena.Assign(text, long_text);
    text = Bytes(30);  // from the arena back to a heap block of its own
    EXPECT_EQ(text.view(), Bytes(30));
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

TEST(TagMapTest, SortsByKeyAndKeepsEveryValueOfAKeyInItsOrder) {
  const TagMap tags{{"z", "1"}, {"a", "2"}, {"m", "3"}, {"a", "4"}, {"Z", "5"}, {"a", "2"}};
  EXPECT_THAT(tags, ElementsAre(Pair("Z", "5"), Pair("a", "2"), Pair("a", "4"), Pair("a", "2"),
                                Pair("m", "3"), Pair("z", "1")));
  EXPECT_EQ(tags.size(), 6u);
  EXPECT_EQ(tags.Find("a"), "2");
  EXPECT_EQ(tags.Find("b"), std::nullopt);
  // The same tags read in another order of keys are the same map; another order of one
  // key's values is not.
  EXPECT_EQ(tags, (TagMap{{"m", "3"}, {"a", "2"}, {"z", "1"}, {"a", "4"}, {"Z", "5"}, {"a", "2"}}));
  EXPECT_NE(tags, (TagMap{{"m", "3"}, {"a", "4"}, {"z", "1"}, {"a", "2"}, {"Z", "5"}, {"a", "2"}}));
  EXPECT_NE((TagMap{{"k", "1"}, {"k", "1"}}), (TagMap{{"k", "1"}}));
}

TEST(TagMapTest, LongKeysAndValuesKeepTheirBytes) {
  const std::string key = Bytes(200);
  const std::string value = Bytes(20000);
  const TagMap tags{{key, value}, {"", ""}};
  EXPECT_THAT(tags, ElementsAre(Pair("", ""), Pair(key, value)));
}

}  // namespace
}  // namespace tasks
