#include "tasks/file_replace.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "tasks/interrupted_save.h"
#include "tasks/kept_copy.h"
#include "tasks/path_names.h"
#include "tasks/quote_bytes.h"
#include "tasks/save_lock.h"
#include "tasks/signal_deferral.h"

namespace tasks {
namespace {

// A new file put in place while another program creates the same one: tries of either way.
constexpr int kPutInPlaceAttempts = 4;
// The kernel's own limit on links followed in one path lookup.
constexpr int kMaxLinkHops = 40;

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

// renameat2's answer where the file system or the kernel lacks the flag.
bool FlagUnsupported(int error_number) {
  return error_number == EINVAL || error_number == ENOSYS || error_number == EOPNOTSUPP;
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
  if (old && old->st_nlink > 1) return WriteInPlace(path, target.path, content, ops);
  // A file its owner made read-only is not replaced behind their back: the in-place open
  // then fails with the reason.
  if (old && ops.access(target.path.c_str(), W_OK) != 0) {
    // Only a refusal goes that way; any other failure of the check says nothing about the
    // file's permissions and must not cost the save its crash safety.
    if (errno != EACCES && errno != EPERM && errno != EROFS) {
      return Error{FileError("access", path, errno)};
    }
    return WriteInPlace(path, target.path, content, ops);
  }

  const std::string dir = DirName(target.path);
  int create_error = 0;
  Result<TempFile> created =
      CreateTempFile(TempFilePrefix(target.path, kSaveTempMarker), path, create_error, ops);
  if (!created) {
    // Where the folder takes no new file, a redo file cannot be made either.
    if (RefusesNewFile(create_error)) return WriteInPlace(path, target.path, content, ops);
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
        return WriteInPlace(path, target.path, content, ops);
      }
    }
    // After fchown, which clears set-user-ID and set-group-ID bits.
    if (ops.fchmod(fd, old->st_mode & 07777) != 0) return discard("chmod", errno);
  }
  ContentHasher hasher;
  if (!WriteContent(fd, content, hasher, ops)) return discard("write", errno);
  if (ops.fsync(fd) != 0) return discard("fsync", errno);
  struct stat before {};
  if (ops.fstat(fd, &before) != 0) return discard("stat", errno);

  Replacement replacement;
  {
    // From just before the exchange until the file it replaced is removed, kept or put back,
    // the signals that end the program wait: a kill in between would leave another
    // program's version under the temporary name, where nothing shows it to the user.
    const EndingSignalsHeld held;
    const PutInPlace put = Put(temp.path, target.path, old.has_value(), ops);
    if (put == PutInPlace::kFailed) return discard("rename", errno);
    std::optional<struct stat> after = std::make_optional<struct stat>();
    if (ops.fstat(fd, &*after) != 0) after.reset();
    replacement.written = WrittenSnapshot(before, after, hasher.Finish());

    if (put == PutInPlace::kExchanged) {
      // The temporary name now holds the file that was replaced.
      std::string replaced_content;
      if (!options.seen || IsSeenVersion(temp.path, *options.seen, replaced_content, ops)) {
        ops.unlink(temp.path.c_str());
      } else {
        Result<std::string> kept =
            KeepFile(temp.path, options.keepAs,
                     replaced_content.empty() ? nullptr : &replaced_content, ops);
        if (!kept) {
          // The other version goes back in place, and ours is not saved.
          const Error error{"could not keep the other version of " + EscapeControls(path) +
                            ": " + kept.error().message};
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
      }
    }
  }
  if (!replacement.keptAs.empty() && DirName(replacement.keptAs) != dir) {
    SyncDirectory(DirName(replacement.keptAs), ops);
  }
  // Closed only now: the lock stays until the file is in place. Its bytes are synced, so a
  // close that reports an error has nothing left to lose.
  ops.close(fd);
  SyncDirectory(dir, ops);
  return replacement;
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
