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

}  // namespace

Status Todos::LoadLists() {
  return LoadLists(std::chrono::system_clock::now());
}

Status Todos::LoadLists(std::chrono::system_clock::time_point startup) {
  MainToExec.clear();
  ExecToMain.clear();
  copiedFrom_.clear();

  mainWatch_ = {};
  execWatch_ = {};
  auto main = getMainList(TodoDir);
  if (!main) {
    MainListPath.clear();
    MainList = {};
    return main.error();
  }
  MainListPath = std::move(main->path);
  MainList = std::move(main->list);
  mainWatch_.known = main->snapshot;

  auto exec = getExecList(TodoDir, startup);
  if (!exec) {
    ExecListPath.clear();
    ExecList = {};
    return exec.error();
  }
  ExecListPath = std::move(exec->path);
  ExecList = std::move(exec->list);
  execWatch_.known = exec->snapshot;

  // A run that was killed while saving may have left its temporary files behind; those of
  // another run's saves under way are left to it.
  (void)tasks::RemoveStaleTempFiles(TempFileDirectory(MainListPath));
  (void)tasks::RemoveStaleTempFiles(TempFileDirectory(ExecListPath));

  // Only now that both files read cleanly may the rebuild rewrite the main list.
  return rebuildLinkLists();
}

tasks::Result<int64_t> Todos::AddMainItem(std::string_view typed) {
  const std::string_view line = tasks::TrimLine(typed);
  if (line.empty()) return int64_t{-1};
  auto task = std::make_shared<TodoTask>(tasks::DecodeTaskLine(line));
  // Written as typed: the line is the user's, in the order they wrote its parts. Only when
  // that would not read back ("#12 fix @work" is a comment) is it written from its fields.
  task->Pristine = true;
  if (Status asTyped = CheckLine(*task, MainList); !asTyped) {
    task->Pristine = false;
    if (!CheckLine(*task, MainList)) return refuse(true, asTyped).error();
  }
  if (TodoTaskPtr equal = FindEqual(MainList, *task)) return equal->ID;
  task->ID = MainList.MaxID() + 1;
  MainList.Append(task);
  if (Status saved = saveMain(); !saved) return saved.error();
  return task->ID;
}

tasks::Result<int64_t> Todos::AddExecItem(std::string_view typed) {
  tasks::Result<int64_t> mainID = AddMainItem(typed);
  if (!mainID) return mainID;
  if (*mainID < 0) return mainID;
  return CopyToDay(*mainID);
}

tasks::Result<int64_t> Todos::CopyToDay(int64_t mainID) {
  TodoTaskPtr mainTask = MainList.Find(mainID);
  if (!mainTask) return Error{"task not found"};
  if (auto twin = MainToExec.find(mainID); twin != MainToExec.end()) return twin->second;
  TodoTaskPtr copy = CopyForOtherList(*mainTask, ExecList.MaxID() + 1);
  ExecList.Append(copy);
  copiedFrom_[copy->ID] = mainID;
  // A failed main-list write is not this operation's failure: the day list is what was
  // asked for, and the main list is written again with its next change.
  (void)rebuildLinkLists();
  if (Status saved = saveExec(); !saved) return saved.error();
  return copy->ID;
}

Status Todos::RemoveMainTaskByID(int64_t id) {
  // The twin must be looked up before the rebuild forgets the link.
  std::optional<int64_t> twinID;
  if (auto link = MainToExec.find(id); link != MainToExec.end()) twinID = link->second;

  if (Status removed = MainList.Remove(id); !removed) return removed;
  bool twinRemoved = twinID && ExecList.Remove(*twinID).ok();
  (void)rebuildLinkLists();

  if (Status saved = saveMain(); !saved) return saved;
  if (twinRemoved) return saveExec();
  return {};
}

Status Todos::RemoveExecTaskByID(int64_t id) {
  if (Status removed = ExecList.Remove(id); !removed) return removed;
  (void)rebuildLinkLists();
  return saveExec();
}

Status Todos::Swap(bool main, size_t first, size_t second) {
  TodoTaskList& list = main ? MainList : ExecList;
  if (first >= list.size() || second >= list.size()) return Error{"position out of range"};
  // The records move whole, with their IDs and the comments above them.
  std::swap(list.tasks()[first], list.tasks()[second]);
  (void)rebuildLinkLists();
  return main ? saveMain() : saveExec();
}

Status Todos::ChangeTask(bool main, int64_t id, const tasks::TaskChange& change) {
  TodoTaskList& own = main ? MainList : ExecList;
  TodoTaskPtr task = own.Find(id);
  if (!task) {
    Log("got an update event for task " + std::to_string(id) + " that wasn't in the main list");
    return Error{"task not found"};
  }
  TodoTaskPtr twin;
  const LinkMap& links = main ? MainToExec : ExecToMain;
  if (auto linked = links.find(id); linked != links.end()) {
    twin = (main ? ExecList : MainList).Find(linked->second);
  }

  tasks::TaskChange dated = change;
  if (dated.completed && dated.completedOn.empty()) dated.completedOn = LocalDate(Now());

  // Both records are changed on copies first, so that a change that cannot be written
  // leaves neither half done.
  TodoTask changed = *task;
  const bool ownChanged = tasks::ApplyChange(dated, changed);
  std::optional<TodoTask> changedTwin;
  if (twin) {
    changedTwin = *twin;
    if (!tasks::ApplyChange(dated, *changedTwin)) changedTwin.reset();
  }
  if (ownChanged) {
    if (Status fits = CheckLine(changed, own); !fits) return refuse(main, fits);
  }
  if (changedTwin) {
    const TodoTaskList& other = main ? ExecList : MainList;
    if (Status fits = CheckLine(*changedTwin, other); !fits) return refuse(!main, fits);
  }

  Status result;
  if (ownChanged) {
    *task = std::move(changed);
    if (Status saved = main ? saveMain() : saveExec(); !saved) {
      Log("error saving list: " + saved.error().message);
      result = saved;
    }
  }
  if (changedTwin) {
    *twin = std::move(*changedTwin);
    if (Status saved = main ? saveExec() : saveMain(); !saved) {
      Log("error saving list: " + saved.error().message);
      if (result.ok()) result = saved;
    }
  }
  return result;
}

size_t Todos::TypedTextRoom(bool main, std::optional<int64_t> id) const {
  const TodoTaskList& list = main ? MainList : ExecList;
  auto lineEnd = [&](tasks::LineEnd end) {
    if (end == tasks::LineEnd::Unset) end = list.NewLineEnd;
    return end == tasks::LineEnd::CrLf ? size_t{1} : size_t{0};
  };
  if (!id) return tasks::kMaxLineBytes - lineEnd(tasks::LineEnd::Unset);
  TodoTaskPtr task = list.Find(*id);
  if (!task) return tasks::kMaxLineBytes - lineEnd(tasks::LineEnd::Unset);
  const size_t rest = tasks::EncodeTaskLine(*task).size() - task->Todo.size() + lineEnd(task->End);
  return rest < tasks::kMaxLineBytes ? tasks::kMaxLineBytes - rest : 0;
}

Status Todos::rebuildLinkLists() {
  MainToExec.clear();
  ExecToMain.clear();

  // Each day-list text gets a slot for the main-list tasks with that text; one pass over the
  // main list fills the slots. Indexing the short day list rather than the main list keeps
  // the table small enough to stay in cache and costs no allocation per main task. Keys view
  // the records' own Todo text, which nothing changes while this runs. The tasks that day
  // tasks were copied from are found in the same pass.
  std::unordered_map<std::string_view, std::vector<const TodoTask*>> withText;
  withText.reserve(ExecList.size());
  std::unordered_map<int64_t, const TodoTask*> copySources;
  for (const auto& dayTask : ExecList) {
    withText.emplace(dayTask->Todo, std::vector<const TodoTask*>{});
    if (auto source = copiedFrom_.find(dayTask->ID); source != copiedFrom_.end()) {
      copySources.emplace(source->second, nullptr);
    }
  }
  if (!withText.empty()) {
    for (const auto& task : MainList) {
      if (auto slot = withText.find(task->Todo); slot != withText.end()) {
        slot->second.push_back(task.get());
      }
      if (auto source = copySources.find(task->ID); source != copySources.end()) {
        source->second = task.get();
      }
    }
  }

  LinkMap stillCopied;
  int64_t nextMainID = MainList.MaxID() + 1;
  bool mainAppended = false;
  for (const auto& dayTask : ExecList) {
    const TodoTask* twin = nullptr;
    if (auto source = copiedFrom_.find(dayTask->ID); source != copiedFrom_.end()) {
      twin = copySources[source->second];
      if (twin != nullptr && twin->Todo == dayTask->Todo)
        stillCopied.insert(*source);
      else
        twin = nullptr;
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
    if (twin == nullptr) {
      Log("error: exec list task " + Quote(tasks::EncodeTaskLine(*dayTask)) +
          " not found in main list; adding");
      TodoTaskPtr added = CopyForOtherList(*dayTask, nextMainID++);
      MainList.Append(added);
      // Later day-list tasks with the same text link to this new twin.
      candidates.push_back(added.get());
      twin = added.get();
      mainAppended = true;
    }
    MainToExec[twin->ID] = dayTask->ID;
    ExecToMain[dayTask->ID] = twin->ID;
  }
  copiedFrom_ = std::move(stillCopied);

  if (mainAppended) return saveMain();
  return {};
}

Status Todos::saveMain() {
  return saveList(true);
}

Status Todos::saveExec() {
  return saveList(false);
}

Status Todos::saveList(bool main) {
  const std::string& path = main ? MainListPath : ExecListPath;
  const TodoTaskList& list = main ? MainList : ExecList;
  FileWatch& watch = main ? mainWatch_ : execWatch_;
  if (path.empty())
    return Error{main ? "main list has no file to write to" : "exec list has no file to write to"};

  auto fail = [&](std::string message) -> Status {
    watch.unsaved = true;
    report(StoreEvent::Kind::SaveFailed, main, "not saved: " + message);
    return Error{std::move(message)};
  };

  // Another program's version that does not read is not written over: the user sees its
  // error and mends it first. The refused change is not a change of ours waiting for the
  // disk: counting it as one would keep the mended version from being read, and every save
  // would be refused for good.
  if (!watch.broken.empty()) {
    // The reason already names the file and line.
    std::string message = "mend it first: " + watch.broken;
    report(StoreEvent::Kind::SaveFailed, main, "not saved: " + message);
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
      reportConflict(main, *kept);
    }
    seen = *read;
  }

  // Another program may still rename its version into place while this one is written:
  // the replacement then finds it in the place of the version seen, and keeps it.
  tasks::ReplaceOptions options{.seen = seen, .keepAs = ConflictCopyPath(path)};
  auto written = tasks::ReplaceTaskList(list, path, options);
  lock->Release();
  if (!written) return fail(written.error().message);
  if (!written->keptAs.empty()) reportConflict(main, written->keptAs);
  // Our own version, as written: a look at the path could already find the next writer's.
  watch.known = written->written;
  watch.unsaved = false;
  report(StoreEvent::Kind::Saved, main, tasks::EscapeControls(path));
  return {};
}

void Todos::reportConflict(bool main, const std::string& copy) {
  const std::string& path = main ? MainListPath : ExecListPath;
  report(StoreEvent::Kind::Conflict, main,
         tasks::EscapeControls(BaseName(path)) +
             " was changed by another program; its version is kept as " +
             tasks::EscapeControls(BaseName(copy)));
}

bool Todos::CheckForChanges() {
  bool reloaded = reloadIfChanged(true);
  reloaded = reloadIfChanged(false) || reloaded;
  if (reloaded) (void)rebuildLinkLists();
  return reloaded;
}

bool Todos::reloadIfChanged(bool main) {
  const std::string& path = main ? MainListPath : ExecListPath;
  FileWatch& watch = main ? mainWatch_ : execWatch_;
  if (path.empty()) return false;

  auto current = tasks::StatFile(path);
  // A file that cannot be looked at, or that has gone (a sync tool replacing it), is waited
  // for: the lists in memory stay as they are.
  if (!current || !current->exists) return false;
  if (current->SameStatus(watch.known)) return false;
  if (!watch.broken.empty() && current->SameStatus(watch.brokenAt)) return false;
  // Our own change is not on disk yet: reading the file would lose it. The next save keeps
  // the other version as a conflict copy.
  if (watch.unsaved) return false;

  auto loaded = tasks::ReadListFile(path);
  if (!loaded) {
    watch.broken = loaded.error().message;
    watch.brokenAt = *current;
    report(StoreEvent::Kind::ReloadFailed, main, "not reloaded: " + watch.broken);
    return false;
  }
  const bool sameContent = watch.known.exists && loaded->snapshot.hash == watch.known.hash;
  watch.known = loaded->snapshot;
  const bool wasBroken = !watch.broken.empty();
  watch.broken.clear();
  watch.brokenAt = {};
  if (sameContent && !wasBroken) return false;

  (main ? MainList : ExecList) = std::move(loaded->list);
  // The tasks are numbered anew: the IDs that remembered copies no longer mean them.
  copiedFrom_.clear();
  report(StoreEvent::Kind::Reloaded, main,
         "reloaded " + tasks::EscapeControls(BaseName(path)) + ": changed by another program");
  return true;
}

Status Todos::refuse(bool main, Status why) {
  report(StoreEvent::Kind::Refused, main, "not done: " + why.error().message);
  return why;
}

void Todos::report(StoreEvent::Kind kind, bool main, std::string message) {
  if (OnEvent) OnEvent(StoreEvent{kind, main, std::move(message)});
}

}  // namespace tovik
