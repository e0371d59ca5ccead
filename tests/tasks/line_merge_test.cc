#include "tasks/line_merge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace tasks {
namespace {

using Fate = VersionChange::Fate;
using From = MergedLine::From;

// A version of a list as words, one a line: "b'" and "b''" are item b changed.
struct Version {
  std::vector<std::string> lines;
  std::vector<uint64_t> hashes;
};

Version Of(std::string_view words) {
  Version version;
  while (!words.empty()) {
    const size_t end = std::min(words.find(' '), words.size());
    if (end > 0) version.lines.emplace_back(words.substr(0, end));
    words.remove_prefix(std::min(end + 1, words.size()));
  }
  for (const std::string& line : version.lines) {
    version.hashes.push_back(std::hash<std::string>{}(line));
  }
  return version;
}

std::string_view ItemOf(std::string_view line) {
  return line.substr(0, line.find('\''));
}

std::function<bool(size_t, size_t)> SameItem(const Version& base, const Version& version) {
  return [&base, &version](size_t b, size_t v) {
    return ItemOf(base.lines[b]) == ItemOf(version.lines[v]);
  };
}

std::string Join(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& word : words) out += (out.empty() ? "" : " ") + word;
  return out;
}

// The change as words: "+x" added, "=a" kept, "b>b'" changed, "-c" dropped.
std::string Describe(const Version& base, const Version& version, const VersionChange& change) {
  std::vector<std::string> words;
  for (size_t g = 0; g <= base.lines.size(); ++g) {
    for (const size_t line : change.added[g]) words.push_back("+" + version.lines[line]);
    if (g == base.lines.size()) break;
    const VersionChange::BaseLine& b = change.base[g];
    switch (b.fate) {
      case Fate::Kept:
        words.push_back("=" + version.lines[b.line]);
        break;
      case Fate::Changed:
        words.push_back(base.lines[g] + ">" + version.lines[b.line]);
        break;
      case Fate::Dropped:
        words.push_back("-" + base.lines[g]);
        break;
    }
  }
  return Join(words);
}

// The version's lines as the change gives them: each added run, then each base line's own.
std::vector<size_t> ReadingOrder(const VersionChange& change) {
  std::vector<size_t> lines;
  for (size_t g = 0; g < change.added.size(); ++g) {
    lines.insert(lines.end(), change.added[g].begin(), change.added[g].end());
    if (g < change.base.size() && change.base[g].fate != Fate::Dropped) {
      lines.push_back(change.base[g].line);
    }
  }
  return lines;
}

std::vector<size_t> Upto(size_t count) {
  std::vector<size_t> lines(count);
  std::iota(lines.begin(), lines.end(), 0);
  return lines;
}

struct VersionCase {
  const char* name;
  const char* base;
  const char* version;
  bool pairLeftovers;
  const char* change;
};

void PrintTo(const VersionCase& c, std::ostream* out) {
  *out << c.name;
}

class LineMergeVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(LineMergeVersionTest, TellsWhatBecameOfEachLine) {
  const VersionCase& c = GetParam();
  const Version base = Of(c.base), version = Of(c.version);
  const VersionChange change =
      DiffVersion(base.hashes, version.hashes, SameItem(base, version), c.pairLeftovers);
  ASSERT_EQ(change.base.size(), base.lines.size());
  ASSERT_EQ(change.added.size(), base.lines.size() + 1);
  EXPECT_EQ(Describe(base, version, change), c.change);
  EXPECT_EQ(ReadingOrder(change), Upto(version.lines.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineMergeVersionTest,
    ::testing::Values(
        VersionCase{"Unchanged", "a b c", "a b c", false, "=a =b =c"},
        VersionCase{"ItemChanged", "a b c", "a b' c", false, "=a b>b' =c"},
        // Another item in a line's place is added where that line stood.
        VersionCase{"LineReplaced", "a b c", "a x c", false, "=a +x -b =c"},
        VersionCase{"LeftoverPaired", "a b c", "a x c", true, "=a b>x =c"},
        VersionCase{"LeftoversOfUnequalCountsStayApart", "a b c", "a x y c", true,
                    "=a +x +y -b =c"},
        VersionCase{"LeftoversBetweenPairs", "a b c d", "a' x c' y", true, "a>a' b>x c>c' d>y"},
        VersionCase{"UnpairedBetweenPairs", "a b c d", "a' x c' y", false, "a>a' +x -b c>c' +y -d"},
        // As many pairs as the order allows: b and c, not a.
        VersionCase{"MostPairsInOrder", "a b c", "b' c' a'", false, "-a b>b' c>c' +a'"},
        VersionCase{"AddedAtTheFront", "a b", "x a b", false, "+x =a =b"},
        VersionCase{"AddedAtTheEnd", "a b", "a b x", false, "=a =b +x"},
        VersionCase{"AddedBesideAChange", "a b c", "a x b' c", false, "=a +x b>b' =c"},
        VersionCase{"Dropped", "a b c", "a c", false, "=a -b =c"},
        VersionCase{"FromAnEmptyBase", "", "a b", true, "+a +b"},
        VersionCase{"ToAnEmptyVersion", "a b", "", true, "-a -b"},
        VersionCase{"RepeatedBlankLines", "a _ b _ c", "a _ b c", false, "=a =_ =b -_ =c"},
        VersionCase{"RepeatedItemChanged", "a b a", "a b a'", false, "=a =b a>a'"}),
    [](const auto& info) { return std::string(info.param.name); });

// Whoever parses lines to pair them parses only those that differ.
TEST(LineMergeVersionPropertyTest, AsksSameItemOnlyInsideDifferingStretches) {
  std::vector<uint64_t> base(1'000), version;
  std::iota(base.begin(), base.end(), 0);
  version = base;
  version[10] = 5'000;
  version[500] = 5'001;
  version.insert(version.begin() + 900, 5'002);
  std::vector<std::pair<size_t, size_t>> asked;
  const VersionChange change = DiffVersion(
      base, version,
      [&](size_t b, size_t v) {
        asked.emplace_back(b, v);
        return true;
      },
      false);
  EXPECT_THAT(asked, ::testing::UnorderedElementsAre(std::pair<size_t, size_t>{10, 10},
                                                     std::pair<size_t, size_t>{500, 500}));
  EXPECT_EQ(change.base[10].fate, Fate::Changed);
  EXPECT_EQ(change.base[500].fate, Fate::Changed);
  EXPECT_THAT(change.added[900], ::testing::ElementsAre(900));
  EXPECT_EQ(change.base[900].line, 901u);
}

// Every line of the version comes up once, in order; a line Kept has its base line's hash
// and one Changed does not.
void ExpectAccountedFor(const std::vector<uint64_t>& base, const std::vector<uint64_t>& version,
                        const VersionChange& change) {
  ASSERT_EQ(change.base.size(), base.size());
  ASSERT_EQ(change.added.size(), base.size() + 1);
  EXPECT_EQ(ReadingOrder(change), Upto(version.size()));
  for (size_t g = 0; g < base.size(); ++g) {
    const VersionChange::BaseLine& b = change.base[g];
    if (b.fate == Fate::Kept) {
      EXPECT_EQ(version[b.line], base[g]) << "base line " << g;
    } else if (b.fate == Fate::Changed) {
      EXPECT_NE(version[b.line], base[g]) << "base line " << g;
    }
  }
}

// A version of few distinct lines (so that they repeat): each line one of 8 items, in up
// to 4 variants (hash = item * 16 + variant).
std::vector<uint64_t> Edited(const std::vector<uint64_t>& base, std::mt19937_64& random) {
  std::vector<uint64_t> version;
  for (const uint64_t line : base) {
    const uint64_t roll = random() % 8;
    if (roll == 0) continue;                                                // dropped
    if (roll == 1) version.push_back((random() % 8) * 16 + random() % 4);   // added
    version.push_back(roll == 2 ? line / 16 * 16 + (line + 1) % 4 : line);  // changed or kept
  }
  if (random() % 2 == 0) version.push_back((random() % 8) * 16);
  return version;
}

std::vector<uint64_t> RandomBase(std::mt19937_64& random) {
  std::vector<uint64_t> base(random() % 24);
  for (uint64_t& line : base) line = (random() % 8) * 16;
  return base;
}

TEST(LineMergeVersionPropertyTest, RandomVersionsAccountForEveryLine) {
  std::mt19937_64 random(13);
  for (int round = 0; round < 1000; ++round) {
    const std::vector<uint64_t> base = RandomBase(random), version = Edited(base, random);
    SCOPED_TRACE("round " + std::to_string(round));
    // By hashes alone every base line is kept or dropped, as many kept as can be.
    const VersionChange plain = DiffVersion(
        base, version, [](size_t, size_t) { return false; }, false);
    ExpectAccountedFor(base, version, plain);
    size_t kept = 0;
    for (const auto& b : plain.base) {
      EXPECT_NE(b.fate, Fate::Changed);
      kept += b.fate == Fate::Kept;
    }
    std::vector<std::vector<size_t>> common(base.size() + 1,
                                            std::vector<size_t>(version.size() + 1, 0));
    for (size_t i = base.size(); i-- > 0;) {
      for (size_t j = version.size(); j-- > 0;) {
        common[i][j] = base[i] == version[j] ? common[i + 1][j + 1] + 1
                                             : std::max(common[i + 1][j], common[i][j + 1]);
      }
    }
    EXPECT_EQ(kept, common[0][0]);

    const auto sameItem = [&](size_t b, size_t v) { return base[b] / 16 == version[v] / 16; };
    for (const bool pairLeftovers : {false, true}) {
      const VersionChange paired = DiffVersion(base, version, sameItem, pairLeftovers);
      ExpectAccountedFor(base, version, paired);
      for (size_t g = 0; g < base.size(); ++g) {
        const bool changed = paired.base[g].fate == Fate::Changed;
        EXPECT_TRUE(!changed || pairLeftovers || sameItem(g, paired.base[g].line))
            << "base line " << g;
      }
    }
  }
}

// Lines of few distinct texts, a quarter of them changed: too many edits for a minimal diff
// and no line unique to anchor on, so the diff leaves one stretch, equal lines and all. Lines
// in it with their base line's hash are kept, even where sameItem answers only for lines
// that changed.
TEST(LineMergeVersionPropertyTest, EqualLinesInACoarseStretchAreKept) {
  std::vector<uint64_t> base(3'000), version(3'000);
  for (size_t i = 0; i < base.size(); ++i) {
    base[i] = (i % 2) * 16;
    version[i] = base[i] + (i % 4 == 0 ? 1 : 0);
  }
  const VersionChange change = DiffVersion(
      base, version,
      [&](size_t b, size_t v) { return base[b] != version[v] && base[b] / 16 == version[v] / 16; },
      false);
  ExpectAccountedFor(base, version, change);
  for (size_t i = 0; i < base.size(); ++i) {
    ASSERT_EQ(change.base[i].fate, i % 4 == 0 ? Fate::Changed : Fate::Kept) << "line " << i;
    ASSERT_EQ(change.base[i].line, i);
  }
}

// A stretch with too many unpaired lines to pair at best: a third of the list rewritten at
// each end, and new tasks in place of the middle third. The lines at its ends still pair.
TEST(LineMergeVersionPropertyTest, LargeStretchPairsItsEnds) {
  std::vector<uint64_t> base(3'000), version(3'000);
  for (size_t i = 0; i < base.size(); ++i) {
    base[i] = i * 16;
    version[i] = i >= 1'000 && i < 2'000 ? (10'000 + i) * 16 : i * 16 + 1;
  }
  const VersionChange change = DiffVersion(
      base, version, [&](size_t b, size_t v) { return base[b] / 16 == version[v] / 16; }, false);
  ExpectAccountedFor(base, version, change);
  for (size_t i = 0; i < base.size(); ++i) {
    const bool middle = i >= 1'000 && i < 2'000;
    ASSERT_EQ(change.base[i].fate, middle ? Fate::Dropped : Fate::Changed) << "line " << i;
  }
  EXPECT_THAT(change.added[1'000], ::testing::SizeIs(1'000));
}

// A merge as words: the result's lines, the conflicts ("b:b'/b''": the base line, ours and
// theirs) and the revived lines.
struct Merged {
  std::string lines, conflicts = "", revived = "";
  bool operator==(const Merged&) const = default;
};

void PrintTo(const Merged& m, std::ostream* out) {
  *out << "{\"" << m.lines << "\", conflicts \"" << m.conflicts << "\", revived \"" << m.revived
       << "\"}";
}

Merged Merge(std::string_view baseWords, std::string_view oursWords, std::string_view theirsWords) {
  const Version base = Of(baseWords), ours = Of(oursWords), theirs = Of(theirsWords);
  const LineMerge merge =
      MergeLines(DiffVersion(base.hashes, ours.hashes, SameItem(base, ours), false),
                 DiffVersion(base.hashes, theirs.hashes, SameItem(base, theirs), false),
                 ours.hashes, theirs.hashes);
  auto text = [&](const MergedLine& line) {
    return line.from == From::Ours ? ours.lines[line.line] : theirs.lines[line.line];
  };
  std::vector<std::string> lines, conflicts, revived;
  for (const MergedLine& line : merge.lines) lines.push_back(text(line));
  for (const MergeConflict& c : merge.conflicts) {
    conflicts.push_back(base.lines[c.base] + ":" + ours.lines[c.ours] + "/" +
                        theirs.lines[c.theirs]);
  }
  for (const size_t r : merge.revived) revived.push_back(text(merge.lines[r]));
  return {Join(lines), Join(conflicts), Join(revived)};
}

struct MergeCase {
  const char* name;
  const char* base;
  const char* ours;
  const char* theirs;
  Merged merged;
};

void PrintTo(const MergeCase& c, std::ostream* out) {
  *out << c.name;
}

class LineMergeTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(LineMergeTest, MergesBothSides) {
  const MergeCase& c = GetParam();
  EXPECT_EQ(Merge(c.base, c.ours, c.theirs), c.merged);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineMergeTest,
    ::testing::Values(
        MergeCase{"AppendedOnBothSides", "a b", "a b o", "a b t", {"a b t o"}},
        MergeCase{"SameLineAppendedOnBothSides", "a b", "a b c", "a b c", {"a b c"}},
        // What both added once, between what each added alone.
        MergeCase{"AddedOnBothSidesWithALineInCommon", "a", "a c o", "a t c", {"a t c o"}},
        MergeCase{"InsertedBesideTheirChange", "a b c", "a x b c", "a b' c", {"a x b' c"}},
        MergeCase{"ChangedBesideTheirInsert", "a b c", "a b' c", "a x b c", {"a x b' c"}},
        MergeCase{"ChangedOnOneSideOnly", "a b c", "a b c", "a b c'", {"a b c'"}},
        MergeCase{"DroppedOursChangedTheirs", "a b c", "a c", "a b' c", {"a b' c", "", "b'"}},
        MergeCase{"ChangedOursDroppedTheirs", "a b c", "a b' c", "a c", {"a b' c", "", "b'"}},
        MergeCase{"SameChangeOnBothSides", "a b c", "a b' c", "a b' c", {"a b' c"}},
        MergeCase{"DifferentChangesConflict", "a b c", "a b' c", "a b'' c", {"a b' c", "b:b'/b''"}},
        MergeCase{"ConflictBesideAdditions",
                  "a b c",
                  "a o b' c",
                  "a b'' t c",
                  {"a o b' t c", "b:b'/b''"}},
        MergeCase{"DroppedOnBothSides", "a b c", "a c", "a c", {"a c"}},
        MergeCase{"DroppedOnOneSide", "a b c", "a b c", "a c", {"a c"}},
        // Ours moved b to the end (dropped and added it); theirs changed c.
        MergeCase{"MovedOursChangedTheirs", "a b c d", "a c d b", "a b c' d", {"a c' d b"}},
        MergeCase{"RepeatedLines", "a _ b _ c", "a _ b c", "a _ b' _ c", {"a _ b' c"}},
        MergeCase{
            "RepeatedItemChangedOnBothSides", "a x a x", "a x a' x", "a' x a x", {"a' x a' x"}},
        MergeCase{"EmptyBase", "", "a b", "a c", {"a c b"}},
        MergeCase{"EmptyBaseSameLines", "", "a b", "a b", {"a b"}},
        MergeCase{"EmptyEverywhere", "", "", "", {""}},
        MergeCase{"BothEmptied", "a b", "", "", {""}},
        MergeCase{"EmptiedOursChangedTheirs", "a b", "", "a b'", {"b'", "", "b'"}},
        MergeCase{"EmptiedTheirs", "a b", "a b", "", {""}}),
    [](const auto& info) { return std::string(info.param.name); });

// Theirs' change of a line ours kept names ours' line, which it takes the place of; a line
// revived from theirs names none.
TEST(LineMergeFieldsTest, TheirsChangeNamesOursLine) {
  const Version base = Of("a b c d"), ours = Of("x a b c"), theirs = Of("a b' c d'");
  const LineMerge merge =
      MergeLines(DiffVersion(base.hashes, ours.hashes, SameItem(base, ours), false),
                 DiffVersion(base.hashes, theirs.hashes, SameItem(base, theirs), false),
                 ours.hashes, theirs.hashes);
  EXPECT_THAT(merge.lines,
              ::testing::ElementsAre(MergedLine{From::Ours, 0, {}}, MergedLine{From::Ours, 1, {}},
                                     MergedLine{From::Theirs, 1, 2}, MergedLine{From::Ours, 3, {}},
                                     MergedLine{From::Theirs, 3, {}}));
  EXPECT_THAT(merge.revived, ::testing::ElementsAre(4));
  EXPECT_TRUE(merge.conflicts.empty());
}

TEST(LineMergeFieldsTest, ConflictNamesTheLines) {
  const Version base = Of("a b c"), ours = Of("o a b' c"), theirs = Of("a c b''");
  const LineMerge merge =
      MergeLines(DiffVersion(base.hashes, ours.hashes, SameItem(base, ours), true),
                 DiffVersion(base.hashes, theirs.hashes, SameItem(base, theirs), true), ours.hashes,
                 theirs.hashes);
  // Theirs moved b past c: b'' is added there, and ours' b' is revived, not a conflict.
  EXPECT_TRUE(merge.conflicts.empty());
  const Version theirs2 = Of("a b'' c");
  const LineMerge conflict =
      MergeLines(DiffVersion(base.hashes, ours.hashes, SameItem(base, ours), true),
                 DiffVersion(base.hashes, theirs2.hashes, SameItem(base, theirs2), true),
                 ours.hashes, theirs2.hashes);
  EXPECT_THAT(conflict.conflicts, ::testing::ElementsAre(MergeConflict{1, 2, 1}));
  EXPECT_THAT(conflict.lines, ::testing::Contains(MergedLine{From::Ours, 2, {}}));
  EXPECT_THAT(
      conflict.lines,
      ::testing::Not(::testing::Contains(::testing::Field(&MergedLine::from, From::Theirs))));
}

// The result's lines of each side, in order; each side's lines come up once at most and in
// their order.
void ExpectEachSideInOrder(const LineMerge& merge, size_t oursCount, size_t theirsCount) {
  std::vector<size_t> fromOurs, fromTheirs;
  for (const MergedLine& line : merge.lines) {
    (line.from == From::Ours ? fromOurs : fromTheirs).push_back(line.line);
    EXPECT_TRUE(!line.ours || line.from == From::Theirs) << "ours named by a line of ours";
  }
  EXPECT_TRUE(std::is_sorted(fromOurs.begin(), fromOurs.end()));
  EXPECT_TRUE(std::adjacent_find(fromOurs.begin(), fromOurs.end()) == fromOurs.end());
  EXPECT_TRUE(std::is_sorted(fromTheirs.begin(), fromTheirs.end()));
  EXPECT_TRUE(std::adjacent_find(fromTheirs.begin(), fromTheirs.end()) == fromTheirs.end());
  EXPECT_TRUE(fromOurs.empty() || fromOurs.back() < oursCount);
  EXPECT_TRUE(fromTheirs.empty() || fromTheirs.back() < theirsCount);
}

std::vector<uint64_t> HashesOf(const LineMerge& merge, const std::vector<uint64_t>& ours,
                               const std::vector<uint64_t>& theirs) {
  std::vector<uint64_t> hashes;
  for (const MergedLine& line : merge.lines) {
    hashes.push_back(line.from == From::Ours ? ours[line.line] : theirs[line.line]);
  }
  return hashes;
}

// Either side unchanged gives the other; both the same gives ours exactly.
TEST(LineMergePropertyTest, OneSideUnchangedGivesTheOther) {
  std::mt19937_64 random(17);
  for (int round = 0; round < 1000; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::vector<uint64_t> base = RandomBase(random), version = Edited(base, random);
    const auto sameItem = [&](const std::vector<uint64_t>& side) {
      return [&base, &side](size_t b, size_t v) { return base[b] / 16 == side[v] / 16; };
    };
    const bool pairLeftovers = round % 2 == 0;
    const VersionChange unchanged = DiffVersion(base, base, sameItem(base), pairLeftovers);
    const VersionChange changed = DiffVersion(base, version, sameItem(version), pairLeftovers);

    const LineMerge oursChanged = MergeLines(changed, unchanged, version, base);
    ExpectEachSideInOrder(oursChanged, version.size(), base.size());
    EXPECT_EQ(HashesOf(oursChanged, version, base), version);
    EXPECT_TRUE(oursChanged.conflicts.empty());
    EXPECT_TRUE(oursChanged.revived.empty());

    const LineMerge theirsChanged = MergeLines(unchanged, changed, base, version);
    ExpectEachSideInOrder(theirsChanged, base.size(), version.size());
    EXPECT_EQ(HashesOf(theirsChanged, base, version), version);
    EXPECT_TRUE(theirsChanged.conflicts.empty());
    EXPECT_TRUE(theirsChanged.revived.empty());

    const LineMerge same = MergeLines(changed, changed, version, version);
    std::vector<MergedLine> allOurs;
    for (size_t line = 0; line < version.size(); ++line) allOurs.push_back({From::Ours, line, {}});
    EXPECT_EQ(same.lines, allOurs);
    EXPECT_TRUE(same.conflicts.empty());
    EXPECT_TRUE(same.revived.empty());

    // And any two versions: each side's lines once at most, in order.
    const std::vector<uint64_t> other = Edited(base, random);
    const LineMerge both = MergeLines(
        changed, DiffVersion(base, other, sameItem(other), pairLeftovers), version, other);
    ExpectEachSideInOrder(both, version.size(), other.size());
  }
}

// Each side changes, drops and adds around its own base lines of a list of distinct lines:
// no conflict, nothing revived, every line added or changed on either side present once, and
// no line dropped on either side left.
TEST(LineMergePropertyTest, ChangesToDifferentLinesAllComeThrough) {
  std::mt19937_64 random(19);
  for (int round = 0; round < 500; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Hash = item * 16 + variant; items past the base's are added lines.
    std::vector<uint64_t> base(random() % 40);
    for (size_t i = 0; i < base.size(); ++i) base[i] = i * 16;
    uint64_t nextItem = base.size();
    std::vector<uint64_t> ours, theirs, expected;
    auto add = [&](std::vector<uint64_t>& side) {
      const uint64_t line = nextItem++ * 16;
      side.push_back(line);
      expected.push_back(line);
    };
    for (const uint64_t line : base) {
      for (auto* side : {&ours, &theirs}) {
        if (random() % 6 == 0) add(*side);
      }
      // Which side touches this line, if any, and how.
      const uint64_t owner = random() % 3, roll = random() % 3;
      for (auto* side : {&ours, &theirs}) {
        const bool touches = owner == (side == &ours ? 0u : 1u);
        if (!touches || roll == 0) side->push_back(line);
        if (touches && roll == 1) side->push_back(line + 1);
      }
      if (owner == 2 || roll == 0) expected.push_back(line);
      if (owner != 2 && roll == 1) expected.push_back(line + 1);
    }
    if (random() % 2 == 0) add(ours);
    if (random() % 2 == 0) add(theirs);

    for (const bool pairLeftovers : {false, true}) {
      const auto sameItem = [&](const std::vector<uint64_t>& side) {
        return [&base, &side](size_t b, size_t v) { return base[b] / 16 == side[v] / 16; };
      };
      const LineMerge merge =
          MergeLines(DiffVersion(base, ours, sameItem(ours), pairLeftovers),
                     DiffVersion(base, theirs, sameItem(theirs), pairLeftovers), ours, theirs);
      EXPECT_TRUE(merge.conflicts.empty());
      EXPECT_TRUE(merge.revived.empty());
      ExpectEachSideInOrder(merge, ours.size(), theirs.size());
      std::vector<uint64_t> got = HashesOf(merge, ours, theirs), want = expected;
      std::sort(got.begin(), got.end());
      std::sort(want.begin(), want.end());
      EXPECT_EQ(got, want);
    }
  }
}

// A large list: theirs has every line rewritten (new line ends, say) and ours one task
// completed. Every line is theirs in ours' place, but the one both changed: ours', and a
// conflict.
TEST(LineMergePropertyTest, EveryLineRewrittenOnTheirsMergesLineByLine) {
  const size_t count = 100'000;
  std::vector<uint64_t> base(count), ours, theirs(count);
  for (size_t i = 0; i < count; ++i) {
    base[i] = i * 4;
    theirs[i] = i * 4 + 1;
  }
  ours = base;
  ours[70] = 70 * 4 + 2;
  const auto sameItem = [](const std::vector<uint64_t>& b, const std::vector<uint64_t>& v) {
    return [&b, &v](size_t i, size_t j) { return b[i] / 4 == v[j] / 4; };
  };
  const LineMerge merge =
      MergeLines(DiffVersion(base, ours, sameItem(base, ours), false),
                 DiffVersion(base, theirs, sameItem(base, theirs), false), ours, theirs);
  ASSERT_EQ(merge.lines.size(), count);
  for (size_t i = 0; i < count; ++i) {
    const MergedLine expected =
        i == 70 ? MergedLine{From::Ours, i, {}} : MergedLine{From::Theirs, i, i};
    ASSERT_EQ(merge.lines[i], expected) << "line " << i;
  }
  EXPECT_THAT(merge.conflicts, ::testing::ElementsAre(MergeConflict{70, 70, 70}));
}

}  // namespace
}  // namespace tasks
