// The line merge under fuzzing: the input is a base list and two edits of it, ours and
// theirs, drawn from few distinct lines so that lines repeat.
//
// DiffLines between any two of the three gives hunks that are in order, never empty or
// touching, turn one into the other, and are minimal (checked against the textbook table).
// DiffVersion accounts for every version line once and in order, keeps only equal lines,
// and asks whether lines are one item only inside differing stretches. MergeLines keeps each
// side's lines in order and once at most, loses no line either side added or changed unless
// the rules say so, reports exactly the conflicts and revived lines the rules make, and
// gives ours when theirs is the base, theirs when ours is, and ours when both are the same.
//
// Input: a flags byte (bits 0-1: independent versions, theirs the base, ours the base, or
// both the same; bit 2: pair leftovers), the base's length and lines (a byte each), then for
// ours and for theirs one edit byte per base line and a count of lines appended after it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_bytes.h"
#include "fuzz/fuzz_check.h"
#include "tasks/line_diff.h"
#include "tasks/line_merge.h"

namespace tvk_fuzz {
namespace {

using tasks::LineHunk;
using tasks::LineMerge;
using tasks::MergedLine;
using tasks::VersionChange;
using Fate = VersionChange::Fate;
using Lines = std::vector<uint64_t>;

// A line from a byte: one of 8 items in one of 4 variants (a task and its changes).
uint64_t LineOf(uint8_t byte) {
  return uint64_t(byte % 8) * 16 + (byte / 8) % 4;
}
uint64_t ItemOf(uint64_t line) {
  return line / 16;
}

std::string Show(const Lines& lines) {
  std::string out;
  for (const uint64_t line : lines) {
    out += char('a' + ItemOf(line));
    out += char('0' + line % 16);
    out += ' ';
  }
  return out;
}

// Edits the base as the input says, line by line: keep, drop, change the item, or put a line
// before it; then appends.
Lines Edit(const Lines& base, FuzzBytes& in) {
  Lines version;
  for (const uint64_t line : base) {
    switch (in.TakeByte() % 8) {
      case 4:
        break;
      case 5:
        version.push_back(line / 16 * 16 + (line + 1) % 4);
        break;
      case 6:
        version.push_back(LineOf(in.TakeByte()));
        version.push_back(line);
        break;
      case 7:
        version.push_back(LineOf(in.TakeByte()));
        break;
      default:
        version.push_back(line);
    }
  }
  for (int appended = in.TakeByte() % 4; appended > 0; --appended) {
    version.push_back(LineOf(in.TakeByte()));
  }
  return version;
}

size_t CommonLength(const Lines& a, const Lines& b) {
  std::vector<std::vector<size_t>> best(a.size() + 1, std::vector<size_t>(b.size() + 1, 0));
  for (size_t i = a.size(); i-- > 0;) {
    for (size_t j = b.size(); j-- > 0;) {
      best[i][j] = a[i] == b[j] ? best[i + 1][j + 1] + 1 : std::max(best[i + 1][j], best[i][j + 1]);
    }
  }
  return best[0][0];
}

void CheckDiff(const Lines& a, const Lines& b) {
  auto fail = [&](const std::string& what) {
    Fail("DiffLines " + Show(a) + "-> " + Show(b) + ": " + what);
  };
  const std::vector<LineHunk> hunks = tasks::DiffLines(a, b);
  size_t i = 0, j = 0, differing = 0;
  for (size_t k = 0; k < hunks.size(); ++k) {
    const LineHunk& h = hunks[k];
    if (h.aBegin < i || h.bBegin < j || h.aEnd < h.aBegin || h.bEnd < h.bBegin ||
        h.aEnd > a.size() || h.bEnd > b.size()) {
      fail("hunk out of order or bounds");
    }
    if (h.aBegin == h.aEnd && h.bBegin == h.bEnd) fail("empty hunk");
    if (k > 0 && h.aBegin == i && h.bBegin == j) fail("hunks touch");
    if (h.aBegin - i != h.bBegin - j) fail("equal stretch of different lengths");
    for (; i < h.aBegin; ++i, ++j) {
      if (a[i] != b[j]) fail("unequal lines outside the hunks");
    }
    differing += h.aEnd - h.aBegin + h.bEnd - h.bBegin;
    i = h.aEnd;
    j = h.bEnd;
  }
  if (a.size() - i != b.size() - j) fail("equal stretch of different lengths at the end");
  for (; i < a.size(); ++i, ++j) {
    if (a[i] != b[j]) fail("unequal lines at the end");
  }
  if (differing != a.size() + b.size() - 2 * CommonLength(a, b)) fail("not minimal");
}

// Every version line once and in order (each added run, then each base line's own); a line
// Kept has its base line's hash, one Changed has not.
void CheckAccounted(const Lines& base, const Lines& version, const VersionChange& change,
                    const std::string& what) {
  auto fail = [&](const std::string& why) {
    Fail(what + " " + Show(base) + "-> " + Show(version) + ": " + why);
  };
  if (change.base.size() != base.size() || change.added.size() != base.size() + 1) {
    fail("wrong sizes");
  }
  size_t next = 0;
  for (size_t g = 0; g <= base.size(); ++g) {
    for (const size_t line : change.added[g]) {
      if (line != next++) fail("added line out of order");
    }
    if (g == base.size() || change.base[g].fate == Fate::Dropped) continue;
    const VersionChange::BaseLine b = change.base[g];
    if (b.line != next++) fail("base line " + std::to_string(g) + "'s line out of order");
    if ((b.fate == Fate::Kept) != (version[b.line] == base[g])) {
      fail("base line " + std::to_string(g) + " kept with another hash, or changed to its own");
    }
  }
  if (next != version.size()) fail("version lines left out");
}

// DiffVersion by hashes alone, and pairing items; gives the latter.
VersionChange CheckVersion(const Lines& base, const Lines& version, bool pairLeftovers) {
  const VersionChange plain = tasks::DiffVersion(
      base, version, [](size_t, size_t) { return false; }, false);
  CheckAccounted(base, version, plain, "DiffVersion by hashes");
  size_t kept = 0;
  for (const VersionChange::BaseLine& b : plain.base) {
    if (b.fate == Fate::Changed) Fail("DiffVersion by hashes changes a line: " + Show(base));
    kept += b.fate == Fate::Kept;
  }
  if (kept != CommonLength(base, version)) {
    Fail("DiffVersion by hashes keeps too few lines: " + Show(base) + "-> " + Show(version));
  }

  const std::vector<LineHunk> hunks = tasks::DiffLines(base, version);
  auto inside = [&hunks](size_t b, size_t v) {
    return std::any_of(hunks.begin(), hunks.end(), [&](const LineHunk& h) {
      return b >= h.aBegin && b < h.aEnd && v >= h.bBegin && v < h.bEnd;
    });
  };
  const VersionChange paired = tasks::DiffVersion(
      base, version,
      [&](size_t b, size_t v) {
        if (!inside(b, v)) Fail("sameItem asked outside the differing stretches: " + Show(base));
        return ItemOf(base[b]) == ItemOf(version[v]);
      },
      pairLeftovers);
  CheckAccounted(base, version, paired, "DiffVersion by items");
  return paired;
}

void CheckMerge(const Lines& base, const Lines& ours, const Lines& theirs, int relation,
                bool pairLeftovers) {
  const VersionChange oursChange = CheckVersion(base, ours, pairLeftovers);
  const VersionChange theirsChange = CheckVersion(base, theirs, pairLeftovers);
  const LineMerge merge = tasks::MergeLines(oursChange, theirsChange, ours, theirs);
  auto fail = [&](const std::string& why) {
    Fail("MergeLines base " + Show(base) + "ours " + Show(ours) + "theirs " + Show(theirs) + ": " +
         why);
  };

  // Where each side's lines went; each once at most, in order.
  std::vector<size_t> oursAt(ours.size(), SIZE_MAX), theirsAt(theirs.size(), SIZE_MAX);
  size_t lastOurs = 0, lastTheirs = 0;
  Lines hashes;
  for (size_t r = 0; r < merge.lines.size(); ++r) {
    const MergedLine& line = merge.lines[r];
    const bool fromOurs = line.from == MergedLine::From::Ours;
    std::vector<size_t>& at = fromOurs ? oursAt : theirsAt;
    size_t& last = fromOurs ? lastOurs : lastTheirs;
    if (line.line >= at.size()) fail("a line past the end");
    if (at[line.line] != SIZE_MAX) fail("a line twice");
    if (line.line < last) fail("a side's lines out of order");
    at[line.line] = r;
    last = line.line;
    hashes.push_back(fromOurs ? ours[line.line] : theirs[line.line]);
    if (line.ours && fromOurs) fail("a line of ours names a line of ours");
  }
  auto present = [](const std::vector<size_t>& at, size_t line) { return at[line] != SIZE_MAX; };

  size_t conflicts = 0, revived = 0;
  for (size_t g = 0; g <= base.size(); ++g) {
    for (const size_t line : oursChange.added[g]) {
      if (!present(oursAt, line)) fail("a line ours added is lost");
    }
    for (const size_t line : theirsChange.added[g]) {
      const bool alsoOurs = std::any_of(oursChange.added[g].begin(), oursChange.added[g].end(),
                                        [&](size_t o) { return ours[o] == theirs[line]; });
      if (!present(theirsAt, line) && !alsoOurs) fail("a line theirs added is lost");
    }
    if (g == base.size()) break;
    const VersionChange::BaseLine o = oursChange.base[g], t = theirsChange.base[g];
    const bool oursShown = o.fate != Fate::Dropped && present(oursAt, o.line);
    const bool theirsShown = t.fate != Fate::Dropped && present(theirsAt, t.line);
    bool wantOurs = o.fate == Fate::Changed || (o.fate == Fate::Kept && t.fate == Fate::Kept);
    bool wantTheirs = t.fate == Fate::Changed && o.fate != Fate::Changed;
    if (oursShown != wantOurs || theirsShown != wantTheirs) {
      fail("base line " + std::to_string(g) + " comes out against the rules");
    }
    if (wantTheirs) {
      const auto& named = merge.lines[theirsAt[t.line]].ours;
      if (o.fate == Fate::Kept ? named != o.line : named.has_value()) {
        fail("theirs' change of base line " + std::to_string(g) + " names the wrong line of ours");
      }
    }
    if (o.fate == Fate::Changed && t.fate == Fate::Changed && ours[o.line] != theirs[t.line]) {
      if (conflicts >= merge.conflicts.size() ||
          merge.conflicts[conflicts] != tasks::MergeConflict{g, o.line, t.line}) {
        fail("conflict of base line " + std::to_string(g) + " not reported");
      }
      ++conflicts;
    }
    const bool oneDropped = o.fate == Fate::Dropped || t.fate == Fate::Dropped;
    if (oneDropped && (o.fate == Fate::Changed || t.fate == Fate::Changed)) {
      const size_t shown = o.fate == Fate::Changed ? oursAt[o.line] : theirsAt[t.line];
      if (revived >= merge.revived.size() || merge.revived[revived] != shown) {
        fail("revived line of base line " + std::to_string(g) + " not reported");
      }
      ++revived;
    }
  }
  if (conflicts != merge.conflicts.size()) fail("a conflict too many");
  if (revived != merge.revived.size()) fail("a revived line too many");

  if (relation == 1 && (hashes != ours || !merge.conflicts.empty() || !merge.revived.empty())) {
    fail("theirs unchanged does not give ours");
  }
  if (relation == 2 && (hashes != theirs || !merge.conflicts.empty() || !merge.revived.empty())) {
    fail("ours unchanged does not give theirs");
  }
  if (relation == 3) {
    std::vector<size_t> all(ours.size());
    std::iota(all.begin(), all.end(), 0);
    if (oursAt != all || merge.lines.size() != ours.size() || !merge.conflicts.empty())
      fail("the same versions do not give ours");
  }
}

}  // namespace
}  // namespace tvk_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tvk_fuzz;
  FuzzBytes in(data, size);
  const uint8_t flags = in.TakeByte();
  const int relation = flags % 4;
  const bool pairLeftovers = (flags & 4) != 0;
  Lines base(in.TakeByte() % 32);
  for (uint64_t& line : base) line = LineOf(in.TakeByte());
  Lines ours = Edit(base, in), theirs = Edit(base, in);
  if (relation == 1) theirs = base;
  if (relation == 2) ours = base;
  if (relation == 3) theirs = ours;

  CheckDiff(base, ours);
  CheckDiff(base, theirs);
  CheckDiff(ours, theirs);
  CheckMerge(base, ours, theirs, relation, pairLeftovers);
  return 0;
}
