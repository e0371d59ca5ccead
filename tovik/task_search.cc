/*
 * Folds the sought text once, then looks for its bytes in each task's folded line; an empty text
 * matches every task.
 */
#include "tovik/task_search.h"

#include <cstring>

#include "tovik/case_fold.h"

namespace tovik {

TaskSearch::TaskSearch(std::string_view text) {
  FoldCase(text, needle_);
}

bool TaskSearch::Matches(const tasks::TodoTask& task) {
  if (needle_.empty()) return true;
  const std::string_view folded = FoldedLine(task, encoded_, folded_);
  return memmem(folded.data(), folded.size(), needle_.data(), needle_.size()) != nullptr;
}

std::optional<TaskSearch::Found> TaskSearch::Next(const tasks::TodoTaskList& list, int64_t after) {
  // With 3 tasks and `after` 2, the search starts at 3, so a match at index 0 counts as wrapped.
  return Next(list.size(), after, [&list](size_t i) -> const tasks::TodoTask& { return *list[i]; });
}

}  // namespace tovik
