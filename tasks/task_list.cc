#include "tasks/task_list.h"

#include <algorithm>

namespace tasks {

TodoTaskPtr TodoTaskList::Find(int64_t id) const {
  for (const auto& t : tasks_) {
    if (t->ID == id) return t;
  }
  return nullptr;
}

int64_t TodoTaskList::IndexOf(int64_t id) const {
  for (size_t i = 0; i < tasks_.size(); ++i) {
    if (tasks_[i]->ID == id) return int64_t(i);
  }
  return -1;
}

Status TodoTaskList::Remove(int64_t id) {
  auto removed = std::remove_if(tasks_.begin(), tasks_.end(),
                                [id](const TodoTaskPtr& t) { return t->ID == id; });
  if (removed == tasks_.end()) return Error{"task not found"};
  tasks_.erase(removed, tasks_.end());
  return {};
}

int64_t TodoTaskList::MaxID() const {
  int64_t max = 0;
  for (const auto& t : tasks_) max = std::max(max, t->ID);
  return max;
}

}  // namespace tasks
