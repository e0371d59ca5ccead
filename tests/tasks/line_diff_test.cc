#include "tasks/line_diff.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace tasks {

void PrintTo(const LineHunk& h, std::ostream* out) {
  *out << "[" << h.aBegin << "," << h.aEnd << ")->[" << h.bBegin << "," << h.bEnd << ")";
}

namespace {

using Lines = std::vector<uint64_t>;

// One line per character: "abca" is four lines, the first and last the same.
Lines Of(std::string_view chars) {
  return Lines(chars.begin(), chars.end());
}

std::string Show(const Lines& lines) {
  std::string out;
  for (const uint64_t line : lines) out += std::to_string(line) + " ";
  return out;
}

// What is wrong with `hunks` as the difference from a to b, or nothing: they must be in
// order, never empty or touching, and a with them applied must give b.
std::string Fault(const Lines& a, const Lines& b, const std::vector<LineHunk>& hunks) {
  size_t i = 0, j = 0;
  for (size_t k = 0; k < hunks.size(); ++k) {
    const LineHunk& h = hunks[k];
    const std::string which = "hunk " + std::to_string(k) + ": ";
    if (h.aBegin < i || h.bBegin < j || h.aEnd < h.aBegin || h.bEnd < h.bBegin) {
      return which + "out of order";
    }
    if (h.aEnd > a.size() || h.bEnd > b.size()) return which + "past the end";
    if (h.aBegin == h.aEnd && h.bBegin == h.bEnd) return which + "empty";
    if (k > 0 && h.aBegin == i && h.bBegin == j) return which + "touches the one before";
    if (h.aBegin - i != h.bBegin - j) return which + "equal stretches of different lengths";
    for (; i < h.aBegin; ++i, ++j) {
      if (a[i] != b[j]) return which + "unequal lines before it";
    }
    i = h.aEnd;
    j = h.bEnd;
  }
  if (a.size() - i != b.size() - j) return "equal stretches of different lengths at the end";
  for (; i < a.size(); ++i, ++j) {
    if (a[i] != b[j]) return "unequal lines at the end";
  }
  return "";
}

// The lines the hunks take out of a and put in from b.
size_t Differing(const std::vector<LineHunk>& hunks) {
  size_t lines = 0;
  for (const LineHunk& h : hunks) lines += h.aEnd - h.aBegin + h.bEnd - h.bBegin;
  return lines;
}

// The length of a longest common subsequence of a and b under `same`, by the textbook table.
template <typename Same>
size_t CommonLength(size_t n, size_t m, const Same& same) {
  std::vector<std::vector<size_t>> best(n + 1, std::vector<size_t>(m + 1, 0));
  for (size_t i = n; i-- > 0;) {
    for (size_t j = m; j-- > 0;) {
      best[i][j] = same(i, j) ? best[i + 1][j + 1] + 1 : std::max(best[i + 1][j], best[i][j + 1]);
    }
  }
  return best[0][0];
}

size_t MinimalDiffering(const Lines& a, const Lines& b) {
  const size_t common =
      CommonLength(a.size(), b.size(), [&](size_t i, size_t j) { return a[i] == b[j]; });
  return a.size() + b.size() - 2 * common;
}

// Every sequence of up to `maxLength` lines drawn from `alphabet` distinct lines.
std::vector<Lines> AllSequences(size_t alphabet, size_t maxLength) {
  std::vector<Lines> all{{}};
  for (size_t from = 0; from < all.size(); ++from) {
    if (all[from].size() == maxLength) continue;
    for (uint64_t line = 0; line < alphabet; ++line) {
      Lines longer = all[from];
      longer.push_back(line);
      all.push_back(std::move(longer));
    }
  }
  return all;
}

// `count` distinct lines, as a list's lines nearly all are.
Lines Distinct(size_t count, uint64_t first = 1'000'000) {
  Lines lines(count);
  std::iota(lines.begin(), lines.end(), first);
  return lines;
}

struct DiffCase {
  const char* name;
  const char* a;
  const char* b;
  std::vector<LineHunk> hunks;
};

void PrintTo(const DiffCase& c, std::ostream* out) {
  *out << c.name;
}

class LineDiffCaseTest : public ::testing::TestWithParam<DiffCase> {};

TEST_P(LineDiffCaseTest, GivesTheHunks) {
  const DiffCase& c = GetParam();
  const std::vector<LineHunk> hunks = DiffLines(Of(c.a), Of(c.b));
  EXPECT_EQ(Fault(Of(c.a), Of(c.b), hunks), "");
  EXPECT_EQ(hunks, c.hunks);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineDiffCaseTest,
    ::testing::Values(DiffCase{"Same", "abc", "abc", {}}, DiffCase{"BothEmpty", "", "", {}},
                      DiffCase{"FromNothing", "", "ab", {{0, 0, 0, 2}}},
                      DiffCase{"ToNothing", "ab", "", {{0, 2, 0, 0}}},
                      DiffCase{"Appended", "abc", "abcd", {{3, 3, 3, 4}}},
                      DiffCase{"Prepended", "abc", "xabc", {{0, 0, 0, 1}}},
                      DiffCase{"ChangedInTheMiddle", "abcde", "abxde", {{2, 3, 2, 3}}},
                      DiffCase{"RemovedFromTheMiddle", "abcde", "abde", {{2, 3, 2, 2}}},
                      DiffCase{"TwoApart", "abcdefg", "axcdeyg", {{1, 2, 1, 2}, {5, 6, 5, 6}}},
                      // Changes with no equal line between them are one stretch.
                      DiffCase{"NeighboursAreOneHunk", "abcd", "axyd", {{1, 3, 1, 3}}},
                      DiffCase{"AllDifferent", "abc", "xyz", {{0, 3, 0, 3}}},
                      // The equal lines at the front are taken first.
                      DiffCase{"OneOfRepeatedLinesRemoved", "aaa", "aa", {{2, 3, 2, 2}}},
                      DiffCase{"LineMovedToTheEnd", "abcd", "bcda", {{0, 1, 0, 0}, {4, 4, 3, 4}}},
                      DiffCase{"BlankLinesBetween", "a-b-c", "a-b-x-c", {{4, 4, 4, 6}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Over every pair of short sequences of few lines (so that lines repeat in every way), the
// hunks are right and as small as can be.
TEST(LineDiffTest, EveryPairOfShortSequencesIsMinimal) {
  for (const auto& [alphabet, length] : {std::pair<size_t, size_t>{2, 6}, {3, 4}}) {
    const std::vector<Lines> all = AllSequences(alphabet, length);
    for (const Lines& a : all) {
      for (const Lines& b : all) {
        const std::vector<LineHunk> hunks = DiffLines(a, b);
        ASSERT_EQ(Fault(a, b, hunks), "") << Show(a) << "-> " << Show(b);
        ASSERT_EQ(Differing(hunks), MinimalDiffering(a, b)) << Show(a) << "-> " << Show(b);
      }
    }
  }
}

TEST(LineDiffTest, RandomSequencesAreMinimal) {
  std::mt19937_64 random(7);
  for (int round = 0; round < 2000; ++round) {
    const size_t alphabet = 2 + random() % 30;
    Lines a(random() % 60), b;
    for (uint64_t& line : a) line = random() % alphabet;
    // b is a edited, or unrelated.
    if (random() % 4 == 0) {
      b.resize(random() % 60);
      for (uint64_t& line : b) line = random() % alphabet;
    } else {
      for (const uint64_t line : a) {
        const uint64_t roll = random() % 8;
        if (roll == 0) continue;
        if (roll == 1) b.push_back(random() % alphabet);
        b.push_back(roll == 2 ? random() % alphabet : line);
      }
    }
    const std::vector<LineHunk> hunks = DiffLines(a, b);
    ASSERT_EQ(Fault(a, b, hunks), "") << Show(a) << "-> " << Show(b);
    ASSERT_EQ(Differing(hunks), MinimalDiffering(a, b)) << Show(a) << "-> " << Show(b);
  }
}

// A list of a hundred thousand lines with one line changed, added or removed: the one hunk.
TEST(LineDiffTest, OneLineInALargeList) {
  const Lines a = Distinct(100'000);
  Lines changed = a, added = a, removed = a, appended = a;
  changed[50'000] = 7;
  added.insert(added.begin() + 50'000, 7);
  removed.erase(removed.begin() + 50'000);
  appended.push_back(7);
  EXPECT_THAT(DiffLines(a, changed),
              ::testing::ElementsAre(LineHunk{50'000, 50'001, 50'000, 50'001}));
  EXPECT_THAT(DiffLines(a, added),
              ::testing::ElementsAre(LineHunk{50'000, 50'000, 50'000, 50'001}));
  EXPECT_THAT(DiffLines(a, removed),
              ::testing::ElementsAre(LineHunk{50'000, 50'001, 50'000, 50'000}));
  EXPECT_THAT(DiffLines(a, appended),
              ::testing::ElementsAre(LineHunk{100'000, 100'000, 100'000, 100'001}));
}

// Edits scattered over a large list, few enough for Myers' search: no more lines differ
// than the edits touched.
TEST(LineDiffTest, ScatteredEditsAreNoLargerThanTheEdits) {
  std::mt19937_64 random(11);
  const Lines a = Distinct(100'000);
  for (const size_t edits : {2, 40, 300}) {
    Lines b;
    size_t touched = 0;
    uint64_t fresh = 1;
    for (const uint64_t line : a) {
      if (random() % (a.size() / edits) != 0) {
        b.push_back(line);
        continue;
      }
      const uint64_t roll = random() % 3;
      touched += roll == 1 ? 2 : 1;  // removed; changed; or one added before it
      if (roll != 0) b.push_back(fresh++);
      if (roll == 2) b.push_back(line);
    }
    const std::vector<LineHunk> hunks = DiffLines(a, b);
    ASSERT_EQ(Fault(a, b, hunks), "") << edits << " edits";
    EXPECT_LE(Differing(hunks), touched) << edits << " edits";
    EXPECT_GT(Differing(hunks), 0u);
  }
}

// A block moved from the front to the end: what moved is removed and added, nothing else.
TEST(LineDiffTest, MovedBlockIsRemovedAndAdded) {
  const Lines a = Distinct(100'000);
  Lines b(a.begin() + 10, a.end());
  b.insert(b.end(), a.begin(), a.begin() + 10);
  EXPECT_THAT(DiffLines(a, b), ::testing::ElementsAre(LineHunk{0, 10, 0, 0},
                                                      LineHunk{100'000, 100'000, 99'990, 100'000}));
}

// Large differences: too many edits for Myers' search, an editor's sort or shuffle, lines
// that mostly repeat. The hunks are still right.
TEST(LineDiffTest, LargeDifferencesAreRight) {
  std::mt19937_64 random(3);
  const Lines a = Distinct(100'000);

  Lines manyEdits;
  for (const uint64_t line : a) {
    const uint64_t roll = random() % 40;
    if (roll == 0) continue;
    manyEdits.push_back(roll == 1 ? random() : line);
  }
  EXPECT_EQ(Fault(a, manyEdits, DiffLines(a, manyEdits)), "") << "many edits";

  Lines shuffled = a;
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  EXPECT_EQ(Fault(a, shuffled, DiffLines(a, shuffled)), "") << "shuffled";
  Lines sorted = shuffled;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(Fault(shuffled, sorted, DiffLines(shuffled, sorted)), "") << "sorted";

  Lines repeats(20'000), repeatsEdited;
  for (uint64_t& line : repeats) line = random() % 3;
  for (const uint64_t line : repeats) {
    if (random() % 10 == 0) continue;
    repeatsEdited.push_back(random() % 10 == 0 ? random() % 3 : line);
  }
  EXPECT_EQ(Fault(repeats, repeatsEdited, DiffLines(repeats, repeatsEdited)), "") << "repeats";
}

// Every line different (each got a carriage return, say): nothing is shared, one hunk.
TEST(LineDiffTest, EveryLineChangedIsOneHunk) {
  const Lines a = Distinct(100'000), b = Distinct(100'000, 5'000'000);
  EXPECT_THAT(DiffLines(a, b), ::testing::ElementsAre(LineHunk{0, 100'000, 0, 100'000}));
}

// A list sorted by an editor, but for one unique line that stays in the middle of both:
// the stretches on each side of it differ apart.
TEST(LineDiffTest, UniqueLinesAnchorALargeDifference) {
  std::mt19937_64 random(5);
  Lines a = Distinct(20'000);
  std::shuffle(a.begin(), a.end(), random);
  Lines b = a;
  std::sort(b.begin(), b.begin() + 10'000);
  std::sort(b.begin() + 10'001, b.end());
  const std::vector<LineHunk> hunks = DiffLines(a, b);
  ASSERT_EQ(Fault(a, b, hunks), "");
  EXPECT_TRUE(std::none_of(hunks.begin(), hunks.end(), [](const LineHunk& h) {
    return h.aBegin <= 10'000 && h.aEnd > 10'000;
  }));
}

// DiffLinesWhere with a relation that is no equivalence (a line of a goes with any line of b
// at least as large): as few lines unpaired as the textbook table says.
TEST(LineDiffTest, WhereAnyRelationIsMinimal) {
  for (const Lines& a : AllSequences(3, 4)) {
    for (const Lines& b : AllSequences(3, 4)) {
      const auto same = [&](size_t i, size_t j) { return a[i] <= b[j]; };
      size_t work = 1'000'000;
      const auto hunks = DiffLinesWhere(a.size(), b.size(), same, 100, work);
      ASSERT_TRUE(hunks.has_value());
      const size_t common = CommonLength(a.size(), b.size(), same);
      ASSERT_EQ(Differing(*hunks), a.size() + b.size() - 2 * common) << Show(a) << "-> " << Show(b);
      // Lines outside the hunks are paired in order, and go together.
      size_t i = 0, j = 0;
      auto paired = [&](size_t aEnd) {
        for (; i < aEnd; ++i, ++j) ASSERT_TRUE(same(i, j)) << Show(a) << "-> " << Show(b);
      };
      for (const LineHunk& h : *hunks) {
        paired(h.aBegin);
        i = h.aEnd;
        j = h.bEnd;
      }
      paired(a.size());
    }
  }
}

TEST(LineDiffTest, WhereGivesUpPastItsLimits) {
  const Lines a = Of("abcd"), b = Of("wxyz");
  const auto same = [&](size_t i, size_t j) { return a[i] == b[j]; };
  size_t plenty = 1'000;
  EXPECT_FALSE(DiffLinesWhere(4, 4, same, 7, plenty).has_value()) << "eight edits needed";
  EXPECT_LT(plenty, 1'000u) << "what the attempt spent is taken off";
  plenty = 1'000;
  EXPECT_THAT(DiffLinesWhere(4, 4, same, 8, plenty),
              ::testing::Optional(::testing::ElementsAre(LineHunk{0, 4, 0, 4})));
  size_t little = 10;
  EXPECT_FALSE(DiffLinesWhere(4, 4, same, 8, little).has_value());
  EXPECT_EQ(little, 0u);
}

}  // namespace
}  // namespace tasks
