#include "tasks/list_file.h"

#include <fcntl.h>

#include <memory>
#include <string_view>

#include "tasks/byte_classes.h"
#include "tasks/file_replace.h"
#include "tasks/line_format.h"

namespace tasks {
namespace {

constexpr size_t kReadChunkBytes = 64 * 1024;

// Turns the lines of a file into a task list, one line at a time, keeping what a lossless
// save needs.
class ListReader {
 public:
  explicit ListReader(const std::string& path) : path_(path) {}

  // One line without its line feed.
  Status AddLine(std::string_view line) {
    ++line_number_;
    if (line.size() > kMaxLineBytes) return LineTooLong(line_number_);
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::string_view trimmed = TrimLine(line);
    if (trimmed.empty() || trimmed.starts_with('#')) {
      pending_.append(line);
      pending_ += '\n';
      return {};
    }
    Result<TodoTask> decoded = DecodeTaskLine(line);
    if (!decoded) return Error{Where(line_number_) + decoded.error().message};
    auto task = std::make_shared<TodoTask>(std::move(decoded).value());
    task->ID = ++last_id_;
    if (line != trimmed) task->Raw = std::string(line);
    task->Preamble = std::move(pending_);
    pending_.clear();
    task->Pristine = true;
    list_.Append(std::move(task));
    return {};
  }

  // A line still without its line feed that is already too long to be one.
  Status CheckUnfinishedLine(size_t length) const {
    if (length <= kMaxLineBytes) return {};
    return LineTooLong(line_number_ + 1);
  }

  TodoTaskList Finish() && {
    list_.Trailer = std::move(pending_);
    return std::move(list_);
  }

 private:
  std::string Where(int64_t line_number) const {
    return path_ + ":" + std::to_string(line_number) + ": ";
  }
  Error LineTooLong(int64_t line_number) const {
    return Error{Where(line_number) + "line too long (more than " + std::to_string(kMaxLineBytes) +
                 " bytes)"};
  }

  const std::string& path_;
  int64_t line_number_ = 0;
  int64_t last_id_ = 0;
  std::string pending_;  // comment and blank lines not yet given to a task
  TodoTaskList list_;
};

}  // namespace

Result<TodoTaskList> LoadTaskList(const std::string& path, const FileOps& ops) {
  const int fd = ops.open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return Error{FileError("open", path, errno)};

  ListReader reader(path);
  std::string unfinished;  // bytes after the last line feed read so far
  std::string chunk(kReadChunkBytes, '\0');
  Status status;
  for (;;) {
    const ssize_t got = ops.read(fd, chunk.data(), chunk.size());
    if (got < 0) {
      status = Error{FileError("read", path, errno)};
      break;
    }
    if (got == 0) break;
    std::string_view data(chunk.data(), size_t(got));
    for (size_t feed; status.ok() && (feed = data.find('\n')) != std::string_view::npos;) {
      if (unfinished.empty()) {
        status = reader.AddLine(data.substr(0, feed));
      } else {
        unfinished.append(data.substr(0, feed));
        status = reader.AddLine(unfinished);
        unfinished.clear();
      }
      data.remove_prefix(feed + 1);
    }
    if (!status.ok()) break;
    unfinished.append(data);
    // Stop early rather than reading a file without line feeds to its end.
    status = reader.CheckUnfinishedLine(unfinished.size());
    if (!status.ok()) break;
  }
  ops.close(fd);
  if (!status.ok()) return status.error();
  if (!unfinished.empty()) {
    status = reader.AddLine(unfinished);
    if (!status.ok()) return status.error();
  }
  return std::move(reader).Finish();
}

Result<TodoTaskList> ParseTaskList(std::string_view content, const std::string& path) {
  ListReader reader(path);
  for (size_t feed; (feed = content.find('\n')) != std::string_view::npos;) {
    if (Status status = reader.AddLine(content.substr(0, feed)); !status.ok()) {
      return status.error();
    }
    content.remove_prefix(feed + 1);
  }
  if (!content.empty()) {
    if (Status status = reader.AddLine(content); !status.ok()) return status.error();
  }
  return std::move(reader).Finish();
}

std::string RenderTaskList(const TodoTaskList& list) {
  std::string content;
  for (const TodoTaskPtr& task : list) {
    content += task->Preamble;
    content += task->Pristine ? task->ReadLine() : EncodeTaskLine(*task);
    content += '\n';
  }
  content += list.Trailer;
  return content;
}

Status SaveTaskList(const TodoTaskList& list, const std::string& path, const FileOps& ops) {
  return ReplaceFileContent(path, RenderTaskList(list), ops);
}

}  // namespace tasks
