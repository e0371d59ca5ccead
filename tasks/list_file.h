#pragma once

#include <string>
#include <string_view>

#include "tasks/file_ops.h"
#include "tasks/file_replace.h"
#include "tasks/file_snapshot.h"
#include "tasks/result.h"
#include "tasks/task_list.h"

namespace tasks {

// The longest line a list file may hold, before its line feed (a carriage return before the
// line feed counts).
inline constexpr size_t kMaxLineBytes = 65535;

// How a list file is read. A file of at least `parallelFromBytes` is cut at line starts
// into stretches that are read and decoded at once, on `threads` threads (0: one for each
// core of the machine, up to four); what comes out is the same as from one thread.
struct ListReadOptions {
  // Below this size starting threads would cost more than it saves.
  size_t parallelFromBytes = 1024 * 1024;
  unsigned threads = 0;
};

// A list file as read: where it is, its tasks, and the file's snapshot from that reading.
struct ListFile {
  std::string path;
  TodoTaskList list;
  FileSnapshot snapshot;  // does not exist for a file that does not (yet)
};

// Reads a list file: tasks numbered 1..n in file order; comment and blank lines are kept for
// a lossless save but take no number. Every line that the reader can hold decodes (see
// DecodeTaskLine). A missing file gives an empty list and a snapshot that does not exist.
// On failure nothing is returned but the error, which names the path and line, e.g.
// `todo.txt:17: line too long (more than 65535 bytes)`, or the failed call, e.g.
// `read /tmp/todo.txt: input/output error`; only a regular file is read (see
// ReadOpenFileSnapshot).
//
// Every task read comes back Pristine, with its exact line in Raw when that has blanks
// around it, its line end in End, and the comment and blank lines before it in its
// Preamble; those after the last task go to the list's Trailer. A line end is a line feed
// with the carriage return before it, if any; a carriage return that ends the file is one
// too (Cr), and a carriage return anywhere else is part of its line. A last line without a
// line feed has the line end None. The list's NewLineEnd is that of the first line (a line
// feed when there is none; CR LF for a bare CR). A UTF-8 byte order mark at the start of
// the file is no part of the first line: the list's ByteOrderMark says it was there.
//
// The file is read in pieces and never held whole, so a large list's load needs no memory
// for its bytes besides the records; the snapshot's hash is taken from the same pieces.
Result<ListFile> ReadListFile(std::string path, const FileOps& ops = SystemFileOps(),
                              const ListReadOptions& options = {});

// What ReadListFile makes of a file with this content, for content already in memory (tests,
// the fuzz targets): the same reader, fed one piece. `path` names the file in errors.
Result<TodoTaskList> ParseTaskList(std::string_view content, const std::string& path);

// ParseTaskList for lines from within a file, after its first: their first bytes are never
// a byte order mark, but a character of the line.
Result<TodoTaskList> ParseTaskLines(std::string_view lines, const std::string& path);

// Replaces the whole file with the list's lines, crash-safely (see ReplaceFileContent). On
// failure the old content stays whole and the error is returned.
Status SaveTaskList(const TodoTaskList& list, const std::string& path,
                    const FileOps& ops = SystemFileOps());

// SaveTaskList that also gives the ContentHash of the bytes written, hashed while they are
// written: the whole file is never built in memory.
Result<uint64_t> SaveTaskListHashed(const TodoTaskList& list, const std::string& path,
                                    const FileOps& ops = SystemFileOps());

// SaveTaskList through ReplaceFile: the file as written, and where a version that was not
// the one seen was kept.
Result<Replacement> ReplaceTaskList(const TodoTaskList& list, const std::string& path,
                                    const ReplaceOptions& options,
                                    const FileOps& ops = SystemFileOps());

// Hands the bytes of RenderTaskList to `write` in pieces, in order; gives false as soon as
// `write` does.
bool WriteTaskList(const TodoTaskList& list, const ContentSink& write);

// The bytes SaveTaskList writes for a list: the byte order mark when it has one, then for
// each task its Preamble, then its line as read when Pristine or else EncodeTaskLine, then
// its End as WrittenEnd gives it; then the Trailer. Loading a file and rendering it gives
// back the same bytes. A list without a mark whose bytes would begin with one (a task that
// starts with U+FEFF, moved or changed to the front) gets one too, so that a reader takes
// that and leaves the first line whole.
std::string RenderTaskList(const TodoTaskList& list);

}  // namespace tasks
