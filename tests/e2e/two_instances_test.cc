// Two tvk on the same lists, each adding a task and confirming it at the same moment: the
// second save merges the first, so both tasks are in todo.txt and no copy is made; each
// program shows (after its look) what is on disk, and the next change in either builds on
// that version.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/session.h"

namespace tvk::e2e {
namespace {

// Terminal 80x24, no day list: the main pane's tasks are on rows 9-22.
constexpr int kFirstMainRow = 9;
constexpr int kStatusRow = 23;
// The program looks at its files once a second.
constexpr auto kReloadWithin = std::chrono::seconds(3);
constexpr int kTries = 3;
constexpr const char* kBase = "base one\nbase two\n";

class TwoInstances : public Session {
 protected:
  static bool PaneHas(const test::PtyTerminal& term, const std::string& text) {
    for (int y = kFirstMainRow; y < kStatusRow; ++y) {
      if (term.RowText(y).find(text) != std::string::npos) return true;
    }
    return false;
  }

  static bool FileHas(const std::string& file, const std::string& task) {
    return ("\n" + file).find("\n" + task + "\n") != std::string::npos;
  }

  // The main pane shows both added tasks and the base.
  static bool ShowsBoth(const test::PtyTerminal& term) {
    for (const char* task : {"Atask", "Btask", "base one", "base two"}) {
      if (!PaneHas(term, task)) return false;
    }
    return true;
  }

  std::vector<std::string> ConflictCopies() const {
    std::vector<std::string> copies;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename().string().starts_with("todo.txt.conflict-")) {
        copies.push_back(ReadFile(entry.path()));
      }
    }
    return copies;
  }

  void Quit(test::PtyTerminal& term) {
    term.SendKeys("q");
    ASSERT_TRUE(term.WaitExit());
    EXPECT_TRUE(term.ExitedWith(0)) << "wait status " << term.waitStatus();
  }
};

TEST_F(TwoInstances, ConfirmingAtTheSameMomentMergesBothTasks) {
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    SCOPED_TRACE("try " + std::to_string(attempt));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "exec");
    WriteFile(dir_ / "todo.txt", kBase);

    auto a = StartAnother();
    auto b = StartAnother();
    a->SendKeys("nAtask");
    b->SendKeys("nBtask");
    ASSERT_TRUE(a->WaitSettled());
    ASSERT_TRUE(b->WaitSettled());
    a->SendKeys("<ret>");
    b->SendKeys("<ret>");
    ASSERT_TRUE(a->WaitSettled());
    ASSERT_TRUE(b->WaitSettled());

    // Both are the list, in the order they were saved, and nothing is a copy.
    const std::string file = MainFile();
    EXPECT_TRUE(file == std::string(kBase) + "Atask\nBtask\n" ||
                file == std::string(kBase) + "Btask\nAtask\n")
        << file;
    EXPECT_TRUE(ConflictCopies().empty());
    EXPECT_TRUE(a->WaitFor([&] { return ShowsBoth(*a); }, "both tasks on screen", kReloadWithin));
    EXPECT_TRUE(b->WaitFor([&] { return ShowsBoth(*b); }, "both tasks on screen", kReloadWithin));
    ASSERT_TRUE(a->WaitSettled());
    ASSERT_TRUE(b->WaitSettled());

    // The next change in either builds on the version on disk (on the first task: the new
    // ones were selected when added).
    const std::string added = file.substr(std::string(kBase).size());
    a->SendKeys("gx");
    ASSERT_TRUE(a->WaitSettled());
    EXPECT_EQ(MainFile(), "x base one\nbase two\n" + added) << a->ScreenText();
    EXPECT_TRUE(b->WaitFor([&] { return b->RowText(kFirstMainRow).find("✓") != std::string::npos; },
                           "the tick from the other program", kReloadWithin));
    ASSERT_TRUE(b->WaitSettled());
    b->SendKeys("gx");
    ASSERT_TRUE(b->WaitSettled());
    EXPECT_EQ(MainFile(), std::string(kBase) + added);
    EXPECT_TRUE(ConflictCopies().empty());

    Quit(*a);
    Quit(*b);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace tvk::e2e
