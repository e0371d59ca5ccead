#include "tasks/line_diff.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace tasks {
namespace {

// A Myers attempt keeps every round's furthest points, (D+1)(D+2)/2 of them at most: 2 MB
// at this many edits. A stretch that needs more is anchored instead.
constexpr size_t kMaxMyersEdits = 1024;

// The work DiffLines may do, in comparisons and steps, for the lines it is given. A
// shuffled list comes out minimal between its anchors well within it.
constexpr size_t kWorkBase = 4'000'000;
constexpr size_t kWorkPerLine = 200;
// What one Myers attempt may spend: a few passes over its stretch and the steps of its
// edits. Lines that repeat make long runs of equal lines on many diagonals at once; this
// keeps such a stretch from eating the budget of those after it.
constexpr size_t kAttemptBase = 2'000'000;
constexpr size_t kAttemptPerLine = 4;

// A point's x in the trace; stretches longer than this are not diffed by Myers.
using Offset = uint32_t;
constexpr Offset kNoPoint = std::numeric_limits<Offset>::max();

// The furthest points of each round d of Myers' search on an n by m grid (x a line of a, y
// one of b), for the diagonals k = x - y = -d + 2i with i in [iLo, iHi] (those that meet the
// grid): kNoPoint where no path of d edits ends on the diagonal.
struct Trace {
  struct Round {
    size_t begin = 0, iLo = 0, iHi = 0;  // round d's points are points[begin + i - iLo]
  };
  int64_t n = 0, m = 0;
  std::vector<Offset> points;
  std::vector<Round> rounds;

  Offset At(size_t d, size_t i) const {
    const Round& r = rounds[d];
    return i < r.iLo || i > r.iHi ? kNoPoint : points[r.begin + i - r.iLo];
  }
};

// How round d reaches diagonal i from round d - 1: the further of a step down (a line of b
// added) from diagonal k + 1 and a step right (a line of a removed) from k - 1, where it
// stays on the grid. Ties go down; x is -1 where neither does.
struct Step {
  int64_t x = -1;
  bool down = false;
};

Step StepInto(const Trace& trace, size_t d, size_t i) {
  const int64_t k = 2 * int64_t(i) - int64_t(d);
  Step step;
  if (const Offset x = i < d ? trace.At(d - 1, i) : kNoPoint;
      x != kNoPoint && int64_t(x) - k <= trace.m) {
    step = {x, true};
  }
  if (const Offset x = i > 0 ? trace.At(d - 1, i - 1) : kNoPoint;
      x != kNoPoint && int64_t(x) < trace.n && int64_t(x) + 1 > step.x) {
    step = {int64_t(x) + 1, false};
  }
  return step;
}

// The hunks of the path that ends at (n, m) on diagonal i of round d: the stretches between
// the runs of equal lines the path takes.
std::vector<LineHunk> HunksOfPath(const Trace& trace, size_t d, size_t i) {
  struct Run {
    int64_t x, y, xEnd;
  };
  std::vector<Run> runs;  // last first
  for (size_t e = d;; --e) {
    const int64_t k = 2 * int64_t(i) - int64_t(e);
    const int64_t xEnd = trace.At(e, i);
    if (e == 0) {
      runs.push_back({0, 0, xEnd});
      break;
    }
    const Step step = StepInto(trace, e, i);
    runs.push_back({step.x, step.x - k, xEnd});
    if (!step.down) --i;
  }
  std::vector<LineHunk> hunks;
  int64_t px = 0, py = 0;  // the end of the last run
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    if (run->xEnd == run->x) continue;
    if (run->x != px || run->y != py) {
      hunks.push_back({size_t(px), size_t(run->x), size_t(py), size_t(run->y)});
    }
    px = run->xEnd;
    py = run->y + (run->xEnd - run->x);
  }
  if (px != trace.n || py != trace.m) {
    hunks.push_back({size_t(px), size_t(trace.n), size_t(py), size_t(trace.m)});
  }
  return hunks;
}

// Myers' greedy search for the shortest edit script between a[0, n) and b[0, m) where
// `same(x, y)` says which lines match, as hunks. Nothing when it needs more than maxEdits
// edits or more than `work` (each diagonal of a round and each comparison costs one).
template <typename Same>
std::optional<std::vector<LineHunk>> Myers(size_t aSize, size_t bSize, const Same& same,
                                           size_t maxEdits, size_t& work) {
  if (aSize >= kNoPoint || bSize >= kNoPoint) return std::nullopt;
  Trace trace;
  const int64_t n = trace.n = int64_t(aSize), m = trace.m = int64_t(bSize);
  const size_t maxD = std::min(maxEdits, aSize + bSize);
  for (size_t d = 0; d <= maxD; ++d) {
    const auto sd = int64_t(d);
    Trace::Round round;
    round.begin = trace.points.size();
    round.iLo = size_t(std::max<int64_t>(0, (sd - m + 1) / 2));  // k >= -m
    round.iHi = size_t(std::min<int64_t>(sd, (n + sd) / 2));     // k <= n
    trace.rounds.push_back(round);
    for (size_t i = round.iLo; i <= round.iHi; ++i) {
      if (work == 0) return std::nullopt;
      --work;
      int64_t x = d == 0 ? 0 : StepInto(trace, d, i).x;
      if (x < 0) {
        trace.points.push_back(kNoPoint);
        continue;
      }
      int64_t y = x - (2 * int64_t(i) - sd);
      while (x < n && y < m && same(size_t(x), size_t(y))) {
        if (work == 0) return std::nullopt;
        --work;
        ++x;
        ++y;
      }
      trace.points.push_back(Offset(x));
      if (x == n && y == m) return HunksOfPath(trace, d, i);
    }
  }
  return std::nullopt;
}

// Adds a differing stretch after those before it; one that touches the last becomes part of it.
void Emit(std::vector<LineHunk>& hunks, const LineHunk& h) {
  if (h.aBegin == h.aEnd && h.bBegin == h.bEnd) return;
  if (!hunks.empty() && hunks.back().aEnd == h.aBegin && hunks.back().bEnd == h.bBegin) {
    hunks.back().aEnd = h.aEnd;
    hunks.back().bEnd = h.bEnd;
    return;
  }
  hunks.push_back(h);
}

// The lines that occur once in a and once in b, as (a line, b line), and of them the longest
// run in the same order on both sides: lines that are surely the same line, to cut the
// stretch at.
std::vector<std::pair<size_t, size_t>> Anchors(std::span<const uint64_t> a,
                                               std::span<const uint64_t> b) {
  // Each line as (hash, where): where < a.size() is a line of a, the rest b's. Sorted, the
  // lines of a hash come together, a's first.
  std::vector<std::pair<uint64_t, size_t>> lines;
  lines.reserve(a.size() + b.size());
  for (size_t i = 0; i < a.size(); ++i) lines.emplace_back(a[i], i);
  for (size_t j = 0; j < b.size(); ++j) lines.emplace_back(b[j], a.size() + j);
  std::sort(lines.begin(), lines.end());

  std::vector<std::pair<size_t, size_t>> unique;
  for (size_t g = 0; g < lines.size();) {
    size_t end = g + 1;
    while (end < lines.size() && lines[end].first == lines[g].first) ++end;
    if (end - g == 2 && lines[g].second < a.size() && lines[g + 1].second >= a.size()) {
      unique.emplace_back(lines[g].second, lines[g + 1].second - a.size());
    }
    g = end;
  }
  std::sort(unique.begin(), unique.end());

  // The longest increasing run of b lines (patience sorting): tails[l] ends the best run of
  // length l + 1 found so far, and each entry links to the one before it in its run.
  std::vector<size_t> tails;
  std::vector<size_t> before(unique.size());
  for (size_t u = 0; u < unique.size(); ++u) {
    const auto place =
        std::lower_bound(tails.begin(), tails.end(), unique[u].second,
                         [&unique](size_t t, size_t bLine) { return unique[t].second < bLine; });
    before[u] = place == tails.begin() ? u : *(place - 1);
    if (place == tails.end()) {
      tails.push_back(u);
    } else {
      *place = u;
    }
  }
  std::vector<std::pair<size_t, size_t>> anchors(tails.size());
  if (tails.empty()) return anchors;
  for (size_t u = tails.back(), l = tails.size(); l-- > 0; u = before[u]) anchors[l] = unique[u];
  return anchors;
}

}  // namespace

std::optional<std::vector<LineHunk>> DiffLinesWhere(
    size_t aSize, size_t bSize, const std::function<bool(size_t i, size_t j)>& same,
    size_t maxEdits, size_t& work) {
  return Myers(aSize, bSize, same, maxEdits, work);
}

std::vector<LineHunk> DiffLines(std::span<const uint64_t> a, std::span<const uint64_t> b) {
  std::vector<LineHunk> hunks;
  size_t work = kWorkBase + kWorkPerLine * (a.size() + b.size());
  // Stretches still to diff, the next one last; each differs as a whole or in parts.
  std::vector<LineHunk> stretches{{0, a.size(), 0, b.size()}};
  while (!stretches.empty()) {
    LineHunk s = stretches.back();
    stretches.pop_back();
    // Equal lines at either end are most of a list that changed a little.
    while (s.aBegin < s.aEnd && s.bBegin < s.bEnd && a[s.aBegin] == b[s.bBegin]) {
      ++s.aBegin;
      ++s.bBegin;
    }
    while (s.aBegin < s.aEnd && s.bBegin < s.bEnd && a[s.aEnd - 1] == b[s.bEnd - 1]) {
      --s.aEnd;
      --s.bEnd;
    }
    if (s.aBegin == s.aEnd || s.bBegin == s.bEnd) {
      Emit(hunks, s);
      continue;
    }
    const auto sa = a.subspan(s.aBegin, s.aEnd - s.aBegin);
    const auto sb = b.subspan(s.bBegin, s.bEnd - s.bBegin);
    const size_t lines = sa.size() + sb.size();

    size_t attempt = std::min(work, kAttemptBase + kAttemptPerLine * lines);
    const size_t granted = attempt;
    const auto minimal = Myers(
        sa.size(), sb.size(), [&](size_t x, size_t y) { return sa[x] == sb[y]; }, kMaxMyersEdits,
        attempt);
    work -= granted - attempt;
    if (minimal) {
      for (const LineHunk& h : *minimal) {
        Emit(hunks,
             {s.aBegin + h.aBegin, s.aBegin + h.aEnd, s.bBegin + h.bBegin, s.bBegin + h.bEnd});
      }
      continue;
    }

    if (work >= lines) {
      work -= lines;
      const auto anchors = Anchors(sa, sb);
      if (!anchors.empty()) {
        // The stretches between anchors, pushed last first so that they come out in order.
        size_t aEnd = s.aEnd, bEnd = s.bEnd;
        for (auto anchor = anchors.rbegin(); anchor != anchors.rend(); ++anchor) {
          const size_t aLine = s.aBegin + anchor->first, bLine = s.bBegin + anchor->second;
          stretches.push_back({aLine + 1, aEnd, bLine + 1, bEnd});
          aEnd = aLine;
          bEnd = bLine;
        }
        stretches.push_back({s.aBegin, aEnd, s.bBegin, bEnd});
        continue;
      }
    }
    Emit(hunks, s);
  }
  return hunks;
}

}  // namespace tasks
