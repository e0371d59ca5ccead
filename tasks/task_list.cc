#include "tasks/task_list.h"

#include <algorithm>
#include <utility>

namespace tasks {

const std::vector<TodoTaskPtr> TodoTaskList::kNoTasks;

std::vector<TodoTaskPtr>& TodoTaskList::tasks() {
  if (!sequence_) {
    sequence_ = std::make_shared<Sequence>(std::vector<TodoTaskPtr>());
  } else if (sequence_.use_count() > 1) {
    sequence_ = std::make_shared<Sequence>(sequence_->tasks);
  }
  sequence_->order = Sequence::Order::Unknown;
  return sequence_->tasks;
}

void TodoTaskList::Append(TodoTaskPtr task) {
  // A list that grows at the end with a higher ID keeps its rising order.
  const bool stillAscending = sequence_ && sequence_->order == Sequence::Order::Ascending &&
                              !sequence_->tasks.empty() && sequence_->tasks.back()->ID < task->ID;
  std::vector<TodoTaskPtr>& all = tasks();
  all.push_back(std::move(task));
  if (stillAscending) sequence_->order = Sequence::Order::Ascending;
}

int64_t TodoTaskList::IndexOf(int64_t id) const {
  const std::vector<TodoTaskPtr>& all = tasks();
  if (all.empty()) return -1;
  if (sequence_->order == Sequence::Order::Unknown) {
    const bool ascending =
        std::adjacent_find(all.begin(), all.end(), [](const TodoTaskPtr& a, const TodoTaskPtr& b) {
          return a->ID >= b->ID;
        }) == all.end();
    sequence_->order = ascending ? Sequence::Order::Ascending : Sequence::Order::Other;
  }
  // With strictly rising IDs a record found by halving is the only one with its ID. A record
  // whose ID was changed in place since the order was worked out may hide from the halving,
  // so a miss still looks at every record.
  if (sequence_->order == Sequence::Order::Ascending) {
    auto at = std::lower_bound(all.begin(), all.end(), id,
                               [](const TodoTaskPtr& t, int64_t wanted) { return t->ID < wanted; });
    if (at != all.end() && (*at)->ID == id) return at - all.begin();
  }
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i]->ID == id) return int64_t(i);
  }
  return -1;
}

TodoTaskPtr TodoTaskList::Find(int64_t id) const {
  const int64_t at = IndexOf(id);
  return at < 0 ? nullptr : tasks()[size_t(at)];
}

int64_t TodoTaskList::MaxID() const {
  int64_t max = 0;
  for (const auto& t : tasks()) max = std::max(max, t->ID);
  return max;
}

}  // namespace tasks
