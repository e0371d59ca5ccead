// The editing commands on lists like real ones: tags in the middle of the sentence, contexts
// before the projects or after them, CR LF line ends, twins whose words differ. Each session
// gives the lists before, the keys, and after them both files' bytes and the whole screen:
// e, c, p and d change only the words the user changed, and every other byte of the line
// stays where it was. Terminal 60x12: the day pane has rows 1-2 for tasks, the main pane
// rows 5-10.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/session.h"

namespace tvk::e2e {
namespace {

// Every expected row has to come out exactly this wide: two border cells and 58 between them. A
// date placeholder may take another width in the table than on screen. For example, {in 3 days} is
// 11 characters and a date such as 2027-01-05 is 10, so that row reads one cell longer here than
// its neighbours and still fills 60 cells once the date is in.
constexpr int kCols = 60;
// The day pane takes rows 0-3 and the main pane rows 4-11, borders included, so each screen in the
// table lists 4 + 8 = 12 strings. Another height would move the panes and make every screen list
// below wrong.
constexpr int kRows = 12;
// Stands for a file that does not exist, so that a missing list and an empty one compare as
// different: an empty file reads as "", a missing one as this text. It has no braces, the form the
// date placeholders take, so it can go through WithDates like any other expected text.
constexpr const char* kNoFile = "<no file>";

// One row of the table: the starting files, the keys, and what must be there afterwards. The
// entries are filled by position, and several neighbouring fields have the same type, so swapping
// main with day, or adding a field in the middle, can compile and still test the wrong thing. The
// pointers refer to string literals, which live as long as the program, so copies of a session
// made by GoogleTest stay valid.
struct EditSession {
  // Also becomes the end of the test's name, as in
  // Sessions/WordEdits.Run/e_removes_a_tag_and_keeps_every_other_word. It must therefore be unique
  // in the table and hold only letters, digits and underscores, or GoogleTest stops at the start.
  const char* name;
  // The exact bytes, line ends included. A session about CR LF writes \r\n here and expects the
  // same \r\n in mainAfter, so a command that rewrites the line end fails the test.
  const char* main;  // "" writes no file
  // A task here that matches one in main is its twin, and the main pane then marks that task with
  // •. The twin may hold its words in another order: "call mom @phone +family" and "x call @phone
  // mom" are such a pair, and a change of mom to dad must reach both while each keeps its own
  // order.
  const char* day;
  // A command that opens a prompt stands in a step of its own, so the prompt is on screen before
  // its text is sent. Editing starts at the end of the prompt's text: in the first session seven
  // backspaces remove " ref:42", the blank included, so the line ends right after +family. To
  // reach a word further left, the third session goes <home>, takes five steps right past "call ",
  // deletes the three letters of mom and types dad.
  std::vector<const char*> steps;  // each sent at once, then the screen settles
  // May hold placeholders such as {tomorrow}, since a due date typed in words depends on the day
  // the test runs. Dates that were already in the file are written out, because they must come
  // back unchanged.
  const char* mainAfter;
  // Use kNoFile, not "", when day is empty: the edit must not create a day list, and "" would ask
  // for a file that exists with nothing in it.
  const char* dayAfter;
  // Rows run from top to bottom, borders included. They check what the bytes cannot: that contexts
  // and projects move to the right-hand column without their signs, that the • marks a twin, and
  // that the main pane has its double border, and so the focus, again after the prompt.
  std::vector<const char*> screen;  // every row
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EditSession and keep this signature. Without it a failure would describe the parameter as a dump
// of the struct's bytes, mostly pointers, instead of the session's name.
void PrintTo(const EditSession& s, std::ostream* out) {
  *out << s.name;
}


// Session is the fixture that runs the program; WithParamInterface adds GetParam and is not a test
// class itself. GoogleTest builds a new fixture object for each session, so no list, screen or key
// press carries over from one to the next.
class WordEdits : public Session, public ::testing::WithParamInterface<EditSession> {};

// The checks are EXPECTs, so a wrong file does not hide a wrong screen: one run reports both
// files, the screen and the exit.
TEST_P(WordEdits, Run) {
  const EditSession& s = GetParam();
  // The files must be in place before the program starts, as it is these it shows and edits. The
  // first task of the main list is the current one, so the first command acts on it; a session
  // that wants the second task sends j first.
  Start(s.main, s.day, kCols, kRows);
  // One call for each step, in order, because a later step relies on the state the earlier one
  // left. In {"x", "j++"} the x first reopens the done task, dropping "x 2026-01-01 " and keeping
  // the second date; then j goes down one task and the two pluses raise (C) to (B) to (A).
  for (const char* step : s.steps) Keys(step);
  // Read while the program still runs, so the change must have been saved by the command itself
  // and not on quitting. Testing for the file first turns a missing list into a readable mismatch.
  EXPECT_EQ(MainExists() ? MainFile() : kNoFile, WithDates(s.mainAfter));
  // Where there is a twin, this shows that the one command changed both files. In the sessions
  // without a day list it shows that none was made.
  EXPECT_EQ(DayExists() ? DayFile() : kNoFile, WithDates(s.dayAfter));
  // The rows go over as they stand in the table, with placeholders such as {today, short} still in
  // them; WithDates is called here for the files alone.
  ExpectScreen({s.screen.begin(), s.screen.end()});
  // Comes last because it ends the program whose screen was just compared. It also needs the
  // prompt to be closed: an open one would take the q as text.
  ExpectQuitBy("q");
}

// Each entry runs as a test of its own and can be picked by name with --gtest_filter. To add one,
// give all seven fields in order and all 12 screen rows, and put words around the edited one that
// must survive: a tag in mid-sentence, a double blank or a CR LF shows at once whether a command
// rebuilt the line instead of changing its part. The lambda copies the name into a std::string,
// the type GoogleTest expects from a name generator.
INSTANTIATE_TEST_SUITE_P(
    Sessions, WordEdits,
    ::testing::Values(
        // e holds everything after the front: a tag is removed like any word, on the twin too.
        EditSession{"e_removes_a_tag_and_keeps_every_other_word",
                    "(A) 2026-01-02 call mom @phone rec:1w +family ref:42\n",
                    "(A) 2026-01-02 call mom @phone rec:1w +family ref:42\n",
                    {"e",
                     "<backspace><backspace><backspace><backspace><backspace><backspace>"
                     "<backspace><ret>"},
                    "(A) 2026-01-02 call mom @phone rec:1w +family\n",
                    "(A) 2026-01-02 call mom @phone rec:1w +family\n",
                    {
                        "┌ Day List · {today, short} ───────────────────────────────┐",
                        "│  A call mom                                  phone family│",
                        "│                                                          │",
                        "└──────────────────────────────────────────────────────────┘",
                        "╔ Main List ═══════════════════════════════════════════════╗",
                        "║•   A call mom                                phone family║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "╚══════════════════════════════════════════════════════════╝",
                    }},
        // A typed due: in words is written as its date; the second replaces the first where
        // it stood.
        EditSession{"e_writes_a_due_word_as_its_date_in_place",
                    "pay due:2026-01-01 rent @home\n",
                    "",
                    {"e", " due:tomorrow<ret>"},
                    "pay due:{tomorrow} rent @home\n",
                    kNoFile,
                    {
                        "┌ Day List · {today, short} ───────────────────────────────┐",
                        "│                                                          │",
                        "│                                                          │",
                        "└──────────────────────────────────────────────────────────┘",
                        "╔ Main List ═══════════════════════════════════════════════╗",
                        "║   pay rent                               home  {tomorrow}║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "╚══════════════════════════════════════════════════════════╝",
                    }},
        // The twin reads otherwise after its front: it takes the new word in its own order.
        EditSession{"e_gives_a_twin_with_other_words_only_the_change",
                    "call mom @phone +family\n",
                    "x call @phone mom\n",
                    {"e", "<home><right><right><right><right><right><del><del><del>dad<ret>"},
                    "call dad @phone +family\n",
                    "x call @phone dad\n",
                    {
                        "┌ Day List · {today, short} ───────────────────────────────┐",
                        "│✓  call dad                                         phone │",
                        "│                                                          │",
                        "└──────────────────────────────────────────────────────────┘",
                        "╔ Main List ═══════════════════════════════════════════════╗",
                        "║•    call dad                                 phone family║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "╚══════════════════════════════════════════════════════════╝",
                    }},
        EditSession{"n_writes_a_due_word_as_its_date",
                    "first\n",
                    "",
                    {"n", "call mom due:+3 @phone<ret>"},
                    "first\ncall mom due:{in 3 days} @phone\n",
                    kNoFile,
                    {
                        "┌ Day List · {today, short} ───────────────────────────────┐",
                        "│                                                          │",
                        "│                                                          │",
                        "└──────────────────────────────────────────────────────────┘",
                        "╔ Main List ═══════════════════════════════════════════════╗",
                        "║   first                                                  ║",
                        "║   call mom                              phone  {in 3 days}║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "╚══════════════════════════════════════════════════════════╝",
                    }},
        // c reads the words as the table shows them; they go where the first context stood.
        EditSession{"c_reads_commas_and_keeps_the_sentence",
                    "buy milk @errands at the store @home +shop due:2027-01-05\n",
                    "buy milk at the store +shop @errands\n",
                    {"c",
                     "<backspace><backspace><backspace><backspace><backspace><backspace>"
                     "<backspace><backspace><backspace><backspace><backspace><backspace>"
                     "<backspace><backspace>home, work<ret>"},
                    "buy milk @home @work at the store +shop due:2027-01-05\n",
                    "buy milk at the store +shop @home @work\n",
                    {
                        "┌ Day List · {today, short} ───────────────────────────────┐",
                        "│   buy milk at the store                   home, work shop│",
                        "│                                                          │",
                        "└──────────────────────────────────────────────────────────┘",
                        "╔ Main List ═══════════════════════════════════════════════╗",
                        "║•    buy milk at the store      home, work shop 2027-01-05║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "╚══════════════════════════════════════════════════════════╝",
                    }},
        EditSession{"p_adds_the_first_project_at_the_end",
                    "(B) plan trip @home due:2027-01-05 ref:7\n",
                    "",
                    {"p", "garden<ret>"},
                    "(B) plan trip @home due:2027-01-05 ref:7 +garden\n",
                    kNoFile,
                    {
                        "┌ Day List · {today, short} ───────────────────────────────┐",
                        "│                                                          │",
                        "│                                                          │",
                        "└──────────────────────────────────────────────────────────┘",
                        "╔ Main List ═══════════════════════════════════════════════╗",
                        "║  B plan trip                       home garden 2027-01-05║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "╚══════════════════════════════════════════════════════════╝",
                    }},
        EditSession{"d_replaces_the_due_word_in_place",
                    "pay due:2026-01-01 rent @home\r\nnext\r\n",
                    "",
                    {"d", "tomorrow<ret>"},
                    "pay due:{tomorrow} rent @home\r\nnext\r\n",
                    kNoFile,
                    {
                        "┌ Day List · {today, short} ───────────────────────────────┐",
                        "│                                                          │",
                        "│                                                          │",
                        "└──────────────────────────────────────────────────────────┘",
                        "╔ Main List ═══════════════════════════════════════════════╗",
                        "║   pay rent                               home  {tomorrow}║",
                        "║   next                                                   ║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "╚══════════════════════════════════════════════════════════╝",
                    }},
        EditSession{"d_empty_removes_a_due_word_that_holds_no_date",
                    "pay due:soon rent t:2027-01-03\n",
                    "",
                    {"d", "<ret>"},
                    "pay rent t:2027-01-03\n",
                    kNoFile,
                    {
                        "┌ Day List · {today, short} ───────────────────────────────┐",
                        "│                                                          │",
                        "│                                                          │",
                        "└──────────────────────────────────────────────────────────┘",
                        "╔ Main List ═══════════════════════════════════════════════╗",
                        "║   pay rent                                               ║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "╚══════════════════════════════════════════════════════════╝",
                    }},
        // The front keys change the front only, whatever the blanks and line ends.
        EditSession{"x_and_plus_keep_the_rest_of_the_line",
                    "x 2026-01-01 2025-12-30 note @a  two  spaces +p\r\n(C) other t:1 words\r\n",
                    "",
                    {"x", "j++"},
                    "2025-12-30 note @a  two  spaces +p\r\n(A) other t:1 words\r\n",
                    kNoFile,
                    {
                        "┌ Day List · {today, short} ───────────────────────────────┐",
                        "│                                                          │",
                        "│                                                          │",
                        "└──────────────────────────────────────────────────────────┘",
                        "╔ Main List ═══════════════════════════════════════════════╗",
                        "║    note  two  spaces                                  a p║",
                        "║  A other words                                           ║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "║                                                          ║",
                        "╚══════════════════════════════════════════════════════════╝",
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tvk::e2e
