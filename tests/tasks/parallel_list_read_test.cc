// A large list is read by several threads, each decoding a stretch of the file that starts
// at a line start. Whatever the cutting, the outcome must be what one thread reading the
// whole file gives: the same tasks with the same numbers, the comment lines around the cuts
// in the same places, the same hash (the store tells its own saves from other programs'
// changes by it), and the same errors with the same line numbers.

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "tasks/file_snapshot.h"
#include "tasks/list_file.h"
#include "tests/tasks/test_files.h"

namespace tasks {
namespace {

using tasks_test::TempDir;
using tasks_test::WriteFile;

ListReadOptions Threads(unsigned threads) {
  ListReadOptions options;
  options.parallelFromBytes = 0;
  options.threads = threads;
  return options;
}

ListReadOptions OneThread() {
  ListReadOptions options;
  options.threads = 1;
  return options;
}

// Everything a read gives that a caller can see, on one line per task.
std::string Describe(const ListFile& read) {
  std::string out;
  for (const TodoTaskPtr& task : read.list) {
    out += std::to_string(task->ID) + "|" + std::string(task->Preamble.view()) + "|" +
           std::string(task->Raw.view()) + "|" + task->Original.str() + "|" + task->Todo + "|" +
           (task->Pristine ? "p" : "-") + "|" + std::to_string(int(task->End)) + "\n";
  }
  return out + "trailer|" + read.list.Trailer + "|new line end " +
         std::to_string(int(read.list.NewLineEnd)) + "|hash " + std::to_string(read.snapshot.hash);
}

// The text with a carriage return before every line feed.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// A list with comment and blank lines in runs (so that some cuts fall among them), padded
// lines, carriage returns, lines of every length up to a few hundred bytes, and tasks whose
// text repeats.
std::string MixedList(std::mt19937& random, size_t bytes, bool endsWithFeed) {
  std::string list;
  for (int i = 0; list.size() < bytes; ++i) {
    switch (random() % 9) {
      case 0:
        for (int k = int(random() % 40); k >= 0; --k) list += "# note " + std::to_string(k) + "\n";
        break;
      case 1:
        list += "\n\n";
        break;
      case 2:
        list += "  padded " + std::to_string(i) + "\t\r\n";
        break;
      case 3:
        list += "x 2024-03-01 2024-02-01 done " + std::to_string(i % 50) + " +Home\n";
        break;
      default:
        list += "(B) 2024-02-20 task " + std::to_string(i) + " " +
                std::string(random() % 300, 'w') + " @work due:2024-03-05 k:v\n";
    }
  }
  if (!endsWithFeed) list += "last line without a line end";
  return list;
}

TEST(ParallelListReadTest, GivesWhatOneThreadGives) {
  std::mt19937 random(11);
  TempDir dir;
  const std::string path = dir / "todo.txt";
  struct Case {
    std::string name;
    std::string content;
  };
  std::vector<Case> cases = {
      {"small", MixedList(random, 5000, true)},
      {"several hash blocks", MixedList(random, 3 * ContentHasher::kBlockBytes + 777, true)},
      {"no line end at the end", MixedList(random, 2 * ContentHasher::kBlockBytes, false)},
      {"only comments", std::string(30000, '#') + "\n" + std::string(600000, '\n')},
      {"comments after the last task", MixedList(random, 400000, true) + "# a\n\n# b\n"},
      {"one task", "only task\n"},
      {"empty", ""},
      {"CR LF throughout", WithCrLf(MixedList(random, 3 * ContentHasher::kBlockBytes, true))},
      {"CR LF, no line end at the end",
       WithCrLf(MixedList(random, 2 * ContentHasher::kBlockBytes, false))},
      // The list's line end for new tasks comes from the first line, not a stretch's.
      {"CR LF but for the first line",
       "first\n" + WithCrLf(MixedList(random, 2 * ContentHasher::kBlockBytes, true))},
  };
  // Lines of the longest length allowed, so that a cut searches its whole window.
  std::string longLines;
  while (longLines.size() < 1'000'000) longLines += std::string(kMaxLineBytes, 'y') + "\n";
  cases.push_back({"lines as long as allowed", longLines});

  for (const Case& c : cases) {
    WriteFile(path, c.content);
    auto one = ReadListFile(path, SystemFileOps(), OneThread());
    ASSERT_TRUE(one.ok()) << c.name << ": " << one.error().message;
    EXPECT_EQ(one->snapshot.hash, ContentHash(c.content)) << c.name;
    // Every line with its own line end, the last one's added.
    if (c.content.ends_with('\n')) {
      EXPECT_EQ(RenderTaskList(one->list), c.content) << c.name;
    }
    for (unsigned threads : {2u, 3u, 4u, 7u}) {
      auto many = ReadListFile(path, SystemFileOps(), Threads(threads));
      ASSERT_TRUE(many.ok()) << c.name << ", " << threads << " threads: " << many.error().message;
      EXPECT_EQ(many->snapshot, one->snapshot) << c.name << ", " << threads << " threads";
      EXPECT_EQ(Describe(*many), Describe(*one)) << c.name << ", " << threads << " threads";
      EXPECT_EQ(RenderTaskList(many->list), RenderTaskList(one->list)) << c.name;
    }
  }
}

TEST(ParallelListReadTest, ErrorsNameTheSameLineAsOneThreadDoes) {
  std::mt19937 random(5);
  TempDir dir;
  const std::string path = dir / "todo.txt";
  const std::string body = MixedList(random, 900000, true);
  struct Case {
    const char* name;
    std::string content;
  };
  const std::vector<Case> cases = {
      {"line too long in the first stretch",
       "a\n" + std::string(kMaxLineBytes + 1, 'x') + "\n" + body + body},
      {"line too long in a later stretch", body + std::string(kMaxLineBytes + 1, 'x') + "\n"},
      {"carriage return makes it too long near the end",
       body + std::string(kMaxLineBytes, 'x') + "\r\n" + body},
      {"too long without a line end", body + body + std::string(kMaxLineBytes + 1, 'x')},
  };
  for (const Case& c : cases) {
    WriteFile(path, c.content);
    auto one = ReadListFile(path, SystemFileOps(), OneThread());
    ASSERT_FALSE(one.ok()) << c.name;
    for (unsigned threads : {2u, 3u, 4u}) {
      auto many = ReadListFile(path, SystemFileOps(), Threads(threads));
      ASSERT_FALSE(many.ok()) << c.name << ", " << threads << " threads";
      EXPECT_EQ(many.error().message, one.error().message) << c.name << ", " << threads;
    }
  }
}

TEST(ParallelListReadTest, AStretchThatCannotBeJoinedIsReadAgain) {
  std::mt19937 random(3);
  TempDir dir;
  const std::string path = dir / "todo.txt";
  const std::string content = MixedList(random, 2'000'000, true);
  WriteFile(path, content);
  auto one = ReadListFile(path, SystemFileOps(), OneThread());
  ASSERT_TRUE(one.ok());

  struct Case {
    const char* name;
    // The nth call of pread (counted from 0 over all threads) and its offset: -2 makes the
    // call fail, -1 passes it on, anything else is the most bytes it may give.
    std::function<ssize_t(int call, off_t offset)> limit;
    bool readsAgain;  // part of the file must be read twice
  };
  const std::vector<Case> cases = {
      // Read by the thread of the last stretch; the calling thread then reads it again.
      {"a stretch's read fails once",
       [failed = false](int, off_t offset) mutable -> ssize_t {
         if (offset < 1'600'000 || failed) return -1;
         failed = true;
         return -2;
       },
       true},
      {"short reads everywhere", [](int, off_t) { return ssize_t(999); }, false},
      // Within the first stretch: the next stretch then does not start where this one ends.
      {"the file seems to end early, once",
       [ended = false](int, off_t offset) mutable -> ssize_t {
         if (offset < 250'000 || offset >= 400'000 || ended) return -1;
         ended = true;
         return 0;
       },
       true},
  };
  for (const Case& c : cases) {
    for (unsigned threads : {2u, 4u}) {
      std::atomic<int> calls = 0;
      std::atomic<size_t> bytesRead = 0;
      auto limitOf = c.limit;  // a fresh copy of any state it keeps
      FileOps ops = SystemFileOps();
      ops.pread = [&](int fd, void* buffer, size_t size, off_t offset) -> ssize_t {
        const ssize_t limit = limitOf(calls++, offset);
        if (limit == -2) {
          errno = EIO;
          return -1;
        }
        if (limit >= 0) size = std::min(size, size_t(limit));
        const ssize_t got = SystemFileOps().pread(fd, buffer, size, offset);
        if (got > 0) bytesRead += size_t(got);
        return got;
      };
      auto many = ReadListFile(path, ops, Threads(threads));
      ASSERT_TRUE(many.ok()) << c.name << ": " << many.error().message;
      // The cut points' look-ups read a little more than the file in any case.
      EXPECT_EQ(bytesRead > content.size() + threads * (kMaxLineBytes + 1), c.readsAgain)
          << c.name << ", " << threads << " threads: " << bytesRead << " bytes read";
      EXPECT_EQ(Describe(*many), Describe(*one)) << c.name << ", " << threads << " threads";
    }
  }
}

TEST(ParallelListReadTest, AReadThatKeepsFailingIsReported) {
  TempDir dir;
  const std::string path = dir / "todo.txt";
  std::string content;
  while (content.size() < 2'000'000) content += "task " + std::to_string(content.size()) + "\n";
  WriteFile(path, content);
  FileOps ops = SystemFileOps();
  ops.pread = [](int fd, void* buffer, size_t size, off_t offset) -> ssize_t {
    if (offset >= 1'500'000) {
      errno = EIO;
      return -1;
    }
    return SystemFileOps().pread(fd, buffer, size, offset);
  };
  auto read = ReadListFile(path, ops, Threads(2));
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().message, "read " + path + ": input/output error");
}

}  // namespace
}  // namespace tasks
