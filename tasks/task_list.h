#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tasks/result.h"
#include "tasks/todo_task.h"

namespace tasks {

using TodoTaskPtr = std::shared_ptr<TodoTask>;

// An ordered sequence of shared references to task records, in file order. A copy of a
// list shares its records with the original: a change to a record through one copy is seen
// through every copy (the store and the list panes rely on this).
class TodoTaskList {
 public:
  TodoTaskList() = default;
  explicit TodoTaskList(std::vector<TodoTaskPtr> tasks) : tasks_(std::move(tasks)) {}

  size_t size() const { return tasks_.size(); }
  bool empty() const { return tasks_.empty(); }
  const TodoTaskPtr& operator[](size_t i) const { return tasks_[i]; }
  auto begin() const { return tasks_.begin(); }
  auto end() const { return tasks_.end(); }
  const std::vector<TodoTaskPtr>& tasks() const { return tasks_; }
  std::vector<TodoTaskPtr>& tasks() { return tasks_; }

  void Append(TodoTaskPtr task) { tasks_.push_back(std::move(task)); }

  // The first record with this ID, or null.
  TodoTaskPtr Find(int64_t id) const;
  // Position of the first record with this ID, or -1.
  int64_t IndexOf(int64_t id) const;
  // Removes every record with this ID, keeping the order of the others; "task not found"
  // when none has it, and then the list stays as it was.
  Status Remove(int64_t id);
  // The greatest ID on the list, 0 when empty.
  int64_t MaxID() const;

  // Comment and blank lines that came after the last task of the file, each with its "\n".
  // They stay at the end of the file when it is saved.
  std::string Trailer;

 private:
  std::vector<TodoTaskPtr> tasks_;
};

}  // namespace tasks
