// The real program beside other writers of its files: an append, an editor's rename, a real
// `sed -i`, a second tvk. Keys typed in the moment another version arrives act on the task
// the user chose and never turn into list commands; a second tvk's change and this one's
// are both kept, twins agreeing, with no conflict copy; an outside edit reaches the twin and
// brings no old text back; undo and redo merge with what came meanwhile; and no lock file is
// left anywhere.
//
// TVK_BURST_ROUNDS and TVK_TYPED_ROUNDS set how often the timed sessions run (default 3).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/e2e/session.h"
#include "tests/tasks/fault_child.h"

namespace tvk::e2e {
namespace {

using namespace std::chrono_literals;

// Terminal 80x24: the day pane's tasks are on rows 1-6, the main pane's on rows 9-22, and
// the status line is on the main pane's bottom border (row 23).
constexpr int kFirstDayRow = 1;
constexpr int kLastDayRow = 6;
constexpr int kFirstMainRow = 9;
constexpr int kLastMainRow = 22;
constexpr int kStatusRow = 23;
// The program looks at its files once a second, after 300 ms without a key.
constexpr auto kSeenWithin = 3s;
constexpr auto kTypingPace = 80ms;

// ---- what the other writers do ----

// Keys one at a time at a typist's pace, without waiting for the program in between.
void TypeAtPace(test::PtyTerminal& term, std::string_view keys) {
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) std::this_thread::sleep_for(kTypingPace);
    term.Send(keys.substr(i, 1));
  }
}

// The tasks a pane shows, each row between its side borders with the blanks around it
// dropped: "✓  four" for a completed task. The main pane's mark of a planned task is no part
// of it.
std::vector<std::string> PaneRows(const test::PtyTerminal& term, int first, int last) {
  std::vector<std::string> shown;
  for (int y = first; y <= last; ++y) {
    std::string row = term.RowText(y);
    // A row not drawn (yet) shows no task.
    if (row.empty()) continue;
    // The borders are one character of several bytes each.
    size_t begin = 1;
    while (begin < row.size() && (row[begin] & 0xC0) == 0x80) ++begin;
    size_t end = row.size();
    while (end > begin && (row[end - 1] & 0xC0) == 0x80) --end;
    if (end > begin) --end;
    row = row.substr(begin, end - begin);
    if (row.starts_with("\u2022")) row.replace(0, 3, " ");
    const size_t from = row.find_first_not_of(' ');
    if (from == std::string::npos) continue;
    shown.push_back(row.substr(from, row.find_last_not_of(' ') + 1 - from));
  }
  return shown;
}
std::vector<std::string> MainPane(const test::PtyTerminal& term) {
  return PaneRows(term, kFirstMainRow, kLastMainRow);
}
std::vector<std::string> DayPane(const test::PtyTerminal& term) {
  return PaneRows(term, kFirstDayRow, kLastDayRow);
}

// Whether the screen, as drawn so far, shows the text; waits for nothing.
bool ShownNow(test::PtyTerminal& term, std::string_view text) {
  EXPECT_TRUE(term.WaitFor([] { return true; }, "the output so far", 0ms));
  return term.Find(text).has_value();
}

// How long the keyboard is left alone before another program's change: the look comes once
// a second, so across rounds it falls on every moment around the keys that follow.
int QuietBefore(std::mt19937& random) {
  return std::uniform_int_distribution<int>(350, 1350)(random);
}

// How a list of plain tasks shows in its pane.
std::vector<std::string> AsShown(const std::string& file) {
  std::vector<std::string> shown;
  for (const std::string& line : LinesOf(file)) {
    shown.push_back(line.starts_with("x ") ? "✓  " + line.substr(2) : line);
  }
  return shown;
}

class BesideOtherWriters : public Session {
 protected:
  fs::path MainPath() const { return dir_ / "todo.txt"; }

  // An empty todo folder for the next round, the last round's program gone.
  void Fresh() {
    term_.reset();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }

  // Every copy kept for a conflict, of either list.
  std::vector<std::string> ConflictCopies() const {
    std::vector<std::string> names;
    for (const fs::path& folder : {dir_, dir_ / "exec"}) {
      if (!fs::exists(folder)) continue;
      for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".conflict-") != std::string::npos) names.push_back(name);
      }
    }
    return names;
  }

  // Waits until the main pane shows the list file (the program's look may come up to a
  // second later), then until the program has drawn all it will, and checks that it still
  // does.
  static ::testing::AssertionResult MainPaneShows(test::PtyTerminal& term,
                                                  const std::string& file) {
    const std::vector<std::string> expected = AsShown(file);
    return ShowsOnceSettled(
        term, [&] { return MainPane(term) == expected; }, "the main pane showing\n" + file);
  }
  static ::testing::AssertionResult BothPanesShow(test::PtyTerminal& term, const std::string& main,
                                                  const std::string& day) {
    const std::vector<std::string> mainRows = AsShown(main), dayRows = AsShown(day);
    return ShowsOnceSettled(
        term, [&] { return MainPane(term) == mainRows && DayPane(term) == dayRows; },
        "the panes showing\n" + main + "and\n" + day);
  }
  static ::testing::AssertionResult ShowsOnceSettled(test::PtyTerminal& term,
                                                     const std::function<bool()>& shows,
                                                     const std::string& what) {
    if (auto seen = term.WaitFor(shows, what, kSeenWithin); !seen) return seen;
    if (auto settled = term.WaitSettled(); !settled) return settled;
    if (shows()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no longer " << what << " once settled:\n"
                                         << term.ScreenText();
  }
};

// ---- keys typed just after another program's change act on the task the user chose ----

constexpr const char* kSix = "one\ntwo\nthree\nfour\nfive\nsix\n";

struct ChosenTaskCase {
  const char* name;
  std::chrono::milliseconds afterAppend;  // from the append to the first key
  const char* keys;                       // typed at a typist's pace
  const char* mainAfter;
};

void PrintTo(const ChosenTaskCase& c, std::ostream* out) {
  *out << c.name;
}

class KeysAfterAnAppend : public BesideOtherWriters,
                          public ::testing::WithParamInterface<ChosenTaskCase> {};

TEST_P(KeysAfterAnAppend, ActOnTheTaskTheUserChose) {
  const ChosenTaskCase& c = GetParam();
  const int rounds = fault_test::CountFromEnvironment("TVK_BURST_ROUNDS", 3);
  std::mt19937 random(20260301);
  int chosen = 0, otherTask = 0, copies = 0, seenFirst = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Fresh();
    Start(kSix, "");
    Keys("g");
    // A quiet keyboard lets the program's look come at any moment around the keys.
    std::this_thread::sleep_for(std::chrono::milliseconds(QuietBefore(random)));

    AppendTo(MainPath(), "seven\n");
    std::this_thread::sleep_for(c.afterAppend);
    seenFirst += ShownNow(*term_, "seven");
    TypeAtPace(*term_, c.keys);
    ASSERT_TRUE(term_->WaitSettled());

    EXPECT_TRUE(MainPaneShows(*term_, c.mainAfter)) << term_->ScreenText();
    const std::string file = MainFile();
    EXPECT_EQ(file, c.mainAfter) << term_->ScreenText();
    // The selection stayed on the fourth row: on "four", or on "five" where "four" was.
    EXPECT_EQ(SelectedRows(), std::vector<int>{kFirstMainRow + 3}) << term_->ScreenText();
    EXPECT_EQ(ConflictCopies(), std::vector<std::string>{});
    chosen += file == c.mainAfter;
    otherTask += file != c.mainAfter;
    copies += !ConflictCopies().empty();
    ExpectQuitBy("q");
    if (HasFailure()) break;
  }
  std::printf(
      "%s: %d rounds (the append shown before the first key in %d), %d acted on the chosen "
      "task, %d otherwise, %d with a conflict copy\n",
      c.name, rounds, seenFirst, chosen, otherTask, copies);
}

INSTANTIATE_TEST_SUITE_P(BesideOtherWriters, KeysAfterAnAppend,
                         ::testing::Values(ChosenTaskCase{"DeleteFourth", 50ms, "jjjD",
                                                          "one\ntwo\nthree\nfive\nsix\nseven\n"},
                                           ChosenTaskCase{
                                               "CompleteFourth", 150ms, "jjjx",
                                               "one\ntwo\nthree\nx four\nfive\nsix\nseven\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- two tvk on one folder: both changes kept, twins agree, no conflict copy ----

// Selects the main task on the row (from 0) and checks it is the task meant.
void SelectMain(test::PtyTerminal& term, int row, const std::string& task) {
  term.SendKeys("g" + std::string(size_t(row), 'j'));
  ASSERT_TRUE(term.WaitSettled());
  ASSERT_NE(term.RowText(kFirstMainRow + row).find(task), std::string::npos) << term.ScreenText();
}

struct TwoTvkRound {
  int aRow;  // A presses x on this main task, which has a twin
  const char* aTask;
  int bRow;  // B presses D on this one at the same moment
  const char* bTask;
  const char* mainAfter;
  const char* dayAfter;
};

TEST_F(BesideOtherWriters, TwoTvkKeepBothChangesAndTheTwinsAgree) {
  // The lists written, then two programs of their own on them.
  Start("x Write report\nPay rent\nBook flights\nalpha\nbravo\ncharlie\n",
        "x Write report\nPay rent\nBook flights\n");
  term_.reset();
  auto a = StartAnother();
  auto b = StartAnother();
  const TwoTvkRound rounds[] = {
      {0, "Write report", 3, "alpha", "Write report\nPay rent\nBook flights\nbravo\ncharlie\n",
       "Write report\nPay rent\nBook flights\n"},
      {1, "Pay rent", 3, "bravo", "Write report\nx Pay rent\nBook flights\ncharlie\n",
       "Write report\nx Pay rent\nBook flights\n"},
      {2, "Book flights", 3, "charlie", "Write report\nx Pay rent\nx Book flights\n",
       "Write report\nx Pay rent\nx Book flights\n"},
  };
  for (const TwoTvkRound& round : rounds) {
    SCOPED_TRACE(std::string("A: x on ") + round.aTask + ", B: D on " + round.bTask);
    SelectMain(*a, round.aRow, round.aTask);
    SelectMain(*b, round.bRow, round.bTask);
    if (HasFatalFailure()) return;
    a->Send("x");
    b->Send("D");
    ASSERT_TRUE(a->WaitSettled());
    ASSERT_TRUE(b->WaitSettled());

    // Each shows its own change and, after its look, the other's.
    EXPECT_TRUE(BothPanesShow(*a, round.mainAfter, round.dayAfter)) << a->ScreenText();
    EXPECT_TRUE(BothPanesShow(*b, round.mainAfter, round.dayAfter)) << b->ScreenText();
    EXPECT_EQ(MainFile(), round.mainAfter);
    EXPECT_EQ(DayFile(), round.dayAfter);
    EXPECT_EQ(ConflictCopies(), std::vector<std::string>{});
    if (HasFailure()) break;
  }
  for (test::PtyTerminal* term : {a.get(), b.get()}) {
    term->SendKeys("q");
    ASSERT_TRUE(term->WaitExit());
    EXPECT_TRUE(term->ExitedWith(0)) << "wait status " << term->waitStatus();
  }
  EXPECT_EQ(ConflictCopies(), std::vector<std::string>{});
}

// ---- an outside edit of a main task reaches its twin and brings no old text back ----

TEST_F(BesideOtherWriters, SedOnTheMainListReachesTheTwinAndAddsNothing) {
  Start("Cal mom\nbuy milk\n", "Cal mom\n");
  const std::string sed = "timeout 5 sed -i 's/Cal mom/Call mom/' '" + MainPath().string() + "'";
  ASSERT_EQ(std::system(sed.c_str()), 0) << sed;

  EXPECT_TRUE(BothPanesShow(*term_, "Call mom\nbuy milk\n", "Call mom\n")) << term_->ScreenText();
  EXPECT_EQ(MainFile(), "Call mom\nbuy milk\n");
  EXPECT_EQ(DayFile(), "Call mom\n");
  EXPECT_EQ(term_->Find("Cal mom"), std::nullopt) << term_->ScreenText();
  EXPECT_NE(Row(kStatusRow).find("todo.txt changed by another program: 1 task changed"),
            std::string::npos)
      << Row(kStatusRow);
  EXPECT_EQ(ConflictCopies(), std::vector<std::string>{});

  // The day task still has its twin: the next start adds nothing to todo.txt either.
  Restart();
  EXPECT_EQ(MainPane(*term_), AsShown("Call mom\nbuy milk\n")) << term_->ScreenText();
  EXPECT_EQ(MainFile(), "Call mom\nbuy milk\n");
  EXPECT_EQ(DayFile(), "Call mom\n");
}

// ---- no lock file, and the old ones gone ----

// The names created in the folders while it watches.
class CreatedNames {
 public:
  explicit CreatedNames(const std::vector<fs::path>& folders) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    for (const fs::path& folder : folders) {
      if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO);
    }
  }
  ~CreatedNames() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }

  const std::set<std::string>& Names() {
    alignas(inotify_event) char buffer[8192];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0) names_.insert(event->name);
        at += ssize_t(sizeof(inotify_event) + event->len);
      }
    }
    return names_;
  }

 private:
  int fd_ = -1;
  std::set<std::string> names_;
};

std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::string DayName() {
  auto path = tovik::getDayPath("/", std::chrono::system_clock::now());
  return path.ok() ? fs::path(*path).filename().string() : "";
}

TEST_F(BesideOtherWriters, CommandsOnBothListsLeaveNoLockFile) {
  const std::string day = DayName();
  fs::create_directories(dir_ / "exec");
  WriteFile(dir_ / ".todo.txt.tvk-lock", "");
  WriteFile(dir_ / "exec" / ("." + day + ".tvk-lock"), "");
  CreatedNames created({dir_, dir_ / "exec"});
  ASSERT_TRUE(created.ok());

  Start("call bank\nwater plants\n", "call bank\n");
  EXPECT_EQ(NamesIn(dir_), (std::set<std::string>{"exec", "todo.txt"}));
  EXPECT_EQ(NamesIn(dir_ / "exec"), std::set<std::string>{day});

  Keys("x");              // a main task with a twin: both files
  Keys("j<space>");       // a copy to the day list
  Keys("nDentist<ret>");  // a new main task
  Keys("<tab>gx");        // the day task open again, and its twin
  EXPECT_EQ(MainFile(), "call bank\nwater plants\nDentist\n");
  EXPECT_EQ(DayFile(), "call bank\nwater plants\n");
  ExpectQuitBy("q");

  EXPECT_EQ(NamesIn(dir_), (std::set<std::string>{"exec", "todo.txt"}));
  EXPECT_EQ(NamesIn(dir_ / "exec"), std::set<std::string>{day});
  ASSERT_EQ(created.Names().count("todo.txt"), 1u) << "the watch saw nothing";
  for (const std::string& name : created.Names()) {
    EXPECT_EQ(name.find("lock"), std::string::npos) << "created " << name;
  }
}

// An old lock file that an earlier version holds while saving is its own: left alone.
TEST_F(BesideOtherWriters, AnOldLockFileStillHeldStays) {
  const fs::path held = dir_ / ".todo.txt.tvk-lock";
  WriteFile(held, "");
  const int fd = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  Start("call bank\n", "");
  EXPECT_TRUE(fs::exists(held));
  ::close(fd);
}

// ---- keys typed into the prompt just after a change arrives stay text ----

// From the change to "n": around the look's 300 ms wait for a quiet keyboard.
constexpr std::chrono::milliseconds kPromptDelays[] = {50ms,  300ms, 0ms,  400ms,
                                                       150ms, 250ms, 350ms};
constexpr const char* kErrands = "call bank\nwater plants\nfile taxes\n";

TEST_F(BesideOtherWriters, TypedTextAfterAnAppendNeverRunsAsCommands) {
  const int rounds = fault_test::CountFromEnvironment("TVK_TYPED_ROUNDS", 3);
  std::mt19937 random(20260302);
  int asTyped = 0, otherwise = 0, seenFirst = 0;
  std::string delays;
  for (int round = 0; round < rounds; ++round) {
    const auto delay = kPromptDelays[size_t(round) % std::size(kPromptDelays)];
    SCOPED_TRACE("round " + std::to_string(round) + ", n " + std::to_string(delay.count()) +
                 " ms after the append");
    delays += (delays.empty() ? "" : " ") + std::to_string(delay.count());
    Fresh();
    Start(kErrands, "");
    std::this_thread::sleep_for(std::chrono::milliseconds(QuietBefore(random)));

    AppendTo(MainPath(), "pick up parcel\n");
    std::this_thread::sleep_for(delay);
    seenFirst += ShownNow(*term_, "pick up parcel");
    term_->Send("n");
    std::this_thread::sleep_for(kTypingPace);
    TypeAtPace(*term_, "Dentist\r");
    ASSERT_TRUE(term_->WaitSettled());

    // Ours and theirs were both added after the three; which came first is the save's order.
    const std::string file = MainFile();
    const std::vector<std::string> lines = LinesOf(file);
    const bool ok = lines.size() == 5 &&
                    std::equal(lines.begin(), lines.begin() + 3, LinesOf(kErrands).begin()) &&
                    std::set<std::string>(lines.begin() + 3, lines.end()) ==
                        std::set<std::string>{"Dentist", "pick up parcel"};
    EXPECT_TRUE(ok) << file << term_->ScreenText();
    EXPECT_TRUE(MainPaneShows(*term_, file)) << term_->ScreenText();
    EXPECT_EQ(ConflictCopies(), std::vector<std::string>{});
    asTyped += ok;
    otherwise += !ok;
    ExpectQuitBy("q");
    if (HasFailure()) break;
  }
  std::printf(
      "typed after an append: %d rounds (n after %s ms; the append shown before n in %d), %d "
      "added as typed, %d otherwise\n",
      rounds, delays.c_str(), seenFirst, asTyped, otherwise);
}

// ---- undo and redo a moment after an editor's save merge with it ----

struct HistoryCase {
  const char* name;
  const char* before;     // keys, each waited for
  const char* fileThen;   // the list as tvk wrote it, which the editor starts from
  const char* key;        // typed 50 ms after the editor's save
  const char* mainAfter;  // the editor's version with the key's change
  const char* notice;     // what the status line says was done
};

void PrintTo(const HistoryCase& c, std::ostream* out) {
  *out << c.name;
}

class HistoryBesideAnEditor : public BesideOtherWriters,
                              public ::testing::WithParamInterface<HistoryCase> {};

// The editor adds a task and changes another, and keeps the rest as it found it.
std::string EditorsVersion(const std::string& file) {
  std::string edited = file;
  const size_t at = edited.find("charlie\n");
  if (at != std::string::npos) edited.replace(at, 8, "call charlie\n");
  return edited + "delta\n";
}

TEST_P(HistoryBesideAnEditor, MergesWithTheEditorsSave) {
  const HistoryCase& c = GetParam();
  Start("alpha\nbravo\ncharlie\n", "");
  for (const char key : std::string_view(c.before)) Keys(std::string(1, key));
  ASSERT_EQ(MainFile(), c.fileThen);

  term_->Send("j");
  std::this_thread::sleep_for(50ms);
  RenameOver(MainPath(), EditorsVersion(MainFile()));
  std::this_thread::sleep_for(50ms);
  term_->Send(c.key);
  ASSERT_TRUE(term_->WaitSettled());

  EXPECT_TRUE(MainPaneShows(*term_, c.mainAfter)) << term_->ScreenText();
  EXPECT_EQ(MainFile(), c.mainAfter) << term_->ScreenText();
  EXPECT_NE(Row(kStatusRow).find(c.notice), std::string::npos) << Row(kStatusRow);
  EXPECT_EQ(ConflictCopies(), std::vector<std::string>{});
  // The selection is on the task taken back or made again.
  EXPECT_EQ(SelectedRows(), std::vector<int>{kFirstMainRow}) << term_->ScreenText();
}

INSTANTIATE_TEST_SUITE_P(BesideOtherWriters, HistoryBesideAnEditor,
                         ::testing::Values(HistoryCase{"Undo", "x", "x alpha\nbravo\ncharlie\n",
                                                       "u", "alpha\nbravo\ncall charlie\ndelta\n",
                                                       "undone: complete 'alpha'"},
                                           HistoryCase{"Redo", "xu", "alpha\nbravo\ncharlie\n", "r",
                                                       "x alpha\nbravo\ncall charlie\ndelta\n",
                                                       "redone: complete 'alpha'"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tvk::e2e
