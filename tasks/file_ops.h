#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tasks/result.h"

namespace tasks {

// The file system calls that list files are read and written with. Each member behaves like
// the system call of the same name: -1 (or a negative count) and errno on failure. Tests
// replace single members to make a chosen call fail, which is how every failure path of a
// save gets exercised without a broken disk. Reading a large list calls pread from
// several threads at once.
struct FileOps {
  std::function<int(const char* path, int flags, mode_t mode)> open;
  std::function<ssize_t(int fd, void* buffer, size_t size)> read;
  std::function<ssize_t(int fd, void* buffer, size_t size, off_t offset)> pread;
  std::function<ssize_t(int fd, const void* buffer, size_t size)> write;
  std::function<int(int fd)> fsync;
  std::function<int(int fd)> close;
  std::function<int(int fd, off_t length)> ftruncate;
  std::function<int(int fd, mode_t mode)> fchmod;
  std::function<int(int fd, uid_t owner, gid_t group)> fchown;
  std::function<int(int fd, struct stat* info)> fstat;
  std::function<int(const char* path, struct stat* info)> lstat;
  std::function<ssize_t(const char* path, char* buffer, size_t size)> readlink;
  // Checks with the effective user and group, as opening the file would (faccessat with
  // AT_EACCESS).
  std::function<int(const char* path, int mode)> access;
  // The real call leaves the freeing of a large file that the rename replaces to a thread
  // of its own (see file_ops.cc).
  std::function<int(const char* from, const char* to)> rename;
  // renameat2 with both paths taken as rename takes them; flags RENAME_EXCHANGE (the two
  // names trade files in one step) or RENAME_NOREPLACE. EINVAL or ENOSYS where the file
  // system or the kernel does not have the flag.
  std::function<int(const char* from, const char* to, unsigned flags)> renameat2;
  // A second name for a file, never replacing one (EEXIST when `to` is taken); EPERM or
  // EOPNOTSUPP where the file system has no hard links.
  std::function<int(const char* from, const char* to)> link;
  // The real call, too, frees a large file on a thread of its own.
  std::function<int(const char* path)> unlink;
  // An advisory lock, held by the open file (not the process) until it is closed.
  std::function<int(int fd, int operation)> flock;
  // The names in a directory, without "." and "..".
  std::function<int(const char* path, std::vector<std::string>* names)> listDirectory;
};

// The real calls. Calls interrupted by a signal are retried inside, so callers never see
// EINTR.
const FileOps& SystemFileOps();

// Writes all of `bytes` to `fd` through ops.write, going on after a short write; false when
// a write fails (errno tells why) or takes nothing (errno is then EIO).
bool WriteAll(int fd, std::string_view bytes, const FileOps& ops = SystemFileOps());

// Makes the renames and removals in `dir` durable. Some file systems cannot sync a folder;
// that is no failure, as the change itself is made either way.
void SyncDirectory(const std::string& dir, const FileOps& ops = SystemFileOps());

// "<operation> <path>: <reason>", the reason being errno's text in lower case, e.g.
// "open /tmp/todo.txt: no such file or directory". Control characters in the path are
// escaped (see EscapeControls).
std::string FileError(const std::string& operation, const std::string& path, int error_number);

// What a file of this mode is, for messages: "a FIFO", "a character device", ...
std::string FileKind(mode_t mode);

// "<path> is a FIFO, not a regular file": lists are only read from and written to regular
// files; a pipe or a device would block the program or never end.
std::string NotRegularFileError(const std::string& path, mode_t mode);

// The status of an open file that must be a regular file. When fstat fails or the file is
// of another kind (NotRegularFileError), the error, and the descriptor is closed. `path`
// names the file in errors.
Result<struct stat> StatRegular(int fd, const std::string& path, const FileOps& ops);

}  // namespace tasks
