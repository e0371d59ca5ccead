#include "tasks/kept_copy.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>

#include <cerrno>

namespace tasks {
namespace {

// Enough for every conflict of one second, however many programs keep writing.
constexpr int kMaxNames = 10000;

std::string Candidate(const std::string& base, int n) {
  return n == 1 ? base : base + "-" + std::to_string(n);
}

Status ReadAll(const std::string& path, std::string& content, const FileOps& ops) {
  const int fd =
      ops.open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) return Error{FileError("open", path, errno)};
  char buffer[64 * 1024];
  content.clear();
  for (;;) {
    const ssize_t got = ops.read(fd, buffer, sizeof buffer);
    if (got < 0) {
      const int error_number = errno;
      ops.close(fd);
      return Error{FileError("read", path, error_number)};
    }
    if (got == 0) break;
    content.append(buffer, size_t(got));
  }
  ops.close(fd);
  return {};
}

// The file system has no rename that never replaces, or cannot rename there.
bool CannotRenameThere(int error_number) {
  return error_number == EINVAL || error_number == ENOSYS || error_number == EOPNOTSUPP ||
         error_number == EXDEV;
}

}  // namespace

Result<std::string> KeepCopy(const std::string& base, std::string_view content,
                             const FileOps& ops) {
  for (int n = 1; n <= kMaxNames; ++n) {
    const std::string name = Candidate(base, n);
    const int fd =
        ops.open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0640);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return Error{FileError("create", name, errno)};
    }
    const char* failed = nullptr;
    if (!WriteAll(fd, content, ops)) {
      failed = "write";
    } else if (ops.fsync(fd) != 0) {
      failed = "fsync";
    }
    const int error_number = errno;
    const bool closed = ops.close(fd) == 0;
    if (failed == nullptr && closed) return name;
    const int reported = failed != nullptr ? error_number : errno;
    ops.unlink(name.c_str());
    return Error{FileError(failed != nullptr ? failed : "close", name, reported)};
  }
  return Error{FileError("create", base, EEXIST)};
}

Result<std::string> KeepFile(const std::string& from, const std::string& base,
                             const std::string* content, const FileOps& ops) {
  for (int n = 1; n <= kMaxNames; ++n) {
    const std::string name = Candidate(base, n);
    if (ops.renameat2(from.c_str(), name.c_str(), RENAME_NOREPLACE) == 0) return name;
    if (errno == EEXIST) continue;
    if (!CannotRenameThere(errno)) return Error{FileError("rename", from, errno)};
    std::string read;
    if (content == nullptr) {
      if (Status status = ReadAll(from, read, ops); !status) return status.error();
      content = &read;
    }
    Result<std::string> kept = KeepCopy(base, *content, ops);
    if (kept) ops.unlink(from.c_str());
    return kept;
  }
  return Error{FileError("rename", from, EEXIST)};
}

}  // namespace tasks
