// The way of a key, a paste and Ctrl-C from the application to the focused widget, and
// overlays that close themselves from inside their own key filters.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/tui/widget_probe.h"
#include "tui/flex.h"
#include "tui/grid.h"
#include "tui/pages.h"

namespace tui {
namespace {

using testing::AppOnMemoryScreen;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using testing::MakeProbe;
using testing::Probe;
using testing::Rune;
using testing::Special;

// Pass hands the key on as it came, Consume ends its way, and Change hands on a different key.
enum class Verdict { Pass, Consume, Change };

// A filter that writes its name into the journal and then passes, consumes, or turns the
// key into 'z'.
InputCapture Filter(std::vector<std::string>& journal, std::string name, Verdict verdict) {
  // The journal is held by reference and must outlive the widget that owns the filter; the name
  // and verdict are copied.
  return [&journal, name, verdict](const KeyEvent& ev) -> std::optional<KeyEvent> {
    // Written before the verdict is looked at, so a consuming filter leaves its entry too.
    journal.push_back(name + " filter");
    switch (verdict) {
      case Verdict::Pass:
        return ev;
      case Verdict::Consume:
        return std::nullopt;
      case Verdict::Change:
        return Rune(U'z');
    }
    // Reached only by a value outside the enumerators; without it the lambda could end without
    // returning.
    return ev;
  };
}

struct RouteCase {
  const char* what;
  // In the order the key meets them: the stack, the flex that is its page, and the focused pane.
  Verdict pages, page, pane;
  std::vector<std::string> journal;
  char32_t paneGets;  // 0: the pane's own handling does not run
};

class KeyRouteTest : public ::testing::TestWithParam<RouteCase> {};

// Pages -> page "main" (a flex) -> focused pane, with a filter at every level.
TEST_P(KeyRouteTest, FiltersRunFromTheRootTowardsTheFocusedWidget) {
  const RouteCase& c = GetParam();
  // Must come before the application, so that filters and probes never outlive the journal they
  // point to.
  std::vector<std::string> journal;
  AppOnMemoryScreen t(10, 6);
  auto pages = std::make_unique<Pages>();
  pages->SetInputCapture(Filter(journal, "pages", c.pages));
  auto flex = std::make_unique<Flex>(FlexDirection::TopToBottom);
  flex->SetInputCapture(Filter(journal, "flex", c.page));
  // Added without focus: it shares the flex with the pane and must see nothing.
  Probe* other = flex->AddItem(MakeProbe("other", 0, &journal), 0, 1, false);
  Probe* pane = flex->AddItem(MakeProbe("pane", 0, &journal), 0, 1, true);
  pane->SetInputCapture(Filter(journal, "pane", c.pane));
  pages->AddPage("main", std::move(flex), true, true);
  t.app.SetRoot(std::move(pages));

  t.app.Dispatch(Rune(U'j'));
  EXPECT_THAT(journal, ElementsAreArray(c.journal)) << c.what;
  // The key is compared as well as the journal, since "pane key" reads the same for 'j' and a
  // changed 'z'.
  if (c.paneGets) {
    EXPECT_THAT(pane->keys, ElementsAre(Rune(c.paneGets))) << c.what;
  } else {
    EXPECT_THAT(pane->keys, IsEmpty()) << c.what;
  }
  EXPECT_THAT(other->keys, IsEmpty()) << "only the focused child is asked";
}

// The three filters in order and then the pane itself, for the cases in which no filter consumes
// the key.
const std::vector<std::string> kAllThrough{"pages filter", "flex filter", "pane filter",
                                           "pane key"};

// A consuming filter cuts the journal off right after its own entry. When the page changes the
// key, all four entries remain, but the pane gets 'z' instead of the 'j' that was sent.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyRouteTest,
    ::testing::Values(
        RouteCase{"all pass", Verdict::Pass, Verdict::Pass, Verdict::Pass, kAllThrough, U'j'},
        RouteCase{
            "root consumes", Verdict::Consume, Verdict::Pass, Verdict::Pass, {"pages filter"}, 0},
        RouteCase{"page consumes",
                  Verdict::Pass,
                  Verdict::Consume,
                  Verdict::Pass,
                  {"pages filter", "flex filter"},
                  0},
        RouteCase{"pane's filter consumes",
                  Verdict::Pass,
                  Verdict::Pass,
                  Verdict::Consume,
                  {"pages filter", "flex filter", "pane filter"},
                  0},
        RouteCase{"page changes the key", Verdict::Pass, Verdict::Change, Verdict::Pass,
                  kAllThrough, U'z'}),
    [](const ::testing::TestParamInfo<RouteCase>& info) {
      // Test names may not hold the spaces and apostrophes of these descriptions.
      return testing::CaseName(info.param.what);
    });

TEST(CtrlCTest, StopsBeforeAnyWidgetSeesIt) {
  std::vector<std::string> journal;
  AppOnMemoryScreen t(4, 2);
  auto root = MakeProbe("root", 0, &journal);
  // Consumes whatever reaches it, so stopping cannot depend on a widget letting Ctrl-C through.
  root->SetInputCapture(Filter(journal, "greedy", Verdict::Consume));
  t.app.SetRoot(std::move(root));

  t.app.Dispatch(Rune(U'c'));
  EXPECT_FALSE(t.app.stopped()) << "a plain c is an ordinary key";
  t.app.Dispatch(Rune(U'c', Mod::Ctrl));
  EXPECT_TRUE(t.app.stopped());
  // One entry, from the plain c: the filter was not asked about Ctrl-C.
  EXPECT_THAT(journal, ElementsAre("greedy filter"));
}

TEST(PasteTest, ReachesOnlyTheFocusedWidgetAndNeverAsKeys) {
  std::vector<std::string> journal;
  AppOnMemoryScreen t(4, 2);
  auto flex = std::make_unique<Flex>(FlexDirection::LeftToRight);
  // A key filter is not asked about a paste, so this one leaves no entry in the journal.
  flex->SetInputCapture(Filter(journal, "flex", Verdict::Pass));
  Probe* a = flex->AddItem(MakeProbe("a", 0, &journal), 0, 1, false);
  Probe* b = flex->AddItem(MakeProbe("b", 0, &journal), 0, 1, true);
  t.app.SetRoot(std::move(flex));

  t.app.Dispatch(PasteEvent{"two\nlines"});
  EXPECT_THAT(journal, ElementsAre("b paste"));
  EXPECT_THAT(b->pastes, ElementsAre("two\nlines"));
  EXPECT_THAT(b->keys, IsEmpty());
  EXPECT_THAT(a->pastes, IsEmpty());
}

// The main page under a prompt page that closes itself: Enter from the field's filter (after
// handing the text on), Escape from the box's filter, which passes the key on.
class ClosingPromptTest : public ::testing::Test {
 protected:
  ClosingPromptTest() : t(100, 24) {
    auto owned = std::make_unique<Pages>();
    pages = owned.get();
    auto stack = std::make_unique<Flex>(FlexDirection::TopToBottom);
    day = stack->AddItem(MakeProbe("day", 0, &journal), 0, 1, false);
    main = stack->AddItem(MakeProbe("main", 0, &journal), 0, 2, true);
    pages->AddPage("main", std::move(stack), true, true);
    t.app.SetRoot(std::move(owned));
  }

  void Open() {
    // Remembered before the prompt takes the focus, so that closing can return it to whichever
    // pane had it.
    Widget* before = t.app.GetFocus();
    auto grid = std::make_unique<Grid>(std::vector<int>{0, 3, 0}, std::vector<int>{0, 80, 0});
    Flex* box = grid->AddItem(std::make_unique<Flex>(FlexDirection::TopToBottom), 1, 1, 1, 1, true);
    Probe* field = box->AddItem(MakeProbe("field", 0, &journal), 1, 1, true);
    field->CountDestruction(&fieldsDestroyed);
    // Runs from inside a filter owned by the very widgets it removes. The field is therefore taken
    // out and retired, not destroyed on the spot, and lives until the event is over. The focus
    // goes back last, when the prompt is gone. The remembered widget must still exist, which holds
    // here because the main page is never removed.
    auto close = [this, box, field, before] {
      t.app.Retire(box->RemoveItem(field));
      pages->RemovePage("prompt");
      pages->ShowPage("main");
      t.app.SetFocus(before);
    };
    // Each filter has its own copy of the closing function, so either can close the prompt.
    field->SetInputCapture([this, close](const KeyEvent& ev) -> std::optional<KeyEvent> {
      if (ev.key != Key::Enter) return ev;
      journal.push_back("callback");
      close();
      // Consumed, so the field does not handle the Enter that closed it.
      return std::nullopt;
    });
    box->SetInputCapture([close](const KeyEvent& ev) -> std::optional<KeyEvent> {
      if (ev.key == Key::Escape) close();
      // Handed on even after closing, which leaves the application with a key whose target has
      // just been removed.
      return ev;
    });
    pages->AddPage("prompt", std::move(grid), true, true);
    pages->ShowPage("prompt");
    t.app.Draw();
  }

  // This and the counter below are declared before t, because the probes hold their addresses
  // until the application is destroyed.
  std::vector<std::string> journal;
  int fieldsDestroyed = 0;
  AppOnMemoryScreen t;
  Pages* pages = nullptr;
  Probe* day = nullptr;
  Probe* main = nullptr;
};

TEST_F(ClosingPromptTest, EnterHandsOnClosesAndGivesTheFocusBack) {
  t.app.SetFocus(day);
  Open();
  // From the field up through the box to the grid, which is the page itself.
  ASSERT_EQ(t.app.GetFocus()->parent()->parent(), pages->GetPage("prompt"));
  t.app.Dispatch(Rune(U'x'));
  t.app.Dispatch(Special(Key::Enter));

  // The 'x' went through the filter to the field; Enter ended in the filter, so there is no second
  // "field key".
  EXPECT_THAT(journal, ElementsAre("field key", "callback"));
  EXPECT_FALSE(pages->HasPage("prompt"));
  EXPECT_EQ(t.app.GetFocus(), day);
  EXPECT_EQ(fieldsDestroyed, 1) << "gone once the key has been handled";
  t.app.Draw();
}

TEST_F(ClosingPromptTest, EscapePassedOnReachesNoWidget) {
  Open();
  t.app.Dispatch(Special(Key::Escape));
  // The key goes neither to the removed field nor to the pane that has just been given the focus.
  EXPECT_THAT(journal, IsEmpty());
  EXPECT_FALSE(pages->HasPage("prompt"));
  EXPECT_EQ(t.app.GetFocus(), main);
  EXPECT_EQ(fieldsDestroyed, 1);

  // Opened and closed again: a new prompt each time.
  Open();
  t.app.Dispatch(Special(Key::Enter));
  EXPECT_THAT(journal, ElementsAre("callback"));
  EXPECT_EQ(fieldsDestroyed, 2);
  EXPECT_EQ(t.app.GetFocus(), main);
}

TEST_F(ClosingPromptTest, HiddenOverlayFilterPassesEscapeToNobody) {
  auto grid = std::make_unique<Grid>(std::vector<int>{0, 30, 0}, std::vector<int>{0, 80, 0});
  Flex* root = grid->AddItem(std::make_unique<Flex>(FlexDirection::TopToBottom), 1, 1, 1, 1, true);
  // Added without focus, so the box has no child to pass the focus on to and keeps it.
  root->AddItem(MakeProbe("book", 0, &journal), 0, 1, false);
  root->SetInputCapture([this](const KeyEvent& ev) -> std::optional<KeyEvent> {
    if (ev.key == Key::Escape) pages->HidePage("help");
    return ev;
  });
  Grid* modal = pages->AddPage("help", std::move(grid), true, false);
  t.app.SetFocus(day);
  pages->ShowPage("help");
  pages->SendToFront("help");
  // Focus given to the grid travels down to the box, as the check below shows.
  t.app.SetFocus(modal);
  ASSERT_EQ(t.app.GetFocus(), root);

  t.app.Dispatch(Rune(U'q'));
  t.app.Dispatch(Special(Key::Escape));
  EXPECT_THAT(journal, IsEmpty()) << "neither the help's items nor the panes see a key";
  // Hiding the page moves the focus to the main page's own focus item, not back to "day", which
  // had it before the help was opened.
  EXPECT_EQ(t.app.GetFocus(), main);
  // Hidden, not removed, so the page can be shown again.
  EXPECT_TRUE(pages->HasPage("help"));
}

}  // namespace
}  // namespace tui
