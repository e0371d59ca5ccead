#include "tasks/line_format.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "tasks/line_scanner.h"

namespace tasks {
namespace {

// " @word" for each word in ascending byte order. Decoded records hold their words sorted
// already; a record filled in by hand may not.
void AppendWords(std::string& line, std::string_view marker, const WordList& words) {
  std::vector<std::string_view> sorted(words.begin(), words.end());
  if (!std::is_sorted(sorted.begin(), sorted.end())) std::sort(sorted.begin(), sorted.end());
  for (std::string_view word : sorted) {
    line += marker;
    line += word;
  }
}

}  // namespace

std::string EncodeTaskFront(const TodoTask& task) {
  std::string line;
  if (task.Completed) {
    line += "x ";
    if (!task.CompletedDate.empty()) {
      line += FormatDate(task.CompletedDate);
      line += ' ';
    }
  }
  if (!task.Priority.empty()) {
    line += '(';
    line += task.Priority;
    line += ") ";
  }
  if (!task.CreatedDate.empty()) {
    line += FormatDate(task.CreatedDate);
    line += ' ';
  }
  return line;
}

std::string EncodeTaskLine(const TodoTask& task) {
  std::string line = EncodeTaskFront(task);
  line.reserve(task.Original.size() + task.Todo.size() + 16);
  // A line that starts with '#' reads back as a comment: a description that would start the
  // line with one goes after the markers, which read the same anywhere on the line.
  const bool todo_last = line.empty() && task.Todo.starts_with('#');
  if (!todo_last) line += task.Todo;
  AppendWords(line, " @", task.Contexts);
  AppendWords(line, " +", task.Projects);
  for (const auto& [key, value] : task.AdditionalTags) {
    line += ' ';
    line += key;
    line += ':';
    line += value;
  }
  if (!task.DueDate.empty()) {
    line += " due:";
    line += FormatDate(task.DueDate);
  }
  if (todo_last) {
    if (line.empty()) return task.Todo;  // nothing to put before it
    line.erase(0, 1);                    // the space before the first marker
    line += ' ';
    line += task.Todo;
  }
  return line;
}

std::string TaskLine(const TodoTask& task) {
  return task.Pristine ? std::string(task.ReadLine()) : EncodeTaskLine(task);
}

std::string TaskBody(const TodoTask& task) {
  return std::string(LineBody(TaskLine(task)));
}

}  // namespace tasks
