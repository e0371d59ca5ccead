#pragma once

#include <functional>
#include <string_view>

#include "tasks/file_ops.h"
#include "tasks/file_snapshot.h"

namespace tasks {

// Takes the next piece of a file's content; false when writing it failed (errno tells why).
using ContentSink = std::function<bool(std::string_view piece)>;
// Produces a file's content by handing it to the sink piece by piece, in order; gives false
// as soon as the sink does, leaving errno as the sink set it.
using ContentSource = std::function<bool(const ContentSink& write)>;

// Runs the source into the descriptor, hashing what it writes; false when a write failed
// (errno tells why). Every few megabytes the bytes written so far are sent on their way to
// the disk while the rest is still being built, so that the fsync at the end of a large
// write waits for the last stretch only.
bool WriteContent(int fd, const ContentSource& content, ContentHasher& hasher,
                  const FileOps& ops = SystemFileOps());

}  // namespace tasks
