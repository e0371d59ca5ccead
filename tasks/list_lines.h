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

// The lines of one version of a list file as a merge compares them: each line's hash, over
// its bytes as a save writes them (its line end included), and what the line is. A list in
// memory and the bytes of a file give the same hashes for the same lines, so a version read
// from disk can be compared with one held as tasks.

// The hash of a line: its text without the line end, and the line end it is written with.
uint64_t LineHash(std::string_view text, LineEnd end);

// A line of a list held as tasks.
struct ListLine {
  uint64_t hash = 0;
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

// The bytes of a comment or blank line of the list, its line end included.
std::string_view CommentBytes(const TodoTaskList& list, const ListLine& line);

// A line of a list file's bytes.
struct FileLine {
  uint64_t hash = 0;
  std::string_view bytes;  // as in the file, with its line feed when it has one
  bool isTask = false;     // neither blank nor a comment
};

// A list file's bytes cut into lines, with the line end the reader gives each (a last line
// without a line feed takes the file's NewLineEnd, as it is written back). A line longer
// than a list file may hold is an error worded as ReadListFile words it.
struct FileLines {
  std::vector<FileLine> lines;
  LineEnd newLineEnd = LineEnd::Lf;
};
Result<FileLines> LinesOfFile(std::string_view content, const std::string& path);

// The task of a line of a file, read as ReadListFile reads it (its line end in End, no
// Preamble, ID 0). The line must be a task line.
NewTaskPtr TaskOfLine(const FileLine& line, const std::string& path);

}  // namespace tasks
