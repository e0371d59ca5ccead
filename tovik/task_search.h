#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tasks/task_list.h"
#include "tasks/todo_task.h"

namespace tovik {

// Looks for a text in tasks' lines as they are written to the file (description, priority,
// dates, contexts, projects, tags), ignoring case (see FoldCase).
class TaskSearch {
 public:
  explicit TaskSearch(std::string_view text);

  bool Matches(const tasks::TodoTask& task);

  // Where the search finds a task: its position, and whether it went past the end of the
  // list and on from the start to get there.
  struct Found {
    size_t index;
    bool wrapped;
  };
  // The first task after position `after` (-1: from the start) that matches, going on from
  // the start after the last; `after` itself comes last.
  std::optional<Found> Next(const tasks::TodoTaskList& list, int64_t after);
  // The same over `count` tasks given by `taskAt(i)` (the rows a pane shows).
  template <typename TaskAt>
  std::optional<Found> Next(size_t count, int64_t after, TaskAt&& taskAt) {
    if (count == 0) return std::nullopt;
    const size_t start = after < 0 || size_t(after) >= count ? 0 : size_t(after) + 1;
    for (size_t step = 0; step < count; ++step) {
      const size_t i = (start + step) % count;
      if (Matches(taskAt(i))) return Found{i, i < start};
    }
    return std::nullopt;
  }

 private:

  std::string needle_;
  std::string folded_;   // scratch: the line being looked at, folded
  std::string encoded_;  // scratch: a changed task's line
};

}  // namespace tovik
