#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/pty_terminal.h"
#include "tests/tasks/test_files.h"
#include "tovik/locations.h"

namespace tvk::e2e {

namespace fs = std::filesystem;

using tasks_test::ReadFile;
using tasks_test::WriteFile;

// The text with each mark of a date from today replaced by that date as the program writes
// it ("{today}", "{tomorrow}", "{in 3 days}", "{-3d}", and "{-3d date}" as long as
// its text; with the weekday, as titles and notices name a day list: "{today, short}",
// "{-3d, weekday}", each as long as its text),
// so that a session's expected files and screen can hold the dates the program takes from
// the clock.
std::string WithDates(std::string text);

// What other programs do to the files; none of it leaves a half-written file to be seen.
// Appends in one write, as `echo >>` does.
void AppendTo(const fs::path& path, const std::string& bytes);
// A new version written beside the file and renamed over it, as editors and sync tools save.
void RenameOver(const fs::path& path, const std::string& bytes);

// The lines of a file's text, without their line feeds.
std::vector<std::string> LinesOf(const std::string& text);

// The last bytes of a program's output, control characters escaped, for a failure message.
std::string EscapedTail(const std::string& output, size_t bytes = 400);

// Whether the cell has the look of a selected row: the selection's background on a colour
// terminal, reverse video on one without colours.
bool DrawnSelected(const test::ScreenCell& cell);

// One user's session with the real program: a todo directory with the lists before, the
// program in a pseudo-terminal of a chosen size, keys and clicks, and the screen and files
// after. Every step waits until the program has drawn all it will draw.
class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tvk-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    term_.reset();
    fs::remove_all(dir_);
  }

  // Writes the lists (an empty text writes no file) and starts tvk on the directory.
  void Start(const std::string& mainList, const std::string& dayList, int cols = 80,
             int rows = 24) {
    fs::create_directories(dir_ / "exec");
    auto path = tovik::getDayPath(dir_.string(), std::chrono::system_clock::now());
    ASSERT_TRUE(path.ok()) << path.error().message;
    dayPath_ = *path;
    if (!mainList.empty()) WriteFile(dir_ / "todo.txt", mainList);
    if (!dayList.empty()) WriteFile(dayPath_, dayList);
    Launch({TVK_BINARY, dir_.string()}, cols, rows);
    ASSERT_TRUE(term_->WaitSettled());
  }

  // Starts tvk as Start does, on a wall clock that stands at `when` ("2026-12-17 23:59:58",
  // UTC) until SetFakeTime moves it (libfaketime; the steady clock runs on, so that the
  // program's pauses are real). The day list is the one of that date.
  void StartAt(const std::string& when, const std::string& mainList, const std::string& dayList,
               int cols = 80, int rows = 24);
  // Moves the program's wall clock; it reads the new time at its next look at the clock.
  void SetFakeTime(const std::string& when);

  void Launch(std::vector<std::string> argv, int cols, int rows) {
    test::PtyOptions options = terminal_;
    options.argv = std::move(argv);
    options.cols = cols;
    options.rows = rows;
    term_ = std::make_unique<test::PtyTerminal>(std::move(options));
    ASSERT_TRUE(term_->startError().empty()) << term_->startError();
  }

  // An Escape followed at once by another key reads as Alt and that key, as in any terminal
  // program: send Escape on its own with this.
  void Keys(std::string_view keys) {
    term_->SendKeys(keys);
    ASSERT_TRUE(term_->WaitSettled());
  }
  void Click(int x, int y) {
    term_->Click(x, y);
    ASSERT_TRUE(term_->WaitSettled());
  }
  void Resize(int cols, int rows) {
    term_->Resize(cols, rows);
    ASSERT_TRUE(term_->WaitSettled());
  }
  // Another tvk on the same todo directory, in a terminal of its own, once it has drawn.
  std::unique_ptr<test::PtyTerminal> StartAnother(int cols = 80, int rows = 24) {
    auto term = std::make_unique<test::PtyTerminal>(
        test::PtyOptions{.argv = {TVK_BINARY, dir_.string()}, .cols = cols, .rows = rows});
    EXPECT_TRUE(term->startError().empty()) << term->startError();
    EXPECT_TRUE(term->WaitSettled());
    return term;
  }

  // Quits with the keys and checks that the program ended well and gave the terminal back.
  void ExpectQuitBy(std::string_view keys) {
    term_->SendKeys(keys);
    ASSERT_TRUE(term_->WaitExit());
    EXPECT_TRUE(term_->ExitedWith(0)) << "wait status " << term_->waitStatus();
    EXPECT_FALSE(term_->altScreen());
    EXPECT_FALSE(term_->PrivateMode(1000));
    EXPECT_FALSE(term_->PrivateMode(1006));
    EXPECT_FALSE(term_->PrivateMode(2004));
    EXPECT_TRUE(term_->cursorVisible()) << "the output ended with: " << EscapedTail(term_->output());
  }

  // Quits, then starts tvk again on the same lists, as a user does the next morning.
  void Restart(int cols = 80, int rows = 24) {
    ExpectQuitBy("q");
    Launch({TVK_BINARY, dir_.string()}, cols, rows);
    ASSERT_TRUE(term_->WaitSettled());
  }

  std::string Row(int y) const { return term_->RowText(y); }
  // Whether a pane shows the text: a row of a list, not a prompt drawn over it.
  bool ListsShow(std::string_view text) const;
  // Whether a prompt is open with the text in its field and the words on its bottom border.
  bool PromptShows(std::string_view text, std::string_view footer) const;
  // Every row's text, top to bottom.
  std::vector<std::string> Screen() const;
  // Fails unless every row of the screen is the expected one, its marks of dates replaced
  // (see WithDates); a difference shows both screens as a session's source writes them.
  void ExpectScreen(const std::vector<std::string>& rows) const;
  // The rows drawn as selected, top to bottom: those whose cells between the side borders
  // all look selected. A row only partly drawn so fails the test.
  std::vector<int> SelectedRows() const;
  test::ScreenCell CellAt(int x, int y) const { return term_->Cell(x, y); }
  std::string MainFile() const { return ReadFile(dir_ / "todo.txt"); }
  std::string DayFile() const { return ReadFile(dayPath_); }
  bool MainExists() const { return fs::exists(dir_ / "todo.txt"); }
  bool DayExists() const { return fs::exists(dayPath_); }

  fs::path dir_;
  std::string dayPath_;
  // The terminal type, environment and job control that the program is launched with.
  test::PtyOptions terminal_;
  std::unique_ptr<test::PtyTerminal> term_;
};

}  // namespace tvk::e2e
