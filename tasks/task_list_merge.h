#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tasks/result.h"
#include "tasks/task_list.h"
#include "tasks/todo_task.h"

namespace tasks {

// Another program's version of a list file merged into ours, line by line, from the version
// both came from (the base): what each side changed is kept, and only a task that both
// changed, each in its own way, is a conflict, where ours stays.
//
// The merge is told as what changes in ours: a list is mostly the same in all three
// versions, and a large one is then merged in place, its records kept where they are.
struct TaskListMerge {
  // A stretch of a list's tasks [from, to) and the tasks that take its place.
  struct Splice {
    size_t from = 0;
    size_t to = 0;
    std::vector<TodoTaskPtr> tasks;
  };
  // Ours with theirs' changes (see MergedList): what the user sees next, and what is written.
  std::vector<Splice> splices;  // in order
  std::string trailer;
  LineEnd newLineEnd = LineEnd::Lf;
  bool byteOrderMark = false;
  // Whether the merge holds exactly the lines of theirs: nothing of ours is missing on disk.
  bool sameAsTheirs = false;
  // Theirs as tasks (see TheirList), numbered as ours are: the base of the next merge. Made
  // only when asked for and the merge is not theirs (else the merge stands for it).
  std::vector<Splice> theirSplices;
  std::string theirTrailer;
  bool theirByteOrderMark = false;

  // A task of ours, and the task that theirs made of it (with the same ID).
  std::vector<std::pair<TodoTaskPtr, TodoTaskPtr>> changed;
  std::vector<TodoTaskPtr> added;    // tasks of theirs new to ours
  std::vector<TodoTaskPtr> removed;  // tasks of ours that theirs removed
  // Tasks of ours that theirs changed otherwise: ours stays, theirs is in its version.
  std::vector<TodoTaskPtr> conflicts;
  // Tasks that one side changed and the other removed: a change never loses to a deletion.
  std::vector<TodoTaskPtr> revived;
};

// The merged list, made of `ours` (pass it moved when it is not needed after: a list whose
// tasks no other copy shares is changed in place).
TodoTaskList MergedList(const TaskListMerge& merge, TodoTaskList ours);
// Theirs as tasks, made of `ours` the same way.
TodoTaskList TheirList(const TaskListMerge& merge, TodoTaskList ours);

// Merges `theirs`, the bytes of the list file at `path`, into `ours`; `base` is the version
// both came from, as tasks. Tasks keep their records and IDs where theirs left them alone;
// a task that theirs changed gets a new record with the ID of ours, and a task new to ours
// the ID `nextID`, which counts on. A line of theirs that a list file may not hold (too
// long) is an error worded as reading the file words it. `theirsAsTasks` asks for theirs as
// tasks (a look that takes another version without writing); a save writes the merge and
// needs none.
//
// A list is mostly the same in all three versions: only the stretches where ours or theirs
// differ from the base are hashed and compared, so a small change in a large list costs
// little more than reading the other version.
Result<TaskListMerge> MergeTaskLists(const TodoTaskList& base, const TodoTaskList& ours,
                                     std::string_view theirs, const std::string& path,
                                     int64_t& nextID, bool theirsAsTasks = true);

}  // namespace tasks
