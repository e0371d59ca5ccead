#include "bench/bench_data.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "bench/floors.h"
#include "bench/todo_generator.h"
#include "tovik/locations.h"

namespace tvk::bench {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Die(const std::string& message) {
  std::fprintf(stderr, "tvk_bench: %s\n", message.c_str());
  std::exit(1);
}

void MakeDirs(const std::string& dir) {
  std::error_code error;
  fs::create_directories(dir, error);
  if (error) Die("cannot create " + dir + ": " + error.message());
}

// Replaces every day list in the exec folder with `content` under today's name, so that a
// run just after midnight still finds its day list.
void WriteDayList(const BenchData& data, const std::string& dir, const std::string& content) {
  MakeDirs(dir + "/exec");
  std::error_code error;
  // With an error code passed, a folder that cannot be opened gives an empty loop instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator(dir + "/exec", error)) {
    fs::remove(entry.path(), error);
  }
  WriteFileOrDie(data.DayPath(dir), content);
}

}  // namespace

// A missing file and an empty one both give 0, so the constructor generates the main list in
// either case.
size_t FileSize(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? size_t(info.st_size) : 0;
}

void WriteFileOrDie(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), std::streamsize(content.size()));
  // Closing flushes the buffered bytes, so a full disk may show only here. A failed open or write
  // also leaves the stream failed, and one check after it covers all three.
  out.close();
  if (!out) Die("cannot write " + path);
}

// The root is made absolute: the rebuild folders link to the main lists by path, and a link
// holding a relative path would resolve from the folder it lies in.
BenchData::BenchData(std::string root)
    : root_(fs::absolute(root).lexically_normal().string()),
      startup_(std::chrono::system_clock::now()) {
  for (size_t tasks : {kSmallList, kLargeList, kHugeList}) {
    const std::string dir = ListDir(tasks);
    MakeDirs(dir);
    std::string main;
    if (FileSize(MainPath(tasks)) == 0) {
      std::fprintf(stderr, "tvk_bench: generating %zu tasks in %s\n", tasks, dir.c_str());
      main = GenerateMainList(tasks);
      WriteFileOrDie(MainPath(tasks), main);
    } else {
      // The text is needed even when the file is kept, because both day lists are derived from it.
      main = ReadWholeFile(MainPath(tasks));
    }
    WriteDayList(*this, dir, GenerateDayList(main, kDayListTasks));
    // The small list gets no rebuild folder, so RebuildDir(kSmallList) names one that is not
    // created here.
    if (tasks == kSmallList) continue;

    const std::string rebuild = RebuildDir(tasks);
    MakeDirs(rebuild);
    std::error_code error;
    // The check follows the link to the main list, which is in place by now, so a working link
    // from an earlier run is kept.
    if (!fs::exists(rebuild + "/todo.txt", error)) {
      fs::create_symlink(MainPath(tasks), rebuild + "/todo.txt", error);
      if (error) Die("cannot link " + rebuild + "/todo.txt: " + error.message());
    }
    WriteDayList(*this, rebuild, GenerateDayList(main, kRebuildDayTasks));
  }
  MakeDirs(root_ + "/scratch");
}

std::string BenchData::ListDir(size_t tasks) const {
  return root_ + "/tasks-" + std::to_string(tasks);
}

std::string BenchData::RebuildDir(size_t tasks) const {
  return root_ + "/rebuild-" + std::to_string(tasks);
}

// Asking again for the same name wipes what was there, so each user needs its own. A name may hold
// a slash: "save/1000" becomes scratch/save/1000.
std::string BenchData::FreshScratchDir(const std::string& name) const {
  const std::string dir = root_ + "/scratch/" + name;
  std::error_code error;
  fs::remove_all(dir, error);
  MakeDirs(dir);
  return dir;
}

std::string BenchData::CopyOfListDir(size_t tasks, const std::string& name) const {
  const std::string dir = FreshScratchDir(name);
  // Copying a file does not create its folder, so exec must exist before the day list is copied.
  MakeDirs(dir + "/exec");
  std::error_code error;
  fs::copy_file(MainPath(tasks), dir + "/todo.txt", error);
  if (error) Die("cannot copy " + MainPath(tasks) + ": " + error.message());
  fs::copy_file(DayPath(ListDir(tasks)), DayPath(dir), error);
  if (error) Die("cannot copy the day list of " + ListDir(tasks) + ": " + error.message());
  return dir;
}

std::string BenchData::DayPath(const std::string& dir) const {
  auto path = tovik::getDayPath(dir, startup_);
  if (!path) Die(path.error().message);
  return *path;
}

}  // namespace tvk::bench
