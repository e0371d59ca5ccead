#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tvk::bench {

// Realistic todo.txt content for measurements, the same bytes on every machine and run: the
// random numbers come from a fixed-seed generator of our own, never from the standard
// library's distributions (whose output differs between implementations).
//
// A main list looks like years of one user's tasks: many completed with dates, priorities,
// creation dates, 0-3 contexts, 0-2 projects, key:value tags and due dates, descriptions of 3
// to 12 words of which about a third hold non-ASCII text (accents, Cyrillic, CJK, emoji), a
// few recurring descriptions (so twins can be ambiguous), and a few blank and comment lines.
std::string GenerateMainList(size_t taskCount, uint64_t seed = 1);

// A day list of `taskCount` lines taken from the task lines of `mainList`, spread evenly over
// it and copied byte for byte, so that every one of them has its twin on the main list.
std::string GenerateDayList(const std::string& mainList, size_t taskCount);

// Counts the task lines of a list (lines that are neither blank nor comments).
size_t CountTaskLines(const std::string& list);

}  // namespace tvk::bench
