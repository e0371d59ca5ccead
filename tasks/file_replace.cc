#include "tasks/file_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <random>

namespace tasks {
namespace {

constexpr std::string_view kTempMarker = ".tvk-tmp-";
constexpr size_t kTempSuffixLength = 6;
constexpr int kTempNameAttempts = 100;
// How many written bytes a save lets gather before it starts them towards the disk: large
// enough that the disk gets long runs, small enough to overlap with building the rest.
constexpr size_t kWritebackStartBytes = 4 * 1024 * 1024;
// The kernel's own limit on links followed in one path lookup.
constexpr int kMaxLinkHops = 40;

std::string DirName(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsAlphanumeric(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string RandomSuffix() {
  static constexpr std::string_view kAlphabet =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::random_device random;
  std::string suffix;
  for (size_t i = 0; i < kTempSuffixLength; ++i) suffix += kAlphabet[random() % kAlphabet.size()];
  return suffix;
}

// The file a save really writes: `path` with its symbolic links followed, and its status
// when it exists.
struct SaveTarget {
  std::string path;
  std::optional<struct stat> info;
};

Result<SaveTarget> ResolveTarget(const std::string& path, const FileOps& ops) {
  std::string current = path;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat info;
    if (ops.lstat(current.c_str(), &info) != 0) {
      // A new file, or the missing file a dangling link names: the save creates it.
      if (errno == ENOENT) return SaveTarget{current, std::nullopt};
      return Error{FileError("stat", path, errno)};
    }
    if (!S_ISLNK(info.st_mode)) return SaveTarget{current, info};
    std::string link(size_t(info.st_size > 0 ? info.st_size : 0) + 256, '\0');
    const ssize_t length = ops.readlink(current.c_str(), link.data(), link.size());
    if (length < 0) return Error{FileError("readlink", path, errno)};
    if (size_t(length) >= link.size()) return Error{FileError("readlink", path, ENAMETOOLONG)};
    link.resize(size_t(length));
    current = link.starts_with('/') ? link : DirName(current) + "/" + link;
  }
  return Error{FileError("stat", path, ELOOP)};
}

bool WriteAll(int fd, std::string_view content, const FileOps& ops) {
  while (!content.empty()) {
    const ssize_t written = ops.write(fd, content.data(), content.size());
    if (written < 0) return false;
    if (written == 0) {
      errno = EIO;
      return false;
    }
    content.remove_prefix(size_t(written));
  }
  return true;
}

// Runs the source into the descriptor and counts the bytes written. Every few megabytes the
// bytes written so far are sent on their way to the disk while the rest is still being
// built, so that the fsync at the end of a large save waits for the last stretch only. It
// is a hint: the fsync still decides, and where it is not supported nothing is lost.
bool WriteContent(int fd, const ContentSource& content, const FileOps& ops, size_t& length) {
  size_t started = 0;  // bytes already sent towards the disk
  return content([&](std::string_view piece) {
    length += piece.size();
    if (!WriteAll(fd, piece, ops)) return false;
    if (length - started >= kWritebackStartBytes) {
      (void)::sync_file_range(fd, off64_t(started), off64_t(length - started),
                              SYNC_FILE_RANGE_WRITE);
      started = length;
    }
    return true;
  });
}

// Writes over the file itself: used when renaming a new file over it is not possible or
// would change which file the name stands for.
Status WriteInPlace(const std::string& shown_path, const SaveTarget& target,
                    const ContentSource& content, const FileOps& ops) {
  const int fd = ops.open(target.path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0640);
  if (fd < 0) return Error{FileError("open", shown_path, errno)};
  // Something that is not a regular file (a device, a pipe) cannot be cut or synced.
  const bool regular = !target.info || S_ISREG(target.info->st_mode);
  const char* failed = nullptr;
  size_t length = 0;
  if (!WriteContent(fd, content, ops, length)) {
    failed = "write";
  } else if (regular && ops.ftruncate(fd, off_t(length)) != 0) {
    failed = "truncate";
  } else if (regular && ops.fsync(fd) != 0) {
    failed = "fsync";
  }
  if (failed != nullptr) {
    const int error_number = errno;
    ops.close(fd);
    return Error{FileError(failed, shown_path, error_number)};
  }
  if (ops.close(fd) != 0) return Error{FileError("close", shown_path, errno)};
  return {};
}

// Makes a rename in `dir` durable. Some file systems cannot sync a directory, and by now the
// new content is in place either way, so a failure here is not reported.
void SyncDirectory(const std::string& dir, const FileOps& ops) {
  const int fd = ops.open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return;
  ops.fsync(fd);
  ops.close(fd);
}

// Errors from creating the temporary file that mean "not in this directory", where
// writing the file in place may still work.
bool DirectoryRefusesNewFile(int error_number) {
  return error_number == EACCES || error_number == EPERM || error_number == EROFS ||
         error_number == ENAMETOOLONG;
}

}  // namespace

Status ReplaceFileContent(const std::string& path, std::string_view content, const FileOps& ops) {
  return ReplaceFileContent(
      path, [content](const ContentSink& write) { return write(content); }, ops);
}

Status ReplaceFileContent(const std::string& path, const ContentSource& content,
                          const FileOps& ops) {
  Result<SaveTarget> resolved = ResolveTarget(path, ops);
  if (!resolved) return resolved.error();
  const SaveTarget& target = *resolved;
  const std::optional<struct stat>& old = target.info;

  if (old && (!S_ISREG(old->st_mode) || old->st_nlink > 1)) {
    return WriteInPlace(path, target, content, ops);
  }
  // A file its owner made read-only is not replaced behind their back: the in-place open
  // then fails with the reason.
  if (old && ops.access(target.path.c_str(), W_OK) != 0) {
    // Only a refusal goes that way; any other failure of the check says nothing about the
    // file's permissions and must not cost the save its crash safety.
    if (errno != EACCES && errno != EPERM && errno != EROFS) {
      return Error{FileError("access", path, errno)};
    }
    return WriteInPlace(path, target, content, ops);
  }

  const std::string dir = DirName(target.path);
  const std::string temp_prefix = dir + "/." + BaseName(target.path) + std::string(kTempMarker);
  std::string temp_path;
  int fd = -1;
  for (int attempt = 0; attempt < kTempNameAttempts && fd < 0; ++attempt) {
    temp_path = temp_prefix + RandomSuffix();
    // Created with the mode a new list file gets; the umask applies as for any new file.
    fd = ops.open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    if (DirectoryRefusesNewFile(errno)) return WriteInPlace(path, target, content, ops);
    return Error{FileError("create temporary file for", path, errno)};
  }

  // From here on every failure closes and removes the temporary file.
  auto discard = [&](const char* operation, int error_number, bool still_open) -> Status {
    if (still_open) ops.close(fd);
    ops.unlink(temp_path.c_str());
    return Error{FileError(operation, path, error_number)};
  };

  if (old) {
    struct stat temp_info;
    if (ops.fstat(fd, &temp_info) != 0) return discard("stat", errno, true);
    // Renaming would hand the file to whoever saves it; keep its owner and group, or
    // write in place when that is not allowed.
    if (temp_info.st_uid != old->st_uid || temp_info.st_gid != old->st_gid) {
      if (ops.fchown(fd, old->st_uid, old->st_gid) != 0) {
        ops.close(fd);
        ops.unlink(temp_path.c_str());
        return WriteInPlace(path, target, content, ops);
      }
    }
    // After fchown, which clears set-user-ID and set-group-ID bits.
    if (ops.fchmod(fd, old->st_mode & 07777) != 0) return discard("chmod", errno, true);
  }
  size_t length = 0;
  if (!WriteContent(fd, content, ops, length)) return discard("write", errno, true);
  if (ops.fsync(fd) != 0) return discard("fsync", errno, true);
  if (ops.close(fd) != 0) return discard("close", errno, false);
  if (ops.rename(temp_path.c_str(), target.path.c_str()) != 0) {
    return discard("rename", errno, false);
  }
  SyncDirectory(dir, ops);
  return {};
}

bool IsReplaceTempFileName(std::string_view name) {
  const size_t tail = kTempMarker.size() + kTempSuffixLength;
  // "." + at least one byte of the file name + marker + suffix.
  if (name.size() < 2 + tail || name[0] != '.') return false;
  if (name.substr(name.size() - tail, kTempMarker.size()) != kTempMarker) return false;
  for (const char c : name.substr(name.size() - kTempSuffixLength)) {
    if (!IsAlphanumeric(c)) return false;
  }
  return true;
}

Status RemoveStaleTempFiles(const std::string& dir, const FileOps& ops) {
  std::vector<std::string> names;
  if (ops.listDirectory(dir.c_str(), &names) != 0) {
    if (errno == ENOENT) return {};
    return Error{FileError("open", dir, errno)};
  }
  Status first_failure;
  for (const std::string& name : names) {
    if (!IsReplaceTempFileName(name)) continue;
    const std::string path = dir + "/" + name;
    if (ops.unlink(path.c_str()) != 0 && errno != ENOENT && first_failure.ok()) {
      first_failure = Error{FileError("remove", path, errno)};
    }
  }
  return first_failure;
}

}  // namespace tasks
