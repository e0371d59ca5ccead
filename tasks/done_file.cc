#include "tasks/done_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "tasks/file_replace.h"
#include "tasks/path_names.h"
#include "tasks/quote_bytes.h"

namespace tasks {
namespace {

constexpr mode_t kNewFileMode = 0640;
// How much of the file's end is read to see how its lines end.
constexpr size_t kTailBytes = 4096;

// An open descriptor, closed when it goes.
class OpenFile {
 public:
  OpenFile(int fd, const FileOps& ops) : fd_(fd), ops_(ops) {}
  ~OpenFile() {
    if (fd_ >= 0) ops_.close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
  const FileOps& ops_;
};

// Opens the file for reading and writing, never blocking on a FIFO, and makes sure it is a
// regular file; its size goes to `size`.
Result<int> OpenRegular(const std::string& path, int flags, const FileOps& ops, off_t& size) {
  const int fd =
      ops.open(path.c_str(), flags | O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, kNewFileMode);
  if (fd < 0) return Error{FileError("open", path, errno)};
  const Result<struct stat> info = StatRegular(fd, path, ops);
  if (!info) return info.error();
  size = info->st_size;
  return fd;
}

bool ReadAt(int fd, char* buffer, size_t size, off_t at, const FileOps& ops) {
  while (size > 0) {
    const ssize_t got = ops.pread(fd, buffer, size, at);
    if (got <= 0) return false;
    buffer += got;
    size -= size_t(got);
    at += got;
  }
  return true;
}

// Whether the bytes before `end` are `first` followed by `second`, read in pieces.
bool EndsWith(int fd, off_t end, std::string_view first, std::string_view second,
              const FileOps& ops) {
  const size_t total = first.size() + second.size();
  if (off_t(total) > end) return false;
  std::vector<char> piece(std::min<size_t>(std::max<size_t>(total, 1), 1 << 20));
  off_t at = end - off_t(total);
  for (std::string_view bytes : {first, second}) {
    for (size_t done = 0; done < bytes.size();) {
      const size_t n = std::min(piece.size(), bytes.size() - done);
      if (!ReadAt(fd, piece.data(), n, at, ops)) return false;
      if (bytes.substr(done, n) != std::string_view(piece.data(), n)) return false;
      done += n;
      at += off_t(n);
    }
  }
  return true;
}

// The line end that must come before lines added to a file of this size, whose end is read:
// none when its last line has one.
Result<std::string> EndBefore(int fd, off_t size, LineEnd lineEnd, const std::string& path,
                              const FileOps& ops) {
  if (size == 0) return std::string();
  const size_t n = size_t(std::min<off_t>(size, off_t(kTailBytes)));
  std::string tail(n, '\0');
  if (!ReadAt(fd, tail.data(), n, size - off_t(n), ops)) {
    return Error{FileError("read", path, errno == 0 ? EIO : errno)};
  }
  if (tail.back() == '\n') return std::string();
  // A bare carriage return ends the last line only while nothing follows it.
  if (tail.back() == '\r') return std::string("\n");
  const size_t feed = tail.rfind('\n');
  if (feed != std::string::npos) {
    return std::string(feed > 0 && tail[feed - 1] == '\r' ? "\r\n" : "\n");
  }
  return std::string(LineEndBytes(lineEnd));
}

}  // namespace

Status CheckAppendable(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    const int err = errno;
    if (err == ENOENT) return {};
    return Error{FileError("stat", path, err)};
  }
  if (!S_ISREG(info.st_mode)) return Error{NotRegularFileError(path, info.st_mode)};
  if (::access(path.c_str(), W_OK) != 0) return Error{FileError("open", path, errno)};
  return {};
}

Result<DoneAppend> AppendToDoneFile(const std::string& path, std::string_view lines,
                                    LineEnd lineEnd, const FileOps& ops) {
  // Seen before it is opened: opening a FIFO for writing would wait for a reader.
  if (Status appendable = CheckAppendable(path); !appendable) return appendable.error();
  struct stat before {};
  const bool existed = ::stat(path.c_str(), &before) == 0;

  off_t size = 0;
  Result<int> opened = OpenRegular(path, O_APPEND | O_CREAT, ops, size);
  if (!opened) return opened.error();
  OpenFile file(*opened, ops);

  DoneAppend append;
  append.created = !existed;
  Result<std::string> endBefore = EndBefore(file.fd(), size, lineEnd, path, ops);
  if (!endBefore) return endBefore.error();
  append.endBefore = std::move(*endBefore);

  auto fail = [&](const char* operation, int err) -> Result<DoneAppend> {
    // Nothing of it stays: a line cut short would join the next archive's first.
    (void)ops.ftruncate(file.fd(), size);
    (void)ops.fsync(file.fd());
    return Error{FileError(operation, path, err)};
  };
  if (!WriteAll(file.fd(), append.endBefore, ops) || !WriteAll(file.fd(), lines, ops)) {
    return fail("write", errno);
  }
  if (ops.fsync(file.fd()) != 0) return fail("fsync", errno);
  if (append.created) {
    auto target = FollowLinks(path, ops);
    SyncDirectory(DirName(target ? *target : path), ops);
  }
  return append;
}

bool EndsWithAppend(const std::string& path, const DoneAppend& append, std::string_view lines,
                    const FileOps& ops) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  off_t size = 0;
  Result<int> opened = OpenRegular(path, 0, ops, size);
  if (!opened) return false;
  OpenFile file(*opened, ops);
  return EndsWith(file.fd(), size, append.endBefore, lines, ops);
}

Status TakeBackAppend(const std::string& path, const DoneAppend& append, std::string_view lines,
                      const FileOps& ops) {
  const std::string changed = EscapeControls(BaseName(path)) + " changed since";
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return Error{changed};
  off_t size = 0;
  Result<int> opened = OpenRegular(path, 0, ops, size);
  if (!opened) return opened.error();
  OpenFile file(*opened, ops);
  if (!EndsWith(file.fd(), size, append.endBefore, lines, ops)) return Error{changed};
  const off_t kept = size - off_t(append.endBefore.size() + lines.size());
  if (ops.ftruncate(file.fd(), kept) != 0) return Error{FileError("truncate", path, errno)};
  if (ops.fsync(file.fd()) != 0) return Error{FileError("fsync", path, errno)};
  if (append.created && kept == 0) {
    // As it was: no file.
    if (ops.unlink(path.c_str()) == 0) SyncDirectory(DirName(path), ops);
  }
  return {};
}

}  // namespace tasks
