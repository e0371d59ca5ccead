#pragma once

#include <chrono>
#include <string>

#include "tasks/date.h"
#include "tasks/result.h"

namespace tovik {

using tasks::Error;
using tasks::Result;
using tasks::Status;

// The todo directory: the argument, else $TODO_DIR, else the directory of $TODO_FILE, else
// $HOME/.todo. Creates it (0700, one level) when missing. When it cannot be used the error
// says why: "$HOME is not defined", "<dir> exists and is not a directory", or the failed
// call ("mkdir <dir>: no such file or directory").
Result<std::string> GetMainDir(const std::string& dirArg);

// GetMainDir joined with "todo.txt"; GetMainDir's error when there is none.
Result<std::string> getMainPath(const std::string& dirArg);

// Where finished tasks are archived: $DONE_FILE as given (todo.sh's name; a relative path
// is taken from the working directory, as todo.sh takes it), else "done.txt" beside the main
// list (`mainPath`). Creates nothing.
std::string getDonePath(const std::string& mainPath);

// GetMainDir joined with "exec", created (0700) when missing.
Result<std::string> getDayDir(const std::string& dirArg);

// The day list path for the local date of `when`: exec/YYYYMMDD.txt. Creates no file.
Result<std::string> getDayPath(const std::string& dirArg,
                               std::chrono::system_clock::time_point when);
// The same for a calendar date.
Result<std::string> getDayPath(const std::string& dirArg, tasks::Date date);

// Joins two paths with "/" and cleans the result lexically.
std::string JoinPath(const std::string& a, const std::string& b);
// Lexical cleaning: repeated separators, "." and "x/.." elements, trailing separator.
std::string CleanPath(const std::string& path);
// CleanPath for a path that names a place on this system: an element before ".." that is a
// symbolic link is followed first, as the system does, since ".." then leaves the link's
// target and not the directory that holds the link. The path up to such a link becomes the
// absolute one the system resolves it to; a path without one is cleaned as text only, and so
// is one that names nothing yet.
std::string ResolvePath(const std::string& path);

}  // namespace tovik
