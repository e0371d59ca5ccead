// A todo.txt full of bytes that could upset a terminal or a parser: it loads, shows without
// driving the terminal, and comes back byte for byte when no command touched its lines.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/session.h"

namespace tvk::e2e {
namespace {

std::string HostileList() {
  std::string list;
  list += "first plain task\n";
  list += std::string("nul\0byte inside", 15) + "\n";
  list += "invalid \xff\xfe utf-8 \xc3\n";
  list += "escape \x1b]0;pwned\x07 title and \x1b[2J clear \x1b[31m red\n";
  list += "bell \a backspace \b tab\there\r\n";  // a CRLF line end too
  list += "wide 日本語 and emoji 😀👍🏽 and combining e\u0301\u0301\n";
  list += "# a comment \x1b[5m that blinks\n";
  list += "   \t\n";
  list += std::string(65535 - 6, 'w') + " long!\n";  // at the limit exactly
  list += "last one with no line feed";
  return list;
}

TEST_F(Session, HostileBytesLoadShowSafelyAndRoundTrip) {
  const std::string list = HostileList();
  Start(list, "", 100, 30);
  // Nothing in the file reached the terminal as a control sequence: the screen is the
  // program's, with its frames in place and the tasks on their rows.
  EXPECT_TRUE(term_->altScreen());
  EXPECT_TRUE(Row(10).starts_with("╔ Main List")) << term_->ScreenText();
  EXPECT_TRUE(Row(29).starts_with("╚")) << term_->ScreenText();
  EXPECT_NE(Row(11).find("first plain task"), std::string::npos) << term_->ScreenText();
  EXPECT_NE(Row(12).find("nul"), std::string::npos) << term_->ScreenText();
  EXPECT_NE(Row(14).find("escape"), std::string::npos) << term_->ScreenText();
  EXPECT_NE(Row(16).find("日本語"), std::string::npos) << term_->ScreenText();
  EXPECT_NE(Row(18).find("last one"), std::string::npos) << term_->ScreenText();
  for (int y = 0; y < 30; ++y) {
    EXPECT_EQ(CellAt(99, y).text, y < 10 ? (y == 0   ? "┐"
                                            : y == 9 ? "┘"
                                                     : "│")
                                         : (y == 10   ? "╗"
                                            : y == 29 ? "╝"
                                                      : "║"))
        << "row " << y << ": " << Row(y);
  }
  // The bytes of the task texts went out as placeholders, never as themselves.
  EXPECT_EQ(term_->output().find("\x1b]0;pwned"), std::string::npos);
  EXPECT_EQ(term_->output().find("\x1b[2J clear"), std::string::npos);
  EXPECT_EQ(term_->output().find("\x1b[5m that"), std::string::npos);

  // Walk over every row and back: the selection draws each line without harm.
  Keys("jjjjjjjjjkkkkkkkkk");
  ExpectQuitBy("q");
  // Looking writes nothing.
  EXPECT_TRUE(MainFile() == list);
}

TEST_F(Session, AChangeRewritesOnlyTheTaskItTouched) {
  const std::string list = HostileList();
  Start(list, "", 100, 30);
  Keys("x");  // the first task only
  std::string expected = list;
  expected.replace(0, 0, "x ");
  // Untouched lines byte for byte, their line ends too (CR LF stays), and the last line
  // still without one.
  EXPECT_TRUE(MainFile() == expected);
  ExpectQuitBy("q");
}

}  // namespace
}  // namespace tvk::e2e
