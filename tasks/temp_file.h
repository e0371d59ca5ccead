#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "tasks/file_ops.h"
#include "tasks/result.h"

namespace tasks {

// The temporary files that new content is written under before it takes its place, beside
// that place: ".<name><marker><six letters or digits>". The marker says what a leftover is
// to the start-up that finds it (see SettleStaleTempFiles).

// A save's: the list's new content, or after the exchange the version it replaced, or an
// in-place save's redo file being made. Its content may be the only one of its kind.
inline constexpr std::string_view kSaveTempMarker = ".tvk-tmp-";
// A kept copy's while it is written: a copy of a file that stays where it is until the copy
// has its name, so a leftover holds nothing that is not elsewhere.
inline constexpr std::string_view kCopyTempMarker = ".tvk-copy-";

// "<dir>/.<name><marker>" for the file at `path`.
std::string TempFilePrefix(const std::string& path, std::string_view marker);

// The name of the file that a temporary file's name belongs to: "todo.txt" for
// ".todo.txt.tvk-tmp-aB3xY9"; empty when `name` is not a temporary name with `marker`.
std::string TempFileOwner(std::string_view name, std::string_view marker);

// True for names of the temporary files of saves (see kSaveTempMarker).
bool IsReplaceTempFileName(std::string_view name);

// Errors from creating a temporary file that mean "no new file in this folder" (a folder
// the user may not write to), where writing the file in place may still work.
bool RefusesNewFile(int errorNumber);

// A temporary file of our own, created, open for reading and writing, and locked.
struct TempFile {
  std::string path;
  int fd = -1;
  struct stat info {};
};

// Creates a new file named `prefix` and a random suffix (mode 0640 less the umask) and takes
// its exclusive flock, held until the descriptor is closed: a start-up leaves such a file to
// its writer. A name whose lock another holds (a start-up settling it) or that was removed
// before the lock was taken is given up for the next. When the file cannot be created,
// `createError` is errno and the error is "create temporary file for <shownPath>: ...".
Result<TempFile> CreateTempFile(const std::string& prefix, const std::string& shownPath,
                                int& createError, const FileOps& ops = SystemFileOps());

}  // namespace tasks
