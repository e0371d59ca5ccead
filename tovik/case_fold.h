#pragma once

#include <string>
#include <string_view>

#include "tasks/todo_task.h"

namespace tovik {

// Case folding for the searches over tasks (/ and the pane filter): both sides are folded
// the Unicode way (utf8proc, the full folding: ß becomes ss), code point by code point,
// ASCII by a table, which is all most lines hold. Bytes that are not UTF-8 stay as they are.

// Folds the text into `out`, which is cleared first (its memory is kept, so that a search
// over a million lines allocates nothing per line).
void FoldCase(std::string_view text, std::string& out);

// The task's line as it is written to the file (description, priority, dates, contexts,
// projects, tags), folded into `folded`; `encoded` is scratch for a changed task's line.
std::string_view FoldedLine(const tasks::TodoTask& task, std::string& encoded,
                            std::string& folded);

}  // namespace tovik
