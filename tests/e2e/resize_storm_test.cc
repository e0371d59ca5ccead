// A thousand resizes to random sizes, down to a single cell, sent as fast as they go while
// the prompt or the help is open: the program stays up, and at the end, at a normal size,
// the open box is where it belongs over the panes and still works.
#include <chrono>
#include <random>
#include <string>

#include "tests/e2e/session.h"

namespace tvk::e2e {
namespace {

class ResizeStorm : public Session {
 protected:
  // Resizes without waiting for each to be drawn; the program's output is read as it comes
  // so that it never waits on a full terminal. Every so often the test lets it settle, at a
  // random size or at a single cell, so that those are drawn for sure.
  void Storm(int count) {
    std::mt19937 random(20240610);  // the same storm each run
    std::uniform_int_distribution<int> cols(1, 220);
    std::uniform_int_distribution<int> rows(1, 70);
    for (int i = 1; i <= count; ++i) {
      const bool oneCell = i % 37 == 0 || i % 100 == 50;
      term_->Resize(oneCell ? 1 : cols(random), oneCell ? 1 : rows(random));
      ASSERT_TRUE(term_->WaitFor([] { return true; }, "reading the output"));
      if (i % 50 == 0) {
        ASSERT_TRUE(term_->WaitSettled()) << "after resize " << i;
      }
    }
  }
};

TEST_F(ResizeStorm, WhileThePromptIsOpen) {
  Start("alpha\nbravo\n", "bravo\n");
  Keys("n");
  Keys("storm");
  Storm(1000);
  if (HasFatalFailure()) return;

  Resize(80, 24);
  EXPECT_TRUE(Row(0).starts_with("┌ Day List ")) << term_->ScreenText();
  EXPECT_TRUE(Row(8).starts_with("┌ Main List ")) << term_->ScreenText();
  EXPECT_TRUE(Row(23).starts_with("└")) << term_->ScreenText();
  EXPECT_NE(Row(9).find("alpha"), std::string::npos) << term_->ScreenText();
  // The prompt: 80x3 in the middle, the text typed before the storm still in it.
  EXPECT_EQ(CellAt(0, 10).text, "┌") << term_->ScreenText();
  EXPECT_EQ(CellAt(79, 12).text, "┘") << term_->ScreenText();
  EXPECT_NE(Row(10).find(" New task "), std::string::npos) << term_->ScreenText();
  EXPECT_NE(Row(11).find("storm"), std::string::npos) << term_->ScreenText();
  EXPECT_EQ(term_->cursor(), (std::pair{6, 11}));

  Keys("<ret>");
  EXPECT_EQ(MainFile(), "alpha\nbravo\nstorm\n");
  EXPECT_EQ(Row(10).find("New task"), std::string::npos) << term_->ScreenText();
  ExpectQuitBy("q");
}

TEST_F(ResizeStorm, WhileTheHelpIsOpen) {
  Start("alpha\nbravo\n", "bravo\n");
  Keys("?");
  Storm(1000);
  if (HasFatalFailure()) return;

  Resize(100, 34);
  EXPECT_TRUE(Row(0).starts_with("┌ Day List ")) << term_->ScreenText();
  EXPECT_TRUE(Row(33).starts_with("└")) << term_->ScreenText();
  // The help: 80x30, centred.
  EXPECT_EQ(CellAt(10, 2).text, "┌") << term_->ScreenText();
  EXPECT_EQ(CellAt(89, 31).text, "┘") << term_->ScreenText();
  EXPECT_NE(Row(2).find(" Help "), std::string::npos) << term_->ScreenText();
  Keys("G");  // to the last binding, below the box's height
  EXPECT_NE(Row(30).find("Escape,q     Close help"), std::string::npos) << term_->ScreenText();

  Keys("<esc>");
  EXPECT_EQ(term_->Find("Bindings"), std::nullopt) << term_->ScreenText();
  Keys("x");  // the main pane has the keys again
  EXPECT_EQ(MainFile(), "x alpha\nbravo\n");
  ExpectQuitBy("q");
}

}  // namespace
}  // namespace tvk::e2e
