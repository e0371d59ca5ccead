#include "tasks/content_write.h"

#include <fcntl.h>

namespace tasks {
namespace {

// How many written bytes gather before they are started towards the disk: large enough that
// the disk gets long runs, small enough to overlap with building the rest.
constexpr size_t kWritebackStartBytes = 4 * 1024 * 1024;

}  // namespace

bool WriteContent(int fd, const ContentSource& content, ContentHasher& hasher,
                  const FileOps& ops) {
  uint64_t started = 0;  // bytes already sent towards the disk
  return content([&](std::string_view piece) {
    hasher.Add(piece);
    if (!WriteAll(fd, piece, ops)) return false;
    // A hint: the fsync still decides, and where it is not supported nothing is lost.
    if (hasher.size() - started >= kWritebackStartBytes) {
      (void)::sync_file_range(fd, off64_t(started), off64_t(hasher.size() - started),
                              SYNC_FILE_RANGE_WRITE);
      started = hasher.size();
    }
    return true;
  });
}

}  // namespace tasks
