#include "tasks/list_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "tasks/byte_classes.h"
#include "tasks/file_replace.h"
#include "tasks/line_format.h"
#include "tasks/line_scanner.h"

namespace tasks {
namespace {

// Reading in chunks rather than the whole file at once keeps the file's bytes out of the
// peak memory of a load; only a line that straddles two chunks is copied.
constexpr size_t kReadChunkBytes = 256 * 1024;
// A save hands the file its bytes in pieces of about this size, so that saving a large
// list never builds the whole file in memory.
constexpr size_t kWritePieceBytes = 256 * 1024;

// The records of one load, made in blocks: one allocation holds many records, and each
// record's shared pointer shares the ownership of its block (an aliasing pointer), so a
// block lives while any of its records does. A list of a million tasks then costs a few
// hundred allocations for its records instead of a million, with no allocator overhead per
// record, and the records lie in file order, which keeps saving and drawing them fast.
class RecordBlocks {
 public:
  TodoTaskPtr Next() {
    if (used_ == size_) {
      size_ = std::min(size_ == 0 ? kFirstBlock : 2 * size_, kLargestBlock);
      block_ = std::make_shared<TodoTask[]>(size_);
      used_ = 0;
    }
    return TodoTaskPtr(block_, &block_[used_++]);
  }

 private:
  // Small lists stay small; large ones waste at most one partly used block.
  static constexpr size_t kFirstBlock = 16;
  static constexpr size_t kLargestBlock = 4096;

  std::shared_ptr<TodoTask[]> block_;
  size_t used_ = 0;
  size_t size_ = 0;
};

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
    TodoTaskPtr task = records_.Next();
    if (Status decoded = scanner_.Decode(line, *task); !decoded) {
      return Error{Where(line_number_) + decoded.error().message};
    }
    task->ID = ++last_id_;
    if (line != trimmed) task->Raw = std::string(line);
    task->Preamble = std::move(pending_);
    pending_.clear();
    task->Pristine = true;
    list_.Append(std::move(task));
    return {};
  }

  // The next bytes of the file, cut anywhere: whole lines go to AddLine as they stand, and
  // only a line that straddles two pieces is copied.
  Status AddPiece(std::string_view data) {
    for (size_t feed; (feed = data.find('\n')) != std::string_view::npos;) {
      Status added;
      if (unfinished_.empty()) {
        added = AddLine(data.substr(0, feed));
      } else {
        unfinished_.append(data.substr(0, feed));
        added = AddLine(unfinished_);
        unfinished_.clear();
      }
      if (!added) return added;
      data.remove_prefix(feed + 1);
    }
    unfinished_.append(data);
    // Stop early rather than reading a file without line feeds to its end.
    if (unfinished_.size() <= kMaxLineBytes) return {};
    return LineTooLong(line_number_ + 1);
  }

  // After the last piece: the text after the last line feed is a last line.
  Result<TodoTaskList> Finish() && {
    if (!unfinished_.empty()) {
      if (Status added = AddLine(unfinished_); !added) return added.error();
    }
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
  std::string pending_;     // comment and blank lines not yet given to a task
  std::string unfinished_;  // bytes of AddPiece after the last line feed so far
  LineScanner scanner_;
  RecordBlocks records_;
  TodoTaskList list_;
};

}  // namespace

Result<TodoTaskList> LoadTaskList(const std::string& path, const FileOps& ops) {
  const int fd = ops.open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return Error{FileError("open", path, errno)};

  ListReader reader(path);
  // A small file needs no full-size buffer; one that grows while it is read gets full-size
  // reads from then on.
  struct stat st {};
  const bool sized = ops.fstat && ops.fstat(fd, &st) == 0;
  const size_t first = sized ? size_t(st.st_size) + 1 : kReadChunkBytes;
  std::string chunk(std::min(kReadChunkBytes, first), '\0');
  Status status;
  for (;;) {
    const ssize_t got = ops.read(fd, chunk.data(), chunk.size());
    if (got < 0) {
      status = Error{FileError("read", path, errno)};
      break;
    }
    if (got == 0) break;
    status = reader.AddPiece(std::string_view(chunk.data(), size_t(got)));
    if (!status.ok()) break;
    if (size_t(got) == chunk.size() && chunk.size() < kReadChunkBytes)
      chunk.resize(kReadChunkBytes);
  }
  ops.close(fd);
  if (!status.ok()) return status.error();
  return std::move(reader).Finish();
}

Result<TaskListSnapshot> ReadTaskListSnapshot(const std::string& path, const FileOps& ops) {
  ListReader reader(path);
  auto snapshot = ReadFileSnapshotInPieces(
      path, [&reader](std::string_view piece) { return reader.AddPiece(piece); }, ops);
  if (!snapshot) return snapshot.error();
  if (!snapshot->exists) return TaskListSnapshot{{}, *snapshot};
  auto list = std::move(reader).Finish();
  if (!list) return list.error();
  return TaskListSnapshot{std::move(list).value(), *snapshot};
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

namespace {

// Gathers a list's bytes into pieces of about kWritePieceBytes for the sink. Each task's
// bytes are copied straight into room made for them: a save copies every line of the list,
// and std::string's append, three calls a line, cost more than the copying itself.
class PieceWriter {
 public:
  explicit PieceWriter(const ContentSink& write) : write_(write) {}

  // Room for n more bytes, after the piece so far is handed on when they would overfill
  // it; null when the sink failed.
  char* Room(size_t n) {
    if (used_ > 0 && used_ + n > kWritePieceBytes) {
      if (!write_(std::string_view(piece_.data(), used_))) return nullptr;
      used_ = 0;
    }
    if (piece_.size() < used_ + n) {
      // Grows as needed: a short list never pays for a full piece.
      piece_.resize(std::max(used_ + n, std::min(2 * piece_.size(), kWritePieceBytes)));
    }
    char* at = piece_.data() + used_;
    used_ += n;
    return at;
  }

  bool Finish() { return write_(std::string_view(piece_.data(), used_)); }

 private:
  const ContentSink& write_;
  std::string piece_;  // its size is the room made so far
  size_t used_ = 0;
};

void Put(char*& at, std::string_view bytes) {
  if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
  at += bytes.size();
}

// A task's bytes in the file: the lines before it, its own line, and the line end.
bool WriteTask(PieceWriter& out, const TodoTask& task) {
  std::string encoded;
  if (!task.Pristine) encoded = EncodeTaskLine(task);
  const std::string_view line = task.Pristine ? task.ReadLine() : std::string_view(encoded);
  const std::string_view preamble = task.Preamble.view();
  char* at = out.Room(preamble.size() + line.size() + 1);
  if (at == nullptr) return false;
  Put(at, preamble);
  Put(at, line);
  *at = '\n';
  return true;
}

}  // namespace

bool WriteTaskList(const TodoTaskList& list, const ContentSink& write) {
  PieceWriter out(write);
  for (const TodoTaskPtr& task : list) {
    if (!WriteTask(out, *task)) return false;
  }
  char* at = out.Room(list.Trailer.size());
  if (at == nullptr) return false;
  Put(at, list.Trailer);
  return out.Finish();
}

std::string RenderTaskList(const TodoTaskList& list) {
  std::string content;
  WriteTaskList(list, [&content](std::string_view piece) {
    content += piece;
    return true;
  });
  return content;
}

Status SaveTaskList(const TodoTaskList& list, const std::string& path, const FileOps& ops) {
  return ReplaceFileContent(
      path, [&list](const ContentSink& write) { return WriteTaskList(list, write); }, ops);
}

Result<uint64_t> SaveTaskListHashed(const TodoTaskList& list, const std::string& path,
                                    const FileOps& ops) {
  ContentHasher hasher;
  Status saved = ReplaceFileContent(
      path,
      [&](const ContentSink& write) {
        return WriteTaskList(list, [&](std::string_view piece) {
          hasher.Add(piece);
          return write(piece);
        });
      },
      ops);
  if (!saved) return saved.error();
  return hasher.Finish();
}

}  // namespace tasks
