#pragma once

#include <string>

#include "tasks/result.h"
#include "tasks/task_list.h"

namespace tasks {

// The longest line a list file may hold, before its line end.
inline constexpr size_t kMaxLineBytes = 65535;

// Reads a list file: tasks numbered 1..n in file order; comment and blank lines are kept for
// a lossless save but take no number. On failure nothing is returned but the error, which
// names the path and line, e.g. `todo.txt:17: invalid date "2023-02-29"`.
Result<TodoTaskList> LoadTaskList(const std::string& path);

// Replaces the whole file with the list's lines, crash-safely (temporary file, fsync,
// rename). On failure the old content stays whole and the error is returned.
Status SaveTaskList(const TodoTaskList& list, const std::string& path);

// The bytes SaveTaskList writes for a list.
std::string RenderTaskList(const TodoTaskList& list);

}  // namespace tasks
