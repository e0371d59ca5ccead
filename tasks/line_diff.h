#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace tasks {

// A stretch that differs between two versions: a[aBegin, aEnd) became b[bBegin, bEnd).
struct LineHunk {
  size_t aBegin = 0, aEnd = 0, bBegin = 0, bEnd = 0;
  bool operator==(const LineHunk&) const = default;
};

// The stretches that differ between two sequences of line hashes, in order. Lines outside
// the hunks are equal and in order; no hunk is empty on both sides; two hunks never touch
// (at least one equal line lies between them). Minimal (Myers' O(ND) algorithm) where the
// difference is small; where it is large, anchored on lines that occur once in each
// stretch (patience diff) and recursing between anchors; a stretch still too costly becomes
// one hunk. Bounded in time whatever the input.
std::vector<LineHunk> DiffLines(std::span<const uint64_t> a, std::span<const uint64_t> b);

// The minimal hunks between lines [0, aSize) of one version and [0, bSize) of another, where
// `same(i, j)` says which lines may stand for each other: Myers' algorithm, which needs no
// more of `same` than a yes or no (it need not be an equivalence). For pairing lines that
// hashes cannot tell apart, e.g. one task changed. Gives nothing when the difference takes
// more than `maxEdits` lines added and removed, or more than `work` calls and steps; what
// it spends either way is taken off `work`.
std::optional<std::vector<LineHunk>> DiffLinesWhere(
    size_t aSize, size_t bSize, const std::function<bool(size_t i, size_t j)>& same,
    size_t maxEdits, size_t& work);

}  // namespace tasks
