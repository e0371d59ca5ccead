#pragma once

#include <string_view>

#include "tasks/date.h"
#include "tasks/result.h"

namespace tasks {

// Reads what the user typed for a due date, relative to `today`: a calendar date YYYY-MM-DD;
// an empty text (no due date: the empty date); "today", "tomorrow"; "+N" or "+Nd" (N days
// from today), "+Nw" (N weeks); a weekday, its full name or first three letters (the next
// such day after today, never today). Case and surrounding blanks do not matter. Anything
// else is an error that says what was typed: "not a date: 'next tuesday'".
Result<Date> ParseDueDate(std::string_view text, Date today);

}  // namespace tasks
