#pragma once

#include <string_view>

#include "tasks/todo_task.h"

namespace tasks_reference {

// The reference decoder: the seven RE2 patterns of the line format (see line_patterns.h),
// applied step by step. tasks::DecodeTaskLine, the program's own hand-written scanner, must
// agree with it on every input; the tests and the fuzzer compare them. It lives here so that
// only they link RE2.
tasks::TodoTask DecodeTaskLineWithPatterns(std::string_view line);

}  // namespace tasks_reference
