/*
 * Writes a byte range to a file descriptor, dropping from the view what each write took.
 */
#include "tui/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace tui {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure, or the loop could spin.
    if (n <= 0) return false;
    bytes.remove_prefix(size_t(n));
  }
  return true;
}

}  // namespace tui
