/*
 * Both functions split at the last slash, so "a/b/" gives an empty base name and "a/b" as its
 * directory.
 */
#include "tasks/path_names.h"

namespace tasks {

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DirName(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace tasks
