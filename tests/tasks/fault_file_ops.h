#pragma once

// File calls with a test standing between the caller and the system: it sees every call by
// name before it runs and may make it fail, or stop the process right there.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "tasks/file_ops.h"

namespace fault_test {

// Decides about one call, given its name ("open", "write", ...): 0 lets it run, an errno
// value makes it fail with that error instead.
using CallGate = std::function<int(const std::string& name)>;

namespace file_ops_detail {

template <typename R, typename... Args>
std::function<R(Args...)> Gate(const char* name, std::function<R(Args...)> real,
                               std::shared_ptr<CallGate> gate) {
  return [name, real = std::move(real), gate](Args... args) -> R {
    if (const int error = (*gate)(name); error != 0) {
      errno = error;
      return R(-1);
    }
    return real(args...);
  };
}

}  // namespace file_ops_detail

// `real` with `gate` asked before every call.
inline tasks::FileOps GateCalls(const tasks::FileOps& real, CallGate gate) {
  using file_ops_detail::Gate;
  auto shared = std::make_shared<CallGate>(std::move(gate));
  tasks::FileOps ops;
  ops.open = Gate("open", real.open, shared);
  ops.read = Gate("read", real.read, shared);
  ops.pread = Gate("pread", real.pread, shared);
  ops.write = Gate("write", real.write, shared);
  ops.fsync = Gate("fsync", real.fsync, shared);
  // A failing close still releases the descriptor, as on Linux.
  ops.close = [real_close = real.close, shared](int fd) {
    const int error = (*shared)("close");
    const int result = real_close(fd);
    if (error != 0) {
      errno = error;
      return -1;
    }
    return result;
  };
  ops.ftruncate = Gate("ftruncate", real.ftruncate, shared);
  ops.fchmod = Gate("fchmod", real.fchmod, shared);
  ops.fchown = Gate("fchown", real.fchown, shared);
  ops.fstat = Gate("fstat", real.fstat, shared);
  ops.lstat = Gate("lstat", real.lstat, shared);
  ops.readlink = Gate("readlink", real.readlink, shared);
  ops.access = Gate("access", real.access, shared);
  ops.rename = Gate("rename", real.rename, shared);
  ops.renameat2 = Gate("renameat2", real.renameat2, shared);
  ops.link = Gate("link", real.link, shared);
  ops.unlink = Gate("unlink", real.unlink, shared);
  ops.flock = Gate("flock", real.flock, shared);
  ops.listDirectory = Gate("listDirectory", real.listDirectory, shared);
  return ops;
}

// `ops` with every write cut to at most `limit` bytes, as a pipe or a signal may cut them,
// so that content goes out in several calls and a failure can come between them.
inline tasks::FileOps ShortWrites(tasks::FileOps ops, size_t limit) {
  ops.write = [write = ops.write, limit](int fd, const void* buffer, size_t size) {
    return write(fd, buffer, std::min(size, limit));
  };
  return ops;
}

}  // namespace fault_test
