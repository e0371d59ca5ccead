#pragma once

#include <string>
#include <string_view>

#include "tasks/file_ops.h"
#include "tasks/result.h"
#include "tasks/todo_task.h"

namespace tasks {

// The done file (done.txt) that finished tasks are archived to: lines are only ever added
// at its end, and an archive taken back removes exactly the bytes it added, so that the
// file is byte for byte as before.

// What an append added to the file besides the lines themselves (which the caller holds:
// they may be tens of megabytes, not to be copied).
struct DoneAppend {
  // A line end added first for a last line that had none; empty when it had one.
  std::string endBefore;
  bool created = false;  // the file did not exist before
};

// Whether lines can be appended to the file: a regular file (or none yet: it is created).
// The error says why not, e.g. "/home/a/done.txt is a FIFO, not a regular file". Never
// blocks: a FIFO is seen as one, never opened for writing.
Status CheckAppendable(const std::string& path);

// Appends `lines` (whole lines, each with its line end) to the end of the file (opened
// with O_APPEND, created 0640 when missing; a symbolic link leads to the file it names),
// and syncs it before it returns, so that the lines are on the disk before anything
// that depends on them. A last line without a line end gets one first (the one the file's
// lines use, else `lineEnd`), or the first line added would join it. On failure nothing
// stays added and the error says what failed ("write /home/a/done.txt: no space left on
// device"). Something that is not a regular file is never written to.
Result<DoneAppend> AppendToDoneFile(const std::string& path, std::string_view lines,
                                    LineEnd lineEnd, const FileOps& ops = SystemFileOps());

// Whether the file still ends with the bytes of the append of `lines` (nothing was added
// after them).
bool EndsWithAppend(const std::string& path, const DoneAppend& append, std::string_view lines,
                    const FileOps& ops = SystemFileOps());

// Takes the append of `lines` back: the file loses exactly the bytes it added, and a file the
// append created and that is empty then goes. Refused, with nothing changed, when the file no
// longer ends with those bytes: "done.txt changed since".
Status TakeBackAppend(const std::string& path, const DoneAppend& append, std::string_view lines,
                      const FileOps& ops = SystemFileOps());

}  // namespace tasks
