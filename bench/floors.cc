#include "bench/floors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace tvk::bench {
namespace {

// Counting '\r' as blank lets ParseSpans trim CRLF lines, which SplitLines cuts only at '\n'.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Checks the shape only, so 2024-99-99 passes. A blank or the line's end must follow, so
// 2024-03-011 is an ordinary word.
bool IsDateAt(std::string_view s, size_t i) {
  if (i + 10 > s.size()) return false;
  for (size_t k = 0; k < 10; ++k) {
    const char c = s[i + k];
    if ((k == 4 || k == 7) ? c != '-' : !IsDigit(c)) return false;
  }
  return i + 10 == s.size() || IsBlank(s[i + 10]);
}

}  // namespace

std::string ReadWholeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat info;
  std::string content;
  if (::fstat(fd, &info) == 0) {
    content.resize(size_t(info.st_size));
    size_t got = 0;
    // One read may return fewer bytes than asked for. An error or early end stops the loop, and
    // the string is cut to what arrived.
    while (got < content.size()) {
      const ssize_t n = ::read(fd, content.data() + got, content.size() - got);
      if (n <= 0) break;
      got += size_t(n);
    }
    content.resize(got);
  }
  ::close(fd);
  return content;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  const char* at = text.data();
  const char* end = at + text.size();
  while (at < end) {
    const char* feed = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
    if (feed == nullptr) feed = end;
    lines.emplace_back(at, size_t(feed - at));
    // Steps over the line feed: "a\n\nb\n" gives "a", "" and "b", with no empty line after the
    // last feed.
    at = feed + 1;
  }
  return lines;
}

// Expects a fresh task, since it appends to the lists and does not reset fields.
bool ParseSpans(std::string_view line, SpanTask& task) {
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  if (line.empty() || line.front() == '#') return false;
  task.line = line;
  size_t i = 0;
  if (line.size() > 1 && line[0] == 'x' && line[1] == ' ') {
    task.completed = true;
    i = 2;
    if (IsDateAt(line, i)) {
      task.completedDate = line.substr(i, 10);
      // Skips the ten date characters and the blank after them. If the date ends the line, i lands
      // one past the size, which the later bounds checks allow for.
      i += 11;
    }
  }
  if (i + 3 < line.size() && line[i] == '(' && line[i + 2] == ')' && line[i + 3] == ' ') {
    task.priority = line.substr(i + 1, 1);
    i += 4;
  }
  // In "x 2024-03-01 2024-02-20 call" the first date was taken as the completion date, so this one
  // is the creation date. An open task has only this one.
  if (IsDateAt(line, i)) {
    task.createdDate = line.substr(i, 10);
    i += 11;
  }
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (start == i) break;
    const std::string_view word = line.substr(start, i - start);
    if (word.size() > 1 && word[0] == '@') {
      task.contexts.push_back(word.substr(1));
    } else if (word.size() > 1 && word[0] == '+') {
      // The first colon splits key from value, so "a:b:c" gives "a" and "b:c", while ":a" and "a:"
      // stay words.
      task.projects.push_back(word.substr(1));
    } else if (const size_t colon = word.find(':');
               colon != 0 && colon != std::string_view::npos && colon + 1 < word.size()) {
      if (word.substr(0, colon) == "due") {
        task.dueDate = word.substr(colon + 1);
      } else {
        task.tags.emplace_back(word.substr(0, colon), word.substr(colon + 1));
      }
    } else {
      task.words.push_back(word);
    }
  }
  return true;
}

SplitFile ReadAndSplitFloor(const std::string& path) {
  SplitFile file;
  file.content = ReadWholeFile(path);
  file.lines = SplitLines(file.content);
  return file;
}

ParsedFile SpanParseFloor(const std::string& path) {
  ParsedFile parsed{ReadAndSplitFloor(path), {}};
  parsed.tasks.reserve(parsed.file.lines.size());
  for (std::string_view line : parsed.file.lines) {
    SpanTask task;
    if (ParseSpans(line, task)) parsed.tasks.push_back(std::move(task));
  }
  return parsed;
}

bool WriteFsyncRenameFloor(const std::string& path, std::string_view content) {
  // Lying beside the target keeps it on the same file system, which rename needs.
  const std::string temp = path + ".floor-tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0640);
  if (fd < 0) return false;
  bool ok = true;
  while (ok && !content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    if (n <= 0) ok = false;
    if (ok) content.remove_prefix(size_t(n));
  }
  // Synced before the rename, so the final name does not come to stand for data still unwritten.
  ok = ok && ::fsync(fd) == 0;
  // Close comes first in the expression so that the descriptor is released even after a failure.
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace tvk::bench
