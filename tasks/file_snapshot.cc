#include "tasks/file_snapshot.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <functional>

namespace tasks {

FileSnapshot SnapshotOf(const struct stat& st) {
  FileSnapshot s;
  s.exists = true;
  s.device = uint64_t(st.st_dev);
  s.inode = uint64_t(st.st_ino);
  s.size = int64_t(st.st_size);
  s.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  s.ctimeNs = int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
  return s;
}

void ContentHasher::Add(std::string_view piece) {
  totalBytes_ += piece.size();
  while (!piece.empty()) {
    const size_t taken = std::min(piece.size(), size_t(kBlockBytes - block_.size()));
    block_.Add(piece.substr(0, taken));
    piece.remove_prefix(taken);
    if (block_.size() == kBlockBytes) {
      digests_.push_back(block_.Finish());
      block_ = XxHash64();
    }
  }
}

void ContentHasher::Append(const ContentHasher& rest) {
  if (rest.totalBytes_ == 0) return;
  assert(block_.size() == 0);
  digests_.insert(digests_.end(), rest.digests_.begin(), rest.digests_.end());
  block_ = rest.block_;
  totalBytes_ += rest.totalBytes_;
}

uint64_t ContentHasher::Finish() const {
  if (totalBytes_ <= kBlockBytes) return digests_.empty() ? block_.Finish() : digests_.front();
  // The blocks' hashes, the last partial block's and the length, hashed once more.
  XxHash64 outer;
  auto add = [&outer](uint64_t value) {
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = (unsigned char)(value >> (8 * i));
    outer.Add(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
  };
  for (uint64_t digest : digests_) add(digest);
  if (block_.size() > 0) add(block_.Finish());
  add(totalBytes_);
  return outer.Finish();
}

uint64_t ContentHash(std::string_view content) {
  ContentHasher hasher;
  hasher.Add(content);
  return hasher.Finish();
}

Result<FileSnapshot> StatFile(const std::string& path, const FileOps& ops) {
  // Follows a symbolic link: the list is the file it points to.
  const int fd = ops.open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) {
    if (errno == ENOENT) return FileSnapshot{};
    return Error{FileError("open", path, errno)};
  }
  struct stat st {};
  const int got = ops.fstat(fd, &st);
  const int saved = errno;
  ops.close(fd);
  if (got != 0) return Error{FileError("stat", path, saved)};
  return SnapshotOf(st);
}

Result<FileSnapshot> ReadFileSnapshot(const std::string& path, std::string& content,
                                      const FileOps& ops) {
  content.clear();
  auto snapshot = ReadOpenFileSnapshot(
      path,
      [&](int fd, const struct stat& st) -> Result<uint64_t> {
        ContentHasher hasher;
        // Room for the whole file at once: growing by doubling touches twice its size in
        // fresh pages, which cost more than the reading.
        content.reserve(size_t(st.st_size));
        const auto take = [&content](std::string_view piece) {
          content.append(piece);
          return Status{};
        };
        if (Status read = ReadPieces(fd, path, size_t(st.st_size), take, hasher, ops); !read) {
          return read.error();
        }
        return hasher.Finish();
      },
      ops);
  if (!snapshot) content.clear();
  return snapshot;
}

Result<FileSnapshot> ReadOpenFileSnapshot(const std::string& path, const ContentReader& read,
                                          const FileOps& ops) {
  // Not waiting for a pipe's writer; what is not a regular file is not read at all.
  const int fd = ops.open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) {
    if (errno == ENOENT) return FileSnapshot{};
    return Error{FileError("open", path, errno)};
  }
  const Result<struct stat> st = StatRegular(fd, path, ops);
  if (!st) return st.error();
  Result<uint64_t> hash = read(fd, *st);
  ops.close(fd);
  if (!hash) return hash.error();
  // The status from before reading: a write that came in meanwhile differs from it, so it
  // shows as a change at the next look instead of passing unseen.
  FileSnapshot snapshot = SnapshotOf(*st);
  snapshot.hash = *hash;
  return snapshot;
}

Status ReadPieces(int fd, const std::string& path, size_t sizeHint,
                  const std::function<Status(std::string_view)>& take, ContentHasher& hasher,
                  const FileOps& ops) {
  // Read to the end whatever the size said: the file may be growing.
  std::string buffer(std::min(kReadPieceBytes, sizeHint + 1), '\0');
  for (;;) {
    const ssize_t got = ops.read(fd, buffer.data(), buffer.size());
    if (got < 0) return Error{FileError("read", path, errno)};
    if (got == 0) return {};
    const std::string_view piece(buffer.data(), size_t(got));
    hasher.Add(piece);
    if (Status taken = take(piece); !taken) return taken;
    // A file larger than its status said gets full-size reads from here on.
    if (size_t(got) == buffer.size() && buffer.size() < kReadPieceBytes) buffer.resize(kReadPieceBytes);
  }
}

}  // namespace tasks
