#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "tasks/file_ops.h"
#include "tasks/result.h"

namespace tasks {

// Keeping a version of a list that is about to be written over, under a name no file had:
// `base`, else the first free one of "<base>-2", "<base>-3", ... A name that is taken in
// any way, by a dangling symbolic link too, is passed over: nothing is ever written through
// a link or over another file. Each gives the name used.
//
// A name stands only for a whole copy: content is written and synced under a temporary name
// in the same folder (see kCopyTempMarker) and only then given its name, by a rename that
// never replaces, else a hard link. Where the file system has neither, the name is first
// taken by an empty file, which the copy is then renamed over: there a kill in that moment
// leaves the name empty, with the version still where it was.

// "<path>.conflict-YYYYMMDD-HHMMSS", `now` in local time: the base for another program's
// version of the list at `path`.
std::string ConflictCopyName(const std::string& path, std::chrono::system_clock::time_point now);

// A new file with `content`, synced before this returns (mode 0640 less the umask).
Result<std::string> KeepCopy(const std::string& base, std::string_view content,
                             const FileOps& ops = SystemFileOps());

// The file at `from` renamed to such a name, or, where the name is on another file system,
// copied there (as KeepCopy) and only then removed. `content` is the file's bytes for the
// copy, when the caller has read them already; else they are read here.
Result<std::string> KeepFile(const std::string& from, const std::string& base,
                             const std::string* content = nullptr,
                             const FileOps& ops = SystemFileOps());

}  // namespace tasks
