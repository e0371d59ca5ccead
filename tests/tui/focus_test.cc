// Where the focus goes: containers' focus items, the page stack moving the focus to its
// topmost visible page, the mouse, and key filters that move it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tui/widget_probe.h"
#include "tui/flex.h"
#include "tui/grid.h"
#include "tui/pages.h"

namespace tui {
namespace {

using testing::AppOnMemoryScreen;
using testing::MakeProbe;
using testing::Mouse;
using testing::Probe;
using testing::Special;

// The shape of the program's screen on 100x40: a page "main" with two panes stacked (the
// lower one marked for the focus), a hidden page "help" centring an 80x30 box, and room for
// a prompt page: an 80x3 box holding a one-line field.
class FocusTest : public ::testing::Test {
 protected:
  // Builds the tree from the leaves up, keeping a raw pointer to each widget before its owner is
  // moved into the parent. The 40 rows split 1 to 2 into 13 for the day pane and 27 for the main
  // pane.
  FocusTest() : t(100, 40) {
    auto owned = std::make_unique<Pages>();
    pages = owned.get();
    auto stack = std::make_unique<Flex>(FlexDirection::TopToBottom);
    day = stack->AddItem(MakeProbe("day"), 0, 1, false);
    main = stack->AddItem(MakeProbe("main"), 0, 2, true);
    panes = pages->AddPage("main", std::move(stack), true, true);

    auto grid = std::make_unique<Grid>(std::vector<int>{0, 30, 0}, std::vector<int>{0, 80, 0});
    // Row 1, column 1 is the fixed middle cell, spanning one row and one column; the zero-sized
    // rows and columns around it share the margins.
    helpRoot = grid->AddItem(std::make_unique<Flex>(FlexDirection::TopToBottom), 1, 1, 1, 1, true);
    helpRoot->SetBorder(true);
    // Added without the focus mark, so helpRoot has no focus item and keeps the focus itself,
    // which the help tests rely on.
    helpRoot->AddItem(std::make_unique<Flex>(FlexDirection::LeftToRight), 0, 1, false);
    helpModal = pages->AddPage("help", std::move(grid), true, false);
    t.app.SetRoot(std::move(owned));
    t.app.Draw();
  }

  // Adds the prompt as a visible page on top. The grid marks the box and the box marks the field,
  // and this unbroken chain is what carries the focus down to the field.
  void OpenPrompt() {
    // On 100 by 40 the margins are (40 - 3) / 2 = 18 rows above and (100 - 80) / 2 = 10 columns at
    // the left; the border leaves one row for the field.
    auto grid = std::make_unique<Grid>(std::vector<int>{0, 3, 0}, std::vector<int>{0, 80, 0});
    box = grid->AddItem(std::make_unique<Flex>(FlexDirection::TopToBottom), 1, 1, 1, 1, true);
    box->SetBorder(true);
    field = box->AddItem(MakeProbe("field"), 1, 1, true);
    pages->AddPage("prompt", std::move(grid), true, true);
    t.app.Draw();
  }

  void ShowHelp() {
    pages->ShowPage("help");
    pages->SendToFront("help");
    // The focus is given to the page's grid, which passes it on to its marked item, helpRoot.
    t.app.SetFocus(helpModal);
    t.app.Draw();
  }

  // Owns the whole tree through its application. The pointers below only borrow from it and dangle
  // once their widget is destroyed.
  AppOnMemoryScreen t;
  Pages* pages = nullptr;
  Flex* panes = nullptr;
  Probe* day = nullptr;
  Probe* main = nullptr;
  Grid* helpModal = nullptr;
  Flex* helpRoot = nullptr;
  Flex* box = nullptr;
  Probe* field = nullptr;
};

TEST_F(FocusTest, TheRootPassesTheFocusDownToTheMarkedPane) {
  EXPECT_EQ(t.app.GetFocus(), main);
  EXPECT_TRUE(main->HasFocus());
  EXPECT_TRUE(panes->HasFocus()) << "an ancestor of the focused widget";
  EXPECT_FALSE(day->HasFocus());
}

TEST_F(FocusTest, HelpTakesTheFocusAndHidingItGivesItToTheMarkedPane) {
  // Moves the focus off the marked pane first; otherwise the last check could not tell a restored
  // focus from one that goes to the marked item.
  t.app.SetFocus(day);
  ShowHelp();
  EXPECT_EQ(t.app.GetFocus(), helpRoot) << "the help box has no focus item of its own";

  pages->HidePage("help");
  EXPECT_EQ(t.app.GetFocus(), main) << "not the day pane that had it before";
}

TEST_F(FocusTest, AddedPromptTakesTheFocusDownToItsField) {
  t.app.SetFocus(day);
  OpenPrompt();
  EXPECT_EQ(t.app.GetFocus(), field);

  // Only a flag comes back, not the page, so box and field must not be used after this call.
  EXPECT_TRUE(pages->RemovePage("prompt"));
  EXPECT_EQ(t.app.GetFocus(), main) << "the topmost visible page's focus item";
}

TEST_F(FocusTest, PageChangesLeaveAFocusOutsideTheStackAlone) {
  // A widget beside the stack holds the focus.
  AppOnMemoryScreen outer(20, 4);
  auto row = std::make_unique<Flex>(FlexDirection::LeftToRight);
  Probe* side = row->AddItem(MakeProbe("side"), 5, 0, true);
  Pages* stack = row->AddItem(std::make_unique<Pages>(), 0, 1, false);
  Probe* first = stack->AddPage("first", MakeProbe("first"), true, true);
  outer.app.SetRoot(std::move(row));
  // SetRoot alone has placed the focus on the marked item; no Draw is needed for that.
  ASSERT_EQ(outer.app.GetFocus(), side);

  // Adding, hiding and removing a page move the focus in the tests above, where it lies inside the
  // stack. Here it lies in a sibling, so none of these calls may touch it.
  Probe* second = stack->AddPage("second", MakeProbe("second"), true, true);
  stack->HidePage("second");
  stack->SendToFront("first");
  stack->RemovePage("second");
  EXPECT_EQ(outer.app.GetFocus(), side);

  outer.app.SetFocus(stack);
  // With the second page gone, the topmost visible page is the first, and the stack passes the
  // focus to it.
  EXPECT_EQ(outer.app.GetFocus(), first);
  (void)second;
}

TEST_F(FocusTest, PressGivesTheFocusToTheWidgetUnderThePointerTopmostPageFirst) {
  OpenPrompt();
  // Day pane rows 0-12, the prompt box rows 18-20 from column 10.
  t.app.Dispatch(Mouse(MouseAction::Press, 2, 2));
  EXPECT_EQ(t.app.GetFocus(), day) << "outside the box the click reaches the page beneath";
  t.app.Dispatch(Mouse(MouseAction::Release, 2, 2));

  // Row 19 is the one row inside the box's border, so this cell belongs to the field.
  t.app.Dispatch(Mouse(MouseAction::Press, 20, 19));
  EXPECT_EQ(t.app.GetFocus(), field);
  t.app.Dispatch(Mouse(MouseAction::Release, 20, 19));

  t.app.Dispatch(Mouse(MouseAction::Press, 10, 18));
  EXPECT_EQ(t.app.GetFocus(), field) << "the box's border: the box passes on to its field";

  // This cell is in the main pane, so a left press here would have moved the focus away from the
  // field.
  t.app.Dispatch(Mouse(MouseAction::Press, 50, 30, MouseButton::Right));
  EXPECT_EQ(t.app.GetFocus(), field) << "only the left button moves the focus";
}

TEST_F(FocusTest, KeyFilterMovesTheFocusBetweenPanes) {
  // The filter returns the event to let it go on, or nullopt to consume it. It sits on the flex
  // above both panes, so it sees their keys first.
  panes->SetInputCapture([&](const KeyEvent& ev) -> std::optional<KeyEvent> {
    if (ev.key != Key::Tab) return ev;
    t.app.SetFocus(day->HasFocus() ? static_cast<Widget*>(main) : day);
    return std::nullopt;
  });
  t.app.Dispatch(Special(Key::Tab));
  EXPECT_EQ(t.app.GetFocus(), day);
  t.app.Dispatch(Special(Key::Tab));
  EXPECT_EQ(t.app.GetFocus(), main);
  EXPECT_TRUE(main->keys.empty() && day->keys.empty()) << "Tab was consumed by the filter";

  // The focus is now in another page, and the flex with the filter is not an ancestor of helpRoot.
  ShowHelp();
  t.app.Dispatch(Special(Key::Tab));
  EXPECT_EQ(t.app.GetFocus(), helpRoot) << "keys to the help never pass the panes' filter";
}

TEST_F(FocusTest, FocusOnAWidgetTakenOutOfTheTreeFallsBackAfterTheEvent) {
  int destroyed = 0;
  day->CountDestruction(&destroyed);
  t.app.SetFocus(day);
  panes->SetInputCapture([&](const KeyEvent&) -> std::optional<KeyEvent> {
    // Removes the focused pane while its own key is being handled. Retire takes ownership, so the
    // widget is not destroyed under the code still running for this event.
    t.app.Retire(panes->RemoveItem(day));
    return std::nullopt;
  });
  t.app.Dispatch(Special(Key::Enter));
  // The pane is gone by the time Dispatch returns, so day dangles from here on.
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(t.app.GetFocus(), main) << "not the retired pane";
  // The filter consumes every key and would use the dangling day again, so it must be cleared
  // before the next key is sent.
  panes->SetInputCapture(nullptr);
  t.app.Dispatch(Special(Key::Down));
  // Exactly one key: Down arrived, and Enter was consumed by the filter.
  ASSERT_EQ(main->keys.size(), 1u);
}

}  // namespace
}  // namespace tui
