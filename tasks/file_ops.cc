#include "tasks/file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "tasks/quote_bytes.h"
#include "tasks/signal_deferral.h"

namespace tasks {
namespace {

// Runs a call again while a signal interrupts it.
template <typename Call>
auto RetryOnInterrupt(Call call) {
  for (;;) {
    auto result = call();
    if (!(result < 0 && errno == EINTR)) return result;
  }
}

// Renaming over a file drops its last name, and the kernel then frees the old file's pages
// and blocks before the rename returns: for a list of 100,000 tasks that is several
// milliseconds of every save. Held open across the rename, the old file is freed at its
// last close instead, which a thread of its own then does while the save goes on.
constexpr off_t kReleaseLaterFromBytes = 1024 * 1024;

// The file that a rename to `to` would free, held open; -1 when there is none worth it.
int HoldReplacedFile(const char* to) {
  // Never a link's target, which the rename does not free, nor a pipe's writer's wait.
  const int fd = ::open(to, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 &&
      info.st_size >= kReleaseLaterFromBytes) {
    return fd;
  }
  ::close(fd);
  return -1;
}

void CloseOnThreadOfItsOwn(int fd) {
  try {
    // Started with the ending signals blocked, which it keeps: a save that makes them wait
    // in its own thread must not see this one take them.
    const EndingSignalsHeld held;
    std::thread([fd] { ::close(fd); }).detach();
  } catch (const std::system_error&) {
    ::close(fd);  // no thread to be had: freed here, as without the hold
  }
}

int RenameReleasingLater(const char* from, const char* to) {
  const int held = HoldReplacedFile(to);
  const int result = ::rename(from, to);
  const int error_number = errno;
  if (held >= 0) CloseOnThreadOfItsOwn(held);
  errno = error_number;
  return result;
}

int UnlinkReleasingLater(const char* path) {
  const int held = HoldReplacedFile(path);
  const int result = ::unlink(path);
  const int error_number = errno;
  if (held >= 0) CloseOnThreadOfItsOwn(held);
  errno = error_number;
  return result;
}

// Through syscall: the C library's wrapper is younger than the call.
int RenameAt2(const char* from, const char* to, unsigned flags) {
  return int(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, flags));
}

int ListDirectory(const char* path, std::vector<std::string>* names) {
  DIR* dir = ::opendir(path);
  if (dir == nullptr) return -1;
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names->push_back(name);
  }
  const int read_error = errno;
  ::closedir(dir);
  if (read_error != 0) {
    errno = read_error;
    return -1;
  }
  return 0;
}

FileOps MakeSystemFileOps() {
  FileOps ops;
  ops.open = [](const char* path, int flags, mode_t mode) {
    return RetryOnInterrupt([&] { return ::open(path, flags, mode); });
  };
  ops.read = [](int fd, void* buffer, size_t size) {
    return RetryOnInterrupt([&] { return ::read(fd, buffer, size); });
  };
  ops.pread = [](int fd, void* buffer, size_t size, off_t offset) {
    return RetryOnInterrupt([&] { return ::pread(fd, buffer, size, offset); });
  };
  ops.write = [](int fd, const void* buffer, size_t size) {
    return RetryOnInterrupt([&] { return ::write(fd, buffer, size); });
  };
  ops.fsync = [](int fd) { return RetryOnInterrupt([&] { return ::fsync(fd); }); };
  // close is never retried: on Linux the descriptor is gone even when it reports EINTR.
  ops.close = [](int fd) { return ::close(fd); };
  ops.ftruncate = [](int fd, off_t length) {
    return RetryOnInterrupt([&] { return ::ftruncate(fd, length); });
  };
  ops.fchmod = [](int fd, mode_t mode) { return ::fchmod(fd, mode); };
  ops.fchown = [](int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); };
  ops.fstat = [](int fd, struct stat* info) { return ::fstat(fd, info); };
  ops.lstat = [](const char* path, struct stat* info) { return ::lstat(path, info); };
  ops.readlink = [](const char* path, char* buffer, size_t size) {
    return ::readlink(path, buffer, size);
  };
  ops.access = [](const char* path, int mode) {
    return ::faccessat(AT_FDCWD, path, mode, AT_EACCESS);
  };
  ops.rename = RenameReleasingLater;
  ops.renameat2 = RenameAt2;
  ops.link = [](const char* from, const char* to) { return ::link(from, to); };
  ops.unlink = UnlinkReleasingLater;
  ops.flock = [](int fd, int operation) {
    return RetryOnInterrupt([&] { return ::flock(fd, operation); });
  };
  ops.listDirectory = ListDirectory;
  return ops;
}

}  // namespace

const FileOps& SystemFileOps() {
  static const FileOps ops = MakeSystemFileOps();
  return ops;
}

bool WriteAll(int fd, std::string_view bytes, const FileOps& ops) {
  while (!bytes.empty()) {
    const ssize_t written = ops.write(fd, bytes.data(), bytes.size());
    if (written < 0) return false;
    if (written == 0) {
      errno = EIO;
      return false;
    }
    bytes.remove_prefix(size_t(written));
  }
  return true;
}

void SyncDirectory(const std::string& dir, const FileOps& ops) {
  const int fd = ops.open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return;
  ops.fsync(fd);
  ops.close(fd);
}

std::string FileError(const std::string& operation, const std::string& path, int error_number) {
  std::string reason = std::strerror(error_number);
  // The C library capitalises its texts; messages here are lower case throughout.
  if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z')
    reason[0] = char(reason[0] - 'A' + 'a');
  return operation + " " + EscapeControls(path) + ": " + reason;
}

std::string FileKind(mode_t mode) {
  switch (mode & S_IFMT) {
    case S_IFREG:
      return "a regular file";
    case S_IFDIR:
      return "a directory";
    case S_IFIFO:
      return "a FIFO";
    case S_IFCHR:
      return "a character device";
    case S_IFBLK:
      return "a block device";
    case S_IFSOCK:
      return "a socket";
    case S_IFLNK:
      return "a symbolic link";
    default:
      return "a file of an unknown kind";
  }
}

std::string NotRegularFileError(const std::string& path, mode_t mode) {
  return EscapeControls(path) + " is " + FileKind(mode) + ", not a regular file";
}

Result<struct stat> StatRegular(int fd, const std::string& path, const FileOps& ops) {
  struct stat info {};
  if (ops.fstat(fd, &info) != 0) {
    const int error_number = errno;
    ops.close(fd);
    return Error{FileError("stat", path, error_number)};
  }
  if (!S_ISREG(info.st_mode)) {
    ops.close(fd);
    return Error{NotRegularFileError(path, info.st_mode)};
  }
  return info;
}

}  // namespace tasks
