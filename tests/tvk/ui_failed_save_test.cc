// A save that fails, seen on the screen: the command is taken back, so the panes show what
// the files hold; text typed into the prompt stays there to be tried again; and q does not
// quit while a change waits for another program's lock.
#include <string>

#include "tests/tvk/ui_fixture.h"

namespace tvk::testing {
namespace {

using namespace std::chrono_literals;

class FailedSaveTest : public UiFixture {
 protected:
  // A path no file can be made at: a plain file stands where its folder would be.
  std::string Unwritable() const {
    WriteFile(dir_ / "blocker", "");
    return (dir_ / "blocker" / "todo.txt").string();
  }
  std::string StatusRow() const { return Row(29); }
  bool Ticked(const std::string& task) const {
    const int y = RowOf(task);
    return y >= 0 && Row(y).find("✓") != std::string::npos;
  }
  bool Shows(const std::string& text) const {
    for (int y = 0; y < 30; ++y) {
      if (Row(y).find(text) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(FailedSaveTest, AToggleThatCannotBeSavedIsNotShownDone) {
  Start("alpha\nbravo\n", "", 160);
  todos_->SetPath(tovik::Side::Main, Unwritable());
  Keys("x");
  EXPECT_FALSE(Ticked("alpha"));
  EXPECT_NE(StatusRow().find("not saved: "), std::string::npos) << StatusRow();
  EXPECT_NE(StatusRow().find("nothing changed"), std::string::npos) << StatusRow();
  EXPECT_EQ(MainFile(), "alpha\nbravo\n");
  // Nothing waits: undo has nothing to take back.
  Keys("u");
  EXPECT_NE(StatusRow().find("nothing to undo"), std::string::npos) << StatusRow();
}

TEST_F(FailedSaveTest, TypedTextStaysInThePromptToBeTriedAgain) {
  Start("alpha\n", "");
  todos_->SetPath(tovik::Side::Main, Unwritable());
  Keys("n");
  Type("call the dentist");
  Keys("<ret>");
  ASSERT_TRUE(ui_->prompt().IsOpen());
  EXPECT_TRUE(Shows("call the dentist"));
  EXPECT_TRUE(Shows("not saved: "));
  EXPECT_EQ(MainFile(), "alpha\n");
  // The cause gone, Enter tries again with the same text.
  todos_->SetPath(tovik::Side::Main, mainPath_.string());
  Keys("<ret>");
  EXPECT_FALSE(ui_->prompt().IsOpen());
  EXPECT_EQ(MainFile(), "alpha\ncall the dentist\n");

  // The same for an edit (of the new task, which n selected).
  todos_->SetPath(tovik::Side::Main, Unwritable());
  Keys("e");
  Type(" now");
  Keys("<ret>");
  ASSERT_TRUE(ui_->prompt().IsOpen());
  EXPECT_TRUE(Shows("call the dentist now"));
  todos_->SetPath(tovik::Side::Main, mainPath_.string());
  Keys("<ret>");
  EXPECT_FALSE(ui_->prompt().IsOpen());
  EXPECT_EQ(MainFile(), "alpha\ncall the dentist now\n");
}

TEST_F(FailedSaveTest, QuitWaitsForASaveThatWaitsForAnotherProgramsLock) {
  Start("alpha\n", "", 160);
  {
    auto held = tasks::LockFolder(dir_.string());
    ASSERT_TRUE(held.ok() && held->held());
    Keys("x");
    // Made and shown; its save waits, and the screen says so.
    EXPECT_TRUE(Ticked("alpha"));
    EXPECT_NE(StatusRow().find("waits to be saved"), std::string::npos) << StatusRow();
    Keys("q");
    EXPECT_FALSE(ui_->app().stopped());
    EXPECT_NE(StatusRow().find("quits once the changes are saved"), std::string::npos)
        << StatusRow();
    Pass(300ms);
    ui_->Tick();
    EXPECT_FALSE(ui_->app().stopped());
  }
  Pass(300ms);
  ui_->Tick();
  EXPECT_EQ(MainFile(), "x alpha\n");
  EXPECT_TRUE(ui_->app().stopped());
}

}  // namespace
}  // namespace tvk::testing
