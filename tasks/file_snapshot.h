#pragma once

#include <cstdint>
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

uint64_t ContentHash(std::string_view content);

// The status of a file (no hash); a missing file gives a snapshot that does not exist.
Result<FileSnapshot> StatFile(const std::string& path, const FileOps& ops = SystemFileOps());

// Reads the whole file into `content`. Status and content come from one open descriptor, so
// they belong together. A missing file gives a snapshot that does not exist and no content.
Result<FileSnapshot> ReadFileSnapshot(const std::string& path, std::string& content,
                                      const FileOps& ops = SystemFileOps());

}  // namespace tasks
