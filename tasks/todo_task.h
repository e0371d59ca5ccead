#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tasks/date.h"

namespace tasks {

// One task as decoded from one todo.txt line.
struct TodoTask {
  int64_t ID = 0;                     // number within its own list; never written to a file
  std::string Original;               // the line as read, trimmed; empty for typed-in tasks
  std::string Todo;                   // the description with every marker taken out
  std::string Priority;               // "A".."Z", or empty
  std::vector<std::string> Projects;  // without "+", unique, ascending byte order
  std::vector<std::string> Contexts;  // without "@", unique, ascending byte order
  std::map<std::string, std::string> AdditionalTags;  // key:value tags other than due
  Date CreatedDate;
  Date DueDate;
  Date CompletedDate;
  bool Completed = false;

  // What a lossless save needs to give back untouched lines exactly as they were read.
  // Pristine stays true until a command changes the task; a pristine task is written back
  // as read, any other one with EncodeTaskLine. Raw is the line without its line end when
  // it differs from Original (surrounding blanks); empty otherwise. Preamble holds the
  // comment and blank lines that stood just before the task, each with a "\n".
  // (Pristine sits beside Completed so that the two flags share one word of the record.)
  bool Pristine = false;
  std::string Raw;
  std::string Preamble;

  // The line as it was read (Raw, or Original when Raw is empty).
  const std::string& ReadLine() const { return Raw.empty() ? Original : Raw; }
};

}  // namespace tasks
