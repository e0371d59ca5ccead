#include "tasks/kept_copy.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <optional>

#include "tasks/path_names.h"
#include "tasks/temp_file.h"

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

// renameat2's or link's answer where the file system does not have the call.
bool Unsupported(int error_number) {
  return error_number == EINVAL || error_number == ENOSYS || error_number == EOPNOTSUPP;
}

// A name given, or nothing when the name is on another file system.
using Named = std::optional<std::string>;

// How a file is given a name without replacing one, best first.
enum class Way { kRename, kLink, kTakeNameFirst };

// Gives the file at `from` the first free name of `base`, never replacing a file.
Result<Named> MoveToFreeName(const std::string& from, const std::string& base,
                             const FileOps& ops) {
  Way way = Way::kRename;
  for (int n = 1; n <= kMaxNames;) {
    const std::string name = Candidate(base, n);
    switch (way) {
      case Way::kRename:
        if (ops.renameat2(from.c_str(), name.c_str(), RENAME_NOREPLACE) == 0) return Named(name);
        if (errno == EEXIST) {
          ++n;
        } else if (errno == EXDEV) {
          return Named();
        } else if (Unsupported(errno)) {
          way = Way::kLink;
        } else {
          return Error{FileError("rename", from, errno)};
        }
        break;
      case Way::kLink:
        if (ops.link(from.c_str(), name.c_str()) == 0) {
          // Should this fail, the version has two names: one too many, none lost.
          ops.unlink(from.c_str());
          return Named(name);
        }
        if (errno == EEXIST) {
          ++n;
        } else if (errno == EXDEV) {
          return Named();
        } else if (Unsupported(errno) || errno == EPERM) {
          way = Way::kTakeNameFirst;
        } else {
          return Error{FileError("link", from, errno)};
        }
        break;
      case Way::kTakeNameFirst: {
        const int fd =
            ops.open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0640);
        if (fd < 0) {
          if (errno != EEXIST) return Error{FileError("create", name, errno)};
          ++n;
          break;
        }
        ops.close(fd);
        // Replaces the empty file just made, and nothing else.
        if (ops.rename(from.c_str(), name.c_str()) == 0) return Named(name);
        const int error_number = errno;
        ops.unlink(name.c_str());
        if (error_number == EXDEV) return Named();
        return Error{FileError("rename", from, error_number)};
      }
    }
  }
  return Error{FileError("rename", from, EEXIST)};
}

}  // namespace

std::string ConflictCopyName(const std::string& path, std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return path + ".conflict-" + stamp;
}

Result<std::string> KeepCopy(const std::string& base, std::string_view content,
                             const FileOps& ops) {
  int create_error = 0;
  Result<TempFile> created =
      CreateTempFile(TempFilePrefix(base, kCopyTempMarker), base, create_error, ops);
  if (!created) {
    if (create_error != 0) return Error{FileError("create", base, create_error)};
    return created.error();
  }
  const TempFile& temp = *created;
  const char* failed = nullptr;
  if (!WriteAll(temp.fd, content, ops)) {
    failed = "write";
  } else if (ops.fsync(temp.fd) != 0) {
    failed = "fsync";
  }
  if (failed != nullptr) {
    const int error_number = errno;
    ops.close(temp.fd);
    ops.unlink(temp.path.c_str());
    return Error{FileError(failed, base, error_number)};
  }
  Result<Named> named = MoveToFreeName(temp.path, base, ops);
  // Closed only now: its lock keeps a start-up from taking it for a leftover until then.
  ops.close(temp.fd);
  if (named && *named) return std::move(**named);
  ops.unlink(temp.path.c_str());
  if (!named) return named.error();
  return Error{FileError("rename", base, EXDEV)};
}

Result<std::string> KeepFile(const std::string& from, const std::string& base,
                             const std::string* content, const FileOps& ops) {
  Result<Named> moved = MoveToFreeName(from, base, ops);
  if (!moved) return moved.error();
  if (*moved) return std::move(**moved);
  std::string read;
  if (content == nullptr) {
    if (Status status = ReadAll(from, read, ops); !status) return status.error();
    content = &read;
  }
  Result<std::string> kept = KeepCopy(base, *content, ops);
  if (kept) ops.unlink(from.c_str());
  return kept;
}

}  // namespace tasks
