#include "tovik/todos.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tasks/byte_classes.h"
#include "tasks/done_file.h"
#include "tasks/file_replace.h"
#include "tasks/interrupted_save.h"
#include "tasks/line_format.h"
#include "tasks/list_file.h"
#include "tasks/path_names.h"
#include "tasks/quote_bytes.h"
#include "tasks/recurrence.h"
#include "tasks/save_lock.h"
#include "tasks/stale_temp_files.h"
#include "tasks/task_change.h"
#include "tovik/day_lists.h"
#include "tovik/list_loading.h"
#include "tovik/local_date.h"
#include "tovik/locations.h"
#include "tovik/logger.h"
#include "tovik/quote.h"

namespace tovik {
namespace {

using tasks::Error;
using tasks::Status;
using tasks::TodoTask;
using tasks::TodoTaskList;
using tasks::TodoTaskPtr;

// The line a save writes for the task, without its line end.
std::string WrittenLine(const TodoTask& task) {
  return task.Pristine ? std::string(task.ReadLine()) : tasks::EncodeTaskLine(task);
}

// Whether the task's line, written into the list, reads back as this task: one line, no
// longer than a list file may hold, and neither blank nor a comment.
tasks::Status CheckLine(const TodoTask& task, const TodoTaskList& list) {
  const std::string line = WrittenLine(task);
  if (line.find_first_of("\r\n") != std::string::npos) {
    return Error{"a task is one line: line breaks cannot be written"};
  }
  // A line that ends the file may come to be followed by another: it must fit then too.
  const tasks::LineEnd end = tasks::FollowedEnd(task.End, list.NewLineEnd);
  // The reader counts a carriage return before the line feed as part of the line.
  const std::string most =
      "a line holds at most " + std::to_string(tasks::kMaxLineBytes) + " bytes";
  if (line.size() > tasks::kMaxLineBytes) return Error{"the task is too long: " + most};
  if (end == tasks::LineEnd::CrLf && line.size() == tasks::kMaxLineBytes) {
    // It fits elsewhere, so say why it does not fit here.
    return Error{"the task is too long for a list with CR LF line ends: " + most +
                 ", the CR included"};
  }
  const std::string_view trimmed = tasks::TrimLine(line);
  if (trimmed.empty()) return Error{"the task is empty"};
  if (trimmed.starts_with('#')) {
    return Error{"a line that starts with \"#\" is a comment, not a task"};
  }
  return {};
}

// The first task of the list that is equal in every field, or null.
TodoTaskPtr FindEqual(const TodoTaskList& list, const TodoTask& task) {
  for (const auto& candidate : list) {
    if (tasks::SameFields(*candidate, task)) return candidate;
  }
  return nullptr;
}

// A task copied to the other list (to the day list, or back to the main list when its twin
// is missing there): the same line, in a record of its own that takes none of the other
// file's comments and ends its line as the new file does.
TodoTaskPtr CopyForOtherList(const TodoTask& task, int64_t id) {
  auto copy = std::make_shared<TodoTask>(task);
  copy->ID = id;
  copy->Raw.clear();
  copy->Preamble.clear();
  copy->End = tasks::LineEnd::Unset;
  return copy;
}

// A copy of the task with other fields, the same ID and line end.
TodoTaskPtr WithFields(const TodoTask& fields) {
  return std::make_shared<TodoTask>(fields);
}

// Where the temporary files of a list's saves lie: beside the file its links lead to.
std::string TempFileDirectory(const std::string& path) {
  auto target = tasks::FollowLinks(path);
  return tasks::DirName(target ? *target : path);
}

// The position of this very record in the list, or -1 (a task with its ID that another
// change has put in its place is another record).
int64_t IndexOfRecord(const TodoTaskList& list, const TodoTaskPtr& task) {
  if (!task) return -1;
  const int64_t at = list.IndexOf(task->ID);
  return at >= 0 && list[size_t(at)] == task ? at : -1;
}

// What a day twin becomes when another program changed its main task from `was` to `now`:
// a twin that had the main task's very line takes the new line (so that a second tvk that
// made the change writes the same bytes to the day list); any other twin takes the fields
// that changed, as from a command.
std::optional<TodoTask> TwinAfter(const TodoTask& was, const TodoTask& now, const TodoTask& twin) {
  if (WrittenLine(twin) == WrittenLine(was)) {
    TodoTask taken = now;
    taken.ID = twin.ID;
    taken.End = twin.End;
    taken.Preamble = twin.Preamble;
    if (tasks::SameFields(taken, twin) && WrittenLine(taken) == WrittenLine(twin)) {
      return std::nullopt;
    }
    return taken;
  }
  TodoTask taken = twin;
  tasks::Result<bool> changed = tasks::ApplyChange(tasks::ChangeBetween(was, now), taken);
  if (!changed.ok() || !*changed) return std::nullopt;
  return taken;
}

// Whether another program's change of the main list can move a twin link: only a task with
// the description of a day task, before or after, can be or become a twin. (Relinking scans
// the whole main list; most changes of a large list are of other tasks.)
bool MayMoveLinks(const tasks::TaskListMerge& merge, const TodoTaskList& day) {
  if (day.empty()) return false;
  std::unordered_set<std::string_view> texts;
  for (const auto& task : day) texts.insert(task->Todo);
  auto twinText = [&](const TodoTaskPtr& task) { return texts.contains(task->Todo); };
  for (const auto& [was, now] : merge.changed) {
    if (twinText(was) || twinText(now)) return true;
  }
  return std::any_of(merge.added.begin(), merge.added.end(), twinText) ||
         std::any_of(merge.removed.begin(), merge.removed.end(), twinText);
}

// The descriptions of the completed tasks of the done file; none when it cannot be read (a
// task is then put back rather than lost).
std::unordered_set<std::string> CompletedTexts(const std::string& donePath) {
  std::unordered_set<std::string> texts;
  tasks::Result<tasks::ListFile> done = tasks::ReadListFile(donePath);
  if (!done) return texts;
  for (const auto& task : done->list) {
    if (task->Completed) texts.insert(task->Todo);
  }
  return texts;
}

// "3 tasks", "1 task"
std::string TaskCount(size_t n) {
  return std::to_string(n) + (n == 1 ? " task" : " tasks");
}

// How many commands undo can take back; each costs what its edits hold (the tasks it
// touched), whatever the size of the lists.
constexpr size_t kHistoryDepth = 5000;

// How long a command waits for another program's save: long enough for another tvk's
// (milliseconds), short enough that the screen never seems to hang.
constexpr std::chrono::milliseconds kCommandLockWait{200};

// A task's description for a notice, quoted.
std::string Named(const TodoTask& task) {
  return "'" + tasks::EscapeControls(task.Todo) + "'";
}

}  // namespace

void Todos::beginCommand() {
  signalsHeld_ = std::make_unique<tasks::EndingSignalsHeld>();
  recording_ = HistoryEntry{};
  recording_->dayDate = dayDate_;
  applied_.clear();
  saveFailure_.reset();
  for (ListRecord* list : {&day_, &main_}) {
    list->unsavedBefore = list->unsaved;
    list->savedByCommand = false;
    list->carried = false;
  }
}

void Todos::endCommand() {
  if (saveFailure_) takeBack();
  if (std::optional<HistoryEntry> entry = std::exchange(recording_, std::nullopt);
      entry && !saveFailure_ && !entry->what.empty() && !entry->edits.empty()) {
    undoable_.push_back(std::move(*entry));
    if (undoable_.size() > kHistoryDepth) undoable_.erase(undoable_.begin());
    redoable_.clear();
  }
  saveFailure_.reset();
  applied_.clear();
  lock_.reset();
  // A signal that came meanwhile ends the program here, with both files whole.
  signalsHeld_.reset();
  StoreChange done = std::exchange(pending_, StoreChange{});
  if (!OnChange) {
    // No screen yet (the start-up): what happened waits to be shown.
    unshown_.insert(unshown_.end(), done.events.begin(), done.events.end());
    return;
  }
  if (done.dayList || done.mainList || done.select || !done.events.empty()) OnChange(done);
}

void Todos::takeBack() {
  const auto [failedSide, why] = *saveFailure_;
  if (applied_.empty()) {
    // Nothing of the user's to take back (a look's merge that could not be written): it
    // waits in memory for the next save.
    report(StoreEvent::Kind::SaveFailed, failedSide, "not saved: " + why);
    return;
  }
  bool touched[2] = {false, false};
  std::string doneKept;
  for (auto step = applied_.rbegin(); step != applied_.rend(); ++step) {
    (void)apply(step->first, !step->second);
    if (step->first.kind == ListEdit::Kind::DoneAppend && step->second) {
      // The tasks stay in todo.txt, whose save failed: the lines added for them go.
      const DoneRecord& done = *step->first.done;
      if (Status back = tasks::TakeBackAppend(done.path, done.added, done.lines); !back) {
        doneKept = "; " + tasks::EscapeControls(tasks::BaseName(done.path)) +
                   " keeps the archived lines: " + back.error().message;
      }
    }
    if (step->first.kind != ListEdit::Kind::Link) touched[int(step->first.side)] = true;
  }
  rebuildLinks();
  std::string message = "not saved: " + why + "; nothing changed" + doneKept;
  for (Side side : {Side::Main, Side::Day}) {
    ListRecord& list = record(side);
    if (!touched[int(side)]) continue;
    changed(side);
    // What another program changed stays, and waits to be written.
    list.unsaved = list.unsavedBefore || list.carried;
    if (!list.savedByCommand) continue;
    // The command's change of this list reached its file before the other save failed: it
    // is written again as it was.
    list.unsaved = true;
    if (Status again = saveList(side); !again) {
      // The file keeps the change: so does the list, that the screen shows what it holds.
      for (const auto& [edit, forward] : applied_) {
        if (edit.side == side && edit.kind != ListEdit::Kind::Link) (void)apply(edit, forward);
      }
      rebuildLinks();
      list.unsaved = list.unsavedBefore || list.carried;
      message = "not saved: " + why + "; " +
                tasks::EscapeControls(tasks::BaseName(list.file.path())) +
                " keeps the change: " + again.error().message;
    }
  }
  pending_.select.reset();
  // Nothing waits: the command was not carried out, as one refused is not.
  report(StoreEvent::Kind::Refused, failedSide, std::move(message));
}

Status Todos::LoadLists(std::chrono::system_clock::time_point startup) {
  Command command(*this);
  day_ = {};
  main_ = {};
  copiedFrom_.clear();
  shownDays_.clear();
  dayIDsFrom_ = 1;
  undoable_.clear();
  redoable_.clear();

  // Before the lists are read: a save that a crash or a kill cut short is finished, and
  // what it left is settled, never removed unseen (see tasks::FinishInterruptedSave and
  // tasks::SettleStaleTempFiles). Earlier versions kept a lock file beside each list; the
  // folder itself is the lock now.
  if (auto mainPath = getMainPath(todoDir_)) {
    lockDir_ = tasks::DirName(*mainPath);
    std::vector<std::string> lists = {*mainPath};
    if (auto dayPath = getDayPath(todoDir_, startup)) lists.push_back(*dayPath);
    settleLeftovers(lists);
  }

  auto main = getMainList(todoDir_);
  if (!main) return main.error();
  main_.file = SharedListFile(Side::Main, *main);
  main_.tasks = main->list;
  main_.nextID = main_.tasks.MaxID() + 1;
  lockDir_ = tasks::DirName(main->path);
  donePath_ = getDonePath(main->path);

  auto day = getDayList(todoDir_, startup);
  if (!day) return day.error();
  dayDate_ = LocalDate(startup);
  day_.file = SharedListFile(Side::Day, *day);
  day_.tasks = day->list;
  day_.nextID = day_.tasks.MaxID() + 1;
  changed(Side::Day);
  changed(Side::Main);

  // Only now that both files read cleanly may the main list be written: a day-list task
  // without a twin gets one.
  const TwinLinks links = LinkTwins(day_.tasks, main_.tasks, copiedFrom_);
  // Later day-list tasks with the same text link to the copy made for the first.
  std::unordered_set<std::string_view> copied;
  // A completed day task whose twin was archived is on record in the done file: it is not
  // put back on the main list. The done file is read only when there is such a task.
  std::optional<std::unordered_set<std::string>> archived;
  auto wasArchived = [&](const TodoTask& task) {
    if (!task.Completed) return false;
    if (!archived) archived = CompletedTexts(donePath_);
    return archived->contains(task.Todo);
  };
  for (size_t index : links.unlinked) {
    const TodoTask& dayTask = *day_.tasks[index];
    if (!copied.insert(dayTask.Todo).second) continue;
    if (wasArchived(dayTask)) continue;
    TodoTaskPtr twin = CopyForOtherList(dayTask, main_.nextID);
    if (Status fits = CheckLine(*twin, main_.tasks); !fits) {
      // Written there it would not read back (a CR LF list's line end makes it too long).
      Log("error: exec list task " + Quote(tasks::EncodeTaskLine(dayTask)) +
          " not found in main list; not added: " + fits.error().message);
      continue;
    }
    Log("error: exec list task " + Quote(tasks::EncodeTaskLine(dayTask)) +
        " not found in main list; adding");
    ++main_.nextID;
    insertTask(Side::Main, main_.tasks.size(), std::move(twin));
  }
  rebuildLinks();
  if (!main_.unsaved) return {};
  return saveChanged(Side::Main);
}

void Todos::settleLeftovers(const std::vector<std::string>& lists) {
  const auto now = Now();
  std::vector<std::string> dirs;
  auto addDir = [&dirs](std::string dir) {
    if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(std::move(dir));
  };
  for (const std::string& path : lists) {
    const Side side = path == lists.front() ? Side::Main : Side::Day;
    const std::string name = tasks::EscapeControls(tasks::BaseName(path));
    auto finished = tasks::FinishInterruptedSave(path, lockDir_, now);
    if (!finished) {
      report(StoreEvent::Kind::SaveFailed, side,
             "a save cut short could not be finished: " + finished.error().message);
    } else if (finished->finished) {
      report(StoreEvent::Kind::Notice, side, name + ": a save cut short was finished");
    } else if (!finished->keptAs.empty()) {
      report(StoreEvent::Kind::Conflict, side,
             name + " changed since a save was cut short; that save is kept as " +
                 tasks::EscapeControls(tasks::BaseName(finished->keptAs)));
    }
    // Temporary files lie beside the file the links lead to; a copy made across file
    // systems is written beside the list's own name.
    addDir(TempFileDirectory(path));
    addDir(tasks::DirName(path));
  }
  for (const std::string& dir : dirs) {
    tasks::SettledTempFiles settled = tasks::SettleStaleTempFiles(dir, lockDir_, now);
    for (const std::string& kept : settled.kept) {
      report(StoreEvent::Kind::Conflict, Side::Main,
             "a save cut short left a version behind; it is kept as " +
                 tasks::EscapeControls(tasks::BaseName(kept)));
    }
    if (!settled.status) {
      report(StoreEvent::Kind::SaveFailed, Side::Main,
             "what a save cut short left could not be settled: " + settled.status.error().message);
    }
    tasks::RemoveOldLockFiles(dir);
  }
}

std::vector<StoreEvent> Todos::TakeUnshownEvents() {
  return std::exchange(unshown_, {});
}

std::optional<int64_t> Todos::TwinOf(Side side, int64_t id) const {
  const LinkMap& links = Links(side);
  if (auto linked = links.find(id); linked != links.end()) return linked->second;
  return std::nullopt;
}

tasks::Result<int64_t> Todos::AddTask(Side side, std::string_view typed) {
  Command command(*this);
  tasks::Result<int64_t> mainID = addToMain(typed);
  if (!mainID || *mainID < 0) return mainID;
  tasks::Result<int64_t> id = mainID;
  if (side == Side::Day) id = copyToDay(*mainID);
  if (Status saved = saveChanged(Side::Main); !saved) return saved.error();
  return id;
}

tasks::Result<int64_t> Todos::addToMain(std::string_view typed) {
  const std::string_view line = tasks::TrimLine(typed);
  if (line.empty()) return int64_t{-1};
  auto task = std::make_shared<TodoTask>(tasks::DecodeTaskLine(line));
  // Written as typed: the line is the user's, in the order they wrote its parts. Only when
  // that would not read back ("#12 fix @work" is a comment) is it written from its fields.
  task->Pristine = true;
  if (DateOnAdd && task->CreatedDate.empty()) {
    // Today's date goes where the format reads it, after a priority the user typed.
    tasks::TaskChange dated;
    dated.createdDate = LocalDate(Now());
    TodoTask withDate = *task;
    if (tasks::Result<bool> applied = tasks::ApplyChange(dated, withDate); applied.ok()) {
      *task = std::move(withDate);
    }
  }
  if (Status asTyped = CheckLine(*task, main_.tasks); !asTyped) {
    task->Pristine = false;
    if (!CheckLine(*task, main_.tasks)) return refuse(Side::Main, asTyped).error();
  }
  if (TodoTaskPtr equal = FindEqual(main_.tasks, *task)) return equal->ID;
  task->ID = main_.nextID++;
  describe("new task " + Named(*task), TaskRef{Side::Main, task->ID});
  insertTask(Side::Main, main_.tasks.size(), task);
  return task->ID;
}

tasks::Result<int64_t> Todos::CopyToDay(int64_t mainID) {
  Command command(*this);
  tasks::Result<int64_t> id = copyToDay(mainID);
  if (!id) return id;
  if (Status saved = saveChanged(Side::Day); !saved) return saved.error();
  return id;
}

tasks::Result<int64_t> Todos::copyToDay(int64_t mainID) {
  TodoTaskPtr mainTask = main_.tasks.Find(mainID);
  if (!mainTask) return Error{"task not found"};
  if (std::optional<int64_t> twin = TwinOf(Side::Main, mainID)) return *twin;
  TodoTaskPtr copy = CopyForOtherList(*mainTask, day_.nextID);
  // Its line ends as the day list's lines do, which may make it one byte too long.
  if (Status fits = CheckLine(*copy, day_.tasks); !fits) return refuse(Side::Day, fits).error();
  ++day_.nextID;
  describe("copy to the day list " + Named(*copy), TaskRef{Side::Day, copy->ID});
  insertTask(Side::Day, day_.tasks.size(), copy);
  setLink(copy->ID, mainID);
  rebuildLinks();
  return copy->ID;
}

Status Todos::ShowDay(tasks::Date date) {
  Command command(*this);
  if (date == dayDate_) return {};
  if (day_.unsaved) {
    // Its changes would be lost with the list: they are saved first.
    return refuse(Side::Day, Error{"the day list of " + WeekdayDate(dayDate_) +
                                   " waits to be saved"});
  }
  dayIDsFrom_ = std::max(dayIDsFrom_, day_.nextID);
  // Read whole: another tvk's command that writes this file is seen before or after.
  if (Status locked = holdLock(); !locked) return refuse(Side::Day, locked);
  ListRecord shown;
  LinkMap copies;
  bool kept = false;
  if (auto stashed = shownDays_.find(date); stashed != shownDays_.end()) {
    // A list shown before is the same records again, so that undo finds the tasks it names;
    // what another program wrote to it meanwhile is merged in below.
    shown = std::move(stashed->second.list);
    copies = std::move(stashed->second.copiedFrom);
    shownDays_.erase(stashed);
    shown.nextID = std::max(shown.nextID, dayIDsFrom_);
    kept = true;
  } else {
    Result<std::string> path = getDayPath(todoDir_, date);
    if (!path) return refuse(Side::Day, path.error());
    // A save of this list that a crash cut short is finished before it is read.
    if (auto finished = tasks::FinishInterruptedSave(*path, lockDir_, Now()); !finished) {
      return refuse(Side::Day, finished.error());
    } else if (finished->finished) {
      report(StoreEvent::Kind::Notice, Side::Day,
             tasks::EscapeControls(tasks::BaseName(*path)) + ": a save cut short was finished");
    }
    Result<tasks::ListFile> read = tasks::ReadListFile(*path);
    if (!read) return refuse(Side::Day, read.error());
    // IDs name one task for the whole run (undo entries, links, merges hold them): the new
    // list's tasks take IDs after every one handed out so far.
    const int64_t first = dayIDsFrom_;
    std::vector<TodoTaskPtr> numbered;
    numbered.reserve(read->list.size());
    for (const TodoTaskPtr& task : read->list) {
      auto renumbered = std::make_shared<TodoTask>(*task);
      renumbered->ID = task->ID + first - 1;
      numbered.push_back(std::move(renumbered));
    }
    read->list.Replace(std::move(numbered));
    shown.file = SharedListFile(Side::Day, *read);
    shown.tasks = read->list;
    shown.nextID = first + read->list.MaxID();
  }
  shownDays_[dayDate_] = ShownDay{std::move(day_), std::move(copiedFrom_)};
  day_ = std::move(shown);
  // The copies made on another day's list link nothing here.
  copiedFrom_ = std::move(copies);
  dayDate_ = date;
  if (kept) {
    takeDayList();
    (void)saveChanged(Side::Day);
  }
  rebuildLinks();
  changed(Side::Day);
  changed(Side::Main);
  return {};
}

std::optional<tasks::Date> Todos::DayListBefore(tasks::Date date) const {
  Result<std::string> dir = getDayDir(todoDir_);
  if (!dir) return std::nullopt;
  const std::vector<tasks::Date> dates = DayListDates(*dir);
  auto at = std::lower_bound(dates.begin(), dates.end(), date);
  if (at == dates.begin()) return std::nullopt;
  return *std::prev(at);
}

std::optional<tasks::Date> Todos::DayListAfter(tasks::Date date) const {
  Result<std::string> dir = getDayDir(todoDir_);
  if (!dir) return std::nullopt;
  const std::vector<tasks::Date> dates = DayListDates(*dir);
  auto at = std::upper_bound(dates.begin(), dates.end(), date);
  if (at == dates.end()) return std::nullopt;
  return *at;
}

std::optional<Todos::OpenTasks> Todos::OpenTasksBefore(tasks::Date date, size_t maxLists) const {
  Result<std::string> dir = getDayDir(todoDir_);
  if (!dir) return std::nullopt;
  const std::vector<tasks::Date> dates = DayListDates(*dir);
  size_t looked = 0;
  for (auto at = std::lower_bound(dates.begin(), dates.end(), date);
       at != dates.begin() && looked < maxLists; ++looked) {
    --at;
    // A list that does not read has nothing to bring: the one before it is asked.
    Result<tasks::ListFile> read = tasks::ReadListFile(JoinPath(*dir, DayFileName(*at)));
    if (!read) continue;
    const TwinLinks links = LinkTwins(read->list, main_.tasks, {});
    OpenTasks open{*at, {}};
    for (const TodoTaskPtr& task : read->list) {
      if (task->Completed) continue;
      auto twin = links.dayToMain.find(task->ID);
      // Its main task is gone: deleted or archived since, it stays so.
      if (twin == links.dayToMain.end()) continue;
      TodoTaskPtr mainTask = main_.tasks.Find(twin->second);
      if (!mainTask || mainTask->Completed) continue;
      if (std::find(open.mainIDs.begin(), open.mainIDs.end(), twin->second) ==
          open.mainIDs.end()) {
        open.mainIDs.push_back(twin->second);
      }
    }
    if (!open.mainIDs.empty()) return open;
  }
  return std::nullopt;
}

tasks::Result<int> Todos::BringForward() {
  Command command(*this);
  std::optional<OpenTasks> open = OpenTasksBefore(dayDate_);
  if (!open) {
    report(StoreEvent::Kind::Notice, Side::Day, "no earlier day list has open tasks");
    return 0;
  }
  const std::string from = tasks::FormatDate(open->date);
  std::vector<int64_t> bring;
  for (int64_t mainID : open->mainIDs) {
    if (!TwinOf(Side::Main, mainID)) bring.push_back(mainID);
  }
  if (bring.empty()) {
    report(StoreEvent::Kind::Notice, Side::Day,
           "nothing to bring forward: the open tasks of " + from + " are on the day list");
    return 0;
  }
  describe("bring forward " + TaskCount(bring.size()) + " from " + from,
           TaskRef{Side::Day, day_.nextID});
  int brought = 0;
  std::optional<int64_t> firstID;
  for (int64_t mainID : bring) {
    // One that cannot be written to this list is told, and the others come all the same.
    tasks::Result<int64_t> id = copyToDay(mainID);
    if (!id) continue;
    if (!firstID) firstID = *id;
    ++brought;
  }
  if (brought == 0) return 0;
  if (Status saved = saveChanged(Side::Day); !saved) return saved.error();
  pending_.select = TaskRef{Side::Day, *firstID};
  report(StoreEvent::Kind::Notice, Side::Day,
         "brought forward " + TaskCount(size_t(brought)) + " from " + from);
  return brought;
}

Status Todos::RemoveTask(Side side, int64_t id) {
  Command command(*this);
  // The twin must be looked up before the relinking forgets the link.
  const std::optional<int64_t> twinID = side == Side::Main ? TwinOf(side, id) : std::nullopt;

  const int64_t index = record(side).tasks.IndexOf(id);
  if (index < 0) return Error{"task not found"};
  describe("delete " + Named(*record(side).tasks[size_t(index)]), TaskRef{side, id});
  removeTask(side, size_t(index));
  const int64_t twinIndex = twinID ? day_.tasks.IndexOf(*twinID) : -1;
  if (twinIndex >= 0) removeTask(Side::Day, size_t(twinIndex));
  rebuildLinks();
  return saveChanged(side);
}

Status Todos::Swap(Side side, size_t first, size_t second) {
  Command command(*this);
  const TodoTaskList& list = record(side).tasks;
  if (first >= list.size() || second >= list.size()) return Error{"position out of range"};
  // The records move whole, with their IDs and the comments above them.
  describe("move " + Named(*list[second]), TaskRef{side, list[second]->ID});
  swapTasks(side, first, second);
  // The selection goes with the task that was at the second position.
  pending_.select = TaskRef{side, list[first]->ID};
  rebuildLinks();
  return saveChanged(side);
}

Status Todos::ChangeTask(Side side, int64_t id, const tasks::TaskChange& change) {
  Command command(*this);
  ListRecord& own = record(side);
  ListRecord& other = record(Other(side));
  const int64_t index = own.tasks.IndexOf(id);
  if (index < 0) {
    Log("got an update event for task " + std::to_string(id) + " that wasn't in the main list");
    return Error{"task not found"};
  }
  const TodoTaskPtr task = own.tasks[size_t(index)];
  int64_t twinIndex = -1;
  if (std::optional<int64_t> twinID = TwinOf(side, id)) twinIndex = other.tasks.IndexOf(*twinID);

  tasks::TaskChange dated = change;
  if (dated.completed && dated.completedOn.empty()) dated.completedOn = LocalDate(Now());

  // Both records are changed on copies first, so that a change that cannot be written
  // leaves neither half done.
  TodoTask changedTask = *task;
  const tasks::Result<bool> ownChanged = tasks::ApplyChange(dated, changedTask);
  if (!ownChanged.ok()) return refuse(side, ownChanged.error());
  std::optional<TodoTask> changedTwin;
  if (twinIndex >= 0) {
    changedTwin = *other.tasks[size_t(twinIndex)];
    // The twin takes the change in its own words: its other words may differ.
    const tasks::TaskChange forTwin = tasks::ChangeForTwin(dated, *task, changedTask, *changedTwin);
    const tasks::Result<bool> twinChanged = tasks::ApplyChange(forTwin, *changedTwin);
    if (!twinChanged.ok()) return refuse(Other(side), twinChanged.error());
    if (!*twinChanged) changedTwin.reset();
  }
  if (*ownChanged) {
    if (Status fits = CheckLine(changedTask, own.tasks); !fits) return refuse(side, fits);
  }
  if (changedTwin) {
    if (Status fits = CheckLine(*changedTwin, other.tasks); !fits) {
      return refuse(Other(side), fits);
    }
  }

  // A recurring main task that this completes is followed by its next instance; from the
  // day pane, its main twin is the one that recurs (the day list is that day's record).
  const int64_t mainIndex = side == Side::Main ? index : twinIndex;
  const TodoTask* mainAfter = side == Side::Main ? &changedTask
                              : changedTwin      ? &*changedTwin
                                                 : nullptr;
  TodoTaskPtr next;
  if (mainIndex >= 0 && mainAfter && mainAfter->Completed &&
      !main_.tasks[size_t(mainIndex)]->Completed) {
    next = nextInstance(*main_.tasks[size_t(mainIndex)]);
  }

  describe(std::string(tasks::Describe(change)) + " " + Named(*task), TaskRef{side, id});
  if (*ownChanged) setTask(side, size_t(index), WithFields(changedTask));
  if (changedTwin) setTask(Other(side), size_t(twinIndex), WithFields(*changedTwin));
  if (next) {
    insertTask(Side::Main, size_t(mainIndex) + 1, next);
    report(StoreEvent::Kind::Notice, Side::Main,
           "next " + Named(*next) + " due " + tasks::FormatDate(next->DueDate));
  }
  return saveChanged(side);
}

tasks::TodoTaskPtr Todos::nextInstance(const TodoTask& task) {
  std::optional<std::string> line = tasks::NextInstanceLine(task, LocalDate(Now()));
  if (!line) return nullptr;
  auto next = std::make_shared<TodoTask>(tasks::DecodeTaskLine(*line));
  next->Pristine = true;
  // A line that would not fit: the task is completed without a next one.
  if (!CheckLine(*next, main_.tasks)) return nullptr;
  next->ID = main_.nextID++;
  return next;
}

size_t Todos::TypedTextRoom(Side side, std::optional<int64_t> id) const {
  const TodoTaskList& list = List(side);
  auto lineEnd = [&](tasks::LineEnd end) {
    return tasks::FollowedEnd(end, list.NewLineEnd) == tasks::LineEnd::CrLf ? size_t{1} : size_t{0};
  };
  TodoTaskPtr task = id ? list.Find(*id) : nullptr;
  if (!task) return tasks::kMaxLineBytes - lineEnd(tasks::LineEnd::Unset);
  // The prompt holds the line after its front; the front and the line end take the rest.
  const size_t rest =
      tasks::TaskLine(*task).size() - tasks::TaskBody(*task).size() + lineEnd(task->End);
  return rest < tasks::kMaxLineBytes ? tasks::kMaxLineBytes - rest : 0;
}

void Todos::rebuildLinks() {
  TwinLinks links = LinkTwins(day_.tasks, main_.tasks, copiedFrom_);
  day_.twins = std::move(links.dayToMain);
  main_.twins = std::move(links.mainToDay);
}

Status Todos::saveChanged(Side first) {
  if (!HasUnsaved()) return {};
  if (!lock_) {
    // One writer at a time among tvk processes, from the look for a version the store has
    // not seen to the end of the command's last save: else two of them may both take the
    // same version for the one on disk, or one see half of the other's command. Another
    // program that holds the lock longer than a moment does not hold up the screen: the
    // save waits, and is tried again (SaveWaiting).
    auto lock = tasks::LockFolder(lockDir_, kCommandLockWait);
    if (!lock) {
      for (Side side : {first, Other(first)}) {
        if (!record(side).unsaved) continue;
        report(StoreEvent::Kind::SaveWaits, side,
               tasks::EscapeControls(tasks::BaseName(record(side).file.path())) +
                   " waits to be saved: " + lock.error().message);
      }
      return {};
    }
    lock_ = std::move(lock).value();
  }
  // A main list that takes another program's change may hand it to the day list: at most
  // one more round. The first failure stops the saves, and the command is taken back.
  for (int round = 0; round < 3; ++round) {
    bool any = false;
    for (Side side : {first, Other(first)}) {
      if (!record(side).unsaved) continue;
      any = true;
      if (Status saved = saveList(side); !saved) return saved;
    }
    if (!any) break;
  }
  return {};
}

Status Todos::saveList(Side side) {
  ListRecord& list = record(side);
  SharedListFile::Outcome saved = list.file.Save(list.tasks, list.nextID, Now);
  list.unsaved = !saved.status.ok();
  report(std::move(saved.events));
  if (saved.merged) {
    changed(side);
    if (side == Side::Main && !saved.merged->changed.empty()) {
      // The program that changed a main task may have changed the day list in the same
      // stroke (another tvk deleted the twin): the day file is taken in first, so that the
      // twin the change is carried to is the one on disk, and what that program did to it
      // is not mistaken for a change of ours. The links stay as they were until the change
      // is carried: they say which day task was the twin.
      takeDayList();
      carryToTwins(saved.merged->changed);
      rebuildLinks();
    } else if (side == Side::Day || MayMoveLinks(*saved.merged, day_.tasks)) {
      rebuildLinks();
    }
  }
  if (!saved.status) {
    // Told when the command is taken back (see takeBack).
    if (!saveFailure_) saveFailure_.emplace(side, saved.status.error().message);
    return saved.status;
  }
  list.savedByCommand = true;
  return {};
}

bool Todos::SaveWaiting(std::chrono::milliseconds wait) {
  if (!HasUnsaved() || lockDir_.empty()) return !HasUnsaved();
  Command command(*this);
  auto lock = tasks::LockFolder(lockDir_, wait);
  if (!lock) return false;
  lock_ = std::move(lock).value();
  (void)saveChanged(Side::Main);
  return !HasUnsaved();
}

void Todos::takeDayList() {
  std::vector<StoreEvent> events;
  if (std::optional<SharedListFile::Reload> day = day_.file.Look(day_.tasks, day_.nextID, events)) {
    day_.unsaved = day_.file.Take(std::move(*day), day_.tasks, Now, events) || day_.unsaved;
    changed(Side::Day);
  }
  report(std::move(events));
}

void Todos::carryToTwins(
    const std::vector<std::pair<tasks::TodoTaskPtr, tasks::TodoTaskPtr>>& changed) {
  for (const auto& [was, now] : changed) {
    auto twin = main_.twins.find(was->ID);
    if (twin == main_.twins.end()) continue;
    const int64_t at = day_.tasks.IndexOf(twin->second);
    if (at < 0) continue;
    std::optional<TodoTask> taken = TwinAfter(*was, *now, *day_.tasks[size_t(at)]);
    if (!taken || !CheckLine(*taken, day_.tasks)) continue;
    // Not an edit of the user's: it is not undone, and an undo that finds the twin so
    // changed leaves it.
    day_.tasks.tasks()[size_t(at)] = WithFields(*taken);
    day_.unsaved = true;
    day_.carried = true;
    this->changed(Side::Day);
  }
}

bool Todos::CheckForChanges(const std::function<bool()>& mayTake) {
  Command command(*this);
  if (lockDir_.empty()) return false;
  if (!lock_) {
    std::optional<tasks::SaveLock> lock = tasks::TryLockFolder(lockDir_);
    // Another tvk is saving: its command is looked at whole, a moment later.
    if (!lock) return false;
    lock_ = std::move(*lock);
  }
  return takeOtherVersions(mayTake);
}

bool Todos::takeOtherVersions(const std::function<bool()>& mayTake) {
  std::vector<StoreEvent> events;
  std::optional<SharedListFile::Reload> day = day_.file.Look(day_.tasks, day_.nextID, events);
  std::optional<SharedListFile::Reload> main = main_.file.Look(main_.tasks, main_.nextID, events);
  report(std::move(events));
  if (!day && !main) {
    (void)saveChanged(Side::Main);
    return false;
  }
  if (mayTake && !mayTake()) return false;

  events.clear();
  if (day) {
    day_.unsaved = day_.file.Take(std::move(*day), day_.tasks, Now, events) || day_.unsaved;
    changed(Side::Day);
  }
  // The day list first: a main task's change that the day file already holds (the other
  // program changed both twins) then finds the twin changed, and nothing is carried.
  std::vector<std::pair<TodoTaskPtr, TodoTaskPtr>> carried;
  bool relink = day.has_value();
  if (main) {
    carried = main->merge.changed;
    relink = relink || MayMoveLinks(main->merge, day_.tasks);
    main_.unsaved = main_.file.Take(std::move(*main), main_.tasks, Now, events) || main_.unsaved;
    changed(Side::Main);
  }
  report(std::move(events));
  carryToTwins(carried);
  if (relink) rebuildLinks();
  (void)saveChanged(Side::Main);
  return true;
}

Status Todos::holdLock() {
  if (lock_) return {};
  if (lockDir_.empty()) return Error{"the lists are not loaded"};
  auto lock = tasks::LockFolder(lockDir_, kCommandLockWait);
  if (!lock) return lock.error();
  lock_ = std::move(lock).value();
  return {};
}

Status Todos::Archive() {
  Command command(*this);
  const std::string doneName = tasks::EscapeControls(tasks::BaseName(donePath_));
  auto notArchived = [&](std::string why) -> Status {
    // The file by the name the notice gives it, as the status line is narrow.
    const std::string path = tasks::EscapeControls(donePath_);
    for (size_t at; path != doneName && (at = why.find(path)) != std::string::npos;) {
      why.replace(at, path.size(), doneName);
    }
    report(StoreEvent::Kind::Refused, Side::Main, "not archived: " + why + "; nothing moved");
    return Error{why};
  };
  // The tasks moved must be those of the version on disk: the lock keeps another tvk from
  // writing between the look and the save.
  if (Status locked = holdLock(); !locked) return notArchived(locked.error().message);
  (void)takeOtherVersions({});
  if (!main_.file.broken().empty()) return notArchived("mend it first: " + main_.file.broken());
  if (main_.unsaved) return notArchived("todo.txt could not be saved");

  const TodoTaskList& list = main_.tasks;
  std::vector<size_t> done;
  std::string lines;
  for (size_t i = 0; i < list.size(); ++i) {
    const TodoTask& task = *list[i];
    if (!task.Completed) continue;
    done.push_back(i);
    // The line as the file holds it, with its own line end (one that ended the file without
    // a line feed gets the list's, as a line must end for another to follow it).
    lines += WrittenLine(task);
    lines += tasks::LineEndBytes(tasks::FollowedEnd(task.End, list.NewLineEnd));
  }
  if (done.empty()) {
    report(StoreEvent::Kind::Notice, Side::Main, "nothing to archive: no task is completed");
    return {};
  }

  auto record = std::make_shared<DoneRecord>();
  record->path = donePath_;
  record->lines = std::move(lines);
  record->lineEnd = list.NewLineEnd;
  // First the done file, synced: then a crash leaves the tasks in both files at worst.
  tasks::Result<tasks::DoneAppend> added =
      tasks::AppendToDoneFile(record->path, record->lines, record->lineEnd);
  if (!added) return notArchived(added.error().message);
  record->added = std::move(added).value();

  const std::string what = "archive " + TaskCount(done.size()) + " to " + doneName;
  describe(what, TaskRef{Side::Main, list[done.front()]->ID});
  doneAppended(std::move(record));
  removeTasks(Side::Main, done);
  rebuildLinks();
  // A save that fails takes the archive back, the done file's lines too (see takeBack).
  if (Status saved = saveChanged(Side::Main); !saved) return saved;
  report(StoreEvent::Kind::Notice, Side::Main,
         "archived " + TaskCount(done.size()) + " to " + doneName);
  return {};
}

void Todos::doneAppended(std::shared_ptr<DoneRecord> done) {
  ListEdit edit;
  edit.kind = ListEdit::Kind::DoneAppend;
  edit.side = Side::Main;
  edit.done = std::move(done);
  journal(std::move(edit));
}

void Todos::removeTasks(Side side, const std::vector<size_t>& indexes) {
  const TodoTaskList& list = record(side).tasks;
  auto many = std::make_shared<ManyErased>();
  many->removed.reserve(indexes.size());
  std::string trailer = list.Trailer;
  std::string preamble;  // of the removed tasks since the last one kept
  TodoTaskPtr kept;      // the last task kept, as it is after the edit
  size_t next = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const TodoTaskPtr& task = list[i];
    if (next < indexes.size() && indexes[next] == i) {
      ++next;
      many->removed.push_back({task, kept, i});
      preamble += task->Preamble.view();
      continue;
    }
    kept = task;
    if (preamble.empty()) continue;
    // The comment and blank lines above removed tasks go to the task that follows them.
    TodoTask moved = *task;
    moved.Preamble = preamble + std::string(task->Preamble.view());
    kept = WithFields(moved);
    many->replaced.emplace_back(task, kept);
    // The removed tasks after this one find their place after its new record.
    preamble.clear();
  }
  ListEdit edit;
  edit.kind = ListEdit::Kind::EraseMany;
  edit.side = side;
  edit.trailerBefore = trailer;
  edit.trailerAfter = preamble + trailer;
  edit.many = std::move(many);
  apply(edit, true);
  journal(std::move(edit));
}

bool Todos::applyMany(const ListEdit& edit, bool forward) {
  TodoTaskList& list = record(edit.side).tasks;
  const ManyErased& many = *edit.many;
  if (list.Trailer != (forward ? edit.trailerBefore : edit.trailerAfter)) return false;
  std::vector<TodoTaskPtr>& all = list.tasks();
  std::vector<TodoTaskPtr> result;
  if (forward) {
    std::unordered_set<const TodoTask*> removed;
    removed.reserve(many.removed.size());
    for (const auto& gone : many.removed) removed.insert(gone.task.get());
    std::unordered_map<const TodoTask*, const TodoTaskPtr*> replaced;
    for (const auto& [before, after] : many.replaced) replaced.emplace(before.get(), &after);
    result.reserve(all.size() - std::min(all.size(), removed.size()));
    size_t found = 0;
    size_t swapped = 0;
    for (const TodoTaskPtr& task : all) {
      if (removed.contains(task.get())) {
        ++found;
      } else if (auto to = replaced.find(task.get()); to != replaced.end()) {
        ++swapped;
        result.push_back(*to->second);
      } else {
        result.push_back(task);
      }
    }
    // Every task it removes, and each it replaces, must still be there as it was.
    if (found != removed.size() || swapped != replaced.size()) return false;
  } else {
    std::unordered_map<const TodoTask*, const TodoTaskPtr*> replaced;
    for (const auto& [before, after] : many.replaced) replaced.emplace(after.get(), &before);
    std::unordered_set<int64_t> ids;
    for (const auto& gone : many.removed) ids.insert(gone.task->ID);
    // The removed tasks go back after the record that stood before them.
    std::unordered_map<const TodoTask*, std::vector<const ManyErased::Removed*>> after;
    for (const auto& gone : many.removed) after[gone.after.get()].push_back(&gone);
    std::unordered_set<const TodoTask*> present;
    result.reserve(all.size() + many.removed.size());
    auto putBack = [&](const TodoTask* anchor) {
      auto group = after.find(anchor);
      if (group == after.end()) return;
      for (const ManyErased::Removed* gone : group->second) result.push_back(gone->task);
      after.erase(group);
    };
    putBack(nullptr);
    size_t swapped = 0;
    for (const TodoTaskPtr& task : all) {
      if (ids.contains(task->ID)) return false;
      if (auto to = replaced.find(task.get()); to != replaced.end()) {
        ++swapped;
        result.push_back(*to->second);
      } else {
        result.push_back(task);
      }
      putBack(task.get());
    }
    if (swapped != replaced.size()) return false;
    // A task whose neighbour another program removed since goes back where it stood.
    std::vector<const ManyErased::Removed*> orphans;
    for (const auto& [anchor, group] : after) {
      orphans.insert(orphans.end(), group.begin(), group.end());
    }
    std::sort(orphans.begin(), orphans.end(),
              [](const auto* a, const auto* b) { return a->index < b->index; });
    for (const ManyErased::Removed* gone : orphans) {
      const size_t at = std::min(gone->index, result.size());
      result.insert(result.begin() + ptrdiff_t(at), gone->task);
    }
  }
  all = std::move(result);
  list.Trailer = forward ? edit.trailerAfter : edit.trailerBefore;
  return true;
}

void Todos::describe(std::string what, TaskRef task) {
  if (recording_ && recording_->what.empty()) {
    recording_->what = std::move(what);
    recording_->task = task;
  }
}

void Todos::journal(ListEdit edit) {
  if (edit.kind != ListEdit::Kind::Link && edit.kind != ListEdit::Kind::DoneAppend) {
    changed(edit.side);
    record(edit.side).unsaved = true;
  }
  applied_.emplace_back(edit, true);
  if (recording_) recording_->edits.push_back(std::move(edit));
}

void Todos::insertTask(Side side, size_t index, TodoTaskPtr task) {
  const TodoTaskList& list = record(side).tasks;
  ListEdit edit;
  edit.kind = ListEdit::Kind::Insert;
  edit.side = side;
  edit.record = std::move(task);
  edit.other = index > 0 ? list[index - 1] : nullptr;
  edit.index = index;
  apply(edit, true);
  journal(std::move(edit));
}

void Todos::eraseTask(Side side, size_t index) {
  const TodoTaskList& list = record(side).tasks;
  ListEdit edit;
  edit.kind = ListEdit::Kind::Erase;
  edit.side = side;
  edit.record = list[index];
  edit.other = index > 0 ? list[index - 1] : nullptr;
  edit.index = index;
  apply(edit, true);
  journal(std::move(edit));
}

void Todos::swapTasks(Side side, size_t first, size_t second) {
  const TodoTaskList& list = record(side).tasks;
  ListEdit edit;
  edit.kind = ListEdit::Kind::Swap;
  edit.side = side;
  edit.record = list[first];
  edit.other = list[second];
  apply(edit, true);
  journal(std::move(edit));
}

void Todos::setTask(Side side, size_t index, TodoTaskPtr task) {
  ListEdit edit;
  edit.kind = ListEdit::Kind::SetTask;
  edit.side = side;
  edit.record = record(side).tasks[index];
  edit.other = std::move(task);
  apply(edit, true);
  journal(std::move(edit));
}

void Todos::setTrailer(Side side, std::string trailer) {
  ListEdit edit;
  edit.kind = ListEdit::Kind::SetTrailer;
  edit.side = side;
  edit.trailerBefore = record(side).tasks.Trailer;
  edit.trailerAfter = std::move(trailer);
  apply(edit, true);
  journal(std::move(edit));
}

void Todos::setLink(int64_t dayID, std::optional<int64_t> mainID) {
  ListEdit edit;
  edit.kind = ListEdit::Kind::Link;
  edit.side = Side::Day;
  edit.dayID = dayID;
  if (auto linked = copiedFrom_.find(dayID); linked != copiedFrom_.end()) {
    edit.linkBefore = linked->second;
  }
  edit.linkAfter = mainID;
  apply(edit, true);
  journal(std::move(edit));
}

void Todos::removeTask(Side side, size_t index) {
  // The comment and blank lines before a task belong to the file, not to the task: they go
  // to the task that followed it, or to the end of the file.
  const TodoTaskList& list = record(side).tasks;
  const std::string preamble(list[index]->Preamble.view());
  if (!preamble.empty()) {
    if (index + 1 < list.size()) {
      TodoTask next = *list[index + 1];
      next.Preamble = preamble + std::string(next.Preamble.view());
      setTask(side, index + 1, WithFields(next));
    } else {
      setTrailer(side, preamble + list.Trailer);
    }
  }
  eraseTask(side, index);
}

bool Todos::apply(const ListEdit& edit, bool forward) {
  TodoTaskList& list = record(edit.side).tasks;
  using Kind = ListEdit::Kind;
  switch (edit.kind) {
    case Kind::Insert:
    case Kind::Erase: {
      const bool putIn = (edit.kind == Kind::Insert) == forward;
      if (!putIn) {
        const int64_t at = IndexOfRecord(list, edit.record);
        if (at < 0) return false;
        std::vector<TodoTaskPtr>& all = list.tasks();
        all.erase(all.begin() + ptrdiff_t(at));
        return true;
      }
      if (list.IndexOf(edit.record->ID) >= 0) return false;
      size_t at = std::min(edit.index, list.size());
      if (edit.other) {
        const int64_t before = IndexOfRecord(list, edit.other);
        if (before >= 0) at = size_t(before) + 1;
      } else {
        at = 0;
      }
      if (at == list.size()) {
        list.Append(edit.record);
      } else {
        std::vector<TodoTaskPtr>& all = list.tasks();
        all.insert(all.begin() + ptrdiff_t(at), edit.record);
      }
      return true;
    }
    case Kind::Swap: {
      const int64_t first = IndexOfRecord(list, edit.record);
      const int64_t second = IndexOfRecord(list, edit.other);
      if (first < 0 || second < 0) return false;
      std::swap(list.tasks()[size_t(first)], list.tasks()[size_t(second)]);
      return true;
    }
    case Kind::SetTask: {
      const TodoTaskPtr& from = forward ? edit.record : edit.other;
      const TodoTaskPtr& to = forward ? edit.other : edit.record;
      const int64_t at = IndexOfRecord(list, from);
      if (at < 0) return false;
      list.tasks()[size_t(at)] = to;
      return true;
    }
    case Kind::SetTrailer:
      if (list.Trailer != (forward ? edit.trailerBefore : edit.trailerAfter)) return false;
      list.Trailer = forward ? edit.trailerAfter : edit.trailerBefore;
      return true;
    case Kind::EraseMany:
      return applyMany(edit, forward);
    case Kind::DoneAppend:
      // The file is written by the command itself, in the order that keeps every task in
      // one of the files (see replay); here it is only asked whether that can be done.
      return forward ? tasks::CheckAppendable(edit.done->path).ok()
                     : tasks::EndsWithAppend(edit.done->path, edit.done->added, edit.done->lines);
    case Kind::Link: {
      const std::optional<int64_t>& from = forward ? edit.linkBefore : edit.linkAfter;
      const std::optional<int64_t>& to = forward ? edit.linkAfter : edit.linkBefore;
      auto linked = copiedFrom_.find(edit.dayID);
      const std::optional<int64_t> now =
          linked == copiedFrom_.end() ? std::nullopt : std::optional<int64_t>(linked->second);
      if (now != from) return false;
      if (to) {
        copiedFrom_[edit.dayID] = *to;
      } else {
        copiedFrom_.erase(edit.dayID);
      }
      return true;
    }
  }
  return false;
}

bool Todos::Undo() {
  return replay(true);
}

bool Todos::Redo() {
  return replay(false);
}

bool Todos::replay(bool undo) {
  Command command(*this);
  std::vector<HistoryEntry>& from = undo ? undoable_ : redoable_;
  std::vector<HistoryEntry>& to = undo ? redoable_ : undoable_;
  if (from.empty()) {
    report(StoreEvent::Kind::Notice, Side::Main, undo ? "nothing to undo" : "nothing to redo");
    return false;
  }
  HistoryEntry entry = std::move(from.back());
  from.pop_back();
  const std::string doing = undo ? "cannot undo " : "cannot redo ";
  const Side entrySide = entry.task ? entry.task->side : Side::Main;

  // Its day edits name tasks of the day list it was made on: on another day's list they
  // would find nothing, or the wrong tasks. It waits until that list is shown again.
  if (entry.dayDate != dayDate_ &&
      std::any_of(entry.edits.begin(), entry.edits.end(), [](const ListEdit& edit) {
        return edit.kind == ListEdit::Kind::Link || edit.side == Side::Day;
      })) {
    report(StoreEvent::Kind::Notice, Side::Day,
           doing + entry.what + ": it was made on the day list of " + WeekdayDate(entry.dayDate));
    from.push_back(std::move(entry));
    return false;
  }

  // An archive writes the done file too, which must not change while another program
  // holds the lists: the done file and todo.txt are seen together.
  std::shared_ptr<DoneRecord> doneFile;
  for (const ListEdit& edit : entry.edits) {
    if (edit.kind == ListEdit::Kind::DoneAppend) doneFile = edit.done;
  }
  if (doneFile) {
    if (Status locked = holdLock(); !locked) {
      report(StoreEvent::Kind::Notice, entrySide,
             doing + entry.what + ": " + locked.error().message);
      from.push_back(std::move(entry));
      return false;
    }
  }

  // Every edit or none: one that finds its task changed by another program since stops
  // the replay, and what was done of it is taken back.
  std::vector<const ListEdit*> order;
  for (const ListEdit& edit : entry.edits) order.push_back(&edit);
  if (undo) std::reverse(order.begin(), order.end());
  size_t done = 0;
  while (done < order.size() && apply(*order[done], !undo)) ++done;
  if (done < order.size()) {
    while (done > 0) (void)apply(*order[--done], undo);
    report(StoreEvent::Kind::Notice, entry.task ? entry.task->side : Side::Main,
           std::string(undo ? "cannot undo " : "cannot redo ") + entry.what +
               ": another program changed it since");
    return false;
  }
  if (doneFile && !undo) {
    // Redone: the lines go to the done file again, before todo.txt loses them.
    tasks::Result<tasks::DoneAppend> added =
        tasks::AppendToDoneFile(doneFile->path, doneFile->lines, doneFile->lineEnd);
    if (!added) {
      for (size_t i = order.size(); i > 0;) (void)apply(*order[--i], undo);
      report(StoreEvent::Kind::Notice, entrySide,
             doing + entry.what + ": " + added.error().message);
      from.push_back(std::move(entry));
      return false;
    }
    doneFile->added = std::move(added).value();
  }
  for (const ListEdit* edit : order) {
    applied_.emplace_back(*edit, !undo);
    if (edit->kind == ListEdit::Kind::Link) continue;
    changed(edit->side);
    record(edit->side).unsaved = true;
  }
  rebuildLinks();
  if (Status saved = saveChanged(entry.task ? entry.task->side : Side::Main); !saved) {
    // Taken back when the command ends (see takeBack): it stays where it was in the history.
    from.push_back(std::move(entry));
    return false;
  }
  if (doneFile && undo && !main_.unsaved) {
    // Only now that todo.txt holds the tasks again do they leave the done file.
    if (Status back = tasks::TakeBackAppend(doneFile->path, doneFile->added, doneFile->lines);
        !back) {
      report(StoreEvent::Kind::Notice, entrySide,
             tasks::EscapeControls(tasks::BaseName(doneFile->path)) +
                 " keeps the archived lines: " + back.error().message);
    }
  }
  if (entry.task && List(entry.task->side).IndexOf(entry.task->id) >= 0) {
    pending_.select = entry.task;
  }
  report(StoreEvent::Kind::Notice, entry.task ? entry.task->side : Side::Main,
         (undo ? "undone: " : "redone: ") + entry.what);
  to.push_back(std::move(entry));
  return true;
}

Status Todos::refuse(Side side, Status why) {
  report(StoreEvent::Kind::Refused, side, "not done: " + why.error().message);
  return why;
}

void Todos::report(std::vector<StoreEvent> events) {
  for (StoreEvent& event : events) report(event.kind, event.side, std::move(event.message));
}

void Todos::report(StoreEvent::Kind kind, Side side, std::string message) {
  // Failures and kept copies go to the log as well: it outlives the screen.
  if (kind != StoreEvent::Kind::Saved && kind != StoreEvent::Kind::Reloaded &&
      kind != StoreEvent::Kind::Notice) {
    Log(message);
  }
  pending_.events.push_back(StoreEvent{kind, side, std::move(message)});
}

}  // namespace tovik
