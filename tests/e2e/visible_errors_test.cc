// Saves that fail, for real, in the real program: the command is taken back, so the screen
// shows what the file holds; the reason is shown with the file over the main pane's bottom
// border in the error colour, followed by "nothing changed"; text typed into the prompt
// stays there; and once the cause is gone the next command saves itself and nothing else.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/e2e/session.h"

namespace tvk::e2e {
namespace {

using test::TermColor;

// Wide enough for the whole message with the temporary directory's path in it.
constexpr int kCols = 160;
constexpr int kRows = 24;
constexpr int kStatusRow = kRows - 1;
constexpr int kMainTop = 8;
const TermColor kErrorBg = TermColor::Palette(160);
const TermColor kErrorFg = TermColor::Palette(15);

class VisibleErrors : public Session {
 protected:
  // The status line shows a save error naming the file and the reason, in the error colour
  // from its first to its last character.
  void ExpectSaveError(const std::string& file, const std::string& reason) {
    const std::string line = Row(kStatusRow);
    EXPECT_TRUE(line.starts_with(BottomLeft() + " not saved: ")) << line;
    EXPECT_NE(line.find(file), std::string::npos) << line;
    EXPECT_NE(line.find(reason), std::string::npos) << line;
    const size_t end = line.rfind(reason) + reason.size();  // bytes; the text is ASCII here
    for (int x = 1; x <= int(end) - 2; ++x) {
      ASSERT_EQ(CellAt(x, kStatusRow).bg, kErrorBg) << "x=" << x << ": " << line;
    }
    EXPECT_EQ(CellAt(3, kStatusRow).fg, kErrorFg);
    EXPECT_TRUE(CellAt(3, kStatusRow).bold);
  }
  void ExpectNoError() {
    const std::string line = Row(kStatusRow);
    EXPECT_EQ(line.find("not saved"), std::string::npos) << line;
    const bool focused = BottomLeft() == "╚";
    EXPECT_TRUE(line.starts_with(focused ? "╚═══" : "└───")) << line;
  }
  // The main pane's bottom-left corner: its border has double lines while it has the focus.
  std::string BottomLeft() const { return Row(kMainTop).starts_with("╔") ? "╚" : "└"; }
  bool MainPaneHas(const std::string& text) const {
    for (int y = 9; y < kStatusRow; ++y) {
      if (Row(y).find(text) != std::string::npos) return true;
    }
    return false;
  }

  void WriteLists(const std::string& mainList) {
    fs::create_directories(dir_ / "exec");
    auto path = tovik::getDayPath(dir_.string(), std::chrono::system_clock::now());
    ASSERT_TRUE(path.ok()) << path.error().message;
    dayPath_ = *path;
    WriteFile(dir_ / "todo.txt", mainList);
  }
};

// A limit on the size of any file the program writes: the write fails with EFBIG (the
// program does not let SIGXFSZ end it). Taking a long task away makes room again.
TEST_F(VisibleErrors, FileSizeLimit) {
  const std::string before =
      "alpha\n"
      "a long task that takes up most of the room under the limit, on purpose\n"
      "charlie\n";
  ASSERT_NO_FATAL_FAILURE(WriteLists(before));
  // Not even a tick fits.
  const size_t limit = before.size() + 1;
  Launch({"/usr/bin/prlimit", "--fsize=" + std::to_string(limit), TVK_BINARY, dir_.string()}, kCols,
         kRows);
  ASSERT_TRUE(term_->WaitSettled());
  ASSERT_TRUE(MainPaneHas("a long task")) << term_->ScreenText();

  const std::string typed = "a new task that does not fit under the limit";
  Keys("n");
  Keys(typed + "<ret>");
  ExpectSaveError("todo.txt", "file too large; nothing changed");
  EXPECT_TRUE(PromptShows(typed, "file too large")) << term_->ScreenText();
  EXPECT_FALSE(ListsShow("a new task")) << term_->ScreenText();
  EXPECT_EQ(MainFile(), before);
  // Enter tries again, with the same outcome.
  Keys("<ret>");
  ExpectSaveError("todo.txt", "file too large; nothing changed");
  EXPECT_TRUE(PromptShows(typed, "file too large")) << term_->ScreenText();
  Keys("<esc>");
  EXPECT_FALSE(term_->Find(typed)) << term_->ScreenText();

  Keys("x");
  ExpectSaveError("todo.txt", "file too large; nothing changed");
  EXPECT_FALSE(ListsShow("✓")) << term_->ScreenText();
  EXPECT_EQ(MainFile(), before);
  // Taken back, not waiting: the next key ends the notice, and undo finds nothing.
  Keys("u");
  EXPECT_NE(Row(kStatusRow).find("nothing to undo"), std::string::npos) << Row(kStatusRow);

  // Removing the long task makes room: that command saves itself and nothing else.
  Keys("jD");
  EXPECT_EQ(MainFile(), "alpha\ncharlie\n");
  ExpectNoError();
  Keys("kx");
  EXPECT_EQ(MainFile(), "x alpha\ncharlie\n");
  Keys("n");
  Keys(typed + "<ret>");
  EXPECT_EQ(MainFile(), "x alpha\ncharlie\n" + typed + "\n");
  EXPECT_TRUE(MainPaneHas(typed)) << term_->ScreenText();
  ExpectNoError();
  // exec/ and todo.txt: no lock file either.
  EXPECT_TRUE(std::vector<fs::path>(fs::directory_iterator(dir_), {}).size() == 2u)
      << "a temporary file was left behind";
  ExpectQuitBy("q");
}

// Read-only places as an unprivileged user (the tests run as root, which no permission
// stops, so the program runs as nobody). The todo directory and its day-list directory are
// root's and read-only; so is todo.txt.
struct ReadOnlyCase {
  const char* name;
  mode_t mainMode;                 // todo.txt's permission bits
  std::vector<const char*> steps;  // the change
  const char* where;               // the file the error names
  const char* notShown;            // what the change would have put on screen
  const char* typed;               // text left in the prompt; nullptr: none was opened
  const char* again;               // the change tried again, still refused
  const char* madeWritable;        // what the test then opens up
  mode_t mode;                     // and how
  const char* nextKeys;            // the next command
  const char* mainAfter;
  const char* dayAfter;  // nullptr: no day list file
};

void PrintTo(const ReadOnlyCase& c, std::ostream* out) {
  *out << c.name;
}

class ReadOnly : public VisibleErrors, public ::testing::WithParamInterface<ReadOnlyCase> {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as user nobody";
    VisibleErrors::SetUp();
  }
};

TEST_P(ReadOnly, ErrorUntilWritableThenEverythingSaved) {
  const ReadOnlyCase& c = GetParam();
  const std::string before = "alpha\nbravo\ncharlie\n";
  ASSERT_NO_FATAL_FAILURE(WriteLists(before));
  ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
  ASSERT_EQ(::chmod((dir_ / "exec").c_str(), 0555), 0);
  ASSERT_EQ(::chmod((dir_ / "todo.txt").c_str(), c.mainMode), 0);
  Launch({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", TVK_BINARY,
          dir_.string()},
         kCols, kRows);
  ASSERT_TRUE(term_->WaitSettled());
  ASSERT_TRUE(MainPaneHas("charlie")) << term_->ScreenText();

  auto expectRefused = [&] {
    ExpectSaveError(c.where, "permission denied; nothing changed");
    EXPECT_FALSE(ListsShow(c.notShown)) << term_->ScreenText();
    if (c.typed) {
      EXPECT_TRUE(PromptShows(c.typed, "permission denied")) << term_->ScreenText();
    }
    EXPECT_EQ(MainFile(), before);
    EXPECT_FALSE(DayExists());
  };
  for (const char* step : c.steps) Keys(step);
  expectRefused();
  Keys(c.again);
  expectRefused();

  ASSERT_EQ(::chmod((dir_ / c.madeWritable).c_str(), c.mode), 0);
  Keys(c.nextKeys);
  EXPECT_EQ(MainFile(), c.mainAfter);
  if (c.dayAfter) {
    EXPECT_EQ(DayFile(), c.dayAfter);
  } else {
    EXPECT_FALSE(DayExists());
  }
  ExpectNoError();
  EXPECT_FALSE(term_->Find("permission denied")) << term_->ScreenText();
  ExpectQuitBy("q");
}

INSTANTIATE_TEST_SUITE_P(
    Places, ReadOnly,
    ::testing::Values(
        // Written in place once the file may be written (its directory stays read-only). The
        // tick refused before is not saved with the next one.
        ReadOnlyCase{"ExistingFile", 0444, {"x"}, "todo.txt", "✓", nullptr, "x", "todo.txt", 0666,
                     "jx", "alpha\nx bravo\ncharlie\n", nullptr},
        // A new day-list task: todo.txt may be written, but the day list is a new file in a
        // directory that does not let it be made. Enter tries the typed text again.
        ReadOnlyCase{"NewFileInDirectory", 0666, {"<tab>n", "new today<ret>"}, "/exec/",
                     "new today", "new today", "<ret>", "exec", 0777, "<ret>",
                     "alpha\nbravo\ncharlie\nnew today\n", "new today\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tvk::e2e
