#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tvk::bench {

// The floors: the least work that each measured operation cannot avoid, written plainly and
// without any of the program's types, so that a figure can be read as a ratio to what the
// machine needs anyway.

// The whole file in one read (after one fstat for its size); empty on failure.
std::string ReadWholeFile(const std::string& path);

// Splits text into lines at each "\n" with memchr; the line end is not part of a line.
std::vector<std::string_view> SplitLines(std::string_view text);

// One task line taken apart into spans of the line: every field of the line format, with no
// rule applied beyond finding where each field is.
struct SpanTask {
  std::string_view line;  // trimmed
  bool completed = false;
  std::string_view completedDate;
  std::string_view priority;
  std::string_view createdDate;
  std::string_view dueDate;
  std::vector<std::string_view> words;  // the description, word by word
  std::vector<std::string_view> contexts;
  std::vector<std::string_view> projects;
  std::vector<std::pair<std::string_view, std::string_view>> tags;
};

// Fills `task` from one line; false for a blank or comment line.
bool ParseSpans(std::string_view line, SpanTask& task);

// A file read whole and cut into lines, the lines viewing the content.
struct SplitFile {
  std::string content;
  std::vector<std::string_view> lines;
};

// The read-and-split floor.
SplitFile ReadAndSplitFloor(const std::string& path);

// A file read, split, and every task line parsed into a SpanTask of its own (as a loader
// keeps a record per task), the spans viewing the content.
struct ParsedFile {
  SplitFile file;
  std::vector<SpanTask> tasks;
};

// The span-parse floor.
ParsedFile SpanParseFloor(const std::string& path);

// The save floor: the bytes written to a new temporary file beside `path`, synced, and
// renamed over `path`. Gives false on any failure.
bool WriteFsyncRenameFloor(const std::string& path, std::string_view content);

}  // namespace tvk::bench
