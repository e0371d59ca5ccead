// The pseudo-terminal harness that the terminal and end-to-end tests stand on.

#include "support/pty_terminal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/key_sequences.h"
#include "support/private_modes.h"

namespace tvk::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(KeyBytesTest, Notation) {
  struct Case {
    std::string keys;
    std::string bytes;
  };
  // A name in angle brackets is a key and everything else stands for itself, so a literal "<x>"
  // has to be written with <lt>. Ctrl-Space is a NUL byte, which needs the counted string
  // constructor because a literal would end there.
  const Case cases[] = {
      {"jk", "jk"},
      {"é", "é"},
      {"<up><down>", "\x1b[A\x1b[B"},
      {"<c-c>", "\x03"},
      {"<c-space>", std::string(1, '\0')},
      {"<a-x>", "\x1bx"},
      {"<s-tab>", "\x1b[Z"},
      {"<ret>", "\r"},
      {"<esc>", "\x1b"},
      {"<pgdn>", "\x1b[6~"},
      {"<f1><f12>", "\x1bOP\x1b[24~"},
      {"<lt>x>", "<x>"},
      {"a<b", "a<b"},  // no closing bracket: plain text
      {"<>", "<>"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so an error from one cannot show up in the next.
    std::string error;
    EXPECT_EQ(KeyBytes(c.keys, &error), c.bytes) << c.keys;
    EXPECT_EQ(error, "") << c.keys;
  }
}

TEST(KeyBytesTest, UnknownNameIsAnErrorAndSkipped) {
  std::string error;
  EXPECT_EQ(KeyBytes("a<nope>b", &error), "ab");
  EXPECT_EQ(error, "unknown key <nope>");
}

TEST(MouseBytesTest, SgrReportsCountFromOne) {
  // Arguments count from zero and reports from one, so (9, 4) below is sent as 10;5. A press ends
  // in M and a release in m; a drag adds 32 to the button number, and the wheel uses 64 for up and
  // 65 for down.
  EXPECT_EQ(MousePressBytes(0, 0), "\x1b[<0;1;1M");
  EXPECT_EQ(MouseReleaseBytes(9, 4, MouseButton::Right), "\x1b[<2;10;5m");
  EXPECT_EQ(MouseDragBytes(2, 3), "\x1b[<32;3;4M");
  EXPECT_EQ(MouseWheelBytes(1, 1, true), "\x1b[<64;2;2M");
  EXPECT_EQ(MouseWheelBytes(1, 1, false), "\x1b[<65;2;2M");
  EXPECT_EQ(PasteBytes("a\nb"), "\x1b[200~a\nb\x1b[201~");
}

TEST(PrivateModesTest, FollowsSetAndResetAcrossPieces) {
  PrivateModes modes;
  // The break falls inside the number 1000, so the parser has to keep its state between calls.
  modes.Feed("text\x1b[?100");
  modes.Feed("0h\x1b[?2004;1006h");
  EXPECT_TRUE(modes.IsSet(1000));
  EXPECT_TRUE(modes.IsSet(2004));
  EXPECT_TRUE(modes.IsSet(1006));
  // Three things in one piece: a reset, a sequence without the question mark that must not count,
  // and one cut off before its final letter.
  modes.Feed("\x1b[?1000l\x1b[4h\x1b[?25");
  EXPECT_FALSE(modes.IsSet(1000));
  EXPECT_FALSE(modes.IsSet(4)) << "not a private mode";
  EXPECT_FALSE(modes.IsSet(25)) << "not finished yet";
  modes.Feed("h");
  EXPECT_TRUE(modes.IsSet(25));
}

TEST(PtyTerminalTest, ProgramGetsOnlyTheEnvironmentItIsGiven) {
  PtyTerminal term({.argv = {"/usr/bin/env"}, .env = {{"FOO", "bar baz"}}, .cols = 100});
  ASSERT_TRUE(term.WaitExit());
  EXPECT_TRUE(term.ExitedWith(0));
  std::string text = term.ScreenText();
  EXPECT_THAT(text, HasSubstr("FOO=bar baz"));
  // TERM and LANG are not in the list above; the harness adds them itself.
  EXPECT_THAT(text, HasSubstr("TERM=xterm-256color"));
  EXPECT_THAT(text, HasSubstr("LANG=C.UTF-8"));
  EXPECT_THAT(text, Not(HasSubstr("HOME=")));
}

TEST(PtyTerminalTest, ProgramRunsInTheGivenDirectory) {
  // The directory may end in a slash, which pwd does not print. The length check below keeps a
  // bare "/" from becoming empty.
  std::string dir = ::testing::TempDir();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  PtyTerminal term({.argv = {"/bin/pwd"}, .cwd = dir});
  ASSERT_TRUE(term.WaitExit());
  EXPECT_EQ(term.RowText(0), dir);
}

TEST(PtyTerminalTest, ExitStatusAndSignal) {
  PtyTerminal exits({.argv = {"/bin/sh", "-c", "exit 3"}});
  ASSERT_TRUE(exits.WaitExit());
  EXPECT_TRUE(exits.ExitedWith(3));
  EXPECT_FALSE(exits.KilledBy(SIGTERM));

  PtyTerminal killed({.argv = {"/bin/cat"}});
  // Waits until cat is reading its input, so the signal meets a running program.
  ASSERT_TRUE(killed.WaitSettled());
  killed.Kill(SIGTERM);
  ASSERT_TRUE(killed.WaitExit());
  EXPECT_TRUE(killed.KilledBy(SIGTERM));
}

TEST(PtyTerminalTest, ProgramThatCannotStartFailsEveryWait) {
  PtyTerminal term({.argv = {"/nonexistent/program"}});
  // The constructor does not fail the test; it keeps the reason, and a later wait reports it.
  EXPECT_THAT(term.startError(), HasSubstr("cannot start /nonexistent/program"));
  ::testing::AssertionResult settled = term.WaitSettled();
  EXPECT_FALSE(settled);
  EXPECT_THAT(settled.message(), HasSubstr("cannot start"));
}

TEST(PtyTerminalTest, SettlesOnceTheProgramHasAnsweredTheInput) {
  PtyTerminal term({.argv = {"/bin/cat"}});
  ASSERT_TRUE(term.WaitSettled());
  // The return key sends a carriage return, which the terminal turns into the newline that
  // completes cat's line.
  term.SendKeys("hello<ret>");
  ASSERT_TRUE(term.WaitSettled());
  EXPECT_EQ(term.RowText(0), "hello");  // the terminal's echo
  EXPECT_EQ(term.RowText(1), "hello");  // what cat wrote back
}

TEST(PtyTerminalTest, SleepingProgramIsNotSettled) {
  // Silence alone is not enough to settle: cat waiting for input does, a program asleep does not.
  // The limit of 300 ms is far below the 30 seconds of sleep.
  PtyTerminal term({.argv = {"/bin/sleep", "30"}});
  ::testing::AssertionResult settled = term.WaitSettled(std::chrono::milliseconds(300));
  EXPECT_FALSE(settled);
  EXPECT_THAT(settled.message(), HasSubstr("did not settle within 300 ms"));
  // The failure message carries the screen, here at the default size.
  EXPECT_THAT(settled.message(), HasSubstr("--- screen 80x24 ---"));
}

TEST(PtyTerminalTest, EndedProgramIsNotSettled) {
  PtyTerminal term({.argv = {"/bin/sh", "-c", "echo done"}});
  ::testing::AssertionResult settled = term.WaitSettled();
  EXPECT_FALSE(settled);
  // Having exited is reported apart from a timeout, with the status and what was last on screen.
  EXPECT_THAT(settled.message(), HasSubstr("ended (exit status 0)"));
  EXPECT_THAT(settled.message(), HasSubstr("done"));
}

}  // namespace
}  // namespace tvk::test
