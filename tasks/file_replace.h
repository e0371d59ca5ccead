#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tasks/content_write.h"
#include "tasks/file_ops.h"
#include "tasks/file_snapshot.h"
#include "tasks/result.h"
#include "tasks/temp_file.h"

namespace tasks {

struct ReplaceOptions {
  // The version of the file the caller has seen. The file that the new content takes the
  // place of is compared with it (its device, inode, size and modification time, else its
  // content's hash): another program's version that came meanwhile is kept at `keepAs`
  // rather than dropped. Without it, whatever was there goes, as with a rename.
  std::optional<FileSnapshot> seen;
  // Where such a version is kept: this name or the first free one of "<keepAs>-2", ...
  // (see KeepFile).
  std::string keepAs;
};

struct Replacement {
  // The file as written: the status of the descriptor it was written through, taken after
  // it was put in place, and the ContentHash of the bytes written. Never a look at the
  // path, which may already name another program's file.
  FileSnapshot written;
  // Where a version that was not the one seen was kept; empty when there was none.
  std::string keptAs;
};

// Replaces the whole content of the file at `path` so that a crash or a failed write never
// leaves it half written: the content goes to a temporary file beside the file, which is
// synced, given the file's permission bits (0640 less the umask for a new file) and owner,
// and put in the file's place; then the directory is synced. A symbolic link is followed
// and the file it points to is replaced, so the link stays a link.
//
// The temporary file and the file trade places in one step (renameat2 with
// RENAME_EXCHANGE), so that the replaced file can be looked at afterwards: a version that
// another program renamed into place during the save is kept (see ReplaceOptions), never
// lost unseen. A new file is put in place only where no file has appeared meanwhile
// (RENAME_NOREPLACE). Where the file system has neither, a plain rename does it. The
// temporary file is held with an exclusive flock from its creation until it is in place,
// which tells a start-up that it is in use (see SettleStaleTempFiles).
//
// From just before the exchange until the replaced file is removed, kept or put back, the
// signals that end the program wait (see EndingSignalsHeld), so that none ends it with
// another program's version under the temporary name; a pending one ends it after. Only
// SIGKILL (or a crash) can leave it there, for the next start to keep.
//
// Renaming would change the file's identity when it has several hard links, or hand it to
// its saver when they may not give it back to its owner; then the file is written in place
// after a redo file that lets the next start finish it (see WriteInPlace). When the folder
// takes no new file (only the file is writable), it is written in place without one, which a
// crash or a kill part-way leaves torn. Something that is not a regular file (a pipe, a
// device) is never written to: that is an error naming what it is.
//
// On failure the temporary file is removed, the old content stays whole (rename path) and
// the error says what failed, e.g. "write /home/a/todo.txt: no space left on device".
Result<Replacement> ReplaceFile(const std::string& path, const ContentSource& content,
                                const ReplaceOptions& options = {},
                                const FileOps& ops = SystemFileOps());

// ReplaceFile without a version to compare with, for content held whole or produced while
// it is written (which then never has to be held in memory whole). The source is run once,
// after the checks that choose how to write.
Status ReplaceFileContent(const std::string& path, std::string_view content,
                          const FileOps& ops = SystemFileOps());
Status ReplaceFileContent(const std::string& path, const ContentSource& content,
                          const FileOps& ops = SystemFileOps());

// `path` with its symbolic links followed: the file that a save of `path` replaces (or
// creates, for a dangling link).
Result<std::string> FollowLinks(const std::string& path, const FileOps& ops = SystemFileOps());

// Removes temporary files that an interrupted save left in `dir` (a missing directory
// holds none): those whose flock can be had at once. A file that a save under way holds is
// left alone, and so is every one while the lock of the todo folder `lockDir` (see
// SaveLock) is held: a save under way may just have traded places with another program's
// version, which it has not yet looked at. The error names the first file that could not be
// removed. It removes another program's version left by a kill as well: a start-up settles
// them with SettleStaleTempFiles, which this is kept for only until every caller does.
Status RemoveStaleTempFiles(const std::string& dir, const std::string& lockDir,
                            const FileOps& ops = SystemFileOps());

}  // namespace tasks
