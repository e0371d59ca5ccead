#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tasks/result.h"
#include "tasks/task_list.h"

namespace tasks {

// Another program's version of a list file merged into ours, line by line, from the version
// both came from (the base): what each side changed is kept, and only a task that both
// changed, each in its own way, is a conflict, where ours stays.
struct TaskListMerge {
  // Ours with theirs' changes: what the user sees next, and what is written.
  TodoTaskList merged;
  // Theirs as tasks, numbered as ours are: the base of the next merge.
  TodoTaskList theirs;
  // Whether `merged` holds exactly the lines of theirs: nothing of ours is missing on disk.
  bool sameAsTheirs = false;

  // A task of ours, and the task that theirs made of it (with the same ID).
  std::vector<std::pair<TodoTaskPtr, TodoTaskPtr>> changed;
  std::vector<TodoTaskPtr> added;    // tasks of theirs new to ours
  std::vector<TodoTaskPtr> removed;  // tasks of ours that theirs removed
  // Tasks of ours that theirs changed otherwise: ours stays, theirs is in its version.
  std::vector<TodoTaskPtr> conflicts;
  // Tasks that one side changed and the other removed: a change never loses to a deletion.
  std::vector<TodoTaskPtr> revived;
};

// Merges `theirs`, the bytes of the list file at `path`, into `ours`; `base` is the version
// both came from, as tasks. Tasks keep their records and IDs where theirs left them alone;
// a task that theirs changed gets a new record with the ID of ours, and a task new to ours
// the ID `nextID`, which counts on. A line of theirs that a list file may not hold (too
// long) is an error worded as reading the file words it.
Result<TaskListMerge> MergeTaskLists(const TodoTaskList& base, const TodoTaskList& ours,
                                     std::string_view theirs, const std::string& path,
                                     int64_t& nextID);

}  // namespace tasks
