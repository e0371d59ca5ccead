/*
 * Checks single + and - steps on a task's priority from a table of letters, then follows repeated
 * - steps from A until nothing is left to lower.
 */
#include "tasks/priority_step.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tasks {
namespace {

// The step changes nothing, unlike an empty string, which is a change that removes the priority.
constexpr std::nullopt_t kStays = std::nullopt;

struct StepCase {
  const char* before;
  std::optional<std::string> raised;   // after +
  std::optional<std::string> lowered;  // after -
};

class PriorityStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(PriorityStepTest, PlusAndMinus) {
  const StepCase& c = GetParam();
  EXPECT_EQ(RaisedPriority(c.before), c.raised) << "+ on '" << c.before << "'";
  EXPECT_EQ(LoweredPriority(c.before), c.lowered) << "- on '" << c.before << "'";
}

// I, K and Z still rise by one letter, but - takes their priority away at once.
INSTANTIATE_TEST_SUITE_P(
    Letters, PriorityStepTest,
    ::testing::Values(StepCase{"", "H", kStays},  // - never gives a task a priority
                      StepCase{"A", kStays, "B"}, StepCase{"B", "A", "C"}, StepCase{"G", "F", "H"},
                      StepCase{"H", "G", ""},  // the last step down takes the priority away
                      StepCase{"I", "H", ""}, StepCase{"K", "J", ""}, StepCase{"Z", "Y", ""}));

TEST(PriorityStepTest, MinusFromAWalksDownAndOut) {
  std::string priority = "A";
  std::string walked = priority;
  // The empty priority after H is still a value, so it gets its "-" before the next call ends the
  // loop.
  while (std::optional<std::string> next = LoweredPriority(priority)) {
    priority = *next;
    walked += priority.empty() ? "-" : priority;
  }
  EXPECT_EQ(walked, "ABCDEFGH-");
}

}  // namespace
}  // namespace tasks
