/*
 * Checks that lines can be appended to a file and later taken back. AppendToDoneFile returns a
 * DoneAppend, which the tests pass on with the same lines: EndsWithAppend tells whether the file
 * still ends with that append, and TakeBackAppend undoes it. Undoing restores the earlier bytes,
 * removes a file the append created, or fails and leaves the file as it is when more has been
 * written since.
 */
#include "tasks/done_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/tasks/test_files.h"

namespace tasks {
namespace {

using tasks_test::ReadFile;
using tasks_test::TempDir;
using tasks_test::WriteFile;

// A last line without a line end gets the one the file's lines use before the lines added;
// taken back, the file is byte for byte as before.
TEST(DoneFileTest, AppendsAfterAWholeLastLineAndTakesItBackExactly) {
  struct Case {
    const char* before;
    LineEnd lineEnd;  // the list's, for a file that shows none
    const char* after;
  };
  // Mixed line ends show that the added lines go in byte for byte, whatever the file uses.
  const std::string lines = "x a\r\nx b\n";
  // The file's own line end wins over the list's: "x one\r\nx old" gets "\r\n" though Lf is
  // passed, while "x old" alone shows none and takes the one passed.
  for (const Case& c : {
           Case{"", LineEnd::Lf, "x a\r\nx b\n"},
           Case{"x old\n", LineEnd::CrLf, "x old\nx a\r\nx b\n"},
           Case{"x old", LineEnd::Lf, "x old\nx a\r\nx b\n"},
           Case{"x old", LineEnd::CrLf, "x old\r\nx a\r\nx b\n"},
           Case{"x one\r\nx old", LineEnd::Lf, "x one\r\nx old\r\nx a\r\nx b\n"},
           Case{"x one\nx old", LineEnd::CrLf, "x one\nx old\nx a\r\nx b\n"},
           // A bare carriage return ends the last line only while nothing follows it.
           Case{"x old\r", LineEnd::Lf, "x old\r\nx a\r\nx b\n"},
       }) {
    SCOPED_TRACE(c.before);
    TempDir dir;
    const std::string path = dir / "done.txt";
    WriteFile(path, c.before);
    Result<DoneAppend> added = AppendToDoneFile(path, lines, c.lineEnd);
    ASSERT_TRUE(added.ok()) << added.error().message;
    EXPECT_FALSE(added->created);
    EXPECT_EQ(ReadFile(path), c.after);
    EXPECT_TRUE(EndsWithAppend(path, *added, lines));
    ASSERT_TRUE(TakeBackAppend(path, *added, lines).ok());
    EXPECT_EQ(ReadFile(path), c.before);
  }
}

TEST(DoneFileTest, AFileTheAppendMadeGoesWhenItIsTakenBack) {
  TempDir dir;
  const std::string path = dir / "done.txt";
  Result<DoneAppend> added = AppendToDoneFile(path, "x a\n", LineEnd::Lf);
  ASSERT_TRUE(added.ok());
  EXPECT_TRUE(added->created);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(
      info.st_mode & 0777, 0640 & ~[] {
        // umask can only be read by setting it, so it is put back at once. A mask of 077, for
        // example, leaves 0600 of 0640.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return mask;
      }());
  ASSERT_TRUE(TakeBackAppend(path, *added, "x a\n").ok());
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(DoneFileTest, WhatAnotherProgramAddedSinceKeepsTheAppend) {
  TempDir dir;
  const std::string path = dir / "done.txt";
  WriteFile(path, "x old\n");
  Result<DoneAppend> added = AppendToDoneFile(path, "x a\n", LineEnd::Lf);
  ASSERT_TRUE(added.ok());
  // The append is now in the middle of the file, so cutting the end off would lose the other
  // program's line.
  WriteFile(path, ReadFile(path) + "x theirs\n");
  EXPECT_FALSE(EndsWithAppend(path, *added, "x a\n"));
  Status back = TakeBackAppend(path, *added, "x a\n");
  ASSERT_FALSE(back.ok());
  EXPECT_EQ(back.error().message, "done.txt changed since");
  EXPECT_EQ(ReadFile(path), "x old\nx a\nx theirs\n");
}

TEST(DoneFileTest, ANonRegularFileIsNeverOpenedForWriting) {
  TempDir dir;
  const std::string fifo = dir / "fifo.txt";
  // Nothing reads this FIFO, so a blocking open for writing would hang the test instead of failing
  // it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Result<DoneAppend> added = AppendToDoneFile(fifo, "x a\n", LineEnd::Lf);
  ASSERT_FALSE(added.ok());
  EXPECT_EQ(added.error().message, fifo + " is a FIFO, not a regular file");
  Result<DoneAppend> device = AppendToDoneFile("/dev/null", "x a\n", LineEnd::Lf);
  ASSERT_FALSE(device.ok());
  EXPECT_EQ(device.error().message, "/dev/null is a character device, not a regular file");
}

}  // namespace
}  // namespace tasks
