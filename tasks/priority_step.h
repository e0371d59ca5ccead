#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tasks {

// The steps of + and - through the priorities. Only A to H are steps: a new priority starts
// at H, the lowest one anybody picks by hand, and - from H (or a later letter, which some
// other program wrote) takes the priority away.
//
// Each gives the new priority as TaskChange takes it ("" removes it), or nothing when the
// step leaves the task as it is.

// None → H; a letter after A → the one before it; A stays.
std::optional<std::string> RaisedPriority(std::string_view priority);

// None stays none; a letter before H → the one after it; H and later letters → none.
std::optional<std::string> LoweredPriority(std::string_view priority);

}  // namespace tasks
