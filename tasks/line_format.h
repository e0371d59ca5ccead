#pragma once

#include <string>
#include <string_view>

#include "tasks/todo_task.h"

namespace tasks {

// Decodes one line (without its line end) into a new record with ID 0. Every line decodes:
// a date that does not read is kept as text, never refused. A date reads when it is a
// calendar day other than 0001-01-01, which a record cannot tell from no date (see
// ReadFieldDate). A completion or creation date that does not read stays at the front of
// the description (and what follows it is description too, no priority or date); a due:
// value that does not read is an ordinary tag with key "due". Of the due: tags whose date
// reads the last one is DueDate; the others stay tags.
TodoTask DecodeTaskLine(std::string_view line);

// The task's canonical line, without a line end: its tags in the order AdditionalTags holds
// them, then the due date. Decoding it gives the record back.
std::string EncodeTaskLine(const TodoTask& task);

// The front of the task's canonical line: completion (with its date), priority and creation
// date, each followed by one blank; empty when the task has none of them.
std::string EncodeTaskFront(const TodoTask& task);

// The line a save writes for the task, without its line end: as read (or as the last command
// left it) while Pristine, else its canonical line.
std::string TaskLine(const TodoTask& task);

// The task's line after its front, trimmed: the description with its contexts, projects and
// tags where the line has them. What the edit prompt holds.
std::string TaskBody(const TodoTask& task);

}  // namespace tasks
