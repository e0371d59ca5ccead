#include "tovik/locations.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string_view>
#include <vector>

#include "tasks/file_ops.h"
#include "tasks/path_names.h"
#include "tasks/quote_bytes.h"
#include "tovik/day_lists.h"
#include "tovik/local_date.h"

namespace tovik {
namespace {

// Access for the owner alone; the process umask can only take bits away from this.
constexpr mode_t kDirMode = 0700;

// "stat <path>: <reason>", "mkdir <path>: <reason>".
Error SystemError(const std::string& operation, const std::string& path, int err) {
  return Error{tasks::FileError(operation, path, err)};
}

std::string NotADirectory(const std::string& path) {
  return tasks::EscapeControls(path) + " exists and is not a directory";
}

// A non-empty environment value, or empty when unset or empty.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// Makes sure `path` names a directory, creating it (one level) when it is missing.
Status EnsureDirectory(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    // Saved at once, since a later call may overwrite errno.
    const int err = errno;
    if (err != ENOENT) return SystemError("stat", path, err);
    if (mkdir(path.c_str(), kDirMode) == 0) return {};
    // Another program (another tvk starting at the same moment) may have made it meanwhile.
    const int mkdirErr = errno;
    // EEXIST alone does not prove that a directory is there: a dangling link gives it too, and
    // then the second stat fails. The error reported is the one from mkdir, not from that stat.
    if (mkdirErr != EEXIST || stat(path.c_str(), &info) != 0) {
      return SystemError("mkdir", path, mkdirErr);
    }
  }
  // stat follows links, so a link to a directory passes. The entry another program made meanwhile
  // is checked here as well.
  if (!S_ISDIR(info.st_mode)) return Error{NotADirectory(path)};
  return {};
}

// Where the todo directory would be, before looking at the file system.
Result<std::string> CandidateMainDir(const std::string& dirArg) {
  if (!dirArg.empty()) return dirArg;
  if (std::string dir = Env("TODO_DIR"); !dir.empty()) return dir;
  if (std::string file = Env("TODO_FILE"); !file.empty()) {
    return ResolvePath(tasks::DirName(file));
  }
  const std::string home = Env("HOME");
  if (home.empty()) return Error{"$HOME is not defined"};
  return JoinPath(ResolvePath(home), ".todo");
}

}  // namespace

// Works on the text alone and never looks at the file system, so "link/.." vanishes even where
// link points elsewhere. The kept elements are views into `path`, which outlives them.
std::string CleanPath(const std::string& path) {
  if (path.empty()) return ".";
  const bool rooted = path.front() == '/';
  std::vector<std::string_view> kept;
  // Elements ".." that cannot cancel anything stay at the front of a relative path.
  size_t leadingDotDots = 0;
  std::string_view rest(path);
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const std::string_view element = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (element.empty() || element == ".") continue;
    if (element == "..") {
      // Only an ordinary element can be cancelled: "a/../../b" drops "a", keeps the second ".."
      // and gives "../b". Above the root there is nothing, so "/../b" gives "/b".
      if (kept.size() > leadingDotDots) {
        kept.pop_back();
      } else if (!rooted) {
        kept.push_back(element);
        ++leadingDotDots;
      }
      continue;
    }
    kept.push_back(element);
  }
  std::string cleaned = rooted ? "/" : "";
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) cleaned += '/';
    cleaned += kept[i];
  }
  if (cleaned.empty()) return ".";
  return cleaned;
}

namespace {

// The elements of a path, and whether it starts at the root.
struct PathElements {
  bool rooted = false;
  // Owned strings, not views: elements taken from a resolved link must outlive the local string
  // they are cut from.
  std::vector<std::string> kept;
  size_t leadingDotDots = 0;  // ".." that a relative path cannot cancel, at its front

  std::string Text() const {
    std::string text = rooted ? "/" : "";
    for (size_t i = 0; i < kept.size(); ++i) {
      if (i > 0) text += '/';
      text += kept[i];
    }
    return text.empty() ? "." : text;
  }
};

bool IsSymbolicLink(const std::string& path) {
  struct stat info {};
  // lstat looks at the link itself, where stat would report its target. A path that does not exist
  // counts as no link and is then cleaned as text.
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Where the system takes `path`, every link followed; empty when it cannot.
std::string RealPath(const std::string& path) {
  // Given a null buffer, realpath allocates the result with malloc, so it has to be released with
  // free.
  const std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr),
                                                         &std::free);
  return real ? std::string(real.get()) : std::string();
}

}  // namespace

// Goes from left to right and asks the file system only when ".." would cancel an element. With
// /a/link pointing to /b/c, "/a/link/../x" swaps /a/link for /b/c at the "..", drops "c" and ends
// as "/b/x", where CleanPath gives "/a/x". A link with no ".." behind it stays as written.
std::string ResolvePath(const std::string& path) {
  if (path.empty()) return ".";
  PathElements elements;
  elements.rooted = path.front() == '/';
  std::string_view rest(path);
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const std::string_view element = rest.substr(0, slash);
    // Kept apart from `rest`, which must still begin with ".." if the walk stops at a broken link.
    const std::string_view after =
        slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (element.empty() || element == ".") {
      rest = after;
      continue;
    }
    if (element != "..") {
      elements.kept.emplace_back(element);
      rest = after;
      continue;
    }
    if (elements.kept.size() > elements.leadingDotDots) {
      const std::string upTo = elements.Text();
      if (IsSymbolicLink(upTo)) {
        const std::string real = RealPath(upTo);
        // A link that leads nowhere: the rest is left as written, for the system to refuse.
        if (real.empty()) return upTo + "/" + std::string(rest);
        // The real path is absolute, so the elements gathered so far, leading ".." included, are
        // replaced as a whole.
        elements = PathElements{true, {}, 0};
        std::string_view realRest(real);
        while (!realRest.empty()) {
          const auto realSlash = realRest.find('/');
          // A slash at position 0 is the one that opens the real path and yields no element.
          if (realSlash != 0) elements.kept.emplace_back(realRest.substr(0, realSlash));
          if (realSlash == std::string_view::npos) break;
          realRest.remove_prefix(realSlash + 1);
        }
      }
      // Applies the ".." itself, to the link's target or to a plain element. The list is empty
      // when the link led to the root.
      if (!elements.kept.empty()) elements.kept.pop_back();
    } else if (!elements.rooted) {
      elements.kept.emplace_back("..");
      ++elements.leadingDotDots;
    }
    rest = after;
  }
  return elements.Text();
}

// A leading slash in `b` does not make it replace `a`: "x" and "/y" give "x/y". Two empty paths
// give an empty string, not the "." of CleanPath.
std::string JoinPath(const std::string& a, const std::string& b) {
  if (a.empty() && b.empty()) return "";
  if (a.empty()) return CleanPath(b);
  if (b.empty()) return CleanPath(a);
  return CleanPath(a + "/" + b);
}

Result<std::string> GetMainDir(const std::string& dirArg) {
  Result<std::string> candidate = CandidateMainDir(dirArg);
  if (!candidate) return candidate.error();
  if (Status status = EnsureDirectory(*candidate); !status) return status.error();
  return candidate;
}

Result<std::string> getMainPath(const std::string& dirArg) {
  Result<std::string> mainDir = GetMainDir(dirArg);
  if (!mainDir) return mainDir.error();
  // Resolving comes before joining, because JoinPath would cancel a link before ".." as mere text.
  return JoinPath(ResolvePath(*mainDir), "todo.txt");
}

std::string getDonePath(const std::string& mainPath) {
  if (std::string done = Env("DONE_FILE"); !done.empty()) return done;
  return JoinPath(tasks::DirName(mainPath), "done.txt");
}

Result<std::string> getDayDir(const std::string& dirArg) {
  Result<std::string> mainDir = GetMainDir(dirArg);
  if (!mainDir) return mainDir.error();
  // GetMainDir has already made the parent, so creating one level is enough here.
  std::string dayDir = JoinPath(ResolvePath(*mainDir), "exec");
  if (Status status = EnsureDirectory(dayDir); !status) return status.error();
  return dayDir;
}

Result<std::string> getDayPath(const std::string& dirArg,
                               std::chrono::system_clock::time_point when) {
  return getDayPath(dirArg, LocalDate(when));
}

Result<std::string> getDayPath(const std::string& dirArg, tasks::Date date) {
  Result<std::string> dayDir = getDayDir(dirArg);
  if (!dayDir) return dayDir.error();
  std::string path = JoinPath(*dayDir, DayFileName(date));
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    const int err = errno;
    // A day without a list yet is no error; the path is still handed out.
    if (err == ENOENT) return path;
    return SystemError("stat", path, err);
  }
  if (S_ISDIR(info.st_mode))
    return Error{tasks::EscapeControls(path) + " exists and is a directory"};
  return path;
}

}  // namespace tovik
