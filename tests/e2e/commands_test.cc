// Every key command as a user's session with the real program: the lists before, the keys,
// and both files and the screen after. Terminal 80x24: day tasks from row 1, main tasks
// from row 9.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tests/e2e/session.h"

namespace tvk::e2e {
namespace {

constexpr const char* kNoFile = "<no file>";

struct Scenario {
  const char* name;
  const char* main;  // "" writes no file
  const char* day;
  std::vector<const char*> steps;  // each sent at once, then the screen settles
  const char* mainAfter;
  const char* dayAfter;
  // Text expected on a row after the last step (row, text), if any.
  std::optional<std::pair<int, const char*>> shows = std::nullopt;
};

class CommandSession : public Session, public ::testing::WithParamInterface<Scenario> {};

TEST_P(CommandSession, Runs) {
  const Scenario& s = GetParam();
  Start(s.main, s.day);
  for (const char* step : s.steps) Keys(step);
  EXPECT_EQ(MainExists() ? MainFile() : kNoFile, s.mainAfter);
  EXPECT_EQ(DayExists() ? DayFile() : kNoFile, s.dayAfter);
  if (s.shows) {
    EXPECT_NE(Row(s.shows->first).find(s.shows->second), std::string::npos) << term_->ScreenText();
  }
  EXPECT_FALSE(term_->exited());
}

std::string Name(const ::testing::TestParamInfo<Scenario>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CommandSession,
    ::testing::Values(
        // Selecting and moving.
        Scenario{"j_k_stay_in_bounds", "a\nb\n", "", {"kjjjx"}, "a\nx b\n", kNoFile},
        Scenario{"J_moves_down_and_follows",
                 "a\nb\nc\n",
                 "",
                 {"JJJ"},
                 "b\nc\na\n",
                 kNoFile,
                 std::pair{11, "a"}},
        Scenario{"K_on_first_row_does_nothing", "a\nb\n", "", {"Kx"}, "x a\nb\n", kNoFile},
        Scenario{"K_moves_up", "a\nb\n", "", {"jK"}, "b\na\n", kNoFile},
        Scenario{"J_in_day_pane", "a\nb\n", "a\nb\n", {"<tab>J"}, "a\nb\n", "b\na\n"},
        // Priorities.
        Scenario{"plus_twice", "t\n", "", {"++"}, "(G) t\n", kNoFile},
        Scenario{"plus_on_A_stays_A", "(A) t\n", "", {"+"}, "(A) t\n", kNoFile},
        Scenario{"minus_from_none_to_B", "t\n", "", {"--"}, "(B) t\n", kNoFile},
        Scenario{"minus_on_H_stays_H", "(H) t\n", "", {"-"}, "(H) t\n", kNoFile},
        Scenario{"priority_carried_to_twin", "t\n", "t\n", {"+"}, "(H) t\n", "(H) t\n"},
        // Completion.
        Scenario{
            "x_marks_both_twins", "o\nt\n", "t\n", {"jx"}, "o\nx t\n", "x t\n", std::pair{1, "✓"}},
        Scenario{"x_twice_clears_both", "t\n", "t\n", {"xx"}, "t\n", "t\n"},
        Scenario{"x_from_day_leaves_the_twins_priority",
                 "(B) t\n",
                 "(D) t\n",
                 {"<tab>x"},
                 "x (B) t\n",
                 "x (D) t\n"},
        // c, p and d edit nothing.
        Scenario{"c_p_d_write_nothing", "t @a\n", "", {"cpd"}, "t @a\n", kNoFile},
        // Editing.
        Scenario{"edit_task_and_twin",
                 "(A) old @c\n",
                 "(A) old\n",
                 {"e", "<backspace><backspace><backspace>new<ret>"},
                 "(A) new @c\n",
                 "(A) new\n",
                 std::pair{9, "new"}},
        Scenario{"enter_edits_too", "old\n", "", {"<ret>", "!<ret>"}, "old!\n", kNoFile},
        Scenario{
            "edit_escape_changes_nothing", "old\n", "", {"e", "zzz", "<esc>"}, "old\n", kNoFile},
        Scenario{"edit_from_day_pane",
                 "x\nold\n",
                 "old\n",
                 {"<tab>e", "<backspace>D<ret>"},
                 "x\nolD\n",
                 "olD\n"},
        // Copy to the day list.
        Scenario{"space_copies_and_walks_down",
                 "(B) a\nb\nc\n",
                 "",
                 {"  "},
                 "(B) a\nb\nc\n",
                 "(B) a\nb\n",
                 std::pair{2, "b"}},
        Scenario{"space_from_day_pane_copies_main_selection",
                 "a\nb\n",
                 "b\n",
                 {"<tab> "},
                 "a\nb\n",
                 "b\na\n"},
        Scenario{"space_on_task_already_there", "a\nb\n", "a\n", {" x"}, "a\nx b\n", "a\n"},
        Scenario{"space_on_last_row_stays", "a\nb\n", "", {"j  "}, "a\nb\n", "b\n"},
        // Deleting.
        Scenario{"D_on_day_pane_keeps_main", "a\nb\n", "a\nb\n", {"<tab>D"}, "a\nb\n", "b\n"},
        Scenario{"delete_key_on_day_pane", "a\nb\n", "a\nb\n", {"<tab><del>"}, "a\nb\n", "b\n"},
        Scenario{
            "D_on_main_removes_twin", "a\nb\n", "b\na\n", {"D"}, "b\n", "b\n", std::pair{1, "b"}},
        Scenario{"delete_key_on_main", "a\nb\n", "", {"<del>"}, "b\n", kNoFile},
        Scenario{"after_deleting_last_row_row_commands_wait",
                 "a\nb\n",
                 "",
                 {"jD", "x+-JK D<del>", "e"},
                 "a\n",
                 kNoFile},
        Scenario{"k_after_deleting_last_row_selects_new_last",
                 "a\nb\nc\n",
                 "",
                 {"jjD", "kx"},
                 "a\nx b\n",
                 kNoFile},
        // New tasks.
        Scenario{"n_on_main_pane",
                 "a\n",
                 "",
                 {"n", "new one<ret>"},
                 "a\nnew one\n",
                 kNoFile,
                 std::pair{10, "new one"}},
        Scenario{"n_on_day_pane_adds_to_both",
                 "a\n",
                 "",
                 {"<tab>n", "both<ret>"},
                 "a\nboth\n",
                 "both\n"},
        Scenario{"n_on_day_pane_with_existing_text",
                 "a\nb\n",
                 "",
                 {"<tab>n", "b<ret>"},
                 "a\nb\n",
                 "b\n"},
        Scenario{"n_with_empty_text_adds_nothing", "a\n", "", {"n", "<ret>"}, "a\n", kNoFile},
        // Keys that are no command pass on, or do nothing.
        Scenario{"unbound_keys_pass_on", "a\nb\n", "", {"ENQ", "Gx"}, "a\nx b\n", kNoFile},
        Scenario{
            "ctrl_letters_are_their_letters", "a\nb\n", "", {"<c-j><c-x>"}, "a\nx b\n", kNoFile}),
    Name);

TEST_F(Session, CtrlQQuits) {
  Start("a\n", "");
  ExpectQuitBy("<c-q>");
}

TEST_F(Session, AMissingTwinIsRestoredAtStart) {
  Start("a\n", "b\n");
  EXPECT_EQ(MainFile(), "a\nb\n");
  EXPECT_NE(Row(10).find("b"), std::string::npos) << term_->ScreenText();
  ExpectQuitBy("q");
}

}  // namespace
}  // namespace tvk::e2e
