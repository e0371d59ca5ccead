#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "tasks/file_ops.h"
#include "tasks/result.h"

namespace tasks {

struct SettledTempFiles {
  // The conflict copies made of leftovers that held another version than their list, in the
  // order they were made.
  std::vector<std::string> kept;
  // The first failure; the leftovers after it were settled still.
  Status status;
};

// Settles the temporary files that saves cut short by a kill or a crash left in `dir` (a
// missing folder holds none), so that none is lost unseen. What a save's leftover holds
// cannot be told from its name: the save's new content, whole or in part, or after the
// exchange the version it replaced, which may be another program's. So one that holds the
// same content as the list its name belongs to (".todo.txt.tvk-tmp-aB3xY9" to
// "<dir>/todo.txt") is removed, and any other is kept as a conflict copy,
// "<dir>/<list>.conflict-YYYYMMDD-HHMMSS" from `now` in local time ("-2", "-3", ... when
// taken; see KeepFile). An unfinished redo file (see WriteInPlace) is one of these; one
// complete but for its name counts by the content it carries. A kept copy's leftover (see
// kCopyTempMarker) duplicates a file that is still there, and is removed.
//
// A file that a save under way holds is left alone, and so is every one while the lock of
// the todo folder `lockDir` (see SaveLock) is held: a save under way may just have traded
// places with another program's version, which it has not yet looked at. So is whatever is
// not a regular file.
//
// Meant for start-up, after FinishInterruptedSave for the lists in `dir`.
SettledTempFiles SettleStaleTempFiles(const std::string& dir, const std::string& lockDir,
                                      std::chrono::system_clock::time_point now,
                                      const FileOps& ops = SystemFileOps());

}  // namespace tasks
