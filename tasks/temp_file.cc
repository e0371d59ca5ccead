#include "tasks/temp_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "tasks/path_names.h"

namespace tasks {
namespace {

constexpr size_t kSuffixLength = 6;
constexpr int kNameAttempts = 100;

bool IsAlphanumeric(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string RandomSuffix() {
  static constexpr std::string_view kAlphabet =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::random_device random;
  std::string suffix;
  for (size_t i = 0; i < kSuffixLength; ++i) suffix += kAlphabet[random() % kAlphabet.size()];
  return suffix;
}

}  // namespace

std::string TempFilePrefix(const std::string& path, std::string_view marker) {
  return DirName(path) + "/." + BaseName(path) + std::string(marker);
}

std::string TempFileOwner(std::string_view name, std::string_view marker) {
  const size_t tail = marker.size() + kSuffixLength;
  // "." + at least one byte of the file name + marker + suffix.
  if (name.size() < 2 + tail || name[0] != '.') return {};
  if (name.substr(name.size() - tail, marker.size()) != marker) return {};
  for (const char c : name.substr(name.size() - kSuffixLength)) {
    if (!IsAlphanumeric(c)) return {};
  }
  return std::string(name.substr(1, name.size() - 1 - tail));
}

bool IsReplaceTempFileName(std::string_view name) {
  return !TempFileOwner(name, kSaveTempMarker).empty();
}

bool RefusesNewFile(int errorNumber) {
  return errorNumber == EACCES || errorNumber == EPERM || errorNumber == EROFS ||
         errorNumber == ENAMETOOLONG;
}

Result<TempFile> CreateTempFile(const std::string& prefix, const std::string& shownPath,
                                int& createError, const FileOps& ops) {
  TempFile temp;
  createError = 0;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temp.path = prefix + RandomSuffix();
    // Created with the mode a new list file gets; the umask applies as for any new file.
    // Readable too: a redo file is read back into its list.
    temp.fd =
        ops.open(temp.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0640);
    if (temp.fd < 0) {
      if (errno == EEXIST) continue;
      createError = errno;
      return Error{FileError("create temporary file for", shownPath, createError)};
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
      return Error{FileError("stat", shownPath, error_number)};
    }
    if (temp.info.st_nlink > 0) return temp;
    ops.close(temp.fd);
  }
  return Error{FileError("create temporary file for", shownPath, EEXIST)};
}

}  // namespace tasks
