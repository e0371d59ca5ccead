// DecodeTaskLine reads lines by hand; DecodeTaskLineWithPatterns applies the format's
// regular expressions. They must agree on every input, field by field.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tasks/line_format.h"
#include "tests/reference/line_patterns_decoder.h"

namespace tasks {
namespace {

// Empty when both decoders agree; otherwise what differs.
std::string Disagreement(const std::string& line) {
  const TodoTask fast = DecodeTaskLine(line);
  const TodoTask reference = tasks_reference::DecodeTaskLineWithPatterns(line);
  const TodoTask& a = fast;
  const TodoTask& b = reference;
  std::string differs;
  auto check = [&](bool same, const char* field) {
    if (!same) differs += std::string(differs.empty() ? "" : ", ") + field;
  };
  check(a.ID == b.ID, "ID");
  check(a.Original == b.Original, "Original");
  check(a.Todo == b.Todo, "Todo");
  check(a.Priority == b.Priority, "Priority");
  check(a.Projects == b.Projects, "Projects");
  check(a.Contexts == b.Contexts, "Contexts");
  check(a.AdditionalTags == b.AdditionalTags, "AdditionalTags");
  check(a.CreatedDate == b.CreatedDate, "CreatedDate");
  check(a.DueDate == b.DueDate, "DueDate");
  check(a.CompletedDate == b.CompletedDate, "CompletedDate");
  check(a.Completed == b.Completed, "Completed");
  // These four share one name, so "save state" in a failure means that at least one of them
  // differs, without saying which.
  check(a.Raw == b.Raw && a.Preamble == b.Preamble && a.Pristine == b.Pristine && a.End == b.End,
        "save state");
  return differs.empty() ? ""
                         : differs + " (reference todo '" + b.Todo + "', scanner '" + a.Todo + "')";
}

// Pieces the random lines are built from: every marker, date and priority form, near
// misses of each, and every kind of byte the classes tell apart.
const std::vector<std::string> kPieces = {"x",
                                          "x ",
                                          "X",
                                          "xx",
                                          " ",
                                          "  ",
                                          "\t",
                                          "\f",
                                          "\v",
                                          "\r",
                                          "\n",
                                          "(A)",
                                          "(Z) ",
                                          "(a)",
                                          "(",
                                          ")",
                                          "A",
                                          "2024-03-01",
                                          "2024-03-01 ",
                                          "2023-02-29",
                                          "2024-13-01 ",
                                          "0001-01-01 ",
                                          "2024-3-01",
                                          "999-01-01",
                                          "@",
                                          "@a",
                                          "@B",
                                          "+",
                                          "+p",
                                          ":",
                                          "due",
                                          "due:",
                                          "due:2024-01-05",
                                          "due:soon",
                                          "due:2024-02-30",
                                          "due:0001-01-01",
                                          "Due:x",
                                          "k",
                                          "k:1",
                                          "k:v",
                                          "-",
                                          "_",
                                          "1",
                                          "10:30",
                                          "a",
                                          "b:c",
                                          "a-b:",
                                          "http://",
                                          "\xc3\xa9",
                                          "\xa0",
                                          "\x85",
                                          "\x01",
                                          "#",
                                          "x 2024-03-01 ",
                                          "x (B) ",
                                          "(C) 2024-02-20 ",
                                          "x 2024-03-01 (A) ",
                                          "x 2024-13-01 ",
                                          "x 2024-13-01 (A) "};

// Joins 0 to 12 pieces with nothing between them, so neighbours can form words that no single
// piece holds: "due:" then "2024-03-01 " makes a due word, "x" then "(A)" makes "x(A)". The
// generator comes by reference; with a copy, a caller's loop would get the same line each time.
std::string RandomLine(std::mt19937& random) {
  // Both ends of the range are included, hence the minus one. kPieces must not be empty, or the
  // subtraction would wrap round and the index run past the end.
  std::uniform_int_distribution<size_t> piece(0, kPieces.size() - 1);
  std::uniform_int_distribution<int> length(0, 12);
  std::string line;
  // The length is drawn once, before the pieces, and 0 gives the empty line. Adding a piece to
  // kPieces or drawing in another order changes the lines that a fixed seed gives.
  for (int n = length(random); n > 0; --n) line += kPieces[piece(random)];
  return line;
}

TEST(LineScannerTest, AgreesWithThePatternsOnTheFormatsEdgeCases) {
  const char* lines[] = {
      "x 2024-03-01 (B) 2024-02-20 call Bob @phone +work due:2024-03-05 ref:42",
      "x  2024-03-01 (A) t",
      "x(A) task",
      "(A)",
      "(A) x",
      "x 2024-03-01",
      "x 2024-03-01 2024-02-20 t",
      "x 2024-03-01 (A) 2024-02-20 t",
      "x 2024-03-01 (A)  2024-02-20 t",
      "x 2024-03-01  (A) 2024-02-20 t",
      "x (A) 2024-02-20 t",
      "x (A)\f2024-02-20\ft",
      "(A)2024-02-20 t",
      "x 2024-03-01 x 2024-03-02 x t",
      "x\f",
      "x\fx\f",
      "\fx t",
      "2024-03-01\f(A) t",
      "x 2024-03-01 due:2024-01-01 due:2024-01-02 k:1 k:2",
      "x 2023-02-29 (A) 2023-02-30 due:x",
      "x 2023-02-29 (A) 2024-01-01 t",
      "x  2023-02-29 (A) t",
      "x 2023-02-29 2024-01-01 t",
      "x 2023-02-29(A) t",
      "x 2024-13-010024-03-01 t",
      "x 2024-03-01 2023-02-29 t",
      "x (A) 2023-02-29 t",
      "x 2024-03-01 (A) 2023-02-29 t",
      "2023-02-29\f(A) t",
      "due:2024-01-01 due:x due:2024-01-02 due:0001-01-01 k:1 k:1",
      "(A) 2023-02-30 due:x",
      "pay due:soon",
      "due:2024-03-05,",
      "meet 10:30 Bob",
      "a:b:c",
      "-:a",
      "a-:_",
      ":a",
      "a:",
      "@a@b +c+d k:v:w",
      "a @b\t\tc +d  e:f  ",
      "@ + :",
      "@\xc3\xa9 +\xa0 \xc3\xa9:x k:\xc3\xa9",
      "x\vt",
      "",
  };
  // A failed expectation does not stop the loop, so one run reports every listed line on which the
  // decoders differ.
  for (const char* line : lines) EXPECT_EQ(Disagreement(line), "") << "line '" << line << "'";
}

// Every line of up to four bytes over the bytes that matter.
TEST(LineScannerTest, AgreesOnEveryShortLine) {
  // Fourteen bytes, so there are 1 + 14 + 196 + 2744 + 38416 = 41371 lines, and a fifth length
  // would make that about 14 times as many. The \xe9 stands last because a hex escape also takes
  // in any hex digits that follow it.
  const std::string alphabet = "x (A)@+:a1-\f\v\xe9";
  std::vector<std::string> lines = {""};
  for (int length = 1; length <= 4; ++length) {
    // New lines gather here first, because adding to the vector being looped over could invalidate
    // the loop's iterators.
    std::vector<std::string> longer;
    for (const std::string& line : lines) {
      // The vector still holds the shorter lines, which are already extended. Without this check,
      // length 2 would extend "" again and add the 14 one-byte lines a second time.
      if (int(line.size()) != length - 1) continue;
      for (const char c : alphabet) longer.push_back(line + c);
    }
    lines.insert(lines.end(), longer.begin(), longer.end());
  }
  int disagreements = 0;
  for (const std::string& line : lines) {
    const std::string differs = Disagreement(line);
    // Every disagreement is counted but only the first ten are printed, so one broken rule does
    // not flood the output. The test for empty must come first, or agreeing lines would count too.
    if (!differs.empty() && ++disagreements <= 10) ADD_FAILURE() << "'" << line << "': " << differs;
  }
  EXPECT_EQ(disagreements, 0);
}

TEST(LineScannerTest, AgreesOnRandomLines) {
  // The C++ standard fixes the engine's numbers but not how the distributions map them, so the
  // same seed can give other lines with another standard library.
  std::mt19937 random(20240301);  // fixed, so that a failure can be reproduced
  int disagreements = 0;
  for (int i = 0; i < 30000; ++i) {
    const std::string line = RandomLine(random);
    const std::string differs = Disagreement(line);
    if (!differs.empty() && ++disagreements <= 10) ADD_FAILURE() << "'" << line << "': " << differs;
  }
  EXPECT_EQ(disagreements, 0);
}

}  // namespace
}  // namespace tasks
