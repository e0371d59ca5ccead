// Other programs change the main list while the real program shows it: appends, editors'
// renames, deletions, truncation, a rewrite that puts the old modification time back, a
// file that is away for a moment, and a line that does not read. Each alone and with a key
// pressed at the same moment. Whatever happens in between, the other program's version and
// the key's change are merged: both are in the file and on screen, and no copy is needed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/session.h"

namespace tvk::e2e {
namespace {

using test::TermColor;

// Terminal 80x24, no day list: the day pane is rows 0-7, the main pane rows 8-23 with its
// tasks from row 9 and the status line over its bottom border on row 23.
constexpr int kFirstMainRow = 9;
constexpr int kStatusRow = 23;
constexpr auto kOnScreenWithin = std::chrono::seconds(2);
const TermColor kErrorBg = TermColor::Palette(160);

constexpr const char* kBefore = "alpha\nbravo\ncharlie\n";
// The other program's version with "alpha" ticked off by the key "x", which the selection
// stays on wherever the version put it.
std::string Ticked(const std::string& list) {
  const size_t at = ("\n" + list).find("\nalpha\n");
  return at == std::string::npos ? list : list.substr(0, at) + "x " + list.substr(at);
}

// ---- what the other program does; none of it leaves a half-written file to be seen ----

// New bytes of the same length over the old ones in one write, then the old modification
// time put back.
void RewriteKeepingTimes(const fs::path& path, const std::string& bytes) {
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  ASSERT_EQ(int64_t(bytes.size()), int64_t(before.st_size));
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
  ::close(fd);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class OtherPrograms;

struct Scenario {
  const char* name;
  // Changes todo.txt and gives the version it left there.
  std::function<std::string(OtherPrograms&)> change;
  std::vector<const char*> shown;  // tasks of that version to look for on screen
  std::vector<const char*> gone;   // tasks that must have left the screen
  bool key;                        // "x" is sent right after the change
};

void PrintTo(const Scenario& s, std::ostream* out) {
  *out << s.name;
}

class OtherPrograms : public Session, public ::testing::WithParamInterface<Scenario> {
 public:
  fs::path MainPath() const { return dir_ / "todo.txt"; }

  // The key, when the scenario presses one, goes off at once: not waiting for the program.
  void KeyNow() {
    if (GetParam().key) term_->SendKeys("x");
  }

  bool MainPaneHas(const std::string& text) const {
    for (int y = kFirstMainRow; y < kStatusRow; ++y) {
      if (Row(y).find(text) != std::string::npos) return true;
    }
    return false;
  }
  bool Shows(const std::vector<const char*>& shown, const std::vector<const char*>& gone) const {
    return std::all_of(shown.begin(), shown.end(), [&](const char* t) { return MainPaneHas(t); }) &&
           std::none_of(gone.begin(), gone.end(), [&](const char* t) { return MainPaneHas(t); });
  }

  std::vector<std::string> ConflictCopies() const {
    std::vector<std::string> contents;
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename().string().starts_with("todo.txt.conflict-")) {
        paths.push_back(entry.path());
      }
    }
    std::sort(paths.begin(), paths.end());
    for (const fs::path& p : paths) contents.push_back(ReadFile(p));
    return contents;
  }

  // The status line shows a reason for the file at a line, in the error colour.
  bool ErrorShown(const std::string& what) const {
    size_t at = Row(kStatusRow).find(what);
    return at != std::string::npos && CellAt(2, kStatusRow).bg == kErrorBg;
  }

  // Another program's version is on screen in time, merged with the key's change, which
  // acted on the task it was typed on. No copy of anything is made.
  void ExpectMerged(const std::string& version, bool keyMayBeOverwritten = false) {
    const Scenario& s = GetParam();
    EXPECT_TRUE(term_->WaitFor([&] { return Shows(s.shown, s.gone); },
                               "the other program's version on screen", kOnScreenWithin))
        << term_->ScreenText();
    ASSERT_TRUE(term_->WaitSettled());
    const std::string file = MainFile();
    EXPECT_TRUE(ConflictCopies().empty());
    if (!s.key) {
      // Nothing of ours to write: the file is the other program's, read and shown.
      EXPECT_EQ(file, version);
      EXPECT_NE(Row(kStatusRow).find("changed by another program"), std::string::npos)
          << Row(kStatusRow);
      EXPECT_NE(CellAt(2, kStatusRow).bg, kErrorBg);
      return;
    }
    // A sync tool that brings back a version made before the key's save writes over it:
    // its own doing, and its version is what the file holds.
    if (keyMayBeOverwritten && file == version) return;
    EXPECT_EQ(file, Ticked(version)) << term_->ScreenText();
    EXPECT_TRUE(term_->WaitFor(
        [&] {
          for (int y = kFirstMainRow; y < kStatusRow; ++y) {
            if (Row(y).find("✓") != std::string::npos && Row(y).find("alpha") != std::string::npos) {
              return true;
            }
          }
          return false;
        },
        "alpha ticked on screen", kOnScreenWithin))
        << term_->ScreenText();
  }
};

TEST_P(OtherPrograms, TheirVersionAndTheKeyAreMerged) {
  Start(kBefore, "");
  ASSERT_TRUE(Shows({"alpha", "bravo", "charlie"}, {})) << term_->ScreenText();
  const std::string version = GetParam().change(*this);
  if (HasFatalFailure()) return;
  ExpectMerged(version, std::string(GetParam().name).starts_with("Missing"));
  EXPECT_FALSE(term_->exited());
}

std::string Append(OtherPrograms& t) {
  AppendTo(t.MainPath(), "delta\n");
  t.KeyNow();
  return std::string(kBefore) + "delta\n";
}

std::string Rename(OtherPrograms& t) {
  RenameOver(t.MainPath(), "echo\nalpha\n");
  t.KeyNow();
  return "echo\nalpha\n";
}

std::string DeleteAndRecreate(OtherPrograms& t) {
  fs::remove(t.MainPath());
  RenameOver(t.MainPath(), "foxtrot\nalpha\nbravo\n");
  t.KeyNow();
  return "foxtrot\nalpha\nbravo\n";
}

std::string Truncate(OtherPrograms& t) {
  EXPECT_EQ(::truncate(t.MainPath().c_str(), 12), 0);
  t.KeyNow();
  return "alpha\nbravo\n";
}

std::string SameSizeOldTime(OtherPrograms& t) {
  RewriteKeepingTimes(t.MainPath(), "alpha\nbravo\ngolf123\n");
  t.KeyNow();
  return "alpha\nbravo\ngolf123\n";
}

// A sync tool takes the file away and brings a new version 200 ms later.
std::string MissingAWhile(OtherPrograms& t) {
  fs::remove(t.MainPath());
  t.KeyNow();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  if (!t.GetParam().key) {
    // Not taken as emptied, and not brought back behind the user's back.
    EXPECT_FALSE(fs::exists(t.MainPath()));
    EXPECT_TRUE(t.Shows({"alpha", "bravo", "charlie"}, {}));
  }
  RenameOver(t.MainPath(), "hotel\nalpha\nbravo\ncharlie\n");
  return "hotel\nalpha\nbravo\ncharlie\n";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, OtherPrograms,
    ::testing::Values(
        Scenario{"Append", Append, {"alpha", "delta"}, {}, false},
        Scenario{"AppendWithKey", Append, {"alpha", "delta"}, {}, true},
        Scenario{"ReplaceByRename", Rename, {"echo", "alpha"}, {"bravo", "charlie"}, false},
        Scenario{"ReplaceByRenameWithKey", Rename, {"echo", "alpha"}, {"bravo", "charlie"}, true},
        Scenario{"DeleteAndRecreate", DeleteAndRecreate, {"foxtrot"}, {"charlie"}, false},
        Scenario{"DeleteAndRecreateWithKey", DeleteAndRecreate, {"foxtrot"}, {"charlie"}, true},
        Scenario{"Truncate", Truncate, {"alpha", "bravo"}, {"charlie"}, false},
        Scenario{"TruncateWithKey", Truncate, {"alpha", "bravo"}, {"charlie"}, true},
        Scenario{"SameSizeOldModificationTime", SameSizeOldTime, {"golf123"}, {"charlie"}, false},
        Scenario{
            "SameSizeOldModificationTimeWithKey", SameSizeOldTime, {"golf123"}, {"charlie"}, true},
        Scenario{"Missing200ms", MissingAWhile, {"hotel", "charlie"}, {}, false},
        Scenario{"Missing200msWithKey", MissingAWhile, {"hotel", "charlie"}, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A version that does not read: its error stays on screen, the lists and the file stay as
// they are (a key pressed meanwhile is refused, not kept to be merged later), and once
// another program mends it the mended version is taken in. The next key saves itself onto
// the mended version.
class BrokenVersion : public OtherPrograms {
 protected:
  bool TickShown() const { return ListsShow("✓"); }
};

TEST_P(BrokenVersion, ErrorUntilMendedThenMerged) {
  Start(kBefore, "");
  const std::string broken = "alpha\nbravo\nindia " + std::string(70000, 'x') + "\n";
  RenameOver(MainPath(), broken);
  KeyNow();

  EXPECT_TRUE(term_->WaitFor([&] { return ErrorShown("todo.txt:3: "); },
                             "the error with its file and line", kOnScreenWithin));
  ASSERT_TRUE(term_->WaitSettled());
  EXPECT_TRUE(ErrorShown("todo.txt:3: ")) << term_->ScreenText();
  EXPECT_EQ(MainFile(), broken);
  EXPECT_TRUE(Shows({"alpha", "bravo", "charlie"}, {"india"})) << term_->ScreenText();
  EXPECT_FALSE(TickShown()) << term_->ScreenText();

  const std::string mended = "alpha\nbravo\njuliet\n";
  RenameOver(MainPath(), mended);
  EXPECT_TRUE(term_->WaitFor([&] { return Shows({"juliet"}, {"charlie"}); },
                             "the mended version on screen", kOnScreenWithin))
      << term_->ScreenText();
  ASSERT_TRUE(term_->WaitSettled());
  EXPECT_EQ(MainFile(), mended);
  EXPECT_FALSE(TickShown()) << term_->ScreenText();
  EXPECT_EQ(Row(kStatusRow).find("todo.txt:3: "), std::string::npos) << Row(kStatusRow);
  EXPECT_NE(CellAt(2, kStatusRow).bg, kErrorBg);
  EXPECT_TRUE(ConflictCopies().empty());

  Keys("x");
  EXPECT_EQ(MainFile(), Ticked(mended));
  EXPECT_NE(Row(kFirstMainRow).find("✓"), std::string::npos) << term_->ScreenText();
  EXPECT_FALSE(term_->exited());
}

INSTANTIATE_TEST_SUITE_P(
    Mending, BrokenVersion,
    ::testing::Values(Scenario{"Alone", nullptr, {}, {}, false},
                      Scenario{"WithKey", nullptr, {}, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A key pressed while the error is shown is refused and taken back: nothing is written over
// the broken version, nothing waits in memory, and the mended version is taken in as it is.
TEST_F(Session, KeysWhileABrokenVersionIsShownWriteNothingUntilItIsMended) {
  Start(kBefore, "", 200, 24);
  const std::string broken = "alpha\nbravo\nindia " + std::string(70000, 'x') + "\n";
  RenameOver(dir_ / "todo.txt", broken);
  ASSERT_TRUE(term_->WaitForText("todo.txt:3: ", kOnScreenWithin));
  Keys("x");
  const std::string refused = Row(kStatusRow);
  EXPECT_TRUE(refused.starts_with("╚ not saved: mend it first: ")) << refused;
  EXPECT_NE(refused.find("todo.txt:3: line too long"), std::string::npos) << refused;
  EXPECT_NE(refused.find("; nothing changed"), std::string::npos) << refused;
  EXPECT_EQ(CellAt(2, kStatusRow).bg, kErrorBg);
  EXPECT_EQ(Row(kFirstMainRow).find("✓"), std::string::npos) << term_->ScreenText();
  EXPECT_EQ(MainFile(), broken);
  // Nothing to undo: the key did nothing.
  Keys("u");
  EXPECT_NE(Row(kStatusRow).find("nothing to undo"), std::string::npos) << Row(kStatusRow);

  const std::string mended = "alpha\nbravo\njuliet\n";
  RenameOver(dir_ / "todo.txt", mended);
  EXPECT_TRUE(term_->WaitForText("juliet", kOnScreenWithin));
  ASSERT_TRUE(term_->WaitSettled());
  EXPECT_EQ(MainFile(), mended);
  EXPECT_EQ(Row(kFirstMainRow).find("✓"), std::string::npos) << term_->ScreenText();
  EXPECT_NE(Row(kStatusRow).find("changed by another program"), std::string::npos)
      << Row(kStatusRow);
  EXPECT_NE(CellAt(2, kStatusRow).bg, kErrorBg);
  Keys("x");
  EXPECT_EQ(MainFile(), "x alpha\nbravo\njuliet\n");
  EXPECT_NE(Row(kFirstMainRow).find("✓"), std::string::npos) << term_->ScreenText();
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("todo.txt.conflict-"))
        << entry.path();
  }
}

// While the prompt is open nothing is reloaded: the edit confirmed there finds its task as
// it was, and its save merges the other program's version, named on screen.
TEST_F(Session, EditConfirmedAfterAnUnseenChangeIsMergedWithIt) {
  Start(kBefore, "", 200, 24);
  Keys("e");
  const std::string theirs = "kilo\nalpha\n";
  RenameOver(dir_ / "todo.txt", theirs);
  // Time for the program's once-a-second look to come while the prompt is open; it must
  // leave the lists alone.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  ASSERT_TRUE(term_->WaitSettled());
  EXPECT_FALSE(term_->Find("kilo")) << term_->ScreenText();
  Keys("!<ret>");

  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("todo.txt.conflict-"));
  }
  EXPECT_EQ(MainFile(), "kilo\nalpha!\n");
  EXPECT_NE(Row(kStatusRow).find("todo.txt changed by another program: 1 task added, 2 removed"),
            std::string::npos)
      << Row(kStatusRow);
  EXPECT_NE(CellAt(2, kStatusRow).bg, kErrorBg);  // a notice, not an error
  EXPECT_NE(term_->Find("kilo"), std::nullopt) << term_->ScreenText();
  // Gone with the next key.
  Keys("j");
  EXPECT_EQ(Row(kStatusRow).find("another program"), std::string::npos) << Row(kStatusRow);
}

// A prompt closed without a change lets the waiting reload happen.
TEST_F(Session, ReloadWaitsForThePromptToClose) {
  Start(kBefore, "");
  Keys("e");
  RenameOver(dir_ / "todo.txt", "kilo\nalpha\n");
  Keys("<esc>");
  EXPECT_TRUE(term_->WaitForText("kilo", kOnScreenWithin));
  ASSERT_TRUE(term_->WaitSettled());
  EXPECT_EQ(MainFile(), "kilo\nalpha\n");
  EXPECT_EQ(term_->Find("charlie"), std::nullopt) << term_->ScreenText();
}

}  // namespace
}  // namespace tvk::e2e
