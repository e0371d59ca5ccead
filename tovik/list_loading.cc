#include "tovik/list_loading.h"

#include <utility>

#include "tasks/list_file.h"
#include "tovik/locations.h"

namespace tovik {

tasks::Result<LoadedList> ReadListFile(std::string path) {
  // Read in pieces: the file's bytes are never held whole besides the records made of them.
  auto read = tasks::ReadTaskListSnapshot(path);
  if (!read) return read.error();
  return LoadedList{std::move(path), std::move(read->list), read->snapshot};
}

tasks::Result<LoadedList> getMainList(const std::string& dirArg) {
  auto loaded = ReadListFile(getMainPath(dirArg));
  if (!loaded) return tasks::Error{"reading main list: " + loaded.error().message};
  return loaded;
}

tasks::Result<LoadedList> getExecList(const std::string& dirArg,
                                      std::chrono::system_clock::time_point when) {
  auto path = getExecPath(dirArg, when);
  if (!path) return path.error();
  return ReadListFile(std::move(path).value());
}

}  // namespace tovik
