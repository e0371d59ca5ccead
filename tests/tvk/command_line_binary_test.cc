// Runs the built tvk binary on command lines that end before start-up or at its first step,
// with a controlled environment, and compares its exit status, standard output and standard
// error exactly.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cmd/tvk/command_line.h"
#include "tovik/quote.h"

namespace tvk {
namespace {

namespace fs = std::filesystem;
using testing::MatchesRegex;

// A regular expression for the date and time that opens a fatal message, such as "2024/01/02
// 03:04:05 ". The trailing space belongs to it, so the message text can be appended directly.
constexpr char kStamp[] = "[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} ";

// The status of -1 remains when no process could be started. It differs from every status these
// tests expect, so such a run cannot pass for a good one.
struct ProgramRun {
  int exitStatus = -1;
  std::string out;
  std::string err;
};

// Starts `program` with exactly `argv` and `env` in `cwd`, and collects both outputs until
// it ends.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& argv,
                      const std::vector<std::string>& env, const std::string& cwd) {
  // The pointer arrays borrow the characters of `argv` and `env`, which must stay unchanged until
  // the exec. They are built before the fork because allocating memory in the child would not be
  // async-signal-safe. Both end in a null pointer, as execve requires.
  std::vector<char*> argvPtrs;
  for (const std::string& a : argv) argvPtrs.push_back(const_cast<char*>(a.c_str()));
  argvPtrs.push_back(nullptr);
  std::vector<char*> envPtrs;
  for (const std::string& e : env) envPtrs.push_back(const_cast<char*>(e.c_str()));
  envPtrs.push_back(nullptr);

  int outPipe[2];
  int errPipe[2];
  ProgramRun run;
  // Close-on-exec keeps the four pipe descriptors out of the started program. The copies that dup2
  // makes in the child do not inherit the flag, so its standard output and error stay open.
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return run;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    dup2(outPipe[1], STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    // The directory changes before the exec, so a relative `program` would be looked up in `cwd`.
    // Statuses 126 and 127 follow the shell's custom and cannot be mistaken for the 0, 1 or 2
    // expected from tvk. _exit leaves without running the exit handlers or flushing the buffers
    // copied from the test process.
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execve(program.c_str(), argvPtrs.data(), envPtrs.data());
    _exit(127);
  }
  // The parent has to give up its write ends, or the reads below would never see the end of the
  // output and the loop would wait forever.
  close(outPipe[1]);
  close(errPipe[1]);
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    close(outPipe[0]);
    close(errPipe[0]);
    return run;
  }

  // Both pipes are watched together. Reading one to its end first could block for good if the
  // program meanwhile filled the other pipe and waited for room in it.
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  // Counts the pipes that have not reached their end yet.
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // Any event leads to a read, not just POLLIN: a closed write end may be reported as POLLHUP
      // alone, and the read then returns 0.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char chunk[4096];
      const ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        sinks[i]->append(chunk, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // End of output and a real read error both retire the pipe. poll skips a negative
        // descriptor, so the other pipe can go on being served with the same array.
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A program killed by a signal is given 128 plus the signal's number, so an abort (signal 6)
  // shows as 134 and not as an ordinary exit.
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// Gives each test a new temporary directory, which is also the working directory of the program,
// and inside it an empty home. Paths that a test expects to be absent therefore cannot be left
// over from another test.
class CommandLineBinaryTest : public testing::Test {
 protected:
  void SetUp() override {
    // Trailing slashes are dropped so that the paths built here contain no "//", since the tests
    // compare whole messages that include them.
    std::string base = testing::TempDir();
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string pattern = base + "/tvk-cli-XXXXXX";
    // mkdtemp replaces the X's in place, which is why it gets the string's own writable buffer and
    // why `pattern` holds the real path afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    tmp_ = pattern;
    home_ = tmp_ + "/home";
    fs::create_directory(home_);
  }
  void TearDown() override { fs::remove_all(tmp_); }

  // tvk started as "tvk" with `args`, HOME set to the test's home unless `env` is given.
  ProgramRun Tvk(const std::vector<std::string>& args, std::vector<std::string> env = {}) {
    // An empty `env` stands for the default, so a test that wants HOME unset has to pass some
    // other variable, or call TvkAs.
    return TvkAs("tvk", args, env.empty() ? std::vector<std::string>{"HOME=" + home_} : env);
  }
  ProgramRun TvkAs(const std::string& argv0, const std::vector<std::string>& args,
                   const std::vector<std::string>& env) {
    std::vector<std::string> argv = {argv0};
    argv.insert(argv.end(), args.begin(), args.end());
    // The binary is chosen by TVK_BINARY and not by `argv0`, so the name the program sees can be
    // anything. Running in `tmp_` makes a relative argument such as "dir" mean `tmp_`/dir.
    return RunProgram(TVK_BINARY, argv, env, tmp_);
  }

  // Takes the directory first, the reverse of UsageText, so that the program name can default to
  // "tvk".
  static std::string Usage(const std::string& todoDir, const std::string& argv0 = "tvk") {
    return UsageText(argv0, todoDir);
  }

  // The mode that a directory made with 0700 ends up with under the current mask. umask can be
  // read only by setting it, so the old value is put back at once. A mask of 0022 leaves 0700; one
  // of 0100 would leave 0600.
  static mode_t CreatedDirMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0700 & ~mask;
  }

  std::string tmp_;
  std::string home_;
};

// Version wins over help in either order, and neither an argument nor the default directory is
// created on the way.
TEST_F(CommandLineBinaryTest, VersionGoesToStandardOutputAndTouchesNoDirectory) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-v"},
                                               {"--v"},
                                               {"--version"},
                                               {"-v", "-h"},
                                               {"--help", "--version"},
                                               {"-h", "-v=1", "dir"}}) {
    const ProgramRun run = Tvk(args);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, "v0.3.1\n");
    EXPECT_EQ(run.err, "");
  }
  EXPECT_FALSE(fs::exists(home_ + "/.todo"));
  EXPECT_FALSE(fs::exists(tmp_ + "/dir"));
}

// Usage that was asked for goes to standard output, so that `tvk -h | less` shows it.
TEST_F(CommandLineBinaryTest, HelpShowsUsageWithTheDefaultDirectoryAndCreatesIt) {
  // The first run creates the directory and the later ones find it there; the output has to be the
  // same in both situations.
  for (const std::string help : {"-h", "--help", "-help", "--h"}) {
    const ProgramRun run = Tvk({help});
    EXPECT_EQ(run.exitStatus, 0) << help;
    EXPECT_EQ(run.out, Usage(home_ + "/.todo")) << help;
    EXPECT_EQ(run.err, "") << help;
  }
  struct stat info {};
  ASSERT_EQ(stat((home_ + "/.todo").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  // The mask 07777 removes the file type bits and keeps the permissions, including set-id and
  // sticky.
  EXPECT_EQ(info.st_mode & 07777, CreatedDirMode());
}

TEST_F(CommandLineBinaryTest, HelpShowsTheEnvironmentsDirectoryNotTheArgument) {
  const std::string envDir = tmp_ + "/from-env";
  const ProgramRun run = Tvk({"-h", tmp_ + "/from-arg"}, {"HOME=" + home_, "TODO_DIR=" + envDir});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.out, Usage(envDir));
  EXPECT_TRUE(fs::is_directory(envDir));
  EXPECT_FALSE(fs::exists(tmp_ + "/from-arg"));
}

TEST_F(CommandLineBinaryTest, DirectoryInUsageIsQuoted) {
  const std::string envDir = tmp_ + "/odd\"name\twith tab";
  const ProgramRun run = Tvk({"-h"}, {"TODO_DIR=" + envDir});
  EXPECT_EQ(run.exitStatus, 0);
  // The first check ties the output to Quote; the second spells out the escapes by hand, so the
  // result does not rest on Quote alone.
  EXPECT_THAT(run.out, testing::HasSubstr("TODO_DIR is currently " + tovik::Quote(envDir) + "\n"));
  EXPECT_THAT(run.out, testing::HasSubstr("/odd\\\"name\\twith tab\"\n"));
}

TEST_F(CommandLineBinaryTest, UsageNamesTheProgramAsInvoked) {
  const ProgramRun run = TvkAs("./some/where/tvk", {"--help"}, {"HOME=" + home_});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.out, Usage(home_ + "/.todo", "./some/where/tvk"));
}

// A mistake is one line on standard error, then the usage there too, and status 2; the
// program starts on no directory.
TEST_F(CommandLineBinaryTest, CommandLineErrorsPrintTheProblemAndUsage) {
  // The usage names the default directory even in the cases that give "dir" as an argument. A
  // wrong option also beats a `-v` before it, and its name is reported with one dash and without
  // its value: `--nope=1` becomes "-nope".
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-x"}, "flag provided but not defined: -x\n"},
      {{"-v", "--nope=1"}, "flag provided but not defined: -nope\n"},
      {{"---x"}, "bad flag syntax: ---x\n"},
      {{"-=x"}, "bad flag syntax: -=x\n"},
      {{"-v=maybe"}, "invalid boolean value \"maybe\" for -v: parse error\n"},
      {{"--help=maybe"}, "invalid boolean value \"maybe\" for -help: parse error\n"},
      {{"dir", "other"}, "unexpected argument after TODO_DIR: \"other\"\n"},
      {{"dir", "-v"}, "unexpected argument after TODO_DIR: \"-v\"\n"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = Tvk(c.args);
    EXPECT_EQ(run.exitStatus, 2) << c.args[0];
    EXPECT_EQ(run.out, "") << c.args[0];
    EXPECT_EQ(run.err, c.message + Usage(home_ + "/.todo")) << c.args[0];
  }
  EXPECT_FALSE(fs::exists(tmp_ + "/dir"));
}

TEST_F(CommandLineBinaryTest, UnusableDirectoryStopsTheUsageAfterItsFifthLine) {
  std::ofstream(tmp_ + "/file") << "not a directory\n";
  const struct {
    std::string name;
    std::vector<std::string> args;
    // Must not be empty, or Tvk would supply HOME. That is why the case without a home passes
    // PATH.
    std::vector<std::string> env;
    std::string before;  // on standard error, before the usage; none: the usage was asked for
    // Part of a regular expression, hence the escaped dollar sign.
    std::string fatal;
  } cases[] = {
      {"NoHome", {"-h"}, {"PATH=/usr/bin"}, "", "\\$HOME is not defined"},
      {"EmptyHome", {"-h"}, {"HOME="}, "", "\\$HOME is not defined"},
      {"TodoDirIsAFile",
       {"-h"},
       {"TODO_DIR=" + tmp_ + "/file"},
       "",
       tmp_ + "/file exists and is not a directory"},
      {"MissingParent",
       {"-h"},
       {"TODO_DIR=" + tmp_ + "/missing/todo"},
       "",
       "mkdir " + tmp_ + "/missing/todo: no such file or directory"},
      {"AfterACommandLineError",
       {"-x"},
       {"TODO_DIR=" + tmp_ + "/file"},
       "flag provided but not defined: -x\n",
       tmp_ + "/file exists and is not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = Tvk(c.args, c.env);
    EXPECT_EQ(run.exitStatus, 1);
    // The part of the usage already printed goes where the full usage would have gone: to standard
    // output when asked for, otherwise to standard error after the problem. The fatal line goes to
    // standard error in both cases.
    const bool asked = c.before.empty();
    EXPECT_EQ(run.out, asked ? UsageOpening("tvk") : "");
    const std::string head = asked ? "" : c.before + UsageOpening("tvk");
    // This has to be an assertion: once it holds, `run.err` is at least as long as `head`, and the
    // substr below cannot throw.
    ASSERT_EQ(run.err.substr(0, head.size()), head);
    EXPECT_THAT(run.err.substr(head.size()), MatchesRegex(kStamp + c.fatal + "\n"));
  }
  // One missing level is created, as the help tests show, but not a missing parent.
  EXPECT_FALSE(fs::exists(tmp_ + "/missing"));
}

// A todo directory that cannot be used stops the start-up before the screen opens, with the
// reason on one line as for the other lists that do not load.
TEST_F(CommandLineBinaryTest, UnusableDirectoryStopsTheStartUp) {
  std::ofstream(tmp_ + "/file") << "not a directory\n";
  fs::create_directory(tmp_ + "/todo");
  std::ofstream(tmp_ + "/todo/exec") << "not a directory\n";
  const struct {
    std::string name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string err;
  } cases[] = {
      {"NoHome", {}, {"PATH=/usr/bin"}, "tvk: $HOME is not defined\n"},
      {"ArgumentIsAFile",
       {tmp_ + "/file"},
       {"HOME=" + home_},
       "tvk: " + tmp_ + "/file exists and is not a directory\n"},
      {"MissingParent",
       {},
       {"TODO_DIR=" + tmp_ + "/missing/todo"},
       "tvk: mkdir " + tmp_ + "/missing/todo: no such file or directory\n"},
      {"DayFolderIsAFile",
       {tmp_ + "/todo"},
       {"HOME=" + home_},
       "tvk: " + tmp_ + "/todo/exec exists and is not a directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = Tvk(c.args, c.env);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "");
    // Unlike the failures during the usage, these lines start with "tvk: " and carry no time
    // stamp.
    EXPECT_EQ(run.err, c.err);
  }
  EXPECT_FALSE(fs::exists(tmp_ + "/missing"));
  EXPECT_FALSE(fs::exists(tmp_ + "/todo/todo.txt"));
  EXPECT_FALSE(fs::exists(home_ + "/.todo"));
}

}  // namespace
}  // namespace tvk
