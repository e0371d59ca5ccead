#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tasks/task_list.h"
#include "tasks/todo_task.h"

namespace tovik {

// Looks for a text in tasks' lines as they are written to the file (description, priority,
// dates, contexts, projects, tags), ignoring case: both sides are case-folded the Unicode way
// (utf8proc), code point by code point, ASCII by a table, which is all most lines hold.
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

 private:
  // The folded form of a line, in `folded_`.
  std::string_view Fold(std::string_view line);

  std::string needle_;
  std::string folded_;   // scratch: the line being looked at, folded
  std::string encoded_;  // scratch: a changed task's line
};

}  // namespace tovik
