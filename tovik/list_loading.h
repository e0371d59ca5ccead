#pragma once

#include <chrono>
#include <string>

#include "tasks/list_file.h"
#include "tasks/result.h"

namespace tovik {

// The lists as found at start-up, read with tasks::ReadListFile: a file that does not exist
// yet gives its path and an empty list; the first save creates it.

// The main list "todo.txt" of the todo directory. A read failure is prefixed with
// "reading main list: " so the user can tell which of the two files is broken; a todo
// directory that cannot be used gives GetMainDir's error as it stands.
tasks::Result<tasks::ListFile> getMainList(const std::string& dirArg);

// The day list of the local date of `when`. Its errors are returned as they come (they
// already name the day list's path).
tasks::Result<tasks::ListFile> getDayList(const std::string& dirArg,
                                           std::chrono::system_clock::time_point when);

}  // namespace tovik
