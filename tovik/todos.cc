#include "tovik/todos.h"

#include <unistd.h>

#include <ctime>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "tasks/file_replace.h"
#include "tasks/file_snapshot.h"
#include "tasks/kept_copy.h"
#include "tasks/line_format.h"
#include "tasks/list_file.h"
#include "tasks/quote_bytes.h"
#include "tasks/save_lock.h"
#include "tovik/list_loading.h"
#include "tovik/logger.h"
#include "tovik/quote.h"

namespace tovik {
namespace {

using tasks::Error;
using tasks::Status;
using tasks::TodoTask;
using tasks::TodoTaskList;
using tasks::TodoTaskPtr;

// What adding a text to one list did: the ID to report, and whether a task was appended
// (only then is there anything to write).
struct Addition {
  int64_t id = -1;
  bool appended = false;
};

Addition AppendUnlessPresent(TodoTaskList& list, const std::string& text, std::string_view priority,
                             bool completed) {
  if (text.empty()) return {};
  for (const auto& task : list) {
    if (task->Todo == text) return {task->ID, false};
  }
  auto task = std::make_shared<TodoTask>();
  task->ID = list.MaxID() + 1;
  task->Todo = text;
  task->Priority = priority;  // taken as given: the prompt decides what a priority is
  task->Completed = completed;
  list.Append(task);
  return {task->ID, true};
}

// Removes every task with the ID, keeping the order of the others. The comment and blank
// lines that stood before a removed task belong to the file, not to the task: they pass to
// the task that followed it, or to the list's trailer when it was the last.
bool RemoveKeepingComments(TodoTaskList& list, int64_t id) {
  std::vector<TodoTaskPtr> kept;
  kept.reserve(list.size());
  std::string orphaned;
  bool removed = false;
  for (const auto& task : list) {
    if (task->ID == id) {
      orphaned += task->Preamble;
      removed = true;
      continue;
    }
    if (!orphaned.empty()) {
      orphaned += task->Preamble;
      task->Preamble = orphaned;
      orphaned.clear();
    }
    kept.push_back(task);
  }
  if (!removed) return false;
  list.Trailer = orphaned + list.Trailer;
  list.Replace(std::move(kept));
  return true;
}

// The only priorities a change may set; anything else leaves the old one, so a change can
// never clear a priority.
bool IsPriorityLetter(std::string_view priority) {
  return priority.size() == 1 && priority[0] >= 'A' && priority[0] <= 'Z';
}

// A main-list twin for a day-list task that has none: everything the day list knows of the
// task, but a new line of its own (no raw text, no comments of the other file).
TodoTaskPtr MakeMainTwin(const TodoTask& dayTask, int64_t id) {
  auto twin = std::make_shared<TodoTask>(dayTask);
  twin->ID = id;
  twin->Raw.clear();
  twin->Preamble.clear();
  twin->Pristine = false;
  return twin;
}

// Notices name files by their own name: the line that shows them is one terminal row.
std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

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
  return DirectoryOf(target ? *target : path);
}

}  // namespace

Status Todos::LoadLists() {
  return LoadLists(std::chrono::system_clock::now());
}

Status Todos::LoadLists(std::chrono::system_clock::time_point startup) {
  MainToExec.clear();
  ExecToMain.clear();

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

tasks::Result<int64_t> Todos::AddMainItem(const std::string& text, std::string_view priority,
                                          bool completed) {
  Addition added = AppendUnlessPresent(MainList, text, priority, completed);
  if (!added.appended) return added.id;
  if (Status saved = saveMain(); !saved) return saved.error();
  return added.id;
}

tasks::Result<int64_t> Todos::AddExecItem(const std::string& text, std::string_view priority,
                                          bool completed) {
  Addition added = AppendUnlessPresent(ExecList, text, priority, completed);
  if (!added.appended) return added.id;
  // A failed main-list write is not this operation's failure: the day list is what was
  // asked for, and the main list is written again with its next change.
  (void)rebuildLinkLists();
  if (Status saved = saveExec(); !saved) return saved.error();
  return added.id;
}

Status Todos::RemoveMainTaskByID(int64_t id) {
  // The twin must be looked up before the rebuild forgets the link.
  std::optional<int64_t> twinID;
  if (auto link = MainToExec.find(id); link != MainToExec.end()) twinID = link->second;

  if (!RemoveKeepingComments(MainList, id)) return Error{"task not found"};
  bool twinRemoved = twinID && RemoveKeepingComments(ExecList, *twinID);
  (void)rebuildLinkLists();

  if (Status saved = saveMain(); !saved) return saved;
  if (twinRemoved) return saveExec();
  return {};
}

Status Todos::RemoveExecTaskByID(int64_t id) {
  if (!RemoveKeepingComments(ExecList, id)) return Error{"task not found"};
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

void Todos::MainListChanged(int64_t id, const std::string& text, bool completed,
                            std::string_view priority) {
  change(MainList, &Todos::saveMain, id, text, completed, priority);
}

void Todos::ExecListChanged(int64_t id, const std::string& text, bool completed,
                            std::string_view priority) {
  change(ExecList, &Todos::saveExec, id, text, completed, priority);
}

Status Todos::rebuildLinkLists() {
  MainToExec.clear();
  ExecToMain.clear();

  // Each day-list text gets a slot for the first main-list task with that text; one pass
  // over the main list fills the slots. Indexing the short day list rather than the main
  // list keeps the table small enough to stay in cache and costs no allocation per main
  // task. Keys view the records' own Todo text, which nothing changes while this runs.
  constexpr int64_t kNoTwin = -1;
  std::unordered_map<std::string_view, int64_t> firstWithText;
  firstWithText.reserve(ExecList.size());
  for (const auto& dayTask : ExecList) firstWithText.emplace(dayTask->Todo, kNoTwin);
  if (!firstWithText.empty()) {
    size_t unfilled = firstWithText.size();
    for (const auto& task : MainList) {
      auto slot = firstWithText.find(task->Todo);
      if (slot == firstWithText.end() || slot->second != kNoTwin) continue;
      slot->second = task->ID;
      if (--unfilled == 0) break;
    }
  }

  int64_t nextMainID = MainList.MaxID() + 1;
  bool mainAppended = false;
  for (const auto& dayTask : ExecList) {
    int64_t& mainID = firstWithText.find(dayTask->Todo)->second;
    if (mainID == kNoTwin) {
      Log("error: exec list task " + Quote(tasks::EncodeTaskLine(*dayTask)) +
          " not found in main list; adding");
      TodoTaskPtr twin = MakeMainTwin(*dayTask, nextMainID++);
      MainList.Append(twin);
      // Later day-list tasks with the same text link to this new twin.
      mainID = twin->ID;
      mainAppended = true;
    }
    MainToExec[mainID] = dayTask->ID;
    ExecToMain[dayTask->ID] = mainID;
  }

  if (mainAppended) return saveMain();
  return {};
}

void Todos::change(TodoTaskList& list, Status (Todos::*save)(), int64_t id, const std::string& text,
                   bool completed, std::string_view priority) {
  TodoTaskPtr task = list.Find(id);
  if (!task) {
    Log("got an update event for task " + std::to_string(id) + " that wasn't in the main list");
    return;
  }
  if (task->Todo == text && task->Completed == completed && task->Priority == priority) return;

  task->Todo = text;
  task->Completed = completed;
  if (IsPriorityLetter(priority)) task->Priority = priority;
  // The line no longer matches what was read, so it is written from the fields.
  task->Pristine = false;

  if (Status saved = (this->*save)(); !saved) Log("error saving list: " + saved.error().message);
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

  auto loaded = ReadListFile(path);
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
  report(StoreEvent::Kind::Reloaded, main,
         "reloaded " + tasks::EscapeControls(BaseName(path)) + ": changed by another program");
  return true;
}

void Todos::report(StoreEvent::Kind kind, bool main, std::string message) {
  if (OnEvent) OnEvent(StoreEvent{kind, main, std::move(message)});
}

}  // namespace tovik
