#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace tasks {

// How one version of a list came from the base, line by line.
struct VersionChange {
  enum class Fate : uint8_t { Kept, Changed, Dropped };
  struct BaseLine {
    Fate fate = Fate::Kept;
    size_t line = 0;  // the version's line, for Kept and Changed
  };
  std::vector<BaseLine> base;  // one for each base line
  // The version's lines that stand for no base line, each placed before a base line:
  // added[g] holds, in order, those before base line g (g == base.size(): at the end).
  std::vector<std::vector<size_t>> added;  // base.size() + 1 entries
};

// Works out how `version` came from `base` from the lines' hashes (DiffLines). Inside a
// stretch that differs, base lines and version lines are paired as Changed where
// `sameItem(baseLine, versionLine)` says they are one item (one task) changed: as many
// pairs as possible, in order (a longest common subsequence under sameItem). When
// `pairLeftovers`, the lines left unpaired between two pairs (or a stretch's ends) are
// paired in order where the base and the version have the same number of them. Every other
// base line of a stretch is Dropped and every other version line is added before the next
// base line of the stretch that follows it in the alignment (or at the stretch's end).
// `sameItem` is called only for lines inside differing stretches (the caller may work out
// what it needs lazily, e.g. parse only those lines).
//
// In the alignment, a run of unpaired version lines comes before the unpaired base lines
// beside it, so that a line put in place of another is added where that one stood. A pair
// whose lines have the same hash (possible only where the diff was coarse) is Kept: the
// line did not change. The pairing is bounded in time like DiffLines: in a stretch too
// large for it only the lines at its ends are paired, as far as sameItem pairs them.
VersionChange DiffVersion(std::span<const uint64_t> base, std::span<const uint64_t> version,
                          const std::function<bool(size_t baseLine, size_t versionLine)>& sameItem,
                          bool pairLeftovers);

struct MergedLine {
  enum class From : uint8_t { Ours, Theirs };
  From from = From::Ours;
  size_t line = 0;  // a line of ours or of theirs
  // For a line of theirs: the line of ours that stood for the same base line (ours kept
  // it and theirs changed it). The caller puts theirs in that line's place, keeping the
  // identity of the item (a task's number, its links).
  std::optional<size_t> ours;
  bool operator==(const MergedLine&) const = default;
};

struct MergeConflict {
  size_t base = 0, ours = 0, theirs = 0;  // the base line both changed, and the two lines
  bool operator==(const MergeConflict&) const = default;
};

struct LineMerge {
  std::vector<MergedLine> lines;
  // Base lines that both sides changed, each differently: ours is in `lines`, and the
  // caller keeps theirs aside (a conflict copy).
  std::vector<MergeConflict> conflicts;
  // Indices into `lines` of lines that one side changed and the other dropped: a change
  // never loses to a deletion, so they are kept; the caller may tell the user.
  std::vector<size_t> revived;
};

// Merges the two versions' changes from the same base (both changes have the same number of
// base lines). For each base line g in turn: first the lines both sides added before it,
// theirs then ours, a line both added (the same hash, paired in order) once, as ours'; then
// what becomes of the line itself:
//
//   ours \ theirs  Kept           Changed                  Dropped
//   Kept           ours'          theirs' (with `ours`)    nothing
//   Changed        ours'          ours' (and a conflict    ours' (revived)
//                                 when the hashes differ)
//   Dropped        nothing        theirs' (revived)        nothing
//
// Lines added side by side, or beside the other side's change, never conflict.
LineMerge MergeLines(const VersionChange& ours, const VersionChange& theirs,
                     std::span<const uint64_t> oursHashes, std::span<const uint64_t> theirsHashes);

}  // namespace tasks
