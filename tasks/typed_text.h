#pragma once

#include <string>
#include <string_view>

#include "tasks/date.h"
#include "tasks/word_list.h"

namespace tasks {

// What the user types into the prompts, made into what a line holds.

// The words typed for contexts (sigil '@') or projects ('+'): commas and blanks both separate
// them, as the table shows them ("errands, home"); each loses one leading sigil if it has
// one; empty words and repeats are dropped; the rest keep the order they were typed in.
WordList TypedWords(std::string_view typed, char sigil);

// The text typed into the edit prompt with its due: words as a line holds them: a value
// that the due-date prompt reads as a day relative to `today` ("tomorrow", "+3", "+2w",
// "fri") becomes that date, and when due: is typed more than once, the first one takes the
// last one's value and the others go, so that the last one typed is the task's due date.
// Every other byte stays as typed.
std::string TypedDueDates(std::string_view typed, Date today);

}  // namespace tasks
