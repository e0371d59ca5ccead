#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tasks/file_ops.h"
#include "tasks/result.h"
#include "tasks/xxhash64.h"

namespace tasks {

// What a list file was when it was last read or written: enough to tell, later, whether
// another program has changed it. The status fields are cheap to compare; the hash settles
// the cases where they differ but the content does not (a touch, a copy of the same bytes).
// The change time is kept as well: a program that restores the old modification time
// cannot restore it.
struct FileSnapshot {
  bool exists = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t mtimeNs = 0;
  int64_t ctimeNs = 0;
  uint64_t hash = 0;

  // Equal status fields (everything but the hash).
  bool SameStatus(const FileSnapshot& other) const {
    return exists == other.exists && device == other.device && inode == other.inode &&
           size == other.size && mtimeNs == other.mtimeNs && ctimeNs == other.ctimeNs;
  }
  bool operator==(const FileSnapshot&) const = default;
};

// The hash of a file's content: fast enough to hash every list the store reads or writes,
// and the same whether the content comes whole or in pieces, so that a save can hash what
// it writes while it writes it. Content of one block (below) or less hashes to its plain
// xxHash64; longer content to the xxHash64 of its blocks' xxHash64s and its length.
uint64_t ContentHash(std::string_view content);

// ContentHash over content handed over piece by piece: any cutting gives the same value.
// Stretches of content that start at a block boundary can be hashed apart, on other
// threads, and joined with Append.
class ContentHasher {
 public:
  static constexpr size_t kBlockBytes = 256 * 1024;

  void Add(std::string_view piece);
  // Goes on as if the content that `rest` hashed were added here. This hasher's content so
  // far must fill whole blocks (its size a multiple of kBlockBytes).
  void Append(const ContentHasher& rest);
  // The number of bytes hashed so far.
  uint64_t size() const { return totalBytes_; }
  uint64_t Finish() const;

 private:
  XxHash64 block_;                 // the block being filled
  std::vector<uint64_t> digests_;  // of the blocks filled so far
  uint64_t totalBytes_ = 0;
};

// The status fields of a snapshot (no hash) from a file's status.
FileSnapshot SnapshotOf(const struct stat& status);

// The status of a file (no hash); a missing file gives a snapshot that does not exist. The
// file is opened without waiting (a pipe's writer, a device): its status is all it gives.
Result<FileSnapshot> StatFile(const std::string& path, const FileOps& ops = SystemFileOps());

// Reads the whole file into `content`, as bytes: for keeping a copy of a version, not for
// reading a list (see ReadListFile). Status and content come from one open descriptor, so
// they belong together. A missing file gives a snapshot that does not exist and no content.
Result<FileSnapshot> ReadFileSnapshot(const std::string& path, std::string& content,
                                      const FileOps& ops = SystemFileOps());

// Reads an open file's content and gives its ContentHash: the descriptor and the status
// taken when it was opened.
using ContentReader = std::function<Result<uint64_t>(int fd, const struct stat& status)>;

// Opens the file, takes its status and lets `read` read it; the snapshot has that status
// and the hash `read` gives. A missing file gives a snapshot that does not exist, and
// `read` is not called. Only a regular file is read: anything else (a pipe, a device, a
// directory) is an error that says what it is, e.g. "/a/todo.txt is a FIFO, not a regular
// file".
Result<FileSnapshot> ReadOpenFileSnapshot(const std::string& path, const ContentReader& read,
                                          const FileOps& ops = SystemFileOps());

// The size of the pieces a file is read in: a file's bytes are never held whole, only the
// piece at hand.
inline constexpr size_t kReadPieceBytes = 256 * 1024;

// Reads an open file from where it stands to its end, whatever its size said, in pieces that
// go to `hasher` and to `take` as they come; an error from `take` stops the reading and is
// returned. `sizeHint` (the size the file had) spares a small file a full-size buffer.
Status ReadPieces(int fd, const std::string& path, size_t sizeHint,
                  const std::function<Status(std::string_view)>& take, ContentHasher& hasher,
                  const FileOps& ops = SystemFileOps());

}  // namespace tasks
