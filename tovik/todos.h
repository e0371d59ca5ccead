#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "tasks/file_snapshot.h"
#include "tasks/result.h"
#include "tasks/task_list.h"

namespace tovik {

// What the store tells the screen about its files, as it happens.
struct StoreEvent {
  enum class Kind {
    Saved,         // a list was written
    SaveFailed,    // a list could not be written; the change stays in memory
    Conflict,      // another program's version was kept as a copy before ours was written
    Reloaded,      // another program changed a list and it was read again
    ReloadFailed,  // another program's version does not read; nothing is written over it
  };
  Kind kind;
  bool main;            // the main list, or the day list
  std::string message;  // for the user; names the file
};

// Links between twins: a task's ID on one list to the ID of its twin on the other.
using LinkMap = std::unordered_map<int64_t, int64_t>;

// The store: the main list and the day ("exec") list of the start-up date, their files,
// and the links between twins (tasks with equal Todo text). It owns every task record of
// both lists and is the only writer of list files: each operation that changes a list
// rewrites that list's file before it returns. The UI reads the fields directly; after an
// add, remove or swap it must read the lists again, since the sequences may be replaced.
struct Todos {
  Todos() = default;
  explicit Todos(std::string todoDir) : TodoDir(std::move(todoDir)) {}

  std::string TodoDir;  // the directory from the command line, or empty
  std::string MainListPath;
  tasks::TodoTaskList MainList;
  std::string ExecListPath;
  tasks::TodoTaskList ExecList;
  LinkMap MainToExec;  // main-list ID -> day-list ID of its twin (the last one, if several)
  LinkMap ExecToMain;  // day-list ID -> main-list ID of its twin

  // Reads both lists and links the twins; day-list tasks without a twin are appended to the
  // main list, which is then written. A failure names the file, line and problem; after it
  // no file has been written and no links exist.
  tasks::Status LoadLists();
  // The same with the start-up time given: the day list is the one of its local date for
  // the whole run.
  tasks::Status LoadLists(std::chrono::system_clock::time_point startup);

  // Appends a task to the main list and writes it. An empty text gives -1, a text already
  // on the list that task's ID; neither writes. On a failed write the task stays listed.
  tasks::Result<int64_t> AddMainItem(const std::string& text, std::string_view priority,
                                     bool completed);
  // The same for the day list, then relinks (which may append a twin to the main list and
  // write it) and writes the day list.
  tasks::Result<int64_t> AddExecItem(const std::string& text, std::string_view priority,
                                     bool completed);

  // Removes the main-list task and its day-list twin, relinks, and writes the main list,
  // then the day list when a twin went. "task not found" when no task has the ID.
  tasks::Status RemoveMainTaskByID(int64_t id);
  // Removes the day-list task (its main-list twin stays), relinks, writes the day list.
  tasks::Status RemoveExecTaskByID(int64_t id);

  // Exchanges the tasks at two positions (from 0) of the main list (main) or the day list,
  // relinks and writes that list. Positions outside the list change nothing and fail.
  tasks::Status Swap(bool main, size_t first, size_t second);

  // Carry an edit of a task's text, completion and priority to the store. Only a single
  // letter "A".."Z" replaces the priority. Writes the list when anything differs; an unknown
  // ID and a failed write are logged, not returned. Links are left as they are.
  void MainListChanged(int64_t id, const std::string& text, bool completed,
                       std::string_view priority);
  void ExecListChanged(int64_t id, const std::string& text, bool completed,
                       std::string_view priority);

  // Looks whether another program changed a list file since the store last read or wrote
  // it, and reads such a list again (tasks numbered anew, links rebuilt). A list with a
  // change of ours that is not on disk yet is not reloaded: its next save keeps the other
  // version as a conflict copy instead. A file that has gone missing is waited for, not
  // taken as emptied. Gives true when a list was reloaded.
  bool CheckForChanges();

  // Told of saves, failed saves, conflicts and reloads.
  std::function<void(const StoreEvent&)> OnEvent;

 private:
  // What the store knows of one list file beyond its tasks.
  struct FileWatch {
    tasks::FileSnapshot known;     // the file as last read or written
    bool unsaved = false;          // a change of ours failed to reach the file
    std::string broken;            // why the other program's version does not read
    tasks::FileSnapshot brokenAt;  // which version that was
  };

  tasks::Status rebuildLinkLists();
  tasks::Status saveList(bool main);
  void reportConflict(bool main, const std::string& copy);
  bool reloadIfChanged(bool main);
  void report(StoreEvent::Kind kind, bool main, std::string message);

  FileWatch mainWatch_;
  FileWatch execWatch_;

  void change(tasks::TodoTaskList& list, tasks::Status (Todos::*save)(), int64_t id,
              const std::string& text, bool completed, std::string_view priority);
  tasks::Status saveMain();
  tasks::Status saveExec();
};

}  // namespace tovik
