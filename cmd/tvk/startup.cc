#include "cmd/tvk/startup.h"

#include "tovik/locations.h"

namespace tvk {

int RunStartup(const std::string& todoDir) {
  // Resolving stops the program when the todo directory cannot be used.
  tovik::GetMainDir(todoDir);
  return 0;
}

}  // namespace tvk
