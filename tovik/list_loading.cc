#include "tovik/list_loading.h"

#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "tasks/list_file.h"
#include "tovik/locations.h"

namespace tovik {
namespace {

// Only a path that is plainly absent counts as an empty list; any other trouble with it
// (permissions, a directory in its place) is left for the reader to report.
bool IsMissing(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) != 0 && errno == ENOENT;
}

}  // namespace

tasks::Result<LoadedList> getMainList(const std::string& dirArg) {
  std::string path = getMainPath(dirArg);
  if (IsMissing(path)) return LoadedList{std::move(path), {}};
  auto list = tasks::LoadTaskList(path);
  if (!list) return tasks::Error{"reading main list: " + list.error().message};
  return LoadedList{std::move(path), std::move(list).value()};
}

tasks::Result<LoadedList> getExecList(const std::string& dirArg,
                                      std::chrono::system_clock::time_point when) {
  auto path = getExecPath(dirArg, when);
  if (!path) return path.error();
  if (IsMissing(*path)) return LoadedList{std::move(path).value(), {}};
  auto list = tasks::LoadTaskList(*path);
  if (!list) return list.error();
  return LoadedList{std::move(path).value(), std::move(list).value()};
}

}  // namespace tovik
