#include "tasks/list_lines.h"

#include <algorithm>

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
void AddCommentLines(std::string_view bytes, size_t task, std::vector<ListLine>& out) {
  for (size_t at = 0; at < bytes.size();) {
    size_t end = bytes.find('\n', at);
    end = end == std::string_view::npos ? bytes.size() : end + 1;
    out.push_back(ListLine{task, false, at, end - at});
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
  lines.reserve(list.size() + list.size() / 8 + 16);
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string_view preamble = list[i]->Preamble.view();
    if (!preamble.empty()) AddCommentLines(preamble, i, lines);
    lines.push_back(ListLine{i, true, 0, 0});
  }
  AddCommentLines(list.Trailer, list.size(), lines);
  return lines;
}

std::string_view WrittenText(const TodoTask& task, std::string& scratch) {
  if (task.Pristine) return task.ReadLine();
  scratch = EncodeTaskLine(task);
  return scratch;
}

LineText TextOf(const TodoTaskList& list, const ListLine& line, std::string& scratch) {
  if (line.isTask) {
    const TodoTask& task = *list[line.task];
    return {WrittenText(task, scratch), FollowedEnd(task.End, list.NewLineEnd)};
  }
  std::string_view bytes = CommentBytes(list, line);
  if (bytes.ends_with("\r\n")) return {bytes.substr(0, bytes.size() - 2), LineEnd::CrLf};
  if (bytes.ends_with('\n')) return {bytes.substr(0, bytes.size() - 1), LineEnd::Lf};
  // The file's last line, as LinesOfFile reads it.
  if (bytes.ends_with('\r')) return {bytes.substr(0, bytes.size() - 1), LineEnd::CrLf};
  return {bytes, list.NewLineEnd};
}

std::string_view CommentBytes(const TodoTaskList& list, const ListLine& line) {
  const std::string_view all =
      line.task < list.size() ? list[line.task]->Preamble.view() : std::string_view(list.Trailer);
  return all.substr(line.offset, line.length);
}

LineEnd NewLineEndOf(std::string_view content) {
  const size_t feed = content.find('\n');
  if (feed == std::string_view::npos) {
    // One line without a line feed: a carriage return at its end is its line end.
    return content.ends_with('\r') ? LineEnd::CrLf : LineEnd::Lf;
  }
  return feed > 0 && content[feed - 1] == '\r' ? LineEnd::CrLf : LineEnd::Lf;
}

Result<FileLines> LinesOfFile(std::string_view content, const std::string& path) {
  return LinesOfStretch(content, 0, content.size(), NewLineEndOf(content), path);
}

Result<FileLines> LinesOfStretch(std::string_view content, size_t from, size_t to,
                                 LineEnd newLineEnd, const std::string& path) {
  FileLines file;
  file.newLineEnd = newLineEnd;
  file.lines.reserve((to - from) / 32 + 1);
  for (size_t at = from; at < to;) {
    const size_t feed = content.find('\n', at);
    const bool fed = feed != std::string_view::npos && feed < to;
    const size_t end = fed ? feed : to;
    std::string_view text = content.substr(at, end - at);
    // The reader counts a carriage return before the line feed as part of the line.
    if (text.size() > kMaxLineBytes) {
      // Its number counts the lines before the stretch too.
      const size_t before =
          size_t(std::count(content.begin(), content.begin() + ptrdiff_t(from), '\n'));
      return Error{EscapeControls(path) + ":" + std::to_string(before + file.lines.size() + 1) +
                   ": line too long (more than " + std::to_string(kMaxLineBytes) + " bytes)"};
    }
    LineEnd lineEnd = newLineEnd;  // a last line without a line feed is written with it
    if (text.ends_with('\r') && (fed || end == content.size())) {
      text.remove_suffix(1);
      lineEnd = LineEnd::CrLf;
    } else if (fed) {
      lineEnd = LineEnd::Lf;
    }
    // A last line without a line end is written back with the file's, which counts too.
    if (!fed && !content.substr(at, end - at).ends_with('\r') && lineEnd == LineEnd::CrLf &&
        text.size() >= kMaxLineBytes && at > 0) {
      const size_t before =
          size_t(std::count(content.begin(), content.begin() + ptrdiff_t(from), '\n'));
      return Error{EscapeControls(path) + ":" + std::to_string(before + file.lines.size() + 1) +
                   ": line too long (more than " + std::to_string(kMaxLineBytes) + " bytes)"};
    }
    const size_t next = fed ? feed + 1 : to;
    file.lines.push_back(
        FileLine{content.substr(at, next - at), {text, lineEnd}, IsTaskText(text)});
    at = next;
  }
  return file;
}

NewTaskPtr TaskOfLine(const FileLine& line, const std::string& path) {
  Result<TodoTaskList> read = ParseTaskLines(line.bytes, path);
  if (!read || read->size() != 1) return std::make_shared<TodoTask>();
  return std::make_shared<TodoTask>(*(*read)[0]);
}

}  // namespace tasks
