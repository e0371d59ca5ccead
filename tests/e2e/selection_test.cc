// Where the selection goes when the user adds a task or clicks where no task is, as sessions
// with the real program: the lists before, the keys and clicks, then both files, the whole
// screen and the rows drawn selected. Terminal 60x15: the day pane has rows 1-3 for tasks,
// the main pane rows 6-13.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/session.h"

namespace tvk::e2e {
namespace {

// Runs each entry of a table as one test: Start writes the two lists and opens the program, the
// steps are played in order, and the results are compared while it still runs. Text and selection
// are checked apart, because the expected screen holds characters only and a selected row differs
// by its background. A new session needs just another table entry, with its rows worked out for
// this terminal size.
constexpr int kCols = 60;
// The day pane gets 15/3 = 5 rows with its borders and the main pane the other 10. An expected
// screen must list exactly 15 rows, since ExpectScreen compares their number too.
constexpr int kRows = 15;

// Keys, or a click at a cell.
struct Step {
  std::string keys;
  // Column and row, counted from 0. When this is set, the click is made and keys is not sent.
  std::optional<std::pair<int, int>> click;
};

// All the keys go out in one call, with one wait after the last. Split them into two steps where
// the screen should settle in between, as after the n that opens the prompt.
Step Type(std::string keys) {
  return Step{std::move(keys), std::nullopt};
}
Step ClickAt(int x, int y) {
  return Step{"", std::pair{x, y}};
}

struct SelectionSession {
  // Also becomes part of the test's name in gtest, so it must be unique and made of letters,
  // digits and underscores.
  const char* name;
  std::string main;
  // An empty text writes no file, so the session starts without a day list.
  std::string day;
  std::vector<Step> steps;
  std::string mainAfter;
  // "<no file>" stands for a missing day list, which an empty text could not tell from an empty
  // file.
  std::string dayAfter;
  std::vector<std::string> screen;
  std::vector<int> selected;  // the rows drawn selected, in both panes
};

// gtest finds this function through the argument's namespace, so it must stay beside the struct.
// It keeps the long lists out of the test's printed parameter.
void PrintTo(const SelectionSession& s, std::ostream* out) {
  *out << s.name;
}

// "task 1" to "task n", a line each.
std::string Tasks(int n) {
  std::string list;
  // The last line has its line feed too, so text added after Tasks(1000) begins a line of its own.
  for (int i = 1; i <= n; ++i) list += "task " + std::to_string(i) + "\n";
  return list;
}


class Selection : public Session, public ::testing::WithParamInterface<SelectionSession> {};

TEST_P(Selection, Run) {
  const SelectionSession& s = GetParam();
  Start(s.main, s.day, kCols, kRows);
  for (const Step& step : s.steps) {
    if (step.click) {
      Click(step.click->first, step.click->second);
    } else {
      Keys(step.keys);
    }
  }
  // Both files are read before quitting: a change has to be saved while the program runs, not on
  // its way out.
  EXPECT_EQ(MainFile(), s.mainAfter);
  EXPECT_EQ(DayExists() ? DayFile() : "<no file>", s.dayAfter);
  ExpectScreen(s.screen);
  // Also fails when a row is drawn selected over only part of its width.
  EXPECT_EQ(SelectedRows(), s.selected);
  ExpectQuitBy("q");
}

// The main pane has 8 task rows, so 1001 tasks scrolled to the end show task 994 to the new one,
// on row 13. The day pane has 3, so its four tasks scroll by one and the new one is on row 3. In
// the last session jj selects c in both panes; the click on the blank row 3 moves only the focus,
// x completes c in both files, and the click on row 12 gives the focus back to the main pane. A
// bullet marks main tasks that are in the day list too.
INSTANTIATE_TEST_SUITE_P(
    Sessions, Selection,
    ::testing::Values(
        // A new task at the end of a long list: selected, and the pane scrolls to it.
        SelectionSession{"n_in_a_long_list_selects_the_new_task_and_shows_it",
                         Tasks(1000),
                         "",
                         {Type("n"), Type("the new one<ret>")},
                         Tasks(1000) + "the new one\n",
                         "<no file>",
                         {
                             "┌ Day List · {today, short} ───────────────────────────────┐",
                             "│                                                          │",
                             "│                                                          │",
                             "│                                                          │",
                             "└──────────────────────────────────────────────────────────┘",
                             "╔ Main List ═══════════════════════════════════════════════╗",
                             "║   task 994                                               ║",
                             "║   task 995                                               ║",
                             "║   task 996                                               ║",
                             "║   task 997                                               ║",
                             "║   task 998                                               ║",
                             "║   task 999                                               ║",
                             "║   task 1000                                              ║",
                             "║   the new one                                            ║",
                             "╚══════════════════════════════════════════════════════════╝",
                         },
                         {13}},
        // From the day pane: the day task and its twin at the end of the main list.
        SelectionSession{"n_on_the_day_pane_selects_the_new_task_and_its_twin",
                         Tasks(1000),
                         "task 3\ntask 4\ntask 5\n",
                         {Type("<tab>n"), Type("the new one<ret>")},
                         Tasks(1000) + "the new one\n",
                         "task 3\ntask 4\ntask 5\nthe new one\n",
                         {
                             "╔ Day List · {today, short} ═══════════════════════════════╗",
                             "║   task 4                                                 ║",
                             "║   task 5                                                 ║",
                             "║   the new one                                            ║",
                             "╚══════════════════════════════════════════════════════════╝",
                             "┌ Main List ───────────────────────────────────────────────┐",
                             "│     task 994                                             │",
                             "│     task 995                                             │",
                             "│     task 996                                             │",
                             "│     task 997                                             │",
                             "│     task 998                                             │",
                             "│     task 999                                             │",
                             "│     task 1000                                            │",
                             "│•    the new one                                          │",
                             "└──────────────────────────────────────────────────────────┘",
                         },
                         {3, 13}},
        // A click below the last task gives the pane the focus and nothing else: x then
        // completes the task selected before.
        SelectionSession{"a_click_below_the_last_task_changes_no_selection",
                         "a\nb\nc\n",
                         "b\nc\n",
                         {Type("jj"), ClickAt(10, 3), Type("x"), ClickAt(10, 12)},
                         "a\nb\nx c\n",
                         "b\nx c\n",
                         {
                             "┌ Day List · {today, short} ───────────────────────────────┐",
                             "│   b                                                      │",
                             "│✓  c                                                      │",
                             "│                                                          │",
                             "└──────────────────────────────────────────────────────────┘",
                             "╔ Main List ═══════════════════════════════════════════════╗",
                             "║     a                                                    ║",
                             "║•    b                                                    ║",
                             "║• ✓  c                                                    ║",
                             "║                                                          ║",
                             "║                                                          ║",
                             "║                                                          ║",
                             "║                                                          ║",
                             "║                                                          ║",
                             "╚══════════════════════════════════════════════════════════╝",
                         },
                         {2, 8}}),
    [](const ::testing::TestParamInfo<SelectionSession>& info) { return info.param.name; });

}  // namespace
}  // namespace tvk::e2e
