#include "tasks/stale_temp_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>

#include "tasks/file_snapshot.h"
#include "tasks/interrupted_save.h"
#include "tasks/kept_copy.h"
#include "tasks/save_lock.h"
#include "tasks/temp_file.h"

namespace tasks {
namespace {

Status ReadAll(int fd, const std::string& path, std::string& content, const FileOps& ops) {
  char buffer[64 * 1024];
  content.clear();
  for (;;) {
    const ssize_t got = ops.read(fd, buffer, sizeof buffer);
    if (got < 0) return Error{FileError("read", path, errno)};
    if (got == 0) return {};
    content.append(buffer, size_t(got));
  }
}

// Whether the list at `path` holds `content` now. Anything that cannot be read holds
// something else: keeping a copy too many costs less than losing a version.
bool ListHolds(const std::string& path, std::string_view content, const FileOps& ops) {
  std::string list;
  Result<FileSnapshot> read = ReadFileSnapshot(path, list, ops);
  return read && read->exists && read->hash == ContentHash(content) && list == content;
}

// Settles one leftover of a save, open as `fd` (or not readable, -1): removed when its list
// holds the same content, else kept. Gives the name it was kept under, or nothing.
Result<std::optional<std::string>> SettleSaveLeftover(const std::string& dir,
                                                      const std::string& path,
                                                      const std::string& list, int fd,
                                                      std::chrono::system_clock::time_point now,
                                                      const FileOps& ops) {
  const std::string list_path = dir + "/" + list;
  const std::string base = ConflictCopyName(list_path, now);
  std::string file;
  if (fd < 0 || !ReadAll(fd, path, file, ops)) {
    // Kept unread: a rename needs no look inside.
    Result<std::string> kept = KeepFile(path, base, nullptr, ops);
    if (!kept) return kept.error();
    return std::optional<std::string>(std::move(*kept));
  }
  // A redo file complete but for its name: what counts is the content it carries.
  const std::optional<std::string_view> carried = RedoContent(file);
  const std::string_view content = carried.value_or(std::string_view(file));
  if (ListHolds(list_path, content, ops)) {
    if (ops.unlink(path.c_str()) != 0 && errno != ENOENT) {
      return Error{FileError("remove", path, errno)};
    }
    return std::optional<std::string>();
  }
  Result<std::string> kept =
      carried ? KeepCopy(base, content, ops) : KeepFile(path, base, &file, ops);
  if (!kept) return kept.error();
  if (carried) ops.unlink(path.c_str());
  return std::optional<std::string>(std::move(*kept));
}

}  // namespace

SettledTempFiles SettleStaleTempFiles(const std::string& dir, const std::string& lockDir,
                                      std::chrono::system_clock::time_point now,
                                      const FileOps& ops) {
  SettledTempFiles settled;
  std::vector<std::string> names;
  if (ops.listDirectory(dir.c_str(), &names) != 0) {
    if (errno != ENOENT) settled.status = Error{FileError("open", dir, errno)};
    return settled;
  }
  // In a fixed order, so that the copies of one start are numbered alike each time.
  std::sort(names.begin(), names.end());
  std::optional<SaveLock> saving;
  auto failed = [&](const Error& error) {
    if (settled.status.ok()) settled.status = error;
  };
  for (const std::string& name : names) {
    const std::string list = TempFileOwner(name, kSaveTempMarker);
    const bool copy = list.empty() && !TempFileOwner(name, kCopyTempMarker).empty();
    if (list.empty() && !copy) continue;
    if (!saving) {
      saving = TryLockFolder(lockDir, ops);
      if (!saving) return settled;
    }
    const std::string path = dir + "/" + name;
    const int fd =
        ops.open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    // Gone meanwhile, or a symbolic link, which no save makes.
    if (fd < 0 && (errno == ENOENT || errno == ELOOP)) continue;
    if (fd >= 0) {
      // Held by a save under way (a file system without locks cannot tell).
      struct stat info {};
      const bool held = ops.flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
      if (held || ops.fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ops.close(fd);
        continue;
      }
    }
    if (copy) {
      if (ops.unlink(path.c_str()) != 0 && errno != ENOENT) {
        failed(Error{FileError("remove", path, errno)});
      }
    } else {
      Result<std::optional<std::string>> done =
          SettleSaveLeftover(dir, path, list, fd, now, ops);
      if (!done) {
        failed(done.error());
      } else if (*done) {
        settled.kept.push_back(std::move(**done));
      }
    }
    // Closed only now: the lock keeps another start-up off it until it is settled.
    if (fd >= 0) ops.close(fd);
  }
  return settled;
}

}  // namespace tasks
