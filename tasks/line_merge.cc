#include "tasks/line_merge.h"

#include <algorithm>
#include <cassert>

#include "tasks/line_diff.h"

namespace tasks {
namespace {

using Fate = VersionChange::Fate;

// The pairing's search, in sameItem calls and steps: Myers' within each differing stretch
// up to this many unpaired lines, and all stretches together within a budget for the lines
// given. Pairing is what a caller's sameItem makes costly (it may parse both lines).
constexpr size_t kPairEdits = 1024;
constexpr size_t kPairWorkBase = 1'000'000;
constexpr size_t kPairWorkPerLine = 16;

// The runs of lines left unpaired in a differing stretch of `baseCount` base lines and
// `versionCount` version lines, where `same` pairs them (hunks of the stretch's own lines).
std::vector<LineHunk> Unpaired(size_t baseCount, size_t versionCount,
                               const std::function<bool(size_t, size_t)>& same, size_t& work) {
  if (baseCount == 0 || versionCount == 0) return {{0, baseCount, 0, versionCount}};
  if (auto runs = DiffLinesWhere(baseCount, versionCount, same, kPairEdits, work)) return *runs;
  // Too costly to pair at best: only the lines at the stretch's ends, as far as they pair
  // in order, which is all of a stretch where each line became its item changed.
  size_t front = 0;
  while (front < baseCount && front < versionCount && same(front, front)) ++front;
  size_t back = 0;
  while (front + back < baseCount && front + back < versionCount &&
         same(baseCount - 1 - back, versionCount - 1 - back)) {
    ++back;
  }
  if (front + back == baseCount && front + back == versionCount) return {};
  return {{front, baseCount - back, front, versionCount - back}};
}

// Aligns the lines of one differing stretch, `h`, of base and version into `change`.
void AlignStretch(std::span<const uint64_t> base, std::span<const uint64_t> version,
                  const std::function<bool(size_t, size_t)>& sameItem, bool pairLeftovers,
                  const LineHunk& h, size_t& work, VersionChange& change) {
  // Lines with the same hash are one line; a coarse diff may leave such pairs in a stretch.
  const std::function<bool(size_t, size_t)> same = [&](size_t i, size_t j) {
    const size_t baseLine = h.aBegin + i, versionLine = h.bBegin + j;
    return base[baseLine] == version[versionLine] || sameItem(baseLine, versionLine);
  };
  auto pair = [&](size_t i, size_t j) {
    const size_t baseLine = h.aBegin + i, versionLine = h.bBegin + j;
    const Fate fate = base[baseLine] == version[versionLine] ? Fate::Kept : Fate::Changed;
    change.base[baseLine] = {fate, versionLine};
  };
  size_t i = 0, j = 0;
  for (const LineHunk& run : Unpaired(h.aEnd - h.aBegin, h.bEnd - h.bBegin, same, work)) {
    for (; i < run.aBegin; ++i, ++j) pair(i, j);
    if (pairLeftovers && run.aEnd - run.aBegin == run.bEnd - run.bBegin) {
      for (; i < run.aEnd; ++i, ++j) pair(i, j);
      continue;
    }
    // The version's lines go before the base lines they stand beside: the next base line
    // after them is the run's first, or the next pair's, or the stretch's end.
    std::vector<size_t>& added = change.added[h.aBegin + run.aBegin];
    for (; j < run.bEnd; ++j) added.push_back(h.bBegin + j);
    for (; i < run.aEnd; ++i) change.base[h.aBegin + i] = {Fate::Dropped, 0};
  }
  for (; i < h.aEnd - h.aBegin; ++i, ++j) pair(i, j);
}

// The lines both sides added before the same base line: theirs then ours between the lines
// they have in common (the same hash, in order), which come once, as ours'.
void MergeAdded(const std::vector<size_t>& theirs, const std::vector<size_t>& ours,
                std::span<const uint64_t> theirsHashes, std::span<const uint64_t> oursHashes,
                std::vector<MergedLine>& lines) {
  auto fromOurs = [&](size_t o) { lines.push_back({MergedLine::From::Ours, ours[o], {}}); };
  auto fromTheirs = [&](size_t t) { lines.push_back({MergedLine::From::Theirs, theirs[t], {}}); };
  // Nearly every gap of a large list has nothing added on either side.
  if (theirs.empty() || ours.empty()) {
    for (size_t t = 0; t < theirs.size(); ++t) fromTheirs(t);
    for (size_t o = 0; o < ours.size(); ++o) fromOurs(o);
    return;
  }
  std::vector<uint64_t> theirsRun, oursRun;
  theirsRun.reserve(theirs.size());
  oursRun.reserve(ours.size());
  for (const size_t line : theirs) theirsRun.push_back(theirsHashes[line]);
  for (const size_t line : ours) oursRun.push_back(oursHashes[line]);
  size_t t = 0, o = 0;
  for (const LineHunk& h : DiffLines(theirsRun, oursRun)) {
    for (; t < h.aBegin; ++t, ++o) fromOurs(o);
    for (; t < h.aEnd; ++t) fromTheirs(t);
    for (; o < h.bEnd; ++o) fromOurs(o);
  }
  for (; o < ours.size(); ++o) fromOurs(o);
}

}  // namespace

VersionChange DiffVersion(std::span<const uint64_t> base, std::span<const uint64_t> version,
                          const std::function<bool(size_t baseLine, size_t versionLine)>& sameItem,
                          bool pairLeftovers) {
  VersionChange change;
  change.base.resize(base.size());
  change.added.resize(base.size() + 1);
  size_t work = kPairWorkBase + kPairWorkPerLine * (base.size() + version.size());
  size_t b = 0, v = 0;  // the next base line and version line
  auto keepUntil = [&](size_t end) {
    for (; b < end; ++b, ++v) change.base[b] = {Fate::Kept, v};
  };
  for (const LineHunk& h : DiffLines(base, version)) {
    keepUntil(h.aBegin);
    AlignStretch(base, version, sameItem, pairLeftovers, h, work, change);
    b = h.aEnd;
    v = h.bEnd;
  }
  keepUntil(base.size());
  return change;
}

LineMerge MergeLines(const VersionChange& ours, const VersionChange& theirs,
                     std::span<const uint64_t> oursHashes, std::span<const uint64_t> theirsHashes) {
  assert(ours.base.size() == theirs.base.size());
  assert(ours.added.size() == ours.base.size() + 1);
  assert(theirs.added.size() == theirs.base.size() + 1);
  using From = MergedLine::From;
  LineMerge merge;
  std::vector<MergedLine>& lines = merge.lines;
  lines.reserve(std::max(oursHashes.size(), theirsHashes.size()));
  for (size_t g = 0;; ++g) {
    MergeAdded(theirs.added[g], ours.added[g], theirsHashes, oursHashes, lines);
    if (g == ours.base.size()) break;
    const VersionChange::BaseLine o = ours.base[g], t = theirs.base[g];
    switch (o.fate) {
      case Fate::Kept:
        if (t.fate == Fate::Kept) lines.push_back({From::Ours, o.line, {}});
        if (t.fate == Fate::Changed) lines.push_back({From::Theirs, t.line, o.line});
        break;
      case Fate::Changed:
        if (t.fate == Fate::Dropped) merge.revived.push_back(lines.size());
        if (t.fate == Fate::Changed && oursHashes[o.line] != theirsHashes[t.line]) {
          merge.conflicts.push_back({g, o.line, t.line});
        }
        lines.push_back({From::Ours, o.line, {}});
        break;
      case Fate::Dropped:
        if (t.fate == Fate::Changed) {
          merge.revived.push_back(lines.size());
          lines.push_back({From::Theirs, t.line, {}});
        }
        break;
    }
  }
  return merge;
}

}  // namespace tasks
