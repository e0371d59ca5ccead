/*
 * Both steps look at the first byte only and compare letters by their character codes.
 */
#include "tasks/priority_step.h"

namespace tasks {
namespace {

constexpr char kLowestStep = 'H';

}  // namespace

std::optional<std::string> RaisedPriority(std::string_view priority) {
  if (priority.empty()) return std::string(1, kLowestStep);
  // There is no upper cap here: 'Z' steps to 'Y', not to 'H'.
  if (priority[0] > 'A') return std::string(1, char(priority[0] - 1));
  return std::nullopt;
}

std::optional<std::string> LoweredPriority(std::string_view priority) {
  if (priority.empty()) return std::nullopt;
  if (priority[0] < kLowestStep) return std::string(1, char(priority[0] + 1));
  return std::string();
}

}  // namespace tasks
