#include "tasks/interrupted_save.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>

#include "tasks/file_snapshot.h"
#include "tasks/kept_copy.h"
#include "tasks/path_names.h"
#include "tasks/save_lock.h"
#include "tasks/temp_file.h"

namespace tasks {
namespace {

constexpr std::string_view kRedoSuffix = ".tvk-redo";

// What closes a redo file: the content's size and hash, and the list it is for as the save
// found it (its file and its size then).
struct RedoRecord {
  uint64_t size = 0;
  uint64_t hash = 0;
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t oldSize = 0;
};

// One line of fixed length after the content, on a line of its own: it is found from the
// end without knowing the content.
std::string EncodeRecord(const RedoRecord& record) {
  char text[160];
  const int length = std::snprintf(
      text, sizeof text,
      "\ntvk-redo size %020" PRIu64 " hash %016" PRIx64 " device %020" PRIu64 " inode %020" PRIu64
      " old-size %020" PRIu64 "\n",
      record.size, record.hash, record.device, record.inode, record.oldSize);
  return std::string(text, size_t(length));
}

size_t RecordBytes() {
  static const size_t bytes = EncodeRecord({}).size();
  return bytes;
}

std::optional<RedoRecord> DecodeRecord(std::string_view text) {
  if (text.size() != RecordBytes()) return std::nullopt;
  const std::string line(text);
  RedoRecord record;
  if (std::sscanf(line.c_str(),
                  "\ntvk-redo size %20" SCNu64 " hash %16" SCNx64 " device %20" SCNu64
                  " inode %20" SCNu64 " old-size %20" SCNu64,
                  &record.size, &record.hash, &record.device, &record.inode,
                  &record.oldSize) != 5) {
    return std::nullopt;
  }
  // Exactly as written, to the last byte.
  if (EncodeRecord(record) != line) return std::nullopt;
  return record;
}

// The record closing `file`, when it is whole and matches the content before it.
std::optional<RedoRecord> RecordOf(std::string_view file) {
  if (file.size() < RecordBytes()) return std::nullopt;
  const size_t size = file.size() - RecordBytes();
  std::optional<RedoRecord> record = DecodeRecord(file.substr(size));
  if (!record || record->size != size || record->hash != ContentHash(file.substr(0, size))) {
    return std::nullopt;
  }
  return record;
}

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

// Writes the redo file's `size` bytes of content over the list from its start, then cuts the
// list to that length and syncs it. `touched` tells whether a byte of the list was written
// (a failure before leaves it as it was).
Status CopyRedoInto(int list_fd, int redo_fd, uint64_t size, const std::string& shown_path,
                    const std::string& redo_path, bool& touched, const FileOps& ops) {
  std::string buffer(std::min<uint64_t>(size, kReadPieceBytes), '\0');
  for (uint64_t at = 0; at < size;) {
    const ssize_t got = ops.pread(redo_fd, buffer.data(), size_t(std::min<uint64_t>(buffer.size(), size - at)), off_t(at));
    if (got < 0) return Error{FileError("read", redo_path, errno)};
    if (got == 0) return Error{FileError("read", redo_path, EIO)};
    std::string_view piece(buffer.data(), size_t(got));
    while (!piece.empty()) {
      const ssize_t put = ops.write(list_fd, piece.data(), piece.size());
      if (put <= 0) return Error{FileError("write", shown_path, put < 0 ? errno : EIO)};
      touched = true;
      piece.remove_prefix(size_t(put));
    }
    at += uint64_t(got);
  }
  touched = true;
  if (ops.ftruncate(list_fd, off_t(size)) != 0) return Error{FileError("truncate", shown_path, errno)};
  if (ops.fsync(list_fd) != 0) return Error{FileError("fsync", shown_path, errno)};
  return {};
}

// The in-place write without a redo file, for a folder that takes no new file.
Result<Replacement> WriteUnprotected(int fd, const std::string& shown_path,
                                     const ContentSource& content, const FileOps& ops) {
  ContentHasher hasher;
  struct stat info {};
  const char* failed = nullptr;
  if (!WriteContent(fd, content, hasher, ops)) {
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
  FileSnapshot written = SnapshotOf(info);
  written.hash = hasher.Finish();
  return Replacement{written, {}};
}

// Whether the list as it is now can be what the save left when it was cut short: the same
// file, and either not yet grown past its old size or, where it has, the new content's start.
bool LooksCutShort(const struct stat& list, std::string_view now, std::string_view content,
                   const RedoRecord& record) {
  if (uint64_t(list.st_dev) != record.device || uint64_t(list.st_ino) != record.inode) {
    return false;
  }
  if (now.size() == record.oldSize) return true;
  return now.size() > record.oldSize && content.starts_with(now);
}

}  // namespace

std::string RedoFilePath(const std::string& target) {
  return DirName(target) + "/." + BaseName(target) + std::string(kRedoSuffix);
}

std::optional<std::string_view> RedoContent(std::string_view file) {
  std::optional<RedoRecord> record = RecordOf(file);
  if (!record) return std::nullopt;
  return file.substr(0, record->size);
}

Result<Replacement> WriteInPlace(const std::string& shown_path, const std::string& target,
                                 const ContentSource& content, const FileOps& ops) {
  // Not blocking: should a pipe have taken the file's place, the open must not wait for
  // its reader.
  const int fd =
      ops.open(target.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0640);
  if (fd < 0) return Error{FileError("open", shown_path, errno)};
  const Result<struct stat> before = StatRegular(fd, shown_path, ops);
  if (!before) return before.error();

  int create_error = 0;
  Result<TempFile> created =
      CreateTempFile(TempFilePrefix(target, kSaveTempMarker), shown_path, create_error, ops);
  if (!created) {
    if (RefusesNewFile(create_error)) return WriteUnprotected(fd, shown_path, content, ops);
    ops.close(fd);
    return created.error();
  }
  const TempFile& redo = *created;
  const std::string redo_path = RedoFilePath(target);
  // Where the redo file is: its temporary name until it is complete.
  std::string redo_at = redo.path;
  // Once a byte of the list is written, the redo file stays until the list is whole.
  bool touched = false;
  auto fail = [&](Error error) -> Error {
    if (!touched) ops.unlink(redo_at.c_str());
    ops.close(redo.fd);
    ops.close(fd);
    return error;
  };

  // It holds what the list will: it is readable by whom the list is.
  if (ops.fchmod(redo.fd, before->st_mode & 0777) != 0) {
    return fail(Error{FileError("chmod", shown_path, errno)});
  }
  ContentHasher hasher;
  if (!WriteContent(redo.fd, content, hasher, ops)) {
    return fail(Error{FileError("write", shown_path, errno)});
  }
  const RedoRecord record{hasher.size(), hasher.Finish(), uint64_t(before->st_dev),
                          uint64_t(before->st_ino), uint64_t(before->st_size)};
  if (!WriteAll(redo.fd, EncodeRecord(record), ops)) {
    return fail(Error{FileError("write", shown_path, errno)});
  }
  if (ops.fsync(redo.fd) != 0) return fail(Error{FileError("fsync", shown_path, errno)});
  // Replaces one that an earlier save left: this save writes the whole list anew.
  if (ops.rename(redo.path.c_str(), redo_path.c_str()) != 0) {
    return fail(Error{FileError("rename", shown_path, errno)});
  }
  redo_at = redo_path;
  // The redo file must be found after a crash before a byte of the list is torn.
  SyncDirectory(DirName(target), ops);

  if (Status copied =
          CopyRedoInto(fd, redo.fd, record.size, shown_path, redo_path, touched, ops);
      !copied) {
    return fail(copied.error());
  }
  struct stat after {};
  if (ops.fstat(fd, &after) != 0) return fail(Error{FileError("stat", shown_path, errno)});
  // The list is whole and synced: the redo file has done its part. Should its removal be
  // lost, the next start finds the list holding its content already.
  ops.unlink(redo_path.c_str());
  ops.close(redo.fd);
  if (ops.close(fd) != 0) return Error{FileError("close", shown_path, errno)};
  FileSnapshot written = SnapshotOf(after);
  written.hash = record.hash;
  return Replacement{written, {}};
}

Result<InterruptedSave> FinishInterruptedSave(const std::string& path, const std::string& lockDir,
                                              std::chrono::system_clock::time_point now,
                                              const FileOps& ops) {
  Result<std::string> target = FollowLinks(path, ops);
  if (!target) return target.error();
  const std::string redo_path = RedoFilePath(*target);
  const int redo_fd =
      ops.open(redo_path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (redo_fd < 0) {
    if (errno == ENOENT) return InterruptedSave{};
    return Error{FileError("open", redo_path, errno)};
  }
  // Closes the redo file on every way out; its lock goes with it.
  struct Closer {
    const FileOps& ops;
    int fd;
    ~Closer() { ops.close(fd); }
  } closer{ops, redo_fd};

  // A save under way: its redo file is its own business.
  const std::optional<SaveLock> saving = TryLockFolder(lockDir, ops);
  if (!saving) return InterruptedSave{};
  if (ops.flock(redo_fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return InterruptedSave{};
  struct stat info {};
  if (ops.fstat(redo_fd, &info) != 0) return Error{FileError("stat", redo_path, errno)};
  if (!S_ISREG(info.st_mode)) return Error{NotRegularFileError(redo_path, info.st_mode)};
  std::string file;
  if (Status read = ReadAll(redo_fd, redo_path, file, ops); !read) return read.error();

  const std::string conflict = ConflictCopyName(*target, now);
  const std::optional<RedoRecord> record = RecordOf(file);
  if (!record) {
    // Not what a save writes: kept whole for the user to look at, never applied.
    Result<std::string> kept = KeepFile(redo_path, conflict, &file, ops);
    if (!kept) return kept.error();
    return InterruptedSave{false, std::move(*kept)};
  }
  const std::string_view content = std::string_view(file).substr(0, record->size);
  // The save's content goes into a conflict copy, and the redo file after it.
  auto keep_content = [&]() -> Result<InterruptedSave> {
    Result<std::string> kept = KeepCopy(conflict, content, ops);
    if (!kept) return kept.error();
    ops.unlink(redo_path.c_str());
    return InterruptedSave{false, std::move(*kept)};
  };

  const int list_fd =
      ops.open(target->c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (list_fd < 0) {
    if (errno == ENOENT) return keep_content();
    return Error{FileError("open", path, errno)};
  }
  struct stat list {};
  std::string now_content;
  Status looked;
  if (ops.fstat(list_fd, &list) != 0) {
    looked = Error{FileError("stat", path, errno)};
  } else if (!S_ISREG(list.st_mode)) {
    looked = Error{NotRegularFileError(path, list.st_mode)};
  } else {
    looked = ReadAll(list_fd, path, now_content, ops);
  }
  ops.close(list_fd);
  if (!looked) return looked.error();

  if (now_content == content) {
    ops.unlink(redo_path.c_str());
    return InterruptedSave{};
  }
  if (!LooksCutShort(list, now_content, content, *record)) return keep_content();

  // Written again from its start, as the save writes it.
  const int fd = ops.open(target->c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) return Error{FileError("open", path, errno)};
  const char* failed = nullptr;
  if (!WriteAll(fd, content, ops)) {
    failed = "write";
  } else if (ops.ftruncate(fd, off_t(content.size())) != 0) {
    failed = "truncate";
  } else if (ops.fsync(fd) != 0) {
    failed = "fsync";
  }
  if (failed != nullptr) {
    const int error_number = errno;
    ops.close(fd);
    return Error{FileError(failed, path, error_number)};
  }
  if (ops.close(fd) != 0) return Error{FileError("close", path, errno)};
  ops.unlink(redo_path.c_str());
  return InterruptedSave{true, {}};
}

}  // namespace tasks
