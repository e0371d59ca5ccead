#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "tasks/task_list.h"

namespace tovik {

// A task's ID on one list to the ID of its twin on the other.
using LinkMap = std::unordered_map<int64_t, int64_t>;

struct TwinLinks {
  LinkMap dayToMain;
  LinkMap mainToDay;  // a main task with several day twins maps to the last of them
  std::vector<size_t> unlinked;  // positions of the day tasks that have no twin
};

// Links each day-list task to its twin on the main list: the main task it was copied from
// (`copiedFrom`, day ID to main ID) while that one is there with the same description;
// else the first main task equal to it in every field; else the first with the same
// description. Nothing but the two lists and the copies decides it.
TwinLinks LinkTwins(const tasks::TodoTaskList& day, const tasks::TodoTaskList& main,
                    const LinkMap& copiedFrom);

}  // namespace tovik
