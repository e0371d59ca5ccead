#pragma once

#include <chrono>
#include <string>

#include "tasks/file_snapshot.h"
#include "tasks/result.h"
#include "tasks/task_list.h"

namespace tovik {

// A list file as found at start-up: where it lives and what it held. A file that does not
// exist yet gives its path and an empty list; the first save creates it.
struct LoadedList {
  std::string path;
  tasks::TodoTaskList list;
  tasks::FileSnapshot snapshot;  // what the file was as read (not existing for a new list)
};

// Reads and parses one list file; a missing file gives an empty list.
tasks::Result<LoadedList> ReadListFile(std::string path);

// The main list "todo.txt" of the todo directory. A read failure is prefixed with
// "reading main list: " so the user can tell which of the two files is broken.
tasks::Result<LoadedList> getMainList(const std::string& dirArg);

// The day list of the local date of `when`. Its errors are returned as they come (they
// already name the day list's path).
tasks::Result<LoadedList> getExecList(const std::string& dirArg,
                                      std::chrono::system_clock::time_point when);

}  // namespace tovik
