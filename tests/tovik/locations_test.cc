#include "tovik/locations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace tovik {
namespace {

namespace fs = std::filesystem;

// Sets or unsets one environment variable and puts the old value back afterwards.
class ScopedEnv {
 public:
  // Keeps only the pointer to the name, so the name must outlive the object; the callers here pass
  // literals.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The value is copied before Set runs, since setenv may overwrite or free the storage getenv
    // points to.
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  // A variable that was unset is unset again, because old_ then stayed empty. Guards on the same
  // name must end in reverse order of creation, which nested scopes ensure.
  ~ScopedEnv() { Set(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // No value unsets the variable, while an empty string sets it to empty. The tests need both
  // states, as they are different inputs to the lookup.
  void Set(const std::optional<std::string>& value) {
    if (value) {
      setenv(name_, value->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  const char* name_;
  std::optional<std::string> old_;
};

// Each test runs in a fresh temporary directory, which is also the working directory, with
// TODO_DIR, TODO_FILE and HOME unset unless the test sets them.
class LocationsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Trailing slashes are dropped so that texts built from tmp_ hold no double slash; cleaned
    // paths could not equal them otherwise.
    std::string base = testing::TempDir();
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string pattern = base + "/tvk-locations-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so pattern holds the real directory
    // name only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    tmp_ = pattern;
    oldCwd_ = fs::current_path();
    fs::current_path(tmp_);
  }
  // Leaves the directory before deleting it, so that the process is not left with a working
  // directory that no longer exists.
  void TearDown() override {
    fs::current_path(oldCwd_);
    fs::remove_all(tmp_);
  }

  static void MakeFile(const std::string& path) { std::ofstream(path) << "x\n"; }

  // Permission bits with the file type masked off. stat follows links, so a link yields its
  // target's mode; if stat fails, the test is marked failed and the zeroed struct gives 0.
  static mode_t Mode(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
  }

  // The mode a directory asked for with 0700 ends up with. The umask can only be read by setting
  // it, so it is put back at once. With a umask of 022 the result is 0700; with 0277 it is 0500.
  static mode_t CreatedDirMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0700 & ~mask;
  }

  std::string tmp_;
  fs::path oldCwd_;
  // These members are set before SetUp and restored after TearDown, so a test's own ScopedEnv
  // falls back to unset, not to the user's value.
  ScopedEnv todoDir_{"TODO_DIR", std::nullopt};
  ScopedEnv todoFile_{"TODO_FILE", std::nullopt};
  ScopedEnv home_{"HOME", std::nullopt};
};

// The path, or the error's message marked as one.
std::string Resolved(const Result<std::string>& path) {
  return path ? *path : "error: " + path.error().message;
}

// Only the text counts, so none of these paths need exist. In "a/../.." the first ".." cancels "a"
// and the second has nothing to cancel, so it stays; directly under the root it is dropped
// instead, so "/.." gives "/".
TEST(CleanPathTest, CleansLexically) {
  const struct {
    std::string path;
    std::string cleaned;
  } cases[] = {
      {"", "."},
      {".", "."},
      {"/", "/"},
      {"//", "/"},
      {"a//b///c", "a/b/c"},
      {"a/./b/.", "a/b"},
      {"a/b/", "a/b"},
      {"a/b/../c", "a/c"},
      {"a/..", "."},
      {"a/../..", ".."},
      {"../../a", "../../a"},
      {"/..", "/"},
      {"/../a/", "/a"},
      {"./a", "a"},
      {"/home/ann/.todo/", "/home/ann/.todo"},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanPath(c.path), c.cleaned) << '"' << c.path << '"';
}

TEST(JoinPathTest, JoinsWithOneSeparatorAndCleans) {
  EXPECT_EQ(JoinPath("/home/ann/", ".todo"), "/home/ann/.todo");
  EXPECT_EQ(JoinPath("a/b", "../todo.txt"), "a/todo.txt");
  EXPECT_EQ(JoinPath(".", "exec"), "exec");
  EXPECT_EQ(JoinPath("/", "exec"), "/exec");
  EXPECT_EQ(JoinPath("", "todo.txt"), "todo.txt");
  EXPECT_EQ(JoinPath("a", ""), "a");
}

// "{tmp}" in these texts stands for the test's temporary directory.
struct MainDirCase {
  // Used as the test's name suffix, so it must be unique and made of characters allowed in a test
  // name.
  std::string name;
  std::string arg;
  // In this and the next two fields, no value means the variable is unset and "" means it is set
  // but empty.
  std::optional<std::string> todoDir;
  std::optional<std::string> todoFile;
  std::optional<std::string> home;
  std::string expected;

  friend void PrintTo(const MainDirCase& c, std::ostream* os) { *os << c.name; }
};

class MainDirTest : public LocationsTest, public testing::WithParamInterface<MainDirCase> {
 protected:
  // The search starts over after each replacement, so the loop ends only because tmp_ does not
  // itself contain "{tmp}". The 5 is the length of that marker.
  std::string Expand(std::string text) const {
    for (auto at = text.find("{tmp}"); at != std::string::npos; at = text.find("{tmp}")) {
      text.replace(at, 5, tmp_);
    }
    return text;
  }
  // Keeps an unset variable unset, and an empty one empty, through the expansion.
  std::optional<std::string> Expand(const std::optional<std::string>& text) const {
    if (!text) return std::nullopt;
    return Expand(*text);
  }
};

// The markers are expanded here because the cases are built before any fixture has made its
// directory. Relative results such as "rel" or "." can be checked on disk because the working
// directory is tmp_.
TEST_P(MainDirTest, ResolvesAndCreatesTheTodoDirectory) {
  const MainDirCase& c = GetParam();
  fs::create_directory(tmp_ + "/existing");
  ScopedEnv todoDir("TODO_DIR", Expand(c.todoDir));
  ScopedEnv todoFile("TODO_FILE", Expand(c.todoFile));
  ScopedEnv home("HOME", Expand(c.home));

  const std::string expected = Expand(c.expected);
  EXPECT_EQ(Resolved(GetMainDir(Expand(c.arg))), expected);
  EXPECT_TRUE(fs::is_directory(expected));
}

INSTANTIATE_TEST_SUITE_P(
    EnvironmentCombinations, MainDirTest,
    testing::Values(
        MainDirCase{"ArgumentWinsOverEverything", "{tmp}/arg", "{tmp}/env", "{tmp}/f/todo.txt",
                    "{tmp}", "{tmp}/arg"},
        MainDirCase{"ArgumentUsedExactlyAsGiven",
                    "{tmp}//existing/./",
                    "{tmp}/env",
                    {},
                    {},
                    "{tmp}//existing/./"},
        MainDirCase{"RelativeArgumentStaysRelative", "rel", {}, {}, {}, "rel"},
        MainDirCase{"TildeIsNotExpanded", "~", {}, {}, "{tmp}/existing", "~"},
        MainDirCase{"EmptyArgumentFallsBackToTodoDir",
                    "",
                    "{tmp}/env",
                    "{tmp}/f/todo.txt",
                    {},
                    "{tmp}/env"},
        MainDirCase{
            "EmptyTodoDirCountsAsUnset", "", "", "{tmp}/existing/mine.txt", {}, "{tmp}/existing"},
        MainDirCase{"TodoFileDirectoryIsCleaned",
                    "",
                    {},
                    "{tmp}//existing/./sub/../list.txt",
                    {},
                    "{tmp}/existing"},
        MainDirCase{
            "TodoFileDirectoryIsCreated", "", {}, "{tmp}/fresh/todo.txt", {}, "{tmp}/fresh"},
        MainDirCase{"BareTodoFileMeansWorkingDirectory", "", {}, "todo.txt", {}, "."},
        MainDirCase{"TodoFileInRoot", "", {}, "/todo.txt", {}, "/"},
        MainDirCase{"EmptyTodoFileFallsBackToHome", "", "", "", "{tmp}", "{tmp}/.todo"},
        MainDirCase{"HomeDefault", "", {}, {}, "{tmp}", "{tmp}/.todo"},
        MainDirCase{"HomeWithTrailingSeparator", "", {}, {}, "{tmp}/", "{tmp}/.todo"}),
    [](const testing::TestParamInfo<MainDirCase>& info) { return info.param.name; });

// Asking for the directory makes that directory alone, neither the list nor exec inside it.
TEST_F(LocationsTest, CreatesAMissingTodoDirectoryPrivately) {
  const std::string dir = tmp_ + "/todo";
  EXPECT_EQ(Resolved(GetMainDir(dir)), dir);
  EXPECT_EQ(Mode(dir), CreatedDirMode());
  EXPECT_FALSE(fs::exists(dir + "/todo.txt"));
  EXPECT_FALSE(fs::exists(dir + "/exec"));
}

TEST_F(LocationsTest, LeavesAnExistingTodoDirectoryAsItIs) {
  const std::string dir = tmp_ + "/todo";
  fs::create_directory(dir);
  // Set explicitly because create_directory is subject to the umask; 0755 differs from the 0700
  // used for new directories, so a changed mode would show.
  chmod(dir.c_str(), 0755);
  EXPECT_EQ(Resolved(GetMainDir(dir)), dir);
  EXPECT_EQ(Mode(dir), 0755u);
}

// The link's own name stays in the result, since no ".." leaves the link. An exec that is itself a
// link is accepted too.
TEST_F(LocationsTest, AcceptsSymbolicLinksToDirectories) {
  fs::create_directory(tmp_ + "/real");
  fs::create_directory(tmp_ + "/real-exec");
  fs::create_directory_symlink(tmp_ + "/real", tmp_ + "/link");
  fs::create_directory_symlink(tmp_ + "/real-exec", tmp_ + "/real/exec");

  EXPECT_EQ(Resolved(GetMainDir(tmp_ + "/link")), tmp_ + "/link");
  const Result<std::string> dayDir = getDayDir(tmp_ + "/link");
  ASSERT_TRUE(dayDir.ok()) << dayDir.error().message;
  EXPECT_EQ(*dayDir, tmp_ + "/link/exec");
}

// here/link points to ../real/sub: "here/link/.." is real/, as the system resolves it.
class DotDotAfterLinkTest : public LocationsTest {
 protected:
  void SetUp() override {
    LocationsTest::SetUp();
    fs::create_directories(tmp_ + "/here/sub");
    fs::create_directories(tmp_ + "/real/sub");
    // A relative target is read from the link's own directory, so this leads from here/ to
    // real/sub.
    fs::create_directory_symlink("../real/sub", tmp_ + "/here/link");
    fs::create_directory_symlink(tmp_ + "/nowhere", tmp_ + "/here/dangling");
    // The temporary directory may itself lie behind a link, so the absolute path expected after
    // resolving has to be the canonical one.
    real_ = fs::canonical(tmp_ + "/real").string();
  }
  std::string real_;
};

// The file system is consulted only for a ".." that follows a link; the rest is cleaned as text.
// For "here/link/../../here", leaving the link gives real/, the next ".." its parent, and "here"
// is appended, so the result is absolute. "{tmp}/here/sub/.." leaves no link and keeps the
// spelling it was given.
TEST_F(DotDotAfterLinkTest, ResolvesThroughTheLinkOnlyWhereOneIsLeft) {
  const struct {
    std::string path;
    // "{tmp}" stands for the test's directory; "{real}" and "{top}" for the absolute paths the
    // system gives real/ and that directory.
    std::string resolved;
  } cases[] = {
      {"here/link/..", "{real}"},
      {"here/link/../", "{real}"},
      {"./here//link/./../sub", "{real}/sub"},
      {"here/link/../../here", "{top}/here"},
      {"here/link/sub/..", "here/link"},             // sub is no link: text is enough
      {"here/link/../sub/../x", "{real}/x"},         // and so after the link
      {"here/sub/../link", "here/link"},             // a link that is not left stays a name
      {"here/missing/../link/..", "{real}"},         // what is not there yet is text
      {"here/dangling/../x", "here/dangling/../x"},  // the system will refuse it
      {"here/new/..", "here"},
      {"../here/..", ".."},
      {"", "."},
      {"{tmp}/here/link/..", "{real}"},
      {"{tmp}/here/sub/..", "{tmp}/here"},
      {"/..", "/"},
  };
  const std::string top = fs::canonical(tmp_).string();
  // Markers are replaced only at the start of a text, which is where the table puts them; 6 and 5
  // are their lengths.
  const auto expand = [&](std::string text) {
    if (text.starts_with("{real}")) text.replace(0, 6, real_);
    if (text.starts_with("{top}")) text.replace(0, 5, top);
    if (text.starts_with("{tmp}")) text.replace(0, 5, tmp_);
    return text;
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolvePath(expand(c.path)), expand(c.resolved)) << '"' << c.path << '"';
  }
}

// Cleaned as text, the argument would be "here", a directory that also exists, so a wrong answer
// would raise no error. That is why the absence of here/exec is checked as well. The blocks below
// lead to the same place through each variable.
TEST_F(DotDotAfterLinkTest, ListsAreThoseOfTheDirectoryTheSystemFinds) {
  const std::string arg = "here/link/..";
  EXPECT_EQ(Resolved(getMainPath(arg)), real_ + "/todo.txt");
  EXPECT_EQ(Resolved(getDayDir(arg)), real_ + "/exec");
  EXPECT_TRUE(fs::is_directory(tmp_ + "/real/exec"));
  EXPECT_FALSE(fs::exists(tmp_ + "/here/exec"));
  {
    ScopedEnv todoDir("TODO_DIR", tmp_ + "/" + arg);
    EXPECT_EQ(Resolved(getMainPath("")), real_ + "/todo.txt");
  }
  {
    ScopedEnv todoFile("TODO_FILE", arg + "/mine.txt");
    EXPECT_EQ(Resolved(GetMainDir("")), real_);
    EXPECT_EQ(Resolved(getMainPath("")), real_ + "/todo.txt");
  }
  {
    ScopedEnv home("HOME", arg);
    EXPECT_EQ(Resolved(GetMainDir("")), real_ + "/.todo");
    EXPECT_TRUE(fs::is_directory(tmp_ + "/real/.todo"));
  }
}

// The message repeats the caller's spelling, even in the second case, where "here/link/.." could
// be resolved to real/.
TEST_F(DotDotAfterLinkTest, ErrorsNameThePathAsGiven) {
  EXPECT_EQ(Resolved(getMainPath("here/dangling/../todo")),
            "error: mkdir here/dangling/../todo: no such file or directory");
  EXPECT_EQ(Resolved(getDayDir("here/link/../missing/todo")),
            "error: mkdir here/link/../missing/todo: no such file or directory");
}

TEST_F(LocationsTest, NoHomeDirectoryIsAnError) {
  const std::optional<std::string> unsetOrEmpty[] = {std::nullopt, ""};
  for (const std::optional<std::string>& home : unsetOrEmpty) {
    ScopedEnv unsetHome("HOME", home);
    EXPECT_EQ(Resolved(GetMainDir("")), "error: $HOME is not defined");
  }
}

// Three distinct failures: the path is a file; its parent is missing, and parents are not created;
// a component above it is a file, so even stat fails.
TEST_F(LocationsTest, UnusableTodoDirectoryIsAnError) {
  MakeFile(tmp_ + "/file");
  const struct {
    std::string dir;
    std::string message;
  } cases[] = {
      {tmp_ + "/file", tmp_ + "/file exists and is not a directory"},
      {tmp_ + "/missing/todo", "mkdir " + tmp_ + "/missing/todo: no such file or directory"},
      {tmp_ + "/file/todo", "stat " + tmp_ + "/file/todo: not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir);
    EXPECT_EQ(Resolved(GetMainDir(c.dir)), "error: " + c.message);
    // The same error through TODO_DIR and from every path inside the directory.
    ScopedEnv todoDir("TODO_DIR", c.dir);
    EXPECT_EQ(Resolved(getMainPath("")), "error: " + c.message);
    EXPECT_EQ(Resolved(getDayDir("")), "error: " + c.message);
    EXPECT_EQ(Resolved(getDayPath("", std::chrono::system_clock::now())), "error: " + c.message);
  }
  EXPECT_FALSE(fs::exists(tmp_ + "/missing"));
}

TEST_F(LocationsTest, MainPathIsAlwaysTodoTxt) {
  {
    ScopedEnv todoFile("TODO_FILE", tmp_ + "/other-name.txt");
    EXPECT_EQ(Resolved(getMainPath("")), tmp_ + "/todo.txt");
  }
  {
    ScopedEnv todoFile("TODO_FILE", "mylist.txt");
    EXPECT_EQ(Resolved(getMainPath("")), "todo.txt");
  }
  EXPECT_EQ(Resolved(getMainPath(tmp_ + "/d/")), tmp_ + "/d/todo.txt");
  EXPECT_FALSE(fs::exists(tmp_ + "/d/todo.txt"));
}

TEST_F(LocationsTest, DayDirectoryIsCreatedPrivatelyInsideTheTodoDirectory) {
  const Result<std::string> dayDir = getDayDir(tmp_ + "/todo");
  ASSERT_TRUE(dayDir.ok()) << dayDir.error().message;
  EXPECT_EQ(*dayDir, tmp_ + "/todo/exec");
  EXPECT_EQ(Mode(*dayDir), CreatedDirMode());

  const Result<std::string> again = getDayDir(tmp_ + "/todo");
  ASSERT_TRUE(again.ok()) << again.error().message;
  EXPECT_EQ(*again, *dayDir);
}

TEST_F(LocationsTest, DayDirectoryRelativeToWorkingDirectoryForBareTodoFile) {
  ScopedEnv todoFile("TODO_FILE", "todo.txt");
  const Result<std::string> dayDir = getDayDir("");
  ASSERT_TRUE(dayDir.ok()) << dayDir.error().message;
  EXPECT_EQ(*dayDir, "exec");
  EXPECT_TRUE(fs::is_directory(tmp_ + "/exec"));
}

TEST_F(LocationsTest, DayPathThatIsAFileIsAnError) {
  fs::create_directory(tmp_ + "/todo");
  MakeFile(tmp_ + "/todo/exec");
  const Result<std::string> dayDir = getDayDir(tmp_ + "/todo");
  ASSERT_FALSE(dayDir.ok());
  EXPECT_EQ(dayDir.error().message, tmp_ + "/todo/exec exists and is not a directory");

  // Any date would do: the error arises at exec, before a day's file name matters.
  const Result<std::string> dayPath = getDayPath(tmp_ + "/todo", std::chrono::system_clock::now());
  ASSERT_FALSE(dayPath.ok());
  EXPECT_EQ(dayPath.error().message, dayDir.error().message);
}

// Two programs started at the same moment on a todo directory that has no exec/ (or that
// does not exist yet): both make it, one of them finds it made. The race is run in many
// directories at once, so that some of the two makings fall between a look and a mkdir.
TEST_F(LocationsTest, DirectoriesMadeByAnotherProgramMeanwhileAreFine) {
  constexpr int kDirectories = 500;
  constexpr int kPrograms = 4;
  // The pipe is a starting gate. Nothing is written to it; a child's read returns at end of file,
  // once every copy of the write end is closed.
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::vector<pid_t> children;
  for (int child = 0; child < kPrograms; ++child) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Each child must close its inherited write end, or its own read would never see end of
      // file.
      close(start[1]);
      char go;
      (void)!read(start[0], &go, 1);
      for (int i = 0; i < kDirectories; ++i) {
        const Result<std::string> dayDir = getDayDir(tmp_ + "/todo-" + std::to_string(i));
        if (!dayDir.ok()) _exit(2);
      }
      // _exit skips destructors and exit handlers, so a child neither runs the fixture's teardown,
      // which would delete the shared directory, nor flushes the parent's buffered output again.
      _exit(0);
    }
    children.push_back(pid);
  }
  close(start[0]);
  close(start[1]);  // all go at once
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // 1: the todo directory could not be made; 2: its exec directory.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  }
  for (int i = 0; i < kDirectories; ++i) {
    EXPECT_TRUE(fs::is_directory(tmp_ + "/todo-" + std::to_string(i) + "/exec"));
  }
}

TEST_F(LocationsTest, ControlCharactersInNamesAreEscapedInMessages) {
  // The literal is split after \x1b because a hex escape takes in every hex digit that follows,
  // and the "d" of "do" is one. The directory really has these raw bytes in its name; only the
  // message shows them escaped.
  const std::string todo = tmp_ +
                           "/to\x1b"
                           "do\xc2\x9b";
  fs::create_directory(todo);
  MakeFile(todo + "/exec");
  const Result<std::string> dayDir = getDayDir(todo);
  ASSERT_FALSE(dayDir.ok());
  EXPECT_EQ(dayDir.error().message, tmp_ + "/to\\x1bdo\\u009b/exec exists and is not a directory");
}

TEST_F(LocationsTest, DayDirectoryCreationFailureIsReturned) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  fs::create_directory(tmp_ + "/todo");
  // Reading and searching stay allowed, so exec is found to be missing and it is the mkdir that
  // fails.
  chmod((tmp_ + "/todo").c_str(), 0500);
  const Result<std::string> dayDir = getDayDir(tmp_ + "/todo");
  // Restored before the assertions, since a failing ASSERT returns at once and would leave the
  // directory locked for TearDown.
  chmod((tmp_ + "/todo").c_str(), 0700);
  ASSERT_FALSE(dayDir.ok());
  EXPECT_EQ(dayDir.error().message, "mkdir " + tmp_ + "/todo/exec: permission denied");
}

// A point in time at local noon of the given date.
std::chrono::system_clock::time_point LocalNoon(int year, int month, int day) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = 12;
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

// Month and day are padded to two digits, so 5 March gives "0305". The file's absence is no error,
// and asking for its path does not create it.
TEST_F(LocationsTest, DayListIsNamedAfterTheLocalDateAndNotCreated) {
  const struct {
    int year, month, day;
    std::string fileName;
  } cases[] = {
      {2024, 3, 5, "20240305.txt"},
      {1999, 12, 31, "19991231.txt"},
      {2025, 1, 1, "20250101.txt"},
  };
  for (const auto& c : cases) {
    const Result<std::string> path = getDayPath(tmp_ + "/todo", LocalNoon(c.year, c.month, c.day));
    ASSERT_TRUE(path.ok()) << path.error().message;
    EXPECT_EQ(*path, tmp_ + "/todo/exec/" + c.fileName);
    EXPECT_FALSE(fs::exists(*path));
  }
}

TEST_F(LocationsTest, ExistingDayListFileIsItsPath) {
  const auto when = LocalNoon(2024, 3, 5);
  fs::create_directories(tmp_ + "/todo/exec");
  MakeFile(tmp_ + "/todo/exec/20240305.txt");
  const Result<std::string> path = getDayPath(tmp_ + "/todo", when);
  ASSERT_TRUE(path.ok()) << path.error().message;
  EXPECT_EQ(*path, tmp_ + "/todo/exec/20240305.txt");
}

// A directory bearing the day list's exact name is refused, where a regular file of that name is
// accepted.
TEST_F(LocationsTest, DayListPathThatIsADirectoryIsAnError) {
  fs::create_directories(tmp_ + "/todo/exec/20240305.txt");
  const Result<std::string> path = getDayPath(tmp_ + "/todo", LocalNoon(2024, 3, 5));
  ASSERT_FALSE(path.ok());
  EXPECT_EQ(path.error().message, tmp_ + "/todo/exec/20240305.txt exists and is a directory");
}

// A failed stat must not pass for a file that does not exist yet. exec itself can still be
// examined, because search permission is missing on exec and not on its parent, so the error names
// the day's file.
TEST_F(LocationsTest, DayListStatusFailureIsReturned) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  fs::create_directories(tmp_ + "/todo/exec");
  chmod((tmp_ + "/todo/exec").c_str(), 0600);  // Readable names, but no search permission.
  const Result<std::string> path = getDayPath(tmp_ + "/todo", LocalNoon(2024, 3, 5));
  chmod((tmp_ + "/todo/exec").c_str(), 0700);
  ASSERT_FALSE(path.ok());
  EXPECT_EQ(path.error().message, "stat " + tmp_ + "/todo/exec/20240305.txt: permission denied");
}

}  // namespace
}  // namespace tovik
