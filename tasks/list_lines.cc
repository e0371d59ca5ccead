#include "tasks/list_lines.h"

#include "tasks/byte_classes.h"
#include "tasks/line_format.h"
#include "tasks/list_file.h"
#include "tasks/quote_bytes.h"
#include "tasks/xxhash64.h"

namespace tasks {
namespace {

// Mixed into the hash of a line that ends in CR LF, so that the same text with the other
// line end is another line.
constexpr uint64_t kCrLfMark = 0x9E3779B97F4A7C15ull;

bool IsTaskText(std::string_view text) {
  const std::string_view trimmed = TrimLine(text);
  return !trimmed.empty() && !trimmed.starts_with('#');
}

// Splits comment and blank lines, each with its own line end, as the reader keeps them.
void AddCommentLines(std::string_view bytes, size_t task, size_t base, std::vector<ListLine>& out) {
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    end = end == std::string_view::npos ? bytes.size() : end + 1;
    std::string_view line = bytes.substr(at, end - at);
    LineEnd lineEnd = LineEnd::Lf;
    if (line.ends_with("\r\n")) {
      line.remove_suffix(2);
      lineEnd = LineEnd::CrLf;
    } else if (line.ends_with('\n')) {
      line.remove_suffix(1);
    }
    out.push_back(ListLine{LineHash(line, lineEnd), task, false, base + at, end - at});
    at = end;
  }
}

}  // namespace

uint64_t LineHash(std::string_view text, LineEnd end) {
  XxHash64 hash;
  hash.Add(text);
  return hash.Finish() ^ (end == LineEnd::CrLf ? kCrLfMark : 0);
}

std::vector<ListLine> LinesOf(const TodoTaskList& list) {
  std::vector<ListLine> lines;
  lines.reserve(list.size() + 16);
  std::string encoded;
  for (size_t i = 0; i < list.size(); ++i) {
    const TodoTask& task = *list[i];
    AddCommentLines(task.Preamble.view(), i, 0, lines);
    std::string_view text;
    if (task.Pristine) {
      text = task.ReadLine();
    } else {
      encoded = EncodeTaskLine(task);
      text = encoded;
    }
    const LineEnd end = task.End == LineEnd::Unset ? list.NewLineEnd : task.End;
    lines.push_back(ListLine{LineHash(text, end), i, true, 0, 0});
  }
  AddCommentLines(list.Trailer, list.size(), 0, lines);
  return lines;
}

std::string_view CommentBytes(const TodoTaskList& list, const ListLine& line) {
  const std::string_view all =
      line.task < list.size() ? list[line.task]->Preamble.view() : std::string_view(list.Trailer);
  return all.substr(line.offset, line.length);
}

Result<FileLines> LinesOfFile(std::string_view content, const std::string& path) {
  FileLines file;
  file.lines.reserve(content.size() / 32 + 1);
  size_t at = 0;
  size_t number = 0;
  while (at < content.size()) {
    ++number;
    const size_t feed = content.find('\n', at);
    const bool fed = feed != std::string_view::npos;
    const size_t end = fed ? feed : content.size();
    std::string_view text = content.substr(at, end - at);
    // The reader counts a carriage return before the line feed as part of the line.
    if (text.size() > kMaxLineBytes) {
      return Error{EscapeControls(path) + ":" + std::to_string(number) +
                   ": line too long (more than " + std::to_string(kMaxLineBytes) + " bytes)"};
    }
    LineEnd lineEnd = LineEnd::Unset;
    if (text.ends_with('\r')) {
      text.remove_suffix(1);
      lineEnd = LineEnd::CrLf;
    } else if (fed) {
      lineEnd = LineEnd::Lf;
    }
    if (number == 1 && lineEnd != LineEnd::Unset) file.newLineEnd = lineEnd;
    const std::string_view bytes = content.substr(at, (fed ? feed + 1 : content.size()) - at);
    file.lines.push_back(FileLine{0, bytes, IsTaskText(text)});
    file.lines.back().hash = LineHash(text, lineEnd);
    at = fed ? feed + 1 : content.size();
  }
  // A last line without a line feed is written back with the file's line end.
  if (!file.lines.empty() && !content.ends_with('\n') && !content.ends_with('\r')) {
    FileLine& last = file.lines.back();
    last.hash = LineHash(last.bytes, file.newLineEnd);
  }
  return file;
}

NewTaskPtr TaskOfLine(const FileLine& line, const std::string& path) {
  Result<TodoTaskList> read = ParseTaskList(line.bytes, path);
  if (!read || read->size() != 1) return std::make_shared<TodoTask>();
  return std::make_shared<TodoTask>(*(*read)[0]);
}

}  // namespace tasks
