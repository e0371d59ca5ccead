#include "tovik/case_fold.h"

#include <gtest/gtest.h>

#include <string>

namespace tovik {
namespace {

TEST(FoldCaseTest, LowersEveryAsciiCapitalAndNothingElseWhereverItStands) {
  std::string ascii;
  for (int c = 1; c < 128; ++c) ascii += char(c);
  std::string lowered;
  for (char c : ascii) lowered += char(c >= 'A' && c <= 'Z' ? c + 32 : c);
  // Every offset, so that each byte is folded both in a stretch of eight and on its own.
  std::string folded;
  for (size_t from = 0; from < 16; ++from) {
    FoldCase(std::string_view(ascii).substr(from), folded);
    EXPECT_EQ(folded, lowered.substr(from)) << "from " << from;
  }
}

TEST(FoldCaseTest, FoldsBeyondAsciiBetweenAsciiStretches) {
  std::string folded;
  FoldCase("GROSSE Straße ÉTÉ Ärger ΣΊΣΥΦΟΣ 会社 ABCDEFGHIJ", folded);
  EXPECT_EQ(folded, "grosse strasse été ärger σίσυφοσ 会社 abcdefghij");
  // Bytes that are not UTF-8 stay as they are.
  FoldCase("AB\xff\xfe" "CDEFGHIJKL", folded);
  EXPECT_EQ(folded, "ab\xff\xfe" "cdefghijkl");
}

}  // namespace
}  // namespace tovik
