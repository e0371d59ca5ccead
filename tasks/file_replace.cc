#include "tasks/file_replace.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <random>

#include "tasks/kept_copy.h"
#include "tasks/path_names.h"
#include "tasks/quote_bytes.h"
#include "tasks/save_lock.h"

namespace tasks {
namespace {

constexpr std::string_view kTempMarker = ".tvk-tmp-";
constexpr size_t kTempSuffixLength = 6;
constexpr int kTempNameAttempts = 100;
// A new file put in place while another program creates the same one: tries of either way.
constexpr int kPutInPlaceAttempts = 4;
// How many written bytes a save lets gather before it starts them towards the disk: large
// enough that the disk gets long runs, small enough to overlap with building the rest.
constexpr size_t kWritebackStartBytes = 4 * 1024 * 1024;
// The kernel's own limit on links followed in one path lookup.
constexpr int kMaxLinkHops = 40;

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

// Runs the source into the descriptor, hashing what it writes. Every few megabytes the
// bytes written so far are sent on their way to the disk while the rest is still being
// built, so that the fsync at the end of a large save waits for the last stretch only. It
// is a hint: the fsync still decides, and where it is not supported nothing is lost.
bool WriteContent(int fd, const ContentSource& content, const FileOps& ops, ContentHasher& hasher) {
  uint64_t started = 0;  // bytes already sent towards the disk
  return content([&](std::string_view piece) {
    hasher.Add(piece);
    if (!WriteAll(fd, piece, ops)) return false;
    if (hasher.size() - started >= kWritebackStartBytes) {
      (void)::sync_file_range(fd, off64_t(started), off64_t(hasher.size() - started),
                              SYNC_FILE_RANGE_WRITE);
      started = hasher.size();
    }
    return true;
  });
}

// The snapshot of a file written through `fd`: `after`, the status once it was in place
// (a rename may stamp a new change time), unless the content changed in between, which
// another program writing into the file just then would do; then `before`, which differs
// from the file's status from then on, so that the change is seen at the next look.
FileSnapshot WrittenSnapshot(const struct stat& before, const std::optional<struct stat>& after,
                             uint64_t hash) {
  const bool sameContent = after && after->st_dev == before.st_dev &&
                           after->st_ino == before.st_ino && after->st_size == before.st_size &&
                           after->st_mtim.tv_sec == before.st_mtim.tv_sec &&
                           after->st_mtim.tv_nsec == before.st_mtim.tv_nsec;
  FileSnapshot snapshot = SnapshotOf(sameContent ? *after : before);
  snapshot.hash = hash;
  return snapshot;
}

// Writes over the file itself: used when renaming a new file over it is not possible or
// would change which file the name stands for.
Result<Replacement> WriteInPlace(const std::string& shown_path, const SaveTarget& target,
                                 const ContentSource& content, const FileOps& ops) {
  // Not blocking: should a pipe have taken the file's place, the open must not wait for
  // its reader.
  const int fd =
      ops.open(target.path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0640);
  if (fd < 0) return Error{FileError("open", shown_path, errno)};
  struct stat info {};
  const char* failed = nullptr;
  ContentHasher hasher;
  if (ops.fstat(fd, &info) != 0) {
    failed = "stat";
  } else if (!S_ISREG(info.st_mode)) {
    ops.close(fd);
    return Error{NotRegularFileError(shown_path, info.st_mode)};
  } else if (!WriteContent(fd, content, ops, hasher)) {
    failed = "write";
  } else if (ops.ftruncate(fd, off_t(hasher.size())) != 0) {
    failed = "truncate";
  } else if (ops.fsync(fd) != 0) {
    failed = "fsync";
  } else if (ops.fstat(fd, &info) != 0) {
    failed = "stat";
  }
  if (failed != nullptr) {
    const int error_number = errno;
    ops.close(fd);
    return Error{FileError(failed, shown_path, error_number)};
  }
  if (ops.close(fd) != 0) return Error{FileError("close", shown_path, errno)};
  return Replacement{WrittenSnapshot(info, info, hasher.Finish()), {}};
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

// renameat2's answer where the file system or the kernel lacks the flag.
bool FlagUnsupported(int error_number) {
  return error_number == EINVAL || error_number == ENOSYS || error_number == EOPNOTSUPP;
}

// A temporary file of our own, created and locked.
struct TempFile {
  std::string path;
  int fd = -1;
  struct stat info {};
};

// Creates the temporary file beside the target and takes its lock. A name whose lock
// another holds (a start-up removing it as stale) or that was removed before the lock was
// taken is given up for the next. When the file cannot be created, `create_error` tells
// why.
Result<TempFile> CreateTempFile(const std::string& temp_prefix, const std::string& shown_path,
                                const FileOps& ops, int& create_error) {
  TempFile temp;
  create_error = 0;
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    temp.path = temp_prefix + RandomSuffix();
    // Created with the mode a new list file gets; the umask applies as for any new file.
    temp.fd =
        ops.open(temp.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0640);
    if (temp.fd < 0) {
      if (errno == EEXIST) continue;
      create_error = errno;
      return Error{FileError("create temporary file for", shown_path, create_error)};
    }
    // A file system without locks still saves; only another holder makes us move on.
    if (ops.flock(temp.fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      ops.close(temp.fd);
      continue;
    }
    if (ops.fstat(temp.fd, &temp.info) != 0) {
      const int error_number = errno;
      ops.close(temp.fd);
      ops.unlink(temp.path.c_str());
      return Error{FileError("stat", shown_path, error_number)};
    }
    if (temp.info.st_nlink > 0) return temp;
    ops.close(temp.fd);
  }
  return Error{FileError("create temporary file for", shown_path, EEXIST)};
}

// How the new file took the target's place.
enum class PutInPlace { kExchanged, kRenamed, kFailed };

// Puts the temporary file at the target's name: trading places with the file there, or,
// when there is none, without replacing one that appears meanwhile; a plain rename where
// the file system has neither.
PutInPlace Put(const std::string& temp, const std::string& target, bool exists,
               const FileOps& ops) {
  for (int attempt = 0; attempt < kPutInPlaceAttempts; ++attempt) {
    const unsigned flag = exists ? RENAME_EXCHANGE : RENAME_NOREPLACE;
    if (ops.renameat2(temp.c_str(), target.c_str(), flag) == 0) {
      return exists ? PutInPlace::kExchanged : PutInPlace::kRenamed;
    }
    if (FlagUnsupported(errno)) break;
    // Gone or come since it was looked at: the other way.
    if ((exists && errno == ENOENT) || (!exists && errno == EEXIST)) {
      exists = !exists;
      continue;
    }
    return PutInPlace::kFailed;
  }
  if (ops.rename(temp.c_str(), target.c_str()) == 0) return PutInPlace::kRenamed;
  return PutInPlace::kFailed;
}

// Whether the file now at `path` (the one the new content replaced) is the version seen:
// the same file unchanged, or other bytes of the same content. `content` gets its bytes
// when they were read. Anything that cannot be looked at counts as not seen: keeping a
// copy too many costs less than losing a version.
bool IsSeenVersion(const std::string& path, const FileSnapshot& seen, std::string& content,
                   const FileOps& ops) {
  const int fd =
      ops.open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  struct stat info {};
  bool same = false;
  if (ops.fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    const FileSnapshot replaced = SnapshotOf(info);
    // The trade stamped it with a new change time; the rest tells whether it changed.
    if (seen.exists && replaced.device == seen.device && replaced.inode == seen.inode &&
        replaced.size == seen.size && replaced.mtimeNs == seen.mtimeNs) {
      same = true;
    } else {
      ContentHasher hasher;
      const Status read = ReadPieces(
          fd, path, size_t(info.st_size),
          [&content](std::string_view piece) {
            content.append(piece);
            return Status{};
          },
          hasher, ops);
      same = read.ok() && seen.exists && hasher.Finish() == seen.hash;
      if (!read.ok()) content.clear();
    }
  }
  ops.close(fd);
  return same;
}

}  // namespace

Result<std::string> FollowLinks(const std::string& path, const FileOps& ops) {
  Result<SaveTarget> target = ResolveTarget(path, ops);
  if (!target) return target.error();
  return std::move(target->path);
}

Status ReplaceFileContent(const std::string& path, std::string_view content, const FileOps& ops) {
  return ReplaceFileContent(
      path, [content](const ContentSink& write) { return write(content); }, ops);
}

Status ReplaceFileContent(const std::string& path, const ContentSource& content,
                          const FileOps& ops) {
  Result<Replacement> replaced = ReplaceFile(path, content, {}, ops);
  if (!replaced) return replaced.error();
  return {};
}

Result<Replacement> ReplaceFile(const std::string& path, const ContentSource& content,
                                const ReplaceOptions& options, const FileOps& ops) {
  Result<SaveTarget> resolved = ResolveTarget(path, ops);
  if (!resolved) return resolved.error();
  const SaveTarget& target = *resolved;
  const std::optional<struct stat>& old = target.info;

  // A pipe would block the writer, a device take the bytes somewhere else.
  if (old && !S_ISREG(old->st_mode)) return Error{NotRegularFileError(path, old->st_mode)};
  if (old && old->st_nlink > 1) return WriteInPlace(path, target, content, ops);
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
  int create_error = 0;
  Result<TempFile> created = CreateTempFile(temp_prefix, path, ops, create_error);
  if (!created) {
    if (DirectoryRefusesNewFile(create_error)) return WriteInPlace(path, target, content, ops);
    return created.error();
  }
  const TempFile& temp = *created;
  const int fd = temp.fd;

  // From here on every failure closes and removes the temporary file.
  auto discard = [&](const char* operation, int error_number) -> Error {
    ops.close(fd);
    ops.unlink(temp.path.c_str());
    return Error{FileError(operation, path, error_number)};
  };

  if (old) {
    // Renaming would hand the file to whoever saves it; keep its owner and group, or
    // write in place when that is not allowed.
    if (temp.info.st_uid != old->st_uid || temp.info.st_gid != old->st_gid) {
      if (ops.fchown(fd, old->st_uid, old->st_gid) != 0) {
        ops.close(fd);
        ops.unlink(temp.path.c_str());
        return WriteInPlace(path, target, content, ops);
      }
    }
    // After fchown, which clears set-user-ID and set-group-ID bits.
    if (ops.fchmod(fd, old->st_mode & 07777) != 0) return discard("chmod", errno);
  }
  ContentHasher hasher;
  if (!WriteContent(fd, content, ops, hasher)) return discard("write", errno);
  if (ops.fsync(fd) != 0) return discard("fsync", errno);
  struct stat before {};
  if (ops.fstat(fd, &before) != 0) return discard("stat", errno);

  const PutInPlace put = Put(temp.path, target.path, old.has_value(), ops);
  if (put == PutInPlace::kFailed) return discard("rename", errno);
  std::optional<struct stat> after = std::make_optional<struct stat>();
  if (ops.fstat(fd, &*after) != 0) after.reset();
  Replacement replacement{WrittenSnapshot(before, after, hasher.Finish()), {}};

  if (put == PutInPlace::kExchanged) {
    // The temporary name now holds the file that was replaced.
    std::string replaced_content;
    if (!options.seen || IsSeenVersion(temp.path, *options.seen, replaced_content, ops)) {
      ops.unlink(temp.path.c_str());
    } else {
      Result<std::string> kept = KeepFile(
          temp.path, options.keepAs, replaced_content.empty() ? nullptr : &replaced_content, ops);
      if (!kept) {
        // The other version goes back in place, and ours is not saved.
        const Error error{"could not keep the other version of " + EscapeControls(path) + ": " +
                          kept.error().message};
        // Ours is removed only when it is ours that came back.
        struct stat back {};
        if (ops.renameat2(temp.path.c_str(), target.path.c_str(), RENAME_EXCHANGE) == 0 &&
            ops.lstat(temp.path.c_str(), &back) == 0 && back.st_dev == before.st_dev &&
            back.st_ino == before.st_ino) {
          ops.unlink(temp.path.c_str());
        }
        ops.close(fd);
        return error;
      }
      replacement.keptAs = std::move(kept).value();
      if (DirName(replacement.keptAs) != dir) SyncDirectory(DirName(replacement.keptAs), ops);
    }
  }
  // Closed only now: the lock stays until the file is in place. Its bytes are synced, so a
  // close that reports an error has nothing left to lose.
  ops.close(fd);
  SyncDirectory(dir, ops);
  return replacement;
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

Status RemoveStaleTempFiles(const std::string& dir, const std::string& lockDir,
                            const FileOps& ops) {
  std::vector<std::string> names;
  if (ops.listDirectory(dir.c_str(), &names) != 0) {
    if (errno == ENOENT) return {};
    return Error{FileError("open", dir, errno)};
  }
  std::optional<SaveLock> saving;
  Status first_failure;
  for (const std::string& name : names) {
    if (!IsReplaceTempFileName(name)) continue;
    if (!saving) {
      saving = TryLockFolder(lockDir, ops);
      if (!saving) return {};
    }
    const std::string path = dir + "/" + name;
    const int fd =
        ops.open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0 && errno == ENOENT) continue;
    // Held by a save under way (a file system without locks cannot tell, as before).
    if (fd >= 0 && ops.flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      ops.close(fd);
      continue;
    }
    if (ops.unlink(path.c_str()) != 0 && errno != ENOENT && first_failure.ok()) {
      first_failure = Error{FileError("remove", path, errno)};
    }
    if (fd >= 0) ops.close(fd);
  }
  return first_failure;
}

}  // namespace tasks
