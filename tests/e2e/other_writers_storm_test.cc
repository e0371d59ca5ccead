// Other writers at work while the real program's keys are pressed: two tvk on one todo folder
// doing random commands on tasks of their own, two tvk changing one task at the same moment,
// and a sync tool renaming versions over todo.txt in a tight loop while keys are typed.
// Nothing anyone wrote is lost: each change is in the lists or, where two changed one task
// each in their own way, in a conflict copy beside them; twins agree; and each screen comes
// to show the files.
//
// TVK_TWO_TVK_ROUNDS, TVK_SAME_TASK_ROUNDS and TVK_SYNC_STORM_ROUNDS set the rounds
// (scripts/faults runs 1000 of each).
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tasks/line_format.h"
#include "tests/e2e/session.h"
#include "tests/tasks/fault_child.h"

namespace tvk::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kDefaultTwoTvkRounds = 10;
constexpr int kDefaultSameTaskRounds = 10;
constexpr int kDefaultSyncStormRounds = 50;

// The program looks at its files about once a second, after 300 ms without a key.
constexpr milliseconds kShowsFilesWithin{6000};
// Selecting a task is tried again when another program's version moved the rows meanwhile.
constexpr int kSelectTries = 8;

enum class Pane { Day, Main };

const char* PaneName(Pane pane) {
  return pane == Pane::Day ? "day" : "main";
}

// ---- the files ----

std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The lines of `of` that `minus` lacks (as multisets).
std::vector<std::string> Missing(const std::vector<std::string>& of,
                                 const std::vector<std::string>& minus) {
  std::multiset<std::string> left(minus.begin(), minus.end());
  std::vector<std::string> missing;
  for (const std::string& line : of) {
    auto at = left.find(line);
    if (at == left.end()) {
      missing.push_back(line);
    } else {
      left.erase(at);
    }
  }
  return missing;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text.empty() ? "  (none)\n" : text;
}

// The front and description of a line with no dates or markers, as the program writes it.
std::string TaskLine(bool completed, char priority, const std::string& description) {
  std::string line = completed ? "x " : "";
  if (priority != 0) line += std::string("(") + priority + ") ";
  return line + description;
}

std::string Description(const std::string& line) {
  return tasks::DecodeTaskLine(line).Todo;
}

// The first word of a line's description: the name the tests give each task.
std::string NameOf(const std::string& line) {
  const std::string description = Description(line);
  return description.substr(0, description.find(' '));
}

// + and - as the program has them (0 is none): + from none to H and up to A, where it stops;
// - down to H, then to none, where it stops.
char Raised(char priority) {
  if (priority == 0) return 'H';
  return priority > 'A' ? char(priority - 1) : priority;
}
char Lowered(char priority) {
  if (priority == 0 || priority >= 'H') return 0;
  return char(priority + 1);
}

// ---- the screen ----

std::vector<std::string> Words(std::string text) {
  // The main pane's mark of a planned task is no word of the task.
  for (const std::string border : {"║", "│", "\u2022"}) {
    for (size_t at; (at = text.find(border)) != std::string::npos;) {
      text.replace(at, border.size(), " ");
    }
  }
  std::vector<std::string> words;
  for (size_t at = text.find_first_not_of(' '); at != std::string::npos;) {
    const size_t end = std::min(text.find(' ', at), text.size());
    words.push_back(text.substr(at, end - at));
    at = text.find_first_not_of(' ', end);
  }
  return words;
}

// The words a pane's row shows for a line: the tick, the priority, the description.
std::vector<std::string> ShownWords(const std::string& line) {
  const tasks::TodoTask task = tasks::DecodeTaskLine(line);
  std::vector<std::string> words;
  if (task.Completed) words.push_back("✓");
  if (!task.Priority.empty()) words.push_back(task.Priority.str());
  for (const std::string& word : Words(task.Todo)) words.push_back(word);
  return words;
}

struct Rows {
  int first = 0;
  int last = -1;  // inclusive
};

// Where each pane's task rows are: the day pane from row 1 to above its bottom border, the
// main pane below its title to above the status line's border. Nothing while an overlay
// hides the titles.
struct Layout {
  Rows day, main;
  bool dayFocused = false;

  const Rows& rows(Pane pane) const { return pane == Pane::Day ? day : main; }
};

std::optional<Layout> LayoutOf(const test::PtyTerminal& term) {
  for (int y = 2; y < term.rows(); ++y) {
    const std::string row = term.RowText(y);
    if (row.find(" Main List ") == std::string::npos) continue;
    Layout layout;
    layout.day = {1, y - 2};
    layout.main = {y + 1, term.rows() - 2};
    layout.dayFocused = term.RowText(0).starts_with("╔");
    return layout;
  }
  return std::nullopt;
}

// The row drawn selected in the rows, or -1.
int SelectedRow(const test::PtyTerminal& term, const Rows& rows) {
  for (int y = rows.first; y <= rows.last; ++y) {
    bool all = true;
    for (int x = 1; x <= term.cols() - 2 && all; ++x) all = DrawnSelected(term.Cell(x, y));
    if (all) return y;
  }
  return -1;
}

bool RowNamed(const test::PtyTerminal& term, int y, const std::string& name) {
  const std::vector<std::string> words = Words(term.RowText(y));
  return std::find(words.begin(), words.end(), name) != words.end();
}

// The pane shows the lines in order, one a row, and nothing below them.
bool PaneShows(const test::PtyTerminal& term, const Rows& rows,
               const std::vector<std::string>& lines) {
  if (int(lines.size()) > rows.last - rows.first + 1) return false;
  for (int y = rows.first; y <= rows.last; ++y) {
    const size_t i = size_t(y - rows.first);
    const std::vector<std::string> expected =
        i < lines.size() ? ShownWords(lines[i]) : std::vector<std::string>{};
    if (Words(term.RowText(y)) != expected) return false;
  }
  return true;
}

// Lets time pass while the programs' output is read, so that none of them waits on a full
// terminal.
void Pause(const std::vector<test::PtyTerminal*>& terms, milliseconds length) {
  const auto end = Clock::now() + length;
  do {
    for (test::PtyTerminal* term : terms) {
      const auto slice = std::min(end, Clock::now() + milliseconds(10));
      (void)term->WaitFor([&] { return Clock::now() >= slice; }, "a pause", milliseconds(1000));
    }
  } while (Clock::now() < end);
}

// Gives the pane the focus.
::testing::AssertionResult Focus(test::PtyTerminal& term, Pane pane) {
  if (::testing::AssertionResult settled = term.WaitSettled(); !settled) return settled;
  const std::optional<Layout> layout = LayoutOf(term);
  if (!layout) return ::testing::AssertionFailure() << "no panes on screen\n" << term.ScreenText();
  if (layout->dayFocused != (pane == Pane::Day)) {
    term.SendKeys("<tab>");
    return term.WaitSettled();
  }
  return ::testing::AssertionSuccess();
}

// Puts the pane's selection on the task whose description starts with the name: finds its
// row, goes there from the first or the last row, and sees the selected row show it.
// Another program's version taken meanwhile may have moved the rows: then again. Counts
// the tries that missed in `missed`.
::testing::AssertionResult SelectTask(test::PtyTerminal& term, Pane pane, const std::string& name,
                                      int& missed) {
  for (int attempt = 0; attempt < kSelectTries; ++attempt) {
    if (::testing::AssertionResult focused = Focus(term, pane); !focused) return focused;
    const std::optional<Layout> layout = LayoutOf(term);
    if (!layout) continue;
    const Rows& rows = layout->rows(pane);
    int at = -1, count = 0;
    for (int y = rows.first; y <= rows.last; ++y) {
      if (Words(term.RowText(y)).empty()) break;
      ++count;
      if (RowNamed(term, y, name)) at = y;
    }
    if (at < 0) {
      return ::testing::AssertionFailure()
             << name << " is not on the " << PaneName(pane) << " pane\n"
             << term.ScreenText();
    }
    const int index = at - rows.first;
    term.SendKeys(index <= count / 2 ? "g" + std::string(size_t(index), 'j')
                                     : "G" + std::string(size_t(count - 1 - index), 'k'));
    if (::testing::AssertionResult settled = term.WaitSettled(); !settled) return settled;
    const std::optional<Layout> now = LayoutOf(term);
    if (now && now->dayFocused == (pane == Pane::Day)) {
      const int selected = SelectedRow(term, now->rows(pane));
      if (selected >= 0 && RowNamed(term, selected, name)) return ::testing::AssertionSuccess();
    }
    ++missed;
  }
  return ::testing::AssertionFailure()
         << "could not select " << name << " on the " << PaneName(pane) << " pane\n"
         << term.ScreenText();
}

class OtherWritersStorm : public Session {
 protected:
  // Writes the lists; the day list is the one of today.
  void Seed(const std::string& mainList, const std::string& dayList) {
    fs::create_directories(dir_ / "exec");
    auto path = tovik::getDayPath(dir_.string(), std::chrono::system_clock::now());
    ASSERT_TRUE(path.ok()) << path.error().message;
    dayPath_ = *path;
    WriteFile(dir_ / "todo.txt", mainList);
    if (!dayList.empty()) WriteFile(dayPath_, dayList);
  }

  std::vector<std::string> MainLines() const { return LinesOf(MainFile()); }
  std::vector<std::string> DayLines() const {
    return DayExists() ? LinesOf(DayFile()) : std::vector<std::string>{};
  }

  // The conflict copies beside a list: for the main list todo.txt.conflict-..., for the day
  // list YYYYMMDD.txt.conflict-... in exec/.
  std::set<fs::path> Copies(Pane pane) const {
    const fs::path list = pane == Pane::Main ? dir_ / "todo.txt" : fs::path(dayPath_);
    const std::string prefix = list.filename().string() + ".conflict-";
    std::set<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(list.parent_path())) {
      if (entry.path().filename().string().starts_with(prefix)) copies.insert(entry.path());
    }
    return copies;
  }

  // Both panes show the files as they are now.
  bool ShowsFiles(const test::PtyTerminal& term) const {
    const std::optional<Layout> layout = LayoutOf(term);
    return layout && PaneShows(term, layout->main, MainLines()) &&
           PaneShows(term, layout->day, DayLines());
  }

  ::testing::AssertionResult WaitShowsFiles(test::PtyTerminal& term) const {
    ::testing::AssertionResult shown =
        term.WaitFor([&] { return ShowsFiles(term); }, "the files on screen", kShowsFilesWithin);
    if (!shown) {
      return shown << "\n--- todo.txt\n"
                   << MainFile() << "--- day list\n"
                   << (DayExists() ? DayFile() : "") << "--- screen\n"
                   << term.ScreenText();
    }
    return term.WaitSettled();
  }

  void Quit(test::PtyTerminal& term) {
    term.SendKeys("q");
    ASSERT_TRUE(term.WaitExit());
    EXPECT_TRUE(term.ExitedWith(0)) << "wait status " << term.waitStatus();
  }
};

unsigned RandomSeed() {
  const unsigned seed = std::random_device{}();
  std::printf("[ seed     ] %u\n", seed);
  return seed;
}

// ---- two tvk, each doing random commands on tasks of its own ----

// A task as one tvk's commands left it. Its name is the first word of its description and
// is never given again, so the task is found by it whatever its other words.
struct ModelTask {
  std::string name = {};
  int version = 0;  // the description is the name, then "v" and this number
  bool completed = false;
  char priority = 0;
  bool alive = true;   // on the main list
  bool inDay = false;  // with a twin on the day list

  std::string Description() const { return name + " v" + std::to_string(version); }
  std::string Line() const { return TaskLine(completed, priority, Description()); }
};

// One command as planned: its key, the pane with the focus, and the task it acts on.
struct Step {
  char key = 0;  // x + - e (Space) D n u
  Pane pane = Pane::Main;
  std::string target = {};
  bool thenNew = false;  // D, then n for a new task
  std::string Text() const {
    std::string text = std::string(key == ' ' ? "Space" : std::string(1, key)) + " on " +
                       (target.empty() ? "-" : target) + " in the " + PaneName(pane) + " pane";
    return thenNew ? text + ", then n" : text;
  }
};

struct Player {
  std::string label = {};  // "A": the first letter of its tasks' names
  std::unique_ptr<test::PtyTerminal> term = {};
  std::map<std::string, ModelTask> tasks = {};
  // Each command that changed a list, as the task was before it: what u brings back.
  std::vector<ModelTask> undo = {};
  int nextNumber = 0;
  int edits = 0;
  int missed = 0;
  std::map<char, int> commands = {};
  std::string lastSteps = {};
};

constexpr int kTasksEach = 20;

std::string NewName(Player& p) {
  char name[16];
  std::snprintf(name, sizeof name, "%s%04d", p.label.c_str(), ++p.nextNumber);
  return name;
}

Step Plan(Player& p, std::mt19937& random) {
  std::vector<std::string> alive;
  for (const auto& [name, task] : p.tasks) {
    if (task.alive) alive.push_back(name);
  }
  Step step;
  step.pane = random() % 4 == 0 ? Pane::Day : Pane::Main;
  if (alive.size() < 5) {
    step.key = 'n';
    return step;
  }
  static constexpr char kKeys[] = "xxx++--eee  Du";
  step.key = kKeys[random() % (sizeof kKeys - 1)];
  if (step.key == 'u') return step;
  step.target = alive[random() % alive.size()];
  // Half the deletions take the task added last, as a user who typed it wrong does: it is
  // at the end of the list, where the new one typed next goes too.
  if (step.key == 'D' && random() % 2 == 0 && std::stoi(alive.back().substr(1)) > kTasksEach) {
    step.target = alive.back();
  }
  const bool withTwin = p.tasks[step.target].inDay;
  // Space copies the main pane's task; the day pane shows only tasks with a twin.
  if (step.key == ' ' || !withTwin) step.pane = Pane::Main;
  if (step.key == 'D') step.thenNew = random() % 2 == 0;
  return step;
}

::testing::AssertionResult Prepare(Player& p, const Step& step) {
  if (!step.target.empty()) return SelectTask(*p.term, step.pane, step.target, p.missed);
  if (step.key == 'n') return Focus(*p.term, step.pane);
  return ::testing::AssertionSuccess();
}

// Sends the command's keys without waiting, and makes the same change to the model.
void Fire(Player& p, const Step& step) {
  std::string keys;
  ++p.commands[step.key];
  if (!step.target.empty()) {
    ModelTask& task = p.tasks[step.target];
    const ModelTask before = task;
    switch (step.key) {
      case 'x':
        task.completed = !task.completed;
        break;
      case '+':
        task.priority = Raised(task.priority);
        break;
      case '-':
        task.priority = Lowered(task.priority);
        break;
      case 'e':
        task.version = ++p.edits;
        keys = "e<c-e><c-u>" + task.Description() + "<ret>";
        break;
      case ' ':
        task.inDay = true;
        break;
      case 'D':
        // From the main pane the twin goes too; from the day pane only the twin goes.
        if (step.pane == Pane::Main) task.alive = false;
        task.inDay = false;
        break;
    }
    if (keys.empty()) keys = std::string(1, step.key);
    if (task.Line() != before.Line() || task.alive != before.alive || task.inDay != before.inDay) {
      p.undo.push_back(before);
    }
  } else if (step.key == 'u') {
    keys = "u";
    if (!p.undo.empty()) {
      p.tasks[p.undo.back().name] = p.undo.back();
      p.undo.pop_back();
    }
  }
  if (step.key == 'n' || step.thenNew) {
    if (step.thenNew) ++p.commands['n'];
    ModelTask task{.name = NewName(p), .alive = false};
    p.undo.push_back(task);
    task.alive = true;
    // From the day pane a new task goes to both lists.
    task.inDay = step.pane == Pane::Day;
    keys += "n" + task.Description() + "<ret>";
    p.tasks[task.name] = task;
  }
  p.lastSteps += "  " + p.label + ": " + step.Text() + "\n";
  p.term->SendKeys(keys);
}

std::vector<std::string> ExpectedLines(const std::vector<Player*>& players, bool day) {
  std::vector<std::string> lines;
  for (const Player* p : players) {
    for (const auto& [name, task] : p->tasks) {
      if (task.alive && (!day || task.inDay)) lines.push_back(task.Line());
    }
  }
  return Sorted(lines);
}

TEST_F(OtherWritersStorm, TwoTvkOnTasksOfTheirOwnLoseNothing) {
  const int rounds = fault_test::CountFromEnvironment("TVK_TWO_TVK_ROUNDS", kDefaultTwoTvkRounds);
  std::mt19937 random(RandomSeed());

  // A's and B's tasks alternate; some have a priority, some are done, every third has a twin.
  Player a{.label = "A"}, b{.label = "B"};
  std::string mainList, dayList;
  for (int i = 0; i < kTasksEach; ++i) {
    for (Player* p : {&a, &b}) {
      ModelTask task{.name = NewName(*p)};
      task.priority = i % 5 == 1 ? char('A' + i % 8) : 0;
      task.completed = i % 7 == 3;
      task.inDay = i % 3 == 0;
      mainList += task.Line() + "\n";
      if (task.inDay) dayList += task.Line() + "\n";
      p->tasks[task.name] = task;
    }
  }
  Seed(mainList, dayList);
  // Tall enough that both panes show every task: the day pane has a third of the rows.
  constexpr int kCols = 100, kRows = 3 * (2 * kTasksEach + 3);
  a.term = StartAnother(kCols, kRows);
  b.term = StartAnother(kCols, kRows);
  ASSERT_FALSE(HasFailure());
  std::vector<test::PtyTerminal*> terms = {a.term.get(), b.term.get()};
  std::vector<Player*> players = {&a, &b};

  int played = 0, twinMismatches = 0, lost = 0, extra = 0, copies = 0;
  for (int round = 1; round <= rounds; ++round) {
    played = round;
    a.lastSteps.clear();
    b.lastSteps.clear();
    const Step stepA = Plan(a, random);
    const Step stepB = Plan(b, random);
    // Both at once; or one, and the other chooses its task and presses after a while (its
    // look may take the first one's version before, or its save merges it); or both choose,
    // and the second presses after a while (a look may move its task's row under the
    // selection meanwhile).
    enum Mode { kAtOnce, kOneThenTheOther, kChosenThenLater };
    static constexpr const char* kModeNames[] = {"at once", "one after the other",
                                                 "both chosen, one pressed later"};
    const Mode mode = Mode(random() % 3);
    const bool bFirst = random() % 2 == 0;
    Player& first = bFirst ? b : a;
    Player& second = bFirst ? a : b;
    const Step& firstStep = bFirst ? stepB : stepA;
    const Step& secondStep = bFirst ? stepA : stepB;
    if (mode == kOneThenTheOther) {
      ASSERT_TRUE(Prepare(first, firstStep));
      Fire(first, firstStep);
      Pause(terms, milliseconds(random() % 1200));
      ASSERT_TRUE(Prepare(second, secondStep));
      Fire(second, secondStep);
    } else {
      ASSERT_TRUE(Prepare(first, firstStep));
      ASSERT_TRUE(Prepare(second, secondStep));
      Fire(first, firstStep);
      if (mode == kChosenThenLater) Pause(terms, milliseconds(random() % 1500));
      Fire(second, secondStep);
    }
    ASSERT_TRUE(a.term->WaitSettled());
    ASSERT_TRUE(b.term->WaitSettled());

    // Each tvk's command is on disk once it is over, with the other's: nothing lost, nothing
    // added, no copy.
    const std::vector<std::string> mainLines = Sorted(MainLines());
    const std::vector<std::string> dayLines = Sorted(DayLines());
    const std::vector<std::string> expectedMain = ExpectedLines(players, false);
    const std::vector<std::string> expectedDay = ExpectedLines(players, true);
    const std::vector<std::string> lostMain = Missing(expectedMain, mainLines);
    const std::vector<std::string> lostDay = Missing(expectedDay, dayLines);
    const std::vector<std::string> extraMain = Missing(mainLines, expectedMain);
    const std::vector<std::string> extraDay = Missing(dayLines, expectedDay);
    lost = int(lostMain.size() + lostDay.size());
    extra = int(extraMain.size() + extraDay.size());
    copies = int(Copies(Pane::Main).size() + Copies(Pane::Day).size());
    twinMismatches = int(Missing(dayLines, mainLines).size());
    if (lost + extra + copies + twinMismatches > 0) {
      ADD_FAILURE() << "round " << round << " (" << kModeNames[mode] << "):\n"
                    << first.lastSteps << second.lastSteps << "todo.txt lacks\n"
                    << Joined(lostMain) << "todo.txt has besides\n"
                    << Joined(extraMain) << "the day list lacks\n"
                    << Joined(lostDay) << "the day list has besides\n"
                    << Joined(extraDay) << copies << " conflict copies, " << twinMismatches
                    << " day tasks unlike their twin\n"
                    << "--- todo.txt\n"
                    << MainFile() << "--- day list\n"
                    << DayFile() << "--- A's screen\n"
                    << a.term->ScreenText() << "\n--- B's screen\n"
                    << b.term->ScreenText();
      break;
    }
    Pause(terms, milliseconds(random() % 700));
  }

  // Both come to show the lists as they are on disk.
  for (test::PtyTerminal* term : terms) EXPECT_TRUE(WaitShowsFiles(*term));
  std::map<char, int> counts = a.commands;
  for (const auto& [key, count] : b.commands) counts[key] += count;
  std::string commands;
  for (const auto& [key, count] : counts) {
    commands += " " + (key == ' ' ? std::string("Space") : std::string(1, key)) + "=" +
                std::to_string(count);
  }
  std::printf(
      "[ two tvk  ] %d rounds, commands%s; selections tried again %d; %d tasks lost, %d lines "
      "not made by a command, %d conflict copies, %d day tasks unlike their twin\n",
      played, commands.c_str(), a.missed + b.missed, lost, extra, copies, twinMismatches);
  Quit(*a.term);
  Quit(*b.term);
}

// ---- two tvk changing the same task at the same moment ----

// What a command makes of a task's line: e a new description, x, + and -.
std::string Changed(const std::string& line, char key, const std::string& description) {
  const tasks::TodoTask task = tasks::DecodeTaskLine(line);
  bool completed = task.Completed;
  char priority = task.Priority.empty() ? 0 : task.Priority.str()[0];
  std::string todo = task.Todo;
  switch (key) {
    case 'e':
      todo = description;
      break;
    case 'x':
      completed = !completed;
      break;
    case '+':
      priority = Raised(priority);
      break;
    case '-':
      priority = Lowered(priority);
      break;
  }
  return TaskLine(completed, priority, todo);
}

// The line of the task with the name; "" when there is none or there are several.
std::string LineNamed(const std::vector<std::string>& lines, const std::string& name, int& count) {
  std::string found;
  count = 0;
  for (const std::string& line : lines) {
    if (NameOf(line) == name) {
      found = line;
      ++count;
    }
  }
  return count == 1 ? found : "";
}

bool AnyCopyHas(const std::set<fs::path>& copies, const std::string& line) {
  for (const fs::path& copy : copies) {
    const std::vector<std::string> lines = LinesOf(ReadFile(copy));
    if (std::find(lines.begin(), lines.end(), line) != lines.end()) return true;
  }
  return false;
}

TEST_F(OtherWritersStorm, TwoTvkOnTheSameTaskKeepBothVersions) {
  const int rounds =
      fault_test::CountFromEnvironment("TVK_SAME_TASK_ROUNDS", kDefaultSameTaskRounds);
  std::mt19937 random(RandomSeed());
  const std::vector<std::string> names = {"T1", "T2", "T3"};
  Seed("first other task\nT1 v0\n(C) T2 v0\nsecond other task\nx T3 v0\n",
       "T1 v0\n(C) T2 v0\nx T3 v0\n");
  std::unique_ptr<test::PtyTerminal> terms[2] = {StartAnother(80, 30), StartAnother(80, 30)};
  ASSERT_FALSE(HasFailure());
  std::vector<test::PtyTerminal*> all = {terms[0].get(), terms[1].get()};
  for (test::PtyTerminal* term : all) ASSERT_TRUE(WaitShowsFiles(*term));

  int conflictRounds = 0, sameRounds = 0, missed = 0;
  std::vector<std::string> lost;
  for (int round = 1; round <= rounds && !HasFailure(); ++round) {
    const std::string name = names[size_t(round) % names.size()];
    int count = 0;
    const std::string base = LineNamed(MainLines(), name, count);
    ASSERT_EQ(count, 1) << MainFile();
    const std::vector<std::string> otherMain = Missing(MainLines(), {base});
    const std::vector<std::string> otherDay = Missing(DayLines(), {base});
    const std::set<fs::path> copiesBefore[2] = {Copies(Pane::Day), Copies(Pane::Main)};

    // Half the rounds both edit the description; else each does any command that changes
    // the task (+ on A and - on H change nothing).
    char keys[2];
    std::string versions[2], texts[2];
    Pane panes[2];
    for (int i = 0; i < 2; ++i) {
      static constexpr char kKeys[] = "ex+-";
      keys[i] = round % 2 == 0 ? 'e' : kKeys[random() % 4];
      while (Changed(base, keys[i], "") == base) keys[i] = kKeys[random() % 4];
      texts[i] = name + " " + (i == 0 ? "a" : "b") + std::to_string(round);
      versions[i] = Changed(base, keys[i], texts[i]);
      panes[i] = random() % 2 == 0 ? Pane::Day : Pane::Main;
    }
    SCOPED_TRACE("round " + std::to_string(round) + ": A " + keys[0] + " in the " +
                 PaneName(panes[0]) + " pane, B " + keys[1] + " in the " + PaneName(panes[1]) +
                 " pane, on \"" + base + "\"");
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(SelectTask(*terms[i], panes[i], name, missed));
    // An edit's text is typed first; the prompt stays open until its Enter.
    for (int i = 0; i < 2; ++i) {
      if (keys[i] == 'e') terms[i]->SendKeys("e<c-e><c-u>" + texts[i]);
    }
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(terms[i]->WaitSettled());
    // Then both at the same moment, in either order.
    const int one = int(random() % 2);
    for (int i : {one, 1 - one}) {
      terms[i]->SendKeys(keys[i] == 'e' ? std::string("<ret>") : std::string(1, keys[i]));
    }
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(terms[i]->WaitSettled());

    // Each list holds one of the two versions, the same in both; the other version is in a
    // conflict copy of each list made now. The other tasks are as they were.
    const std::vector<std::string> mainLines = MainLines();
    const std::vector<std::string> dayLines = DayLines();
    int mainCount = 0, dayCount = 0;
    const std::string inMain = LineNamed(mainLines, name, mainCount);
    const std::string inDay = LineNamed(dayLines, name, dayCount);
    EXPECT_EQ(mainCount, 1) << MainFile();
    EXPECT_EQ(dayCount, 1) << DayFile();
    EXPECT_TRUE(inMain == versions[0] || inMain == versions[1])
        << "todo.txt holds \"" << inMain << "\", not \"" << versions[0] << "\" or \"" << versions[1]
        << "\"";
    EXPECT_EQ(inDay, inMain) << "twins differ";
    EXPECT_EQ(Sorted(Missing(mainLines, {inMain})), Sorted(otherMain));
    EXPECT_EQ(Sorted(Missing(dayLines, {inDay})), Sorted(otherDay));
    std::set<fs::path> newCopies[2];
    for (Pane pane : {Pane::Day, Pane::Main}) {
      for (const fs::path& copy : Copies(pane)) {
        if (!copiesBefore[int(pane)].contains(copy)) newCopies[int(pane)].insert(copy);
      }
    }
    if (versions[0] == versions[1]) {
      ++sameRounds;
      EXPECT_TRUE(newCopies[0].empty() && newCopies[1].empty()) << "a copy of the same change";
    } else {
      const std::string& other = inMain == versions[0] ? versions[1] : versions[0];
      bool kept = true;
      for (Pane pane : {Pane::Main, Pane::Day}) {
        if (!AnyCopyHas(newCopies[int(pane)], other)) {
          kept = false;
          ADD_FAILURE() << "\"" << other << "\" is in neither the " << PaneName(pane)
                        << " list nor a copy of it; " << newCopies[int(pane)].size()
                        << " new copies\n--- todo.txt\n"
                        << MainFile() << "--- day list\n"
                        << DayFile();
        }
      }
      if (!kept) lost.push_back(other);
      if (!newCopies[0].empty() || !newCopies[1].empty()) ++conflictRounds;
    }
    // Each comes to show what is on disk before the next round.
    for (test::PtyTerminal* term : all) ASSERT_TRUE(WaitShowsFiles(*term));
  }
  std::printf(
      "[ same task] %d rounds: %d ended with conflict copies, %d made the same change twice; "
      "%zu versions lost; selections tried again %d\n",
      rounds, conflictRounds, sameRounds, lost.size(), missed);
  Quit(*terms[0]);
  Quit(*terms[1]);
}

// ---- a sync tool renaming versions over todo.txt while keys are typed ----

std::set<std::string> Descriptions(const std::string& text) {
  std::set<std::string> descriptions;
  for (const std::string& line : LinesOf(text)) descriptions.insert(Description(line));
  return descriptions;
}

std::string ReadOrEmpty(const fs::path& path) {
  return fs::exists(path) ? ReadFile(path) : std::string();
}

TEST_F(OtherWritersStorm, SyncToolRenameStormWhileKeysArePressed) {
  const int rounds =
      fault_test::CountFromEnvironment("TVK_SYNC_STORM_ROUNDS", kDefaultSyncStormRounds);
  const unsigned seed = RandomSeed();
  std::mt19937 random(seed);
  const std::string before = "alpha\nbravo\ncharlie\ndelta\necho\n";
  Seed(before, "");
  term_ = StartAnother(80, 24);
  ASSERT_FALSE(HasFailure());

  // The sync tool: each version is the file as it is on disk, read just before, with one
  // line more; now and then it brings an older version with the line instead. Each round it
  // renames a burst of versions in a tight loop, mostly the moment a key has gone to the
  // program, so that they land while the key's save runs. It exchanges rather than renames
  // only to see what it replaced: the lines it took off the disk itself (an older
  // version's, or those of a save it did not read) are its own doing.
  const fs::path list = dir_ / "todo.txt";
  const fs::path temp = dir_ / "sync-tool.tmp";
  std::atomic<int> keysSent = 0;
  std::atomic<bool> writerDone = false;
  std::string writerError;
  std::set<std::string> removedByWriter;
  int versions = 0, olderVersions = 0, unreadSaves = 0;
  std::thread writer([&] {
    std::mt19937 writerRandom(seed + 1);
    std::deque<std::string> earlier;
    int keysSeen = 0;
    for (int round = 1; round <= rounds && writerError.empty(); ++round) {
      const auto until = Clock::now() + milliseconds(writerRandom() % 150);
      while (keysSent == keysSeen && Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
      keysSeen = keysSent;
      for (int burst = 1 + int(writerRandom() % 20); burst > 0 && writerError.empty(); --burst) {
        const int n = ++versions;
        const std::string now = ReadOrEmpty(list);
        std::string version = now;
        if (earlier.size() >= 2 && writerRandom() % 32 == 0) {
          version = earlier[writerRandom() % earlier.size()];
          ++olderVersions;
        }
        earlier.push_back(now);
        if (earlier.size() > 4) earlier.pop_front();
        if (!version.empty() && !version.ends_with('\n')) version += '\n';
        version += "sync " + std::to_string(n) + "\n";
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, version.data(), version.size()) != ssize_t(version.size())) {
          writerError = "write " + temp.string();
        }
        if (fd >= 0) ::close(fd);
        if (::syscall(SYS_renameat2, AT_FDCWD, temp.c_str(), AT_FDCWD, list.c_str(),
                      RENAME_EXCHANGE) != 0) {
          writerError = "exchange: " + std::string(std::strerror(errno));
          break;
        }
        const std::string replaced = ReadOrEmpty(temp);
        if (replaced != now) ++unreadSaves;
        const std::set<std::string> kept = Descriptions(version);
        for (const std::string& description : Descriptions(replaced)) {
          if (!kept.contains(description)) removedByWriter.insert(description);
        }
        ::unlink(temp.c_str());
      }
    }
    writerDone = true;
  });

  // Keys at typing pace: x, j and k, and new tasks typed a key at a time; now and then a
  // pause long enough for the program to look at the file.
  std::vector<std::string> typed;
  int keys = 0;
  auto send = [&](const std::string& key) {
    term_->SendKeys(key);
    ++keys;
    ++keysSent;
  };
  while (!writerDone) {
    const int pick = int(random() % 10);
    if (pick < 4) {
      send("x");
    } else if (pick < 8) {
      send(pick < 6 ? "j" : "k");
    } else {
      typed.push_back("typed " + std::to_string(typed.size() + 1));
      for (const char key : "n" + typed.back()) {
        send(std::string(1, key));
        Pause({term_.get()}, milliseconds(20 + random() % 80));
      }
      send("<ret>");
    }
    Pause({term_.get()},
          milliseconds(random() % 8 == 0 ? 400 + random() % 900 : 40 + random() % 200));
  }
  writer.join();
  ASSERT_EQ(writerError, "");
  ASSERT_TRUE(term_->WaitSettled());
  // A typed task was selected where it was added: back to the first rows.
  term_->SendKeys("g");
  ASSERT_TRUE(term_->WaitSettled());

  // The program comes to show the file as it is (its first rows).
  EXPECT_TRUE(term_->WaitFor(
      [&] {
        const std::optional<Layout> layout = LayoutOf(*term_);
        if (!layout) return false;
        std::vector<std::string> top = MainLines();
        top.resize(std::min(top.size(), size_t(layout->main.last - layout->main.first + 1)));
        return PaneShows(*term_, layout->main, top);
      },
      "the file on screen", kShowsFilesWithin))
      << "--- todo.txt\n"
      << MainFile() << "--- screen\n"
      << term_->ScreenText();
  ASSERT_TRUE(term_->WaitSettled());

  // Every version's line, every typed task and every task there was before is in todo.txt
  // or in a conflict copy, unless the sync tool took it off the disk itself.
  std::set<std::string> found = Descriptions(MainFile());
  const std::set<fs::path> copies = Copies(Pane::Main);
  for (const fs::path& copy : copies) {
    for (const std::string& description : Descriptions(ReadFile(copy))) found.insert(description);
  }
  std::vector<std::string> wanted;
  for (const std::string& line : LinesOf(before)) wanted.push_back(line);
  for (int n = 1; n <= versions; ++n) wanted.push_back("sync " + std::to_string(n));
  for (const std::string& text : typed) wanted.push_back(text);
  std::vector<std::string> lost;
  int excused = 0;
  for (const std::string& description : wanted) {
    if (found.contains(description)) continue;
    if (removedByWriter.contains(description)) {
      ++excused;
    } else {
      lost.push_back(description);
    }
  }
  EXPECT_TRUE(lost.empty()) << "in neither todo.txt nor a conflict copy:\n"
                            << Joined(lost) << "--- todo.txt\n"
                            << MainFile();
  std::printf(
      "[ sync     ] %d rounds, %d versions renamed in (%d of them older ones, %d over a save "
      "it had not read), %d keys, %zu tasks typed: %zu conflict copies, %d lines taken off by "
      "the sync tool itself, %zu lost\n",
      rounds, versions, olderVersions, unreadSaves, keys, typed.size(), copies.size(), excused,
      lost.size());
  ExpectQuitBy("q");
}

}  // namespace
}  // namespace tvk::e2e
