// The key commands of both panes: their effect on the selection, the store and both files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/tvk/ui_fixture.h"

namespace tvk::testing {
namespace {

// A file's identity: saves replace the file, so a write shows as a new inode or mtime.
struct Stamp {
  ino_t inode = 0;
  int64_t mtime = 0;
  bool operator==(const Stamp&) const = default;
};

Stamp StampOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return {};
  return {st.st_ino, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

class CommandTest : public UiFixture {
 protected:
  Stamp MainStamp() const { return StampOf(mainPath_.string()); }
  Stamp DayStamp() const { return StampOf(dayPath_); }
};

TEST_F(CommandTest, JAndKSelectWithinBoundsAndAreAlwaysConsumed) {
  Start("a\nb\nc\n", "");
  Keys("k");
  EXPECT_EQ(MainRow(), 0);
  Keys("jjj");
  EXPECT_EQ(MainRow(), 2);
  Keys("k");
  EXPECT_EQ(MainRow(), 1);
}

TEST_F(CommandTest, MovingATaskDownAndUpWritesItsListAndFollowsIt) {
  Start("a\nb\nc\n", "b\n");
  Stamp day = DayStamp();
  Keys("J");
  EXPECT_EQ(MainFile(), "b\na\nc\n");
  EXPECT_EQ(MainRow(), 1);
  Keys("J");
  EXPECT_EQ(MainFile(), "b\nc\na\n");
  EXPECT_EQ(MainRow(), 2);
  Keys("J");  // last row: nothing
  EXPECT_EQ(MainFile(), "b\nc\na\n");
  EXPECT_EQ(MainRow(), 2);
  Keys("KK");
  EXPECT_EQ(MainFile(), "a\nb\nc\n");
  EXPECT_EQ(MainRow(), 0);
  Stamp main = MainStamp();
  Keys("K");  // first row: nothing written, the selection stays
  EXPECT_EQ(MainStamp(), main);
  EXPECT_EQ(DayStamp(), day);
  EXPECT_EQ(MainRow(), 0);
  EXPECT_NE(Row(11).find("a"), std::string::npos);
}

TEST_F(CommandTest, MovingInTheDayPaneWritesOnlyTheDayList) {
  Start("a\nb\n", "a\nb\n");
  Stamp main = MainStamp();
  Keys("<tab>J");
  EXPECT_EQ(DayFile(), "b\na\n");
  EXPECT_EQ(MainStamp(), main);
  EXPECT_EQ(DayRow(), 1);
}

struct PriorityCase {
  std::string before;  // the main file
  std::string keys;
  std::vector<std::string> files;  // the main file after each key
};

class PriorityTest : public CommandTest, public ::testing::WithParamInterface<PriorityCase> {};

TEST_P(PriorityTest, PlusAndMinusStepThroughTheLetters) {
  const PriorityCase& c = GetParam();
  Start(c.before, "");
  for (size_t i = 0; i < c.keys.size(); ++i) {
    Stamp before = MainStamp();
    Keys(c.keys.substr(i, 1));
    EXPECT_EQ(MainFile(), c.files[i]) << "after key " << i;
    // A press that leaves the letter as it was writes nothing.
    const std::string& previous = i == 0 ? c.before : c.files[i - 1];
    EXPECT_EQ(MainStamp() != before, c.files[i] != previous) << "after key " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cycles, PriorityTest,
    ::testing::Values(PriorityCase{"task\n", "++", {"(H) task\n", "(G) task\n"}},
                      PriorityCase{"task\n", "-", {"task\n"}},  // - never gives a priority
                      PriorityCase{"(A) task\n", "+", {"(A) task\n"}},
                      PriorityCase{"(A) task\n",
                                   "--------",
                                   {"(B) task\n", "(C) task\n", "(D) task\n", "(E) task\n",
                                    "(F) task\n", "(G) task\n", "(H) task\n", "task\n"}},
                      PriorityCase{"task\n", "+-", {"(H) task\n", "task\n"}},
                      // A later letter, as another program may write, goes at once.
                      PriorityCase{"(K) task\n", "-", {"task\n"}},
                      PriorityCase{"(K) task\n", "+", {"(J) task\n"}},
                      // The rest of the line stays as written.
                      PriorityCase{"(G) 2026-01-02 call  Bo due:2027-01-03 @home\n",
                                   "--",
                                   {"(H) 2026-01-02 call  Bo due:2027-01-03 @home\n",
                                    "2026-01-02 call  Bo due:2027-01-03 @home\n"}}));

TEST_F(CommandTest, ToggleOnATaskWithATwinWritesBothFiles) {
  Start("other\nshared\n", "shared\n");
  Keys("jx");
  EXPECT_EQ(MainFile(), "other\nx shared\n");
  EXPECT_EQ(DayFile(), "x shared\n");
  EXPECT_TRUE(todos_->List(tovik::Side::Day)[0]->Completed);
  Keys("x");
  EXPECT_EQ(MainFile(), "other\nshared\n");
  EXPECT_EQ(DayFile(), "shared\n");
}

TEST_F(CommandTest, ToggleCarriesOnlyTheCompletionToTheTwin) {
  Start("(B) shared @home due:2027-01-01\n", "(D) shared\n");
  Keys("<tab>x");
  EXPECT_EQ(DayFile(), "x (D) shared\n");
  EXPECT_EQ(MainFile(), "x (B) shared @home due:2027-01-01\n");
}

TEST_F(CommandTest, EditorsDismissedChangeNothingAndConfirmedGiveTheTwinTheField) {
  Start("call @a +p due:2027-01-01\n", "call @b\n");
  Stamp main = MainStamp(), day = DayStamp();
  for (std::string_view keys : {"c<esc>", "p<esc>", "d<esc>"}) {
    Keys(keys);
    EXPECT_EQ(MainStamp(), main) << keys;
    EXPECT_EQ(DayStamp(), day) << keys;
  }
  // Confirmed as it stands, the field goes to the twin, whose own was another.
  Keys("c<ret>");
  EXPECT_EQ(MainStamp(), main);
  EXPECT_EQ(DayFile(), "call @a\n");
  Keys("d<ret>");
  EXPECT_EQ(DayFile(), "call @a due:2027-01-01\n");
  EXPECT_EQ(MainFile(), "call @a +p due:2027-01-01\n");
}

TEST_F(CommandTest, EditChangesTheTaskAndItsTwinAndEscapeChangesNothing) {
  Start("(A) old text @ctx\nother\n", "(A) old text\n");
  Keys("e");
  EXPECT_NE(Row(14).find("old text"), std::string::npos);
  Keys("<esc>");
  EXPECT_EQ(MainFile(), "(A) old text @ctx\nother\n");
  Keys("<ret>");
  // The field holds the line after the front, markers included: clear it and type anew.
  for (int i = 0; i < 13; ++i) Keys("<backspace>");
  Type("new text @ctx");
  Keys("<ret>");
  EXPECT_EQ(MainFile(), "(A) new text @ctx\nother\n");
  EXPECT_EQ(DayFile(), "(A) new text\n");
  EXPECT_TRUE(MainFocused());
}

TEST_F(CommandTest, EditConfirmedUnchangedWritesNothing) {
  Start("same\n", "");
  Stamp main = MainStamp();
  Keys("e<ret>");
  EXPECT_EQ(MainStamp(), main);
}

TEST_F(CommandTest, SpaceCopiesTheMainSelectionAndWalksDown) {
  Start("(B) one\ntwo\nx three\n", "");
  Keys("<tab> ");  // from the day pane: copies the main pane's task
  EXPECT_EQ(DayFile(), "(B) one\n");
  EXPECT_EQ(MainRow(), 1);
  Keys("  ");
  EXPECT_EQ(DayFile(), "(B) one\ntwo\nx three\n");
  EXPECT_EQ(MainRow(), 2);  // the last row: the selection stays
  EXPECT_EQ(MainFile(), "(B) one\ntwo\nx three\n");
  // Again on the last row: the task is there already, nothing is written.
  Stamp day = DayStamp();
  Keys(" ");
  EXPECT_EQ(DayStamp(), day);
  EXPECT_EQ(MainRow(), 2);
  EXPECT_NE(Row(3).find("three"), std::string::npos);
}

TEST_F(CommandTest, SpaceOnATaskAlreadyOnTheDayListOnlyMovesDown) {
  Start("one\ntwo\n", "one\n");
  Stamp day = DayStamp();
  Keys(" ");
  EXPECT_EQ(DayStamp(), day);
  EXPECT_EQ(MainRow(), 1);
}

TEST_F(CommandTest, DeleteFromTheDayPaneLeavesTheMainList) {
  for (std::string_view key : {"D", "<del>"}) {
    Start("a\nb\n", "a\nb\n");
    Stamp main = MainStamp();
    Keys("<tab>");
    Keys(key);
    EXPECT_EQ(DayFile(), "b\n") << key;
    EXPECT_EQ(MainStamp(), main) << key;
    TearDown();
  }
}

TEST_F(CommandTest, DeleteFromTheMainPaneRemovesTheTwinToo) {
  for (std::string_view key : {"D", "<del>"}) {
    Start("a\nb\n", "b\na\n");
    Keys(key);
    EXPECT_EQ(MainFile(), "b\n") << key;
    EXPECT_EQ(DayFile(), "b\n") << key;
    EXPECT_EQ(Row(1).find("a "), std::string::npos) << key;
    EXPECT_EQ(Row(2).find(" a"), std::string::npos) << key;
    TearDown();
  }
}

TEST_F(CommandTest, AfterDeletingTheLastRowRowCommandsWaitForASelection) {
  Start("a\nb\n", "");
  Keys("jD");
  EXPECT_EQ(MainFile(), "a\n");
  EXPECT_EQ(MainRow(), 1);
  Stamp main = MainStamp();
  Keys("<ret>eDJK+-xcpd ");
  EXPECT_EQ(MainStamp(), main);
  EXPECT_FALSE(ui_->pages().HasPage("prompt"));
  EXPECT_FALSE(DayFileExists());
  // No row is highlighted until k selects the new last row.
  EXPECT_EQ(CellAt(5, 11).style.bg, tui::Color::Default());
  Keys("k");
  EXPECT_EQ(MainRow(), 0);
  EXPECT_EQ(CellAt(5, 11).style.bg, tui::Color::Rgb(0xD3, 0xD3, 0xD3));
}

TEST_F(CommandTest, NewTaskOnEachPane) {
  Start("old\n", "");
  Keys("n");
  Type("fresh");
  Keys("<ret>");
  EXPECT_EQ(MainFile(), "old\nfresh\n");
  EXPECT_FALSE(DayFileExists());
  EXPECT_EQ(MainRow(), 1);

  // From the day pane the new task and its twin are both selected.
  Keys("<tab>n");
  Type("both");
  Keys("<ret>");
  EXPECT_EQ(MainFile(), "old\nfresh\nboth\n");
  EXPECT_EQ(DayFile(), "both\n");
  EXPECT_TRUE(DayFocused());
  EXPECT_EQ(DayRow(), 0);
  EXPECT_EQ(MainRow(), 2);

  // A text already on the main list adds only the day task, linked to it.
  Keys("n");
  Type("old");
  Keys("<ret>");
  EXPECT_EQ(MainFile(), "old\nfresh\nboth\n");
  EXPECT_EQ(DayFile(), "both\nold\n");
  EXPECT_EQ(todos_->Links(tovik::Side::Day).at(todos_->List(tovik::Side::Day)[1]->ID),
            todos_->List(tovik::Side::Main)[0]->ID);
  // The main task that stands in for it is the one selected.
  EXPECT_EQ(DayRow(), 1);
  EXPECT_EQ(MainRow(), 0);
}

TEST_F(CommandTest, NewTaskAtTheEndOfALongListIsSelectedAndShown) {
  std::string many;
  for (int i = 1; i <= 1000; ++i) many += "task " + std::to_string(i) + "\n";
  // From the day pane the new task is planned: the main pane marks it.
  for (const auto& [keys, row] : {std::pair{"n", "   the new one  "},
                                  std::pair{"<tab>n", "\u2022    the new o"}}) {
    Start(many, "");
    Keys(keys);
    Type("the new one");
    Keys("<ret>");
    EXPECT_EQ(MainRow(), 1000) << keys;
    // The main pane's last row, drawn selected.
    EXPECT_EQ(Row(28).substr(3, 16), row) << keys;
    EXPECT_EQ(CellAt(5, 28).style.bg, tui::Color::Rgb(0xD3, 0xD3, 0xD3)) << keys;
    TearDown();
  }
}

TEST_F(CommandTest, NewTaskWithAnEmptyTextOrEscapeAddsNothing) {
  Start("", "");
  Keys("n<ret>");
  Keys("n");
  Type("dropped");
  Keys("<esc>");
  EXPECT_FALSE(MainFileExists());
  EXPECT_TRUE(todos_->List(tovik::Side::Main).empty());
}

TEST_F(CommandTest, UnboundKeysDoNothing) {
  Start("a\nb\nc\n", "");
  Keys("ENQ/<esc>");
  EXPECT_EQ(MainRow(), 0);
  EXPECT_FALSE(ui_->app().stopped());
  Keys("G");  // the motions come from the table too
  EXPECT_EQ(MainRow(), 2);
  Keys("g");
  EXPECT_EQ(MainRow(), 0);
}

// A letter with Ctrl or Alt is another key: none of these is bound.
TEST_F(CommandTest, CtrlAndAltLettersAreNotTheirLetters) {
  Start("a\nb\n", "b\n");
  Keys("<c-j><c-n><c-g><a-G><a-j><c-f>");
  EXPECT_EQ(MainRow(), 1);  // Ctrl-F pages down: the last row
  Keys("<c-k><a-k><a-g><c-b>");
  EXPECT_EQ(MainRow(), 0);
  Keys("<c-x><a-x><c-d><a-D><a-d><c-space><c-u><a-u>");
  EXPECT_EQ(MainFile(), "a\nb\n");
  EXPECT_EQ(DayFile(), "b\n");
  Keys("<c-e><a-c><c-p><c-n><a-/><c-h><a-h>");
  EXPECT_FALSE(ui_->pages().HasPage("prompt"));
  EXPECT_FALSE(ui_->help().visible());
  Keys("<c-q><a-q>");
  EXPECT_FALSE(ui_->app().stopped());
  Keys("x");
  EXPECT_EQ(MainFile(), "x a\nb\n");
  Keys("<c-r>u<c-r>");  // Ctrl-R is bound: redo
  EXPECT_EQ(MainFile(), "x a\nb\n");
}

TEST_F(CommandTest, QuitStopsTheLoop) {
  Start("a\n", "");
  Keys("q");
  EXPECT_TRUE(ui_->app().stopped());
}

TEST_F(CommandTest, CommentsAndUntouchedLinesSurviveCommands) {
  Start("# Groceries\nbuy milk\n\nmeet 10:30 Bob\nk:1 k:2 thing\n", "");
  Keys("jjx");
  // The completed line keeps its words as written.
  EXPECT_EQ(MainFile(), "# Groceries\nbuy milk\n\nmeet 10:30 Bob\nx k:1 k:2 thing\n");
}

}  // namespace
}  // namespace tvk::testing
