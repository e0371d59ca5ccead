#include "tasks/parallel_list_read.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "tasks/list_file.h"
#include "tasks/signal_deferral.h"

namespace tasks {
namespace {

// How far past a cut point the next line start is looked for: in a file that can be read at
// all, every line ends within this many bytes.
constexpr size_t kLineSearchBytes = kMaxLineBytes + 1;

// One stretch of the file and what a thread of its own made of it.
struct Stretch {
  Stretch(const std::string& path, int64_t from, int64_t to)
      : begin(from), end(to), reader(path, ListReader::Start::WithinFile) {}

  int64_t begin;
  int64_t end;  // -1: to the file's end
  ListReader reader;
  // The hash goes by blocks: the bytes before the first block boundary in the stretch
  // belong to a block that begins in the stretch before, so they wait here for it.
  std::string head;
  ContentHasher hasher;  // the bytes from that boundary on
  // Read to its end without an error, and (but for the last stretch) ending at a line start.
  bool whole = false;
};

// Reads from `at` to `end` (to the file's end when -1) with pread and hands the pieces to
// `take` in order; `at` is moved on past each piece read.
Status ReadRange(int fd, int64_t& at, int64_t end, const std::string& path, const FileOps& ops,
                 const std::function<Status(std::string_view)>& take) {
  std::string buffer(kReadPieceBytes, '\0');
  for (;;) {
    size_t want = buffer.size();
    if (end >= 0) want = size_t(std::min(int64_t(want), end - at));
    if (want == 0) return {};
    const ssize_t got = ops.pread(fd, buffer.data(), want, off_t(at));
    if (got < 0) return Error{FileError("read", path, errno)};
    if (got == 0) return {};
    at += got;
    if (Status taken = take(std::string_view(buffer.data(), size_t(got))); !taken) return taken;
  }
}

// A worker thread's whole job. Its errors are not reported: the stretch is then read again
// by the calling thread, which reports them with the right line numbers.
void ReadStretch(int fd, const std::string& path, const FileOps& ops, Stretch& stretch) {
  const int64_t block = int64_t(ContentHasher::kBlockBytes);
  const int64_t boundary = (stretch.begin + block - 1) / block * block;
  int64_t at = stretch.begin;
  int64_t hashed = stretch.begin;
  const Status read = ReadRange(fd, at, stretch.end, path, ops, [&](std::string_view piece) {
    const size_t head = size_t(std::clamp(boundary - hashed, int64_t(0), int64_t(piece.size())));
    stretch.head.append(piece.substr(0, head));
    stretch.hasher.Add(piece.substr(head));
    hashed += int64_t(piece.size());
    return stretch.reader.AddPiece(piece);
  });
  stretch.whole =
      read.ok() && (stretch.end < 0 || (at == stretch.end && stretch.reader.AtLineStart()));
}

// Where to cut a file of `size` bytes into `parts` stretches of about the same size: at the
// first line start at or after each even share. Fewer cuts when lines are too long to find
// one.
std::vector<int64_t> CutPoints(int fd, int64_t size, unsigned parts, const FileOps& ops) {
  std::vector<int64_t> cuts;
  std::string window(kLineSearchBytes, '\0');
  for (unsigned part = 1; part < parts; ++part) {
    // The byte before the share's start: a line that starts right at it is found too.
    const int64_t from = size * part / parts - 1;
    if (from <= 0 || (!cuts.empty() && from < cuts.back())) continue;
    const ssize_t got = ops.pread(fd, window.data(), window.size(), off_t(from));
    if (got <= 0) break;
    const size_t feed = std::string_view(window.data(), size_t(got)).find('\n');
    if (feed == std::string_view::npos) break;
    const int64_t cut = from + int64_t(feed) + 1;
    if (cut >= size) break;
    cuts.push_back(cut);
  }
  return cuts;
}

}  // namespace

Status ReadListInStretches(int fd, int64_t size, unsigned threads, ListReader& reader,
                           ContentHasher& hasher, const std::string& path, const FileOps& ops) {
  const std::vector<int64_t> cuts = CutPoints(fd, size, std::max(threads, 1u), ops);
  // A deque: the workers hold references to their stretches.
  std::deque<Stretch> stretches;
  for (size_t i = 0; i < cuts.size(); ++i) {
    stretches.emplace_back(path, cuts[i], i + 1 < cuts.size() ? cuts[i + 1] : -1);
  }
  // Declared after the stretches, so that on every way out the workers are joined before
  // the stretches they write go.
  std::vector<std::jthread> workers;
  workers.reserve(stretches.size());
  {
    // The workers start with the ending signals blocked and keep them so: a save that makes
    // them wait in its own thread must not see a worker take them.
    const EndingSignalsHeld held;
    for (Stretch& stretch : stretches) {
      try {
        workers.emplace_back(ReadStretch, fd, std::cref(path), std::cref(ops), std::ref(stretch));
      } catch (const std::system_error&) {
        break;  // the stretches left are read below, here
      }
    }
  }

  int64_t at = 0;
  const auto take = [&](std::string_view piece) {
    hasher.Add(piece);
    return reader.AddPiece(piece);
  };
  if (Status read = ReadRange(fd, at, cuts.empty() ? -1 : cuts.front(), path, ops, take); !read) {
    return read;
  }
  for (size_t i = 0; i < workers.size(); ++i) {
    workers[i].join();
    Stretch& stretch = stretches[i];
    // A file that changed while it was read may no longer meet its cuts at line starts.
    if (at != stretch.begin || !reader.AtLineStart() || !stretch.whole) break;
    hasher.Add(stretch.head);
    hasher.Append(stretch.hasher);
    reader.Absorb(std::move(stretch.reader));
    if (stretch.end < 0) return {};
    at = stretch.end;
  }
  // What could not be joined is read here, on from the last stretch joined.
  return ReadRange(fd, at, -1, path, ops, take);
}

}  // namespace tasks
