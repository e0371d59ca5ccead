#include "tasks/file_snapshot.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>

namespace tasks {
namespace {

FileSnapshot FromStatus(const struct stat& st) {
  FileSnapshot s;
  s.exists = true;
  s.device = uint64_t(st.st_dev);
  s.inode = uint64_t(st.st_ino);
  s.size = int64_t(st.st_size);
  s.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  s.ctimeNs = int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
  return s;
}

}  // namespace

uint64_t ContentHash(std::string_view content) { return std::hash<std::string_view>{}(content); }

Result<FileSnapshot> StatFile(const std::string& path, const FileOps& ops) {
  // Follows a symbolic link: the list is the file it points to.
  const int fd = ops.open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) {
    if (errno == ENOENT) return FileSnapshot{};
    return Error{FileError("open", path, errno)};
  }
  struct stat st {};
  const int got = ops.fstat(fd, &st);
  const int saved = errno;
  ops.close(fd);
  if (got != 0) return Error{FileError("stat", path, saved)};
  return FromStatus(st);
}

Result<FileSnapshot> ReadFileSnapshot(const std::string& path, std::string& content,
                                      const FileOps& ops) {
  content.clear();
  const int fd = ops.open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) {
    if (errno == ENOENT) return FileSnapshot{};
    return Error{FileError("open", path, errno)};
  }
  struct stat st {};
  if (ops.fstat(fd, &st) != 0) {
    const int saved = errno;
    ops.close(fd);
    return Error{FileError("stat", path, saved)};
  }
  // Read to the end whatever the size said: the file may be growing.
  content.resize(size_t(st.st_size) + 1);
  size_t have = 0;
  for (;;) {
    if (have == content.size()) content.resize(content.size() * 2 + 4096);
    const ssize_t got = ops.read(fd, content.data() + have, content.size() - have);
    if (got < 0) {
      const int saved = errno;
      ops.close(fd);
      content.clear();
      return Error{FileError("read", path, saved)};
    }
    if (got == 0) break;
    have += size_t(got);
  }
  content.resize(have);
  // The status from before reading: a write that came in meanwhile differs from it, so it
  // shows as a change at the next look instead of passing unseen.
  ops.close(fd);
  FileSnapshot snapshot = FromStatus(st);
  snapshot.hash = ContentHash(content);
  return snapshot;
}

}  // namespace tasks
