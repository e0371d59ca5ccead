#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tasks/todo_task.h"

namespace tvk_fuzz {

// Why a record decoded from a line may come back other than it was from its canonical line
// (EncodeTaskLine), or empty when it must come back the same in every decoded field but
// Original. The reasons are what the format has no way to write back:
//   - the line ends in a space, which the line trim then cuts with what stood before it
//     (a description of form feeds only), or reads as no task at all;
//   - a completed task with a creation date but no completion date is written "x DATE ...",
//     which reads DATE as the completion date;
//   - the description begins with what the front of a line reads as a field ("x ", a
//     priority, a date that reads), which the decoder left there because the line's own
//     front did not match ('x  2024-03-01 (A) t' keeps "(A) t", and a second "x " cut
//     from the description can bare a glued "(A)2024-03-01"), or which a marker before it
//     hid ('x k:v 2024-03-01 t' keeps "2024-03-01 t"), or a date glued to a priority or a
//     date that follows a bare "x " once written ('x k:v 2024-03-01(A) t').
std::string_view RoundTripExemption(const tasks::TodoTask& task, std::string_view encoded);

// The record's tags as key:value words, the due date among them, in ascending byte order.
std::vector<std::string> TagWords(const tasks::TodoTask& task);

// The words of the line that are tags, as key:value, in ascending byte order: what
// TagWords of the line's record must give, nothing lost.
std::vector<std::string> TagWordsOfLine(std::string_view line);

}  // namespace tvk_fuzz
