#pragma once

#include <cstdint>
#include <string>

#include "tasks/file_ops.h"
#include "tasks/file_snapshot.h"
#include "tasks/list_reader.h"
#include "tasks/result.h"

namespace tasks {

// Reads an open list file of `size` bytes (as its status said), from its start to its end,
// into `reader` and `hasher`, with up to `threads` threads at once: the file is cut at line
// starts into stretches that are read (with pread) and decoded apart, then joined in order.
// The outcome is what reading it in one go gives: the same tasks and numbers, the same hash
// and the same errors with the same line numbers. A stretch that cannot be joined as it was
// read (an error in it, a file that changed size or content meanwhile, a thread that could
// not start) is read again by the calling thread, on from the last joined stretch.
Status ReadListInStretches(int fd, int64_t size, unsigned threads, ListReader& reader,
                           ContentHasher& hasher, const std::string& path, const FileOps& ops);

}  // namespace tasks
