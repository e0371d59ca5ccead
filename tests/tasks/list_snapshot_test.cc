// Reading a list in pieces and saving it while hashing what is written must give exactly what
// reading the whole file and hashing it gives: the store compares these hashes to tell its
// own writes from other programs' changes, so a difference would show every save as a
// conflict.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tasks/file_snapshot.h"
#include "tasks/list_file.h"
#include "tests/tasks/test_files.h"

namespace tasks {
namespace {

using tasks_test::ReadFile;
using tasks_test::ReadList;
using tasks_test::TempDir;
using tasks_test::WriteFile;

std::string RandomBytes(std::mt19937& random, size_t size) {
  std::string bytes(size, '\0');
  for (char& c : bytes) c = char(random() & 0xFF);
  return bytes;
}

TEST(ContentHasherTest, IsXxHash64UpToABlock) {
  // The published values of xxHash64 with seed 0.
  EXPECT_EQ(ContentHash(""), 0xEF46DB3751D8E999ull);
  EXPECT_EQ(ContentHash("a"), 0xD24EC4F1A98C6E5Bull);
  EXPECT_EQ(ContentHash("abc"), 0x44BC2CF5AD770999ull);
  // Long enough for the 32-byte stripes.
  EXPECT_EQ(ContentHash("Nobody inspects the spammish repetition"), 0xFBCEA83C8A378BF1ull);
}

TEST(ContentHasherTest, AnyCuttingGivesTheHashOfTheWhole) {
  std::mt19937 random(7);
  constexpr size_t kBlock = ContentHasher::kBlockBytes;
  // Around every stripe and tail length, around the block length, and many blocks.
  for (size_t size : {size_t(0), size_t(1), size_t(3), size_t(4), size_t(7), size_t(8),
                      size_t(31), size_t(32), size_t(33), size_t(63), size_t(64), size_t(65),
                      size_t(100), size_t(1000), size_t(70000), kBlock - 1, kBlock, kBlock + 1,
                      3 * kBlock + 5}) {
    const std::string content = RandomBytes(random, size);
    const uint64_t whole = ContentHash(content);
    // Pieces of a few bytes cross every stripe edge; larger ones keep long content quick.
    const size_t longest = size < 100000 ? 40 : 9000;
    for (int round = 0; round < 20; ++round) {
      ContentHasher hasher;
      for (size_t at = 0; at < size;) {
        const size_t piece = std::min(size - at, size_t(random() % longest));
        hasher.Add(std::string_view(content).substr(at, piece));
        at += piece;
      }
      ASSERT_EQ(hasher.Finish(), whole) << size << " bytes, round " << round;
    }
  }
}

TEST(ContentHasherTest, StretchesHashedApartJoinIntoTheHashOfTheWhole) {
  constexpr size_t kBlock = ContentHasher::kBlockBytes;
  std::mt19937 random(9);
  const std::string content = RandomBytes(random, 3 * kBlock + 123);
  const std::string_view all = content;
  const uint64_t whole = ContentHash(content);
  // Where the first stretch's own bytes end; its hasher then takes the bytes up to the next
  // block boundary (the next stretch's head), and the next stretch's hasher the rest.
  for (size_t cut : {size_t(0), size_t(1), kBlock - 1, kBlock, kBlock + 7, 2 * kBlock,
                     3 * kBlock, 3 * kBlock + 100}) {
    const size_t boundary = std::min((cut + kBlock - 1) / kBlock * kBlock, content.size());
    ContentHasher first;
    first.Add(all.substr(0, cut));
    ContentHasher rest;
    rest.Add(all.substr(boundary));
    first.Add(all.substr(cut, boundary - cut));
    first.Append(rest);
    EXPECT_EQ(first.size(), content.size()) << cut;
    EXPECT_EQ(first.Finish(), whole) << cut;
  }
  // Joining nothing changes nothing, also in the middle of a block.
  ContentHasher partial;
  partial.Add(all.substr(0, 1000));
  partial.Append(ContentHasher());
  partial.Add(all.substr(1000));
  EXPECT_EQ(partial.Finish(), whole);
}

TEST(ContentHasherTest, TellsContentsApart) {
  EXPECT_NE(ContentHash("todo\n"), ContentHash("todo\n\n"));
  EXPECT_NE(ContentHash(std::string(40, 'a')), ContentHash(std::string(39, 'a') + "b"));
  // Longer than a block: a change in any block, or only in the length, shows.
  constexpr size_t kBlock = ContentHasher::kBlockBytes;
  const std::string base(2 * kBlock + 10, 'a');
  for (size_t at : {size_t(0), kBlock - 1, kBlock, 2 * kBlock + 9}) {
    std::string changed = base;
    changed[at] = 'b';
    EXPECT_NE(ContentHash(changed), ContentHash(base)) << at;
  }
  EXPECT_NE(ContentHash(base + std::string(kBlock, 'a')), ContentHash(base));
  EXPECT_NE(ContentHash(base + "a"), ContentHash(base));
}

// A list file larger than one piece of reading, with lines across the pieces, comments,
// blanks, carriage returns and padded lines.
std::string LargeList() {
  std::string list = "# header\n\n";
  for (int i = 0; i < 12000; ++i) {
    list += "(B) 2024-02-20 task " + std::to_string(i) + " with words @home +Garden due:2024-03-05";
    list += i % 7 == 0 ? "\r\n" : "\n";
    if (i % 1000 == 0) list += "  padded task " + std::to_string(i) + "\t\n# note\n";
  }
  return list + "last line without a line end";
}

TEST(ReadListFileTest, GivesWhatReadingTheWholeFileGives) {
  TempDir dir;
  const std::string path = dir / "todo.txt";
  WriteFile(path, LargeList());

  auto pieces = ReadListFile(path);
  ASSERT_TRUE(pieces.ok()) << pieces.error().message;
  std::string content;
  auto whole = ReadFileSnapshot(path, content);
  ASSERT_TRUE(whole.ok());
  auto parsed = ParseTaskList(content, path);
  ASSERT_TRUE(parsed.ok());

  EXPECT_EQ(pieces->snapshot, *whole);
  ASSERT_EQ(pieces->list.size(), parsed->size());
  EXPECT_EQ(pieces->list[0]->ID, 1);
  EXPECT_EQ(pieces->list[pieces->list.size() - 1]->Todo, "last line without a line end");
  EXPECT_EQ(RenderTaskList(pieces->list), RenderTaskList(*parsed));
}

TEST(ReadListFileTest, AMissingFileIsAnEmptyListThatDoesNotExist) {
  TempDir dir;
  auto read = ReadListFile(dir / "todo.txt");
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->path, dir / "todo.txt");
  EXPECT_TRUE(read->list.empty());
  EXPECT_FALSE(read->snapshot.exists);
}

TEST(ReadListFileTest, FailsAsParsingTheWholeFileFails) {
  TempDir dir;
  const std::string path = dir / "todo.txt";
  struct Case {
    const char* name;
    std::string content;
  };
  const std::vector<Case> cases = {
      {"line too long far into the file",
       LargeList() + "\n" + std::string(kMaxLineBytes + 1, 'x') + "\n"},
      {"line too long", "a\n" + std::string(kMaxLineBytes + 1, 'x') + "\nb\n"},
      {"too long without a line end", LargeList() + std::string(kMaxLineBytes + 1, 'x')},
  };
  for (const Case& c : cases) {
    WriteFile(path, c.content);
    auto read = ReadListFile(path);
    auto parsed = ParseTaskList(c.content, path);
    ASSERT_FALSE(parsed.ok()) << c.name;
    ASSERT_FALSE(read.ok()) << c.name;
    EXPECT_EQ(read.error().message, parsed.error().message) << c.name;
  }
}

TEST(SaveTaskListHashedTest, GivesTheHashOfTheBytesWritten) {
  TempDir dir;
  const std::string source = dir / "source.txt";
  WriteFile(source, LargeList());
  auto list = ReadList(source);
  ASSERT_TRUE(list.ok());
  auto changed = std::make_shared<TodoTask>(*(*list)[3]);
  changed->Todo = "changed";
  changed->Pristine = false;
  list->tasks()[3] = changed;

  const std::string path = dir / "todo.txt";
  auto hash = SaveTaskListHashed(*list, path);
  ASSERT_TRUE(hash.ok()) << hash.error().message;
  const std::string written = ReadFile(path);
  EXPECT_EQ(written, RenderTaskList(*list));
  EXPECT_EQ(*hash, ContentHash(written));
  std::string content;
  EXPECT_EQ(ReadFileSnapshot(path, content)->hash, *hash);
}

TEST(SaveTaskListHashedTest, AFailedSaveGivesTheError) {
  TempDir dir;
  auto hash = SaveTaskListHashed(TodoTaskList{}, dir / "missing/todo.txt");
  ASSERT_FALSE(hash.ok());
  EXPECT_THAT(hash.error().message, ::testing::HasSubstr("missing/todo.txt"));
}

}  // namespace
}  // namespace tasks
