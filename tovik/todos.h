#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "tasks/file_snapshot.h"
#include "tasks/result.h"
#include "tasks/task_change.h"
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
    Refused,       // a command was not carried out: what it would write could not be read back
  };
  Kind kind;
  bool main;            // the main list, or the day list
  std::string message;  // for the user; names the file
};

// Links between twins: a task's ID on one list to the ID of its twin on the other.
using LinkMap = std::unordered_map<int64_t, int64_t>;

// The store: the main list and the day ("exec") list of the start-up date, their files,
// and the links between twins. A day-list task's twin is a main-list task with the same
// description: the one that is equal in every field, or else the first; a task copied to the
// day list stays the twin of the task it was copied from. It owns every task record of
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

  // Adds the task the user typed to the main list, and writes it. The text is read like a
  // line of the file and written as typed. A blank text adds nothing and gives -1; a task
  // equal in every field to one on the list adds nothing and gives that task's ID; a text
  // that would make a line longer than a list file may hold is refused.
  tasks::Result<int64_t> AddMainItem(std::string_view typed);
  // The same, and the task (or the equal one found) is copied to the day list as by
  // CopyToDay. Gives the day-list ID.
  tasks::Result<int64_t> AddExecItem(std::string_view typed);
  // Puts a copy of the main-list task on the day list, with all its fields (its line is the
  // main task's line), linked to it for the rest of the run, and writes the day list. A task
  // that has a twin on the day list already adds nothing and gives the twin's ID.
  tasks::Result<int64_t> CopyToDay(int64_t mainID);

  // Removes the main-list task and its day-list twin, relinks, and writes the main list,
  // then the day list when a twin went. "task not found" when no task has the ID.
  tasks::Status RemoveMainTaskByID(int64_t id);
  // Removes the day-list task (its main-list twin stays), relinks, writes the day list.
  tasks::Status RemoveExecTaskByID(int64_t id);

  // Exchanges the tasks at two positions (from 0) of the main list (main) or the day list,
  // relinks and writes that list. Positions outside the list change nothing and fail.
  tasks::Status Swap(bool main, size_t first, size_t second);

  // Applies one command's change to a task of the main list (main) or the day list and to
  // its twin: the twin takes the fields the change names and keeps its others. Writes each
  // list whose task changed, the task's own list first; nothing is written when nothing
  // changed. A change that would make a line longer than a list file may hold changes
  // nothing and fails. A completion without a date is dated today (Now). Links stay.
  tasks::Status ChangeTask(bool main, int64_t id, const tasks::TaskChange& change);

  // How many bytes a typed text may have so that the task's line still fits in a list file:
  // for a new task (no ID), or for the description of the task `id` of the main list (main)
  // or the day list, whose other fields take their share of the line.
  size_t TypedTextRoom(bool main, std::optional<int64_t> id = std::nullopt) const;

  // The clock that dates completions; tests set their own.
  std::function<std::chrono::system_clock::time_point()> Now = std::chrono::system_clock::now;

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
  // Tells the screen why a command was not carried out, and gives the reason back.
  tasks::Status refuse(bool main, tasks::Status why);

  FileWatch mainWatch_;
  FileWatch execWatch_;

  // Day-list ID -> the main-list ID of the task it was copied from. Such a pair stays linked
  // whatever other tasks share its description, until either is removed or its list read
  // again (which numbers the tasks anew).
  LinkMap copiedFrom_;

  tasks::Status saveMain();
  tasks::Status saveExec();
};

}  // namespace tovik
