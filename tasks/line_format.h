#pragma once

#include <string>
#include <string_view>

#include "tasks/result.h"
#include "tasks/todo_task.h"

namespace tasks {

// Decodes one line (without its line end) into a new record with ID 0. Fails only on a date
// that does not read (completion date, creation date, or the value of a due tag).
Result<TodoTask> DecodeTaskLine(std::string_view line);

// The reference decoder: the seven RE2 patterns of the line format, applied step by step.
// DecodeTaskLine must agree with it on every input; tests and the fuzzer compare them.
Result<TodoTask> DecodeTaskLineWithPatterns(std::string_view line);

// The task's canonical line, without a line end.
std::string EncodeTaskLine(const TodoTask& task);

}  // namespace tasks
