#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tasks/result.h"
#include "tasks/task_list.h"
#include "tasks/todo_task.h"

namespace tasks {

// The lines of one version of a list file as a merge compares them: each line's text as a
// save writes it, its line end, and what the line is. A list in memory and the bytes of a
// file give the same lines, so a version read from disk can be compared with one held as
// tasks. The lines are cut, not hashed: a merge hashes only the stretches that differ.

// The hash of a line: its text without the line end, and the line end it is written with.
uint64_t LineHash(std::string_view text, LineEnd end);

// A line of a list held as tasks.
struct ListLine {
  // The task whose line this is, or before which it stands (a comment or blank line of its
  // Preamble); the list's size for a line of the Trailer.
  size_t task = 0;
  bool isTask = false;  // the task's own line
  // A comment or blank line: where its bytes (with its line end) lie in the Preamble or
  // the Trailer.
  size_t offset = 0;
  size_t length = 0;
};

// The lines of the list, in the order a save writes them.
std::vector<ListLine> LinesOf(const TodoTaskList& list);

// The text a save writes for a task's line: the line as read while the task is pristine,
// else the task written from its fields (into `scratch`).
std::string_view WrittenText(const TodoTask& task, std::string& scratch);

// A line's text and line end, as a save writes it when another line follows it (see
// FollowedEnd), so that it compares with a line of a file read by LinesOfFile. `scratch`
// holds the text of a task that is written from its fields.
struct LineText {
  std::string_view text;
  LineEnd end = LineEnd::Lf;
  bool operator==(const LineText&) const = default;
};
LineText TextOf(const TodoTaskList& list, const ListLine& line, std::string& scratch);

// The bytes of a comment or blank line of the list, its line end included.
std::string_view CommentBytes(const TodoTaskList& list, const ListLine& line);

// A line of a list file's bytes.
struct FileLine {
  std::string_view bytes;  // as in the file, with its line feed when it has one
  LineText line;           // its text, and the line end it is written back with
  bool isTask = false;     // neither blank nor a comment
};

// A list file's bytes (after its byte order mark) cut into lines, with the line end each has
// when another line follows it (see FollowedEnd: a last line without a line feed takes the
// file's NewLineEnd, one that ends in a bare CR takes CR LF). A line longer than a list
// file may hold is an error worded as ReadListFile words it.
struct FileLines {
  std::vector<FileLine> lines;
  LineEnd newLineEnd = LineEnd::Lf;
};
Result<FileLines> LinesOfFile(std::string_view content, const std::string& path);

// The lines of the stretch [from, to) of a file's bytes, which starts and ends at line
// starts (or the file's end): as LinesOfFile cuts them, with the file's NewLineEnd given,
// and an error naming the line's number in the whole file.
Result<FileLines> LinesOfStretch(std::string_view content, size_t from, size_t to,
                                 LineEnd newLineEnd, const std::string& path);

// The line end of a file's first line: what its lines without one are written with.
LineEnd NewLineEndOf(std::string_view content);

// The task of a line of a file, read as ReadListFile reads it (its line end in End, no
// Preamble, ID 0). The line must be a task line.
NewTaskPtr TaskOfLine(const FileLine& line, const std::string& path);

}  // namespace tasks
