#include "tasks/task_list.h"

#include <algorithm>

namespace tasks {

const std::vector<TodoTaskPtr> TodoTaskList::kNoTasks;

std::vector<TodoTaskPtr>& TodoTaskList::tasks() {
  if (!tasks_) {
    tasks_ = std::make_shared<std::vector<TodoTaskPtr>>();
  } else if (tasks_.use_count() > 1) {
    tasks_ = std::make_shared<std::vector<TodoTaskPtr>>(*tasks_);
  }
  return *tasks_;
}

int64_t TodoTaskList::IndexOf(int64_t id) const {
  const std::vector<TodoTaskPtr>& all = tasks();
  // A loaded list numbers its tasks 1..n in file order, and most lists keep that order, so
  // the task is usually found at once; otherwise every record is looked at.
  if (id >= 1 && size_t(id) <= all.size() && all[size_t(id) - 1]->ID == id) return id - 1;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i]->ID == id) return int64_t(i);
  }
  return -1;
}

TodoTaskPtr TodoTaskList::Find(int64_t id) const {
  const int64_t at = IndexOf(id);
  return at < 0 ? nullptr : (*tasks_)[size_t(at)];
}

Status TodoTaskList::Remove(int64_t id) {
  if (IndexOf(id) < 0) return Error{"task not found"};
  std::vector<TodoTaskPtr>& all = tasks();
  all.erase(std::remove_if(all.begin(), all.end(),
                           [id](const TodoTaskPtr& t) { return t->ID == id; }),
            all.end());
  return {};
}

int64_t TodoTaskList::MaxID() const {
  int64_t max = 0;
  for (const auto& t : tasks()) max = std::max(max, t->ID);
  return max;
}

}  // namespace tasks
