#include "tovik/todos.h"

#include <unistd.h>

#include <ctime>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "tasks/byte_classes.h"
#include "tasks/file_replace.h"
#include "tasks/file_snapshot.h"
#include "tasks/kept_copy.h"
#include "tasks/line_format.h"
#include "tasks/list_file.h"
#include "tasks/path_names.h"
#include "tasks/quote_bytes.h"
#include "tasks/save_lock.h"
#include "tasks/task_change.h"
#include "tovik/list_loading.h"
#include "tovik/local_date.h"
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
  const tasks::LineEnd end = task.End == tasks::LineEnd::Unset ? list.NewLineEnd : task.End;
  // The reader counts a carriage return before the line feed as part of the line.
  if (line.size() + (end == tasks::LineEnd::CrLf ? 1 : 0) > tasks::kMaxLineBytes) {
    return Error{"the task is too long: a line holds at most " +
                 std::to_string(tasks::kMaxLineBytes) + " bytes"};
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

// Notices name files by their own name: the line that shows them is one terminal row.
using tasks::BaseName;

// "todo.txt.conflict-YYYYMMDD-HHMMSS" beside the list, in local time; a number follows when
// two conflicts fall in one second (see tasks::KeepCopy).
std::string ConflictCopyPath(const std::string& path) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return path + ".conflict-" + stamp;
}

// Where the temporary files of a list's saves lie: beside the file its links lead to.
std::string TempFileDirectory(const std::string& path) {
  auto target = tasks::FollowLinks(path);
  return tasks::DirName(target ? *target : path);
}

// How many commands undo can take back; each costs what its edits hold (the tasks it
// touched), whatever the size of the lists.
constexpr size_t kHistoryDepth = 5000;

// A task's description for a notice, quoted.
std::string Named(const TodoTask& task) {
  return "'" + tasks::EscapeControls(task.Todo) + "'";
}

}  // namespace

Todos::Command::~Command() {
  if (--todos_.commandDepth_ > 0) return;
  if (std::optional<HistoryEntry> entry = std::exchange(todos_.recording_, std::nullopt);
      entry && !entry->what.empty() && !entry->edits.empty()) {
    todos_.undoable_.push_back(std::move(*entry));
    if (todos_.undoable_.size() > kHistoryDepth) {
      todos_.undoable_.erase(todos_.undoable_.begin());
    }
    todos_.redoable_.clear();
  }
  StoreChange done = std::exchange(todos_.pending_, StoreChange{});
  if (todos_.OnChange && (done.dayList || done.mainList || done.select || !done.events.empty())) {
    todos_.OnChange(done);
  }
}

Status Todos::LoadLists(std::chrono::system_clock::time_point startup) {
  Command command(*this);
  day_ = {};
  main_ = {};
  copiedFrom_.clear();
  undoable_.clear();
  redoable_.clear();

  auto main = getMainList(todoDir_);
  if (!main) return main.error();
  main_.path = std::move(main->path);
  main_.tasks = std::move(main->list);
  main_.watch.known = main->snapshot;

  auto day = getDayList(todoDir_, startup);
  if (!day) return day.error();
  day_.path = std::move(day->path);
  day_.tasks = std::move(day->list);
  day_.watch.known = day->snapshot;
  changed(Side::Day);
  changed(Side::Main);

  // A run that was killed while saving may have left its temporary files behind; those of
  // another run's saves under way are left to it.
  (void)tasks::RemoveStaleTempFiles(TempFileDirectory(main_.path));
  (void)tasks::RemoveStaleTempFiles(TempFileDirectory(day_.path));

  // Only now that both files read cleanly may the rebuild rewrite the main list.
  return rebuildLinkLists();
}

std::optional<int64_t> Todos::TwinOf(Side side, int64_t id) const {
  const LinkMap& links = Links(side);
  if (auto linked = links.find(id); linked != links.end()) return linked->second;
  return std::nullopt;
}

tasks::Result<int64_t> Todos::AddTask(Side side, std::string_view typed) {
  Command command(*this);
  tasks::Result<int64_t> mainID = addToMain(typed);
  if (!mainID || *mainID < 0 || side == Side::Main) return mainID;
  return copyToDay(*mainID);
}

tasks::Result<int64_t> Todos::addToMain(std::string_view typed) {
  const std::string_view line = tasks::TrimLine(typed);
  if (line.empty()) return int64_t{-1};
  auto task = std::make_shared<TodoTask>(tasks::DecodeTaskLine(line));
  // Written as typed: the line is the user's, in the order they wrote its parts. Only when
  // that would not read back ("#12 fix @work" is a comment) is it written from its fields.
  task->Pristine = true;
  if (Status asTyped = CheckLine(*task, main_.tasks); !asTyped) {
    task->Pristine = false;
    if (!CheckLine(*task, main_.tasks)) return refuse(Side::Main, asTyped).error();
  }
  if (TodoTaskPtr equal = FindEqual(main_.tasks, *task)) return equal->ID;
  task->ID = main_.tasks.MaxID() + 1;
  describe("new task " + Named(*task), TaskRef{Side::Main, task->ID});
  insertTask(Side::Main, main_.tasks.size(), task);
  if (Status saved = saveList(Side::Main); !saved) return saved.error();
  return task->ID;
}

tasks::Result<int64_t> Todos::CopyToDay(int64_t mainID) {
  Command command(*this);
  return copyToDay(mainID);
}

tasks::Result<int64_t> Todos::copyToDay(int64_t mainID) {
  TodoTaskPtr mainTask = main_.tasks.Find(mainID);
  if (!mainTask) return Error{"task not found"};
  if (std::optional<int64_t> twin = TwinOf(Side::Main, mainID)) return *twin;
  TodoTaskPtr copy = CopyForOtherList(*mainTask, day_.tasks.MaxID() + 1);
  describe("copy to the day list " + Named(*copy), TaskRef{Side::Day, copy->ID});
  insertTask(Side::Day, day_.tasks.size(), copy);
  copiedFrom_[copy->ID] = mainID;
  // A failed main-list write is not this operation's failure: the day list is what was
  // asked for, and the main list is written again with its next change.
  (void)rebuildLinkLists();
  if (Status saved = saveList(Side::Day); !saved) return saved.error();
  return copy->ID;
}

Status Todos::RemoveTask(Side side, int64_t id) {
  Command command(*this);
  // The twin must be looked up before the rebuild forgets the link.
  const std::optional<int64_t> twinID = side == Side::Main ? TwinOf(side, id) : std::nullopt;

  const int64_t index = record(side).tasks.IndexOf(id);
  if (index < 0) return Error{"task not found"};
  describe("delete " + Named(*record(side).tasks[size_t(index)]), TaskRef{side, id});
  removeTask(side, size_t(index));
  const int64_t twinIndex = twinID ? day_.tasks.IndexOf(*twinID) : -1;
  const bool twinRemoved = twinIndex >= 0;
  if (twinRemoved) removeTask(Side::Day, size_t(twinIndex));
  (void)rebuildLinkLists();

  if (Status saved = saveList(side); !saved) return saved;
  if (twinRemoved) return saveList(Side::Day);
  return {};
}

Status Todos::Swap(Side side, size_t first, size_t second) {
  Command command(*this);
  TodoTaskList& list = record(side).tasks;
  if (first >= list.size() || second >= list.size()) return Error{"position out of range"};
  // The records move whole, with their IDs and the comments above them.
  describe("move " + Named(*list[second]), TaskRef{side, list[second]->ID});
  swapTasks(side, first, second);
  // The selection goes with the task that was at the second position.
  pending_.select = TaskRef{side, list[first]->ID};
  (void)rebuildLinkLists();
  return saveList(side);
}

Status Todos::ChangeTask(Side side, int64_t id, const tasks::TaskChange& change) {
  Command command(*this);
  ListRecord& own = record(side);
  ListRecord& other = record(Other(side));
  TodoTaskPtr task = own.tasks.Find(id);
  if (!task) {
    Log("got an update event for task " + std::to_string(id) + " that wasn't in the main list");
    return Error{"task not found"};
  }
  TodoTaskPtr twin;
  if (std::optional<int64_t> twinID = TwinOf(side, id)) twin = other.tasks.Find(*twinID);

  tasks::TaskChange dated = change;
  if (dated.completed && dated.completedOn.empty()) dated.completedOn = LocalDate(Now());

  // Both records are changed on copies first, so that a change that cannot be written
  // leaves neither half done.
  TodoTask changedTask = *task;
  const bool ownChanged = tasks::ApplyChange(dated, changedTask);
  std::optional<TodoTask> changedTwin;
  if (twin) {
    changedTwin = *twin;
    if (!tasks::ApplyChange(dated, *changedTwin)) changedTwin.reset();
  }
  if (ownChanged) {
    if (Status fits = CheckLine(changedTask, own.tasks); !fits) return refuse(side, fits);
  }
  if (changedTwin) {
    if (Status fits = CheckLine(*changedTwin, other.tasks); !fits) {
      return refuse(Other(side), fits);
    }
  }

  describe(std::string(tasks::Describe(change)) + " " + Named(*task), TaskRef{side, id});
  Status result;
  if (ownChanged) {
    setTask(task, side, std::move(changedTask));
    result = saveList(side);
  }
  if (changedTwin) {
    setTask(twin, Other(side), std::move(*changedTwin));
    if (Status saved = saveList(Other(side)); !saved && result.ok()) result = saved;
  }
  return result;
}

size_t Todos::TypedTextRoom(Side side, std::optional<int64_t> id) const {
  const TodoTaskList& list = List(side);
  auto lineEnd = [&](tasks::LineEnd end) {
    if (end == tasks::LineEnd::Unset) end = list.NewLineEnd;
    return end == tasks::LineEnd::CrLf ? size_t{1} : size_t{0};
  };
  TodoTaskPtr task = id ? list.Find(*id) : nullptr;
  if (!task) return tasks::kMaxLineBytes - lineEnd(tasks::LineEnd::Unset);
  const size_t rest = tasks::EncodeTaskLine(*task).size() - task->Todo.size() + lineEnd(task->End);
  return rest < tasks::kMaxLineBytes ? tasks::kMaxLineBytes - rest : 0;
}

Status Todos::rebuildLinkLists(bool appendMissing) {
  main_.twins.clear();
  day_.twins.clear();

  // Each day-list text gets a slot for the main-list tasks with that text; one pass over the
  // main list fills the slots. Indexing the short day list rather than the main list keeps
  // the table small enough to stay in cache and costs no allocation per main task. Keys view
  // the records' own Todo text, which nothing changes while this runs. The tasks that day
  // tasks were copied from are found in the same pass.
  std::unordered_map<std::string_view, std::vector<const TodoTask*>> withText;
  withText.reserve(day_.tasks.size());
  std::unordered_map<int64_t, const TodoTask*> copySources;
  for (const auto& dayTask : day_.tasks) {
    withText.emplace(dayTask->Todo, std::vector<const TodoTask*>{});
    if (auto source = copiedFrom_.find(dayTask->ID); source != copiedFrom_.end()) {
      copySources.emplace(source->second, nullptr);
    }
  }
  if (!withText.empty()) {
    for (const auto& task : main_.tasks) {
      if (auto slot = withText.find(task->Todo); slot != withText.end()) {
        slot->second.push_back(task.get());
      }
      if (auto source = copySources.find(task->ID); source != copySources.end()) {
        source->second = task.get();
      }
    }
  }

  LinkMap stillCopied;
  int64_t nextMainID = main_.tasks.MaxID() + 1;
  bool mainAppended = false;
  for (const auto& dayTask : day_.tasks) {
    const TodoTask* twin = nullptr;
    if (auto source = copiedFrom_.find(dayTask->ID); source != copiedFrom_.end()) {
      twin = copySources[source->second];
      if (twin != nullptr && twin->Todo == dayTask->Todo) {
        stillCopied.insert(*source);
      } else {
        twin = nullptr;
      }
    }
    std::vector<const TodoTask*>& candidates = withText.find(dayTask->Todo)->second;
    if (twin == nullptr) {
      for (const TodoTask* candidate : candidates) {
        if (tasks::SameFields(*candidate, *dayTask)) {
          twin = candidate;
          break;
        }
      }
    }
    if (twin == nullptr && !candidates.empty()) twin = candidates.front();
    if (twin == nullptr && !appendMissing) continue;
    if (twin == nullptr) {
      Log("error: exec list task " + Quote(tasks::EncodeTaskLine(*dayTask)) +
          " not found in main list; adding");
      TodoTaskPtr added = CopyForOtherList(*dayTask, nextMainID++);
      insertTask(Side::Main, main_.tasks.size(), added);
      // Later day-list tasks with the same text link to this new twin.
      candidates.push_back(added.get());
      twin = added.get();
      mainAppended = true;
    }
    main_.twins[twin->ID] = dayTask->ID;
    day_.twins[dayTask->ID] = twin->ID;
  }
  copiedFrom_ = std::move(stillCopied);

  if (!mainAppended) return {};
  return saveList(Side::Main);
}

Status Todos::saveList(Side side) {
  ListRecord& list = record(side);
  const std::string& path = list.path;
  FileWatch& watch = list.watch;
  if (path.empty()) {
    return Error{side == Side::Main ? "main list has no file to write to"
                                    : "day list has no file to write to"};
  }

  auto fail = [&](std::string message) -> Status {
    watch.unsaved = true;
    report(StoreEvent::Kind::SaveFailed, side, "not saved: " + message);
    return Error{std::move(message)};
  };

  // Another program's version that does not read is not written over: the user sees its
  // error and mends it first. The refused change is not a change of ours waiting for the
  // disk: counting it as one would keep the mended version from being read, and every save
  // would be refused for good.
  if (!watch.broken.empty()) {
    // The reason already names the file and line.
    std::string message = "mend it first: " + watch.broken;
    report(StoreEvent::Kind::SaveFailed, side, "not saved: " + message);
    return Error{std::move(message)};
  }

  // One save of this list at a time among tvk processes, from the look for a version the
  // store has not seen to the end of the replacement: else two of them may both take the
  // same version for the one on disk, and one writes over the other's unseen.
  auto lock = tasks::LockForSave(path);
  if (!lock) return fail(lock.error().message);

  // Never overwrite a version of the file that the store has not seen.
  tasks::FileSnapshot seen = watch.known;
  auto current = tasks::StatFile(path);
  if (!current) return fail(current.error().message);
  if (current->exists && !current->SameStatus(watch.known)) {
    std::string onDisk;
    auto read = tasks::ReadFileSnapshot(path, onDisk);
    if (!read) return fail(read.error().message);
    if (read->exists && (!watch.known.exists || read->hash != watch.known.hash)) {
      auto kept = tasks::KeepCopy(ConflictCopyPath(path), onDisk);
      if (!kept) return fail("could not keep the other version: " + kept.error().message);
      reportConflict(side, *kept);
    }
    seen = *read;
  }

  // Another program may still rename its version into place while this one is written:
  // the replacement then finds it in the place of the version seen, and keeps it.
  tasks::ReplaceOptions options{.seen = seen, .keepAs = ConflictCopyPath(path)};
  auto written = tasks::ReplaceTaskList(list.tasks, path, options);
  lock->Release();
  if (!written) return fail(written.error().message);
  if (!written->keptAs.empty()) reportConflict(side, written->keptAs);
  // Our own version, as written: a look at the path could already find the next writer's.
  watch.known = written->written;
  watch.unsaved = false;
  report(StoreEvent::Kind::Saved, side, tasks::EscapeControls(path));
  return {};
}

void Todos::reportConflict(Side side, const std::string& copy) {
  report(StoreEvent::Kind::Conflict, side,
         tasks::EscapeControls(BaseName(record(side).path)) +
             " was changed by another program; its version is kept as " +
             tasks::EscapeControls(BaseName(copy)));
}

bool Todos::CheckForChanges() {
  Command command(*this);
  bool reloaded = reloadIfChanged(Side::Main);
  reloaded = reloadIfChanged(Side::Day) || reloaded;
  if (reloaded) (void)rebuildLinkLists();
  return reloaded;
}

bool Todos::reloadIfChanged(Side side) {
  ListRecord& list = record(side);
  FileWatch& watch = list.watch;
  if (list.path.empty()) return false;

  auto current = tasks::StatFile(list.path);
  // A file that cannot be looked at, or that has gone (a sync tool replacing it), is waited
  // for: the lists in memory stay as they are.
  if (!current || !current->exists) return false;
  if (current->SameStatus(watch.known)) return false;
  if (!watch.broken.empty() && current->SameStatus(watch.brokenAt)) return false;
  // Our own change is not on disk yet: reading the file would lose it. The next save keeps
  // the other version as a conflict copy.
  if (watch.unsaved) return false;

  auto loaded = tasks::ReadListFile(list.path);
  if (!loaded) {
    watch.broken = loaded.error().message;
    watch.brokenAt = *current;
    report(StoreEvent::Kind::ReloadFailed, side, "not reloaded: " + watch.broken);
    return false;
  }
  const bool sameContent = watch.known.exists && loaded->snapshot.hash == watch.known.hash;
  watch.known = loaded->snapshot;
  const bool wasBroken = !watch.broken.empty();
  watch.broken.clear();
  watch.brokenAt = {};
  if (sameContent && !wasBroken) return false;

  list.tasks = std::move(loaded->list);
  changed(side);
  // The tasks are numbered anew: the IDs that remembered copies no longer mean them, and
  // undoing a command of before could write over the other program's change.
  copiedFrom_.clear();
  const bool hadHistory = !undoable_.empty() || !redoable_.empty();
  undoable_.clear();
  redoable_.clear();
  report(StoreEvent::Kind::Reloaded, side,
         "reloaded " + tasks::EscapeControls(BaseName(list.path)) + ": changed by another program" +
             (hadHistory ? "; undo history cleared" : ""));
  return true;
}

void Todos::describe(std::string what, TaskRef task) {
  if (recording_ && recording_->what.empty()) {
    recording_->what = std::move(what);
    recording_->task = task;
  }
}

void Todos::journal(ListEdit edit) {
  changed(edit.side);
  if (recording_) recording_->edits.push_back(std::move(edit));
}

void Todos::insertTask(Side side, size_t index, TodoTaskPtr task) {
  ListEdit edit{ListEdit::Kind::Insert, side, index, 0, std::move(task), {}, {}, {}, {}};
  apply(edit, true);
  journal(std::move(edit));
}

void Todos::eraseTask(Side side, size_t index) {
  ListEdit edit{ListEdit::Kind::Erase, side, index, 0, record(side).tasks[index], {}, {}, {}, {}};
  apply(edit, true);
  journal(std::move(edit));
}

void Todos::swapTasks(Side side, size_t first, size_t second) {
  ListEdit edit{ListEdit::Kind::Swap, side, first, second, nullptr, {}, {}, {}, {}};
  apply(edit, true);
  journal(std::move(edit));
}

void Todos::setTask(const TodoTaskPtr& task, Side side, TodoTask fields) {
  ListEdit edit{ListEdit::Kind::SetTask, side, 0, 0, task, *task, std::move(fields), {}, {}};
  apply(edit, true);
  journal(std::move(edit));
}

void Todos::setTrailer(Side side, std::string trailer) {
  ListEdit edit{ListEdit::Kind::SetTrailer, side, 0, 0, nullptr, {}, {}, record(side).tasks.Trailer,
                std::move(trailer)};
  apply(edit, true);
  journal(std::move(edit));
}

void Todos::removeTask(Side side, size_t index) {
  // The comment and blank lines before a task belong to the file, not to the task: they go
  // to the task that followed it, or to the end of the file.
  TodoTaskList& list = record(side).tasks;
  const std::string preamble(list[index]->Preamble.view());
  if (!preamble.empty()) {
    if (index + 1 < list.size()) {
      TodoTask next = *list[index + 1];
      next.Preamble = preamble + std::string(next.Preamble.view());
      setTask(list[index + 1], side, std::move(next));
    } else {
      setTrailer(side, preamble + list.Trailer);
    }
  }
  eraseTask(side, index);
}

void Todos::apply(const ListEdit& edit, bool forward) {
  TodoTaskList& list = record(edit.side).tasks;
  using Kind = ListEdit::Kind;
  const bool inserting = (edit.kind == Kind::Insert) == forward;
  switch (edit.kind) {
    case Kind::Insert:
    case Kind::Erase:
      if (inserting) {
        if (edit.index == list.size()) {
          list.Append(edit.record);
        } else {
          std::vector<TodoTaskPtr>& all = list.tasks();
          all.insert(all.begin() + ptrdiff_t(edit.index), edit.record);
        }
      } else {
        std::vector<TodoTaskPtr>& all = list.tasks();
        all.erase(all.begin() + ptrdiff_t(edit.index));
      }
      break;
    case Kind::Swap:
      std::swap(list.tasks()[edit.index], list.tasks()[edit.other]);
      break;
    case Kind::SetTask:
      *edit.record = forward ? *edit.after : *edit.before;
      break;
    case Kind::SetTrailer:
      list.Trailer = forward ? edit.trailerAfter : edit.trailerBefore;
      break;
  }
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
  bool sides[2] = {false, false};
  if (undo) {
    for (auto edit = entry.edits.rbegin(); edit != entry.edits.rend(); ++edit) {
      apply(*edit, false);
      sides[int(edit->side)] = true;
    }
  } else {
    for (const ListEdit& edit : entry.edits) {
      apply(edit, true);
      sides[int(edit.side)] = true;
    }
  }
  (void)rebuildLinkLists(false);
  for (Side side : {Side::Main, Side::Day}) {
    if (!sides[int(side)]) continue;
    changed(side);
    (void)saveList(side);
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

void Todos::report(StoreEvent::Kind kind, Side side, std::string message) {
  // Failures and kept copies go to the log as well: it outlives the screen.
  if (kind != StoreEvent::Kind::Saved && kind != StoreEvent::Kind::Reloaded &&
      kind != StoreEvent::Kind::Notice) {
    Log(message);
  }
  pending_.events.push_back(StoreEvent{kind, side, std::move(message)});
}

}  // namespace tovik
