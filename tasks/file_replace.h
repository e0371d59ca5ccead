#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "tasks/file_ops.h"
#include "tasks/result.h"

namespace tasks {

// Replaces the whole content of the file at `path` so that a crash or a failed write never
// leaves it half written: the content goes to a temporary file beside the file, which is
// synced, given the file's permission bits (0640 less the umask for a new file) and owner,
// and renamed over it; then the directory is synced. A symbolic link is followed and the
// file it points to is replaced, so the link stays a link.
//
// Renaming would change the file's identity when it has several hard links, or is not
// possible when only the file and not its directory is writable; then the file is written
// in place (without truncating first, then cut to the new length, then synced), which a
// failure part-way can leave torn.
//
// On failure the temporary file is removed, the old content stays whole (rename path) and
// the error says what failed, e.g. "write /home/a/todo.txt: no space left on device".
Status ReplaceFileContent(const std::string& path, std::string_view content,
                          const FileOps& ops = SystemFileOps());

// Takes the next piece of a file's content; false when writing it failed (errno tells why).
using ContentSink = std::function<bool(std::string_view piece)>;
// Produces a file's content by handing it to the sink piece by piece, in order; gives false
// as soon as the sink does, leaving errno as the sink set it.
using ContentSource = std::function<bool(const ContentSink& write)>;

// The same with the content produced while it is written, so that it never has to be held
// in memory whole. The source is run once, after the checks that choose how to write.
Status ReplaceFileContent(const std::string& path, const ContentSource& content,
                          const FileOps& ops = SystemFileOps());

// True for names of the temporary files that ReplaceFileContent creates:
// ".<file name>.tvk-tmp-" and six letters or digits.
bool IsReplaceTempFileName(std::string_view name);

// Removes temporary files that an interrupted save left in `dir` (a missing directory
// holds none). Meant for start-up, before any save of this run; the error names the first
// file that could not be removed.
Status RemoveStaleTempFiles(const std::string& dir, const FileOps& ops = SystemFileOps());

}  // namespace tasks
