#pragma once

#include <string>

#include "tasks/todo_task.h"

namespace tvk_fuzz {

// Empty when the two records hold the same decoded fields (ID, Original, Todo, Priority,
// Projects, Contexts, AdditionalTags, the three dates and Completed); otherwise each field
// that differs with both values, for a failure message. The fields a lossless save keeps
// (Raw, Preamble, Pristine) are not compared: callers that care compare them themselves.
std::string TaskDifference(const tasks::TodoTask& a, const tasks::TodoTask& b);

// Every decoded field of a record on one line, for failure messages.
std::string DescribeTask(const tasks::TodoTask& task);

}  // namespace tvk_fuzz
