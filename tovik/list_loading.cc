/*
 * Resolves a list's path and then reads it, returning early when there is no path.
 */
#include "tovik/list_loading.h"

#include <utility>

#include "tovik/locations.h"

namespace tovik {

tasks::Result<tasks::ListFile> getMainList(const std::string& dirArg) {
  auto path = getMainPath(dirArg);
  if (!path) return path.error();
  auto loaded = tasks::ReadListFile(std::move(path).value());
  // Only the read error gets the prefix; a path error has already returned unchanged above.
  if (!loaded) return tasks::Error{"reading main list: " + loaded.error().message};
  return loaded;
}

tasks::Result<tasks::ListFile> getDayList(const std::string& dirArg,
                                           std::chrono::system_clock::time_point when) {
  auto path = getDayPath(dirArg, when);
  if (!path) return path.error();
  return tasks::ReadListFile(std::move(path).value());
}

}  // namespace tovik
