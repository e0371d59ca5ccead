#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "tasks/file_ops.h"
#include "tasks/result.h"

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

// The hash of a file's content, the same whether the content comes whole or in pieces (so a
// save can hash what it writes while it writes it). A 64-bit hash of the xxHash64 kind: fast
// enough to hash every list the store reads or writes.
uint64_t ContentHash(std::string_view content);

// ContentHash over content handed over piece by piece: any cutting gives the same value.
class ContentHasher {
 public:
  ContentHasher();
  void Add(std::string_view piece);
  uint64_t Finish() const;

 private:
  // The content goes through four lanes, 8 bytes each, 32 bytes at a time; the last bytes
  // that do not fill a stripe wait in `pending_`.
  static constexpr size_t kStripeBytes = 32;

  void AddStripe(const unsigned char* stripe);

  uint64_t lanes_[4];
  unsigned char pending_[kStripeBytes];
  size_t pendingBytes_ = 0;
  uint64_t totalBytes_ = 0;
};

// The status of a file (no hash); a missing file gives a snapshot that does not exist.
Result<FileSnapshot> StatFile(const std::string& path, const FileOps& ops = SystemFileOps());

// Reads the whole file into `content`. Status and content come from one open descriptor, so
// they belong together. A missing file gives a snapshot that does not exist and no content.
Result<FileSnapshot> ReadFileSnapshot(const std::string& path, std::string& content,
                                      const FileOps& ops = SystemFileOps());

// The same without holding the content: each piece read goes to `take` as it comes, and an
// error from `take` stops the reading and is returned. A missing file gives a snapshot that
// does not exist and no piece.
Result<FileSnapshot> ReadFileSnapshotInPieces(const std::string& path,
                                              const std::function<Status(std::string_view)>& take,
                                              const FileOps& ops = SystemFileOps());

}  // namespace tasks
