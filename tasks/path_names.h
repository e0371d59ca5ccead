#pragma once

#include <string>

namespace tasks {

// The parts of a path, read as text (nothing is looked up): its last element, and the
// directory that holds it.

// What follows the last "/"; the whole path when there is none.
std::string BaseName(const std::string& path);

// What comes before the last "/": "." when there is none, "/" when it is the first byte.
std::string DirName(const std::string& path);

}  // namespace tasks
