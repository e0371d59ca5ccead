#pragma once

#include <re2/re2.h>

namespace tasks_reference {

// The seven patterns of the todo.txt line format, compiled once and shared read-only.
// They run in Latin-1 mode with every class spelled out, so that they work on bytes: a
// UTF-8 character outside ASCII is a run of bytes that are all "not whitespace", never a
// digit or word character, and invalid UTF-8 cannot upset the matcher.
struct LinePatterns {
  RE2 completion;      // a leading "x" and whitespace
  RE2 completionDate;  // group 1: the completion date
  RE2 priority;        // group 2: the priority letter
  RE2 creationDate;    // group 2: the creation date
  RE2 context;         // group 2: the context word
  RE2 project;         // group 2: the project word
  RE2 tag;             // group 2: key, group 3: value
};

// The patterns, compiled on first use. Safe to call from any thread.
const LinePatterns& GetLinePatterns();

}  // namespace tasks_reference
