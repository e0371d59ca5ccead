#include "tasks/list_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <thread>
#include <utility>

#include "tasks/file_replace.h"
#include "tasks/line_format.h"
#include "tasks/list_reader.h"
#include "tasks/parallel_list_read.h"

namespace tasks {
namespace {

// A save hands the file its bytes in pieces of about this size, so that saving a large
// list never builds the whole file in memory.
constexpr size_t kWritePieceBytes = 256 * 1024;

// Beyond this many threads the memory and the disk, not the decoding, set the pace.
constexpr unsigned kMaxReadThreads = 4;

unsigned ReadThreads(const ListReadOptions& options, const FileOps& ops, int64_t size) {
  if (!ops.pread || size < 0 || size_t(size) < options.parallelFromBytes) return 1;
  unsigned threads = options.threads;
  if (threads == 0) threads = std::min(std::thread::hardware_concurrency(), kMaxReadThreads);
  return std::max(threads, 1u);
}

}  // namespace

Result<ListFile> ReadListFile(std::string path, const FileOps& ops,
                              const ListReadOptions& options) {
  ListReader reader(path);
  auto snapshot = ReadOpenFileSnapshot(
      path,
      [&](int fd, const struct stat& status) -> Result<uint64_t> {
        ContentHasher hasher;
        const int64_t size = int64_t(status.st_size);
        const unsigned threads = ReadThreads(options, ops, size);
        const Status read =
            threads > 1 ? ReadListInStretches(fd, size, threads, reader, hasher, path, ops)
                        : ReadPieces(
                              fd, path, size_t(size),
                              [&reader](std::string_view piece) { return reader.AddPiece(piece); },
                              hasher, ops);
        if (!read) return read.error();
        return hasher.Finish();
      },
      ops);
  if (!snapshot) return snapshot.error();
  if (!snapshot->exists) return ListFile{std::move(path), {}, *snapshot};
  auto list = std::move(reader).Finish();
  if (!list) return list.error();
  return ListFile{std::move(path), std::move(list).value(), *snapshot};
}

Result<TodoTaskList> ParseTaskList(std::string_view content, const std::string& path) {
  ListReader reader(path);
  if (Status read = reader.AddPiece(content); !read) return read.error();
  return std::move(reader).Finish();
}

Result<TodoTaskList> ParseTaskLines(std::string_view lines, const std::string& path) {
  ListReader reader(path, ListReader::Start::WithinFile);
  if (Status read = reader.AddPiece(lines); !read) return read.error();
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

// A task's bytes in the file: the lines before it, its own line, and its line end (`last`
// when nothing follows it).
bool WriteTask(PieceWriter& out, const TodoTask& task, LineEnd list_end, bool last) {
  std::string encoded;
  if (!task.Pristine) encoded = EncodeTaskLine(task);
  const std::string_view line = task.Pristine ? task.ReadLine() : std::string_view(encoded);
  const std::string_view preamble = task.Preamble.view();
  const std::string_view end = LineEndBytes(WrittenEnd(task.End, list_end, last));
  char* at = out.Room(preamble.size() + line.size() + end.size());
  if (at == nullptr) return false;
  Put(at, preamble);
  Put(at, line);
  Put(at, end);
  return true;
}

// Whether the file's first bytes, written without a mark of the list's own, would start
// with the byte order mark: a reader takes that for the file's mark and strips it from the
// first line, which may then read as a comment. A mark written before them keeps them.
bool StartsWithMark(const TodoTaskList& list) {
  if (list.empty()) return list.Trailer.starts_with(kByteOrderMark);
  const TodoTask& first = *list[0];
  const std::string_view preamble = first.Preamble.view();
  if (!preamble.empty()) return preamble.starts_with(kByteOrderMark);
  if (first.Pristine) return first.ReadLine().starts_with(kByteOrderMark);
  return EncodeTaskLine(first).starts_with(kByteOrderMark);
}

}  // namespace

bool WriteTaskList(const TodoTaskList& list, const ContentSink& write) {
  PieceWriter out(write);
  if (list.ByteOrderMark || StartsWithMark(list)) {
    char* at = out.Room(kByteOrderMark.size());
    if (at == nullptr) return false;
    Put(at, kByteOrderMark);
  }
  const size_t lastTask = list.Trailer.empty() ? list.size() - 1 : list.size();
  for (size_t i = 0; i < list.size(); ++i) {
    if (!WriteTask(out, *list[i], list.NewLineEnd, i == lastTask)) return false;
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
  Result<Replacement> saved = ReplaceTaskList(list, path, {}, ops);
  if (!saved) return saved.error();
  return saved->written.hash;
}

Result<Replacement> ReplaceTaskList(const TodoTaskList& list, const std::string& path,
                                    const ReplaceOptions& options, const FileOps& ops) {
  return ReplaceFile(
      path, [&list](const ContentSink& write) { return WriteTaskList(list, write); }, options, ops);
}

}  // namespace tasks
