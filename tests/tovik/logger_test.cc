/*
 * Checks the logger by the bytes it really puts out: standard error is swapped for a pipe or a
 * pseudo-terminal, a few messages are logged, and what comes out of the other end is compared with
 * a stamp pattern. Held lines and the test sink are logger state that outlives a single test, so
 * the fixture resets both afterwards.
 */
#include "tovik/logger.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tovik {
namespace {

using testing::ElementsAre;
using testing::MatchesRegex;

// The trailing blank belongs to the stamp, which makes it 20 characters, as in "2024/06/10
// 09:05:07 "; only the shape is checked, not whether the time is right.
constexpr char kStamp[] = "[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} ";

// Points standard error at another descriptor for the life of the object.
class StderrRedirect {
 public:
  // The initializer runs before the body, so the old standard error is duplicated before dup2
  // closes it. The caller keeps ownership of `fd`.
  explicit StderrRedirect(int fd) : saved_(dup(STDERR_FILENO)) { dup2(fd, STDERR_FILENO); }
  ~StderrRedirect() {
    // Putting the old descriptor back also drops the copy of `fd` held as standard error; a pipe
    // reader sees the end only once that copy is closed too.
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  StderrRedirect(const StderrRedirect&) = delete;
  StderrRedirect& operator=(const StderrRedirect&) = delete;

 private:
  int saved_;
};

// Reads exactly `size` bytes, or what arrived before the other end went quiet for long; the
// limit only keeps a broken logger from hanging the test run.
std::string ReadBytes(int fd, size_t size) {
  std::string text;
  while (text.size() < size) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20000) <= 0) break;
    char chunk[256];
    // Capped at what is still missing, so bytes past `size` stay unread.
    const ssize_t n = read(fd, chunk, std::min(sizeof chunk, size - text.size()));
    if (n <= 0) break;
    text.append(chunk, static_cast<size_t>(n));
  }
  return text;
}

// Whatever is readable now without waiting.
std::string ReadAvailable(int fd) {
  std::string text;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return text;
    char chunk[256];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) return text;
    text.append(chunk, static_cast<size_t>(n));
  }
}

class LoggerTest : public testing::Test {
 protected:
  void TearDown() override {
    ReleaseHeldLog();
    SetLogSinkForTesting({});
  }
};

TEST_F(LoggerTest, TimestampIsLocalDateAndTimeWithOneBlank) {
  EXPECT_THAT(LogTimestamp(), MatchesRegex(std::string(kStamp)));
}

TEST_F(LoggerTest, WritesOneStampedLinePerMessageToStandardError) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  {
    StderrRedirect redirect(fds[1]);
    Log("first message");
    Log("already ends with a line end\n");
  }
  close(fds[1]);
  const std::string written = ReadAvailable(fds[0]);
  close(fds[0]);
  EXPECT_THAT(written, MatchesRegex(std::string(kStamp) + "first message\n" + kStamp +
                                    "already ends with a line end\n"));
}

TEST_F(LoggerTest, ControlCharactersReachStandardErrorEscaped) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  {
    StderrRedirect redirect(fds[1]);
    Log("name \x1b]0;title\x07 and \xc2\x9b"
        "2J, cut\nin two\x7f\n");
  }
  close(fds[1]);
  const std::string written = ReadAvailable(fds[0]);
  close(fds[0]);
  // An assertion, as substr throws when the text is shorter than the stamp.
  ASSERT_THAT(written, MatchesRegex(std::string(kStamp) + ".*"));
  EXPECT_EQ(written.substr(LogTimestamp().size()),
            R"(name \x1b]0;title\a and \u009b2J, cut\nin two\x7f)"
            "\n");
}

TEST_F(LoggerTest, SinkReceivesBareMessagesAndStandardErrorNothing) {
  std::vector<std::string> lines;
  SetLogSinkForTesting([&](std::string_view line) { lines.emplace_back(line); });
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  {
    StderrRedirect redirect(fds[1]);
    Log("one");
    Log("two\n");
  }
  close(fds[1]);
  EXPECT_EQ(ReadAvailable(fds[0]), "");
  close(fds[0]);
  EXPECT_THAT(lines, ElementsAre("one", "two"));
}

TEST_F(LoggerTest, HoldingOnANonTerminalStillWritesAtOnce) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string beforeRelease;
  {
    StderrRedirect redirect(fds[1]);
    HoldLogWhileScreenIsShown();
    Log("not held");
    // Read before the release, which would write a line that had been held and hide the
    // difference.
    beforeRelease = ReadAvailable(fds[0]);
    ReleaseHeldLog();
  }
  close(fds[1]);
  close(fds[0]);
  EXPECT_THAT(beforeRelease, MatchesRegex(std::string(kStamp) + "not held\n"));
}

TEST_F(LoggerTest, HoldingOnATerminalDefersLinesInOrderUntilRelease) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios raw{};
  ASSERT_EQ(tcgetattr(slave, &raw), 0);
  cfmakeraw(&raw);  // No line-end translation: the bytes read are the bytes written.
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);

  const std::string marker = "written directly\n";
  {
    StderrRedirect redirect(slave);
    HoldLogWhileScreenIsShown();
    Log("held one");
    Log("held two");
    // Anything the held lines had written would arrive before this marker.
    ASSERT_EQ(write(STDERR_FILENO, marker.data(), marker.size()),
              static_cast<ssize_t>(marker.size()));
    ReleaseHeldLog();
    Log("after release");
  }
  const size_t stampSize = LogTimestamp().size();
  const std::string expectedTail = "held one\nheld two\nafter release\n";
  // 17 marker bytes, three stamps of 20 and 32 bytes of text make 109; with the exact count the
  // read ends without waiting for the timeout.
  const std::string written =
      ReadBytes(master, marker.size() + 3 * stampSize + expectedTail.size());
  close(slave);
  close(master);
  EXPECT_THAT(written, MatchesRegex(marker + kStamp + "held one\n" + kStamp + "held two\n" +
                                    kStamp + "after release\n"));
}

TEST_F(LoggerTest, FatalLogsAndExitsWithOne) {
  // The statement runs in a child process whose standard error is searched for the pattern, so ^
  // and $ are needed to rule out extra output.
  EXPECT_EXIT(Fatal("cannot go on"), testing::ExitedWithCode(1),
              std::string("^") + kStamp + "cannot go on\n$");
}

}  // namespace
}  // namespace tovik
