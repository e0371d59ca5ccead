// Saves that cannot be made, in the real program: a folder that takes no writes and a full
// disk. Every command is taken back whole: the panes show what the files hold, the status
// line gives the reason and "nothing changed", and text typed into the prompt stays there.
// Quitting then loses nothing, as nothing was changed. Once room is made, the same keys
// save. Terminal 200x24 (wide enough for the reasons with the temporary paths in them): day
// tasks from row 1, main tasks from row 9, the status line on row 23.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/session.h"
#include "tests/tasks/fault_child.h"

namespace tvk::e2e {
namespace {

constexpr int kCols = 200;
constexpr int kRows = 24;
constexpr int kStatusRow = kRows - 1;
constexpr long kTmpfsMagic = 0x01021994;
const test::TermColor kErrorBg = test::TermColor::Palette(160);

// The day list holds the main list's first task: its twin.
constexpr const char* kDayBefore = "alpha\n";
// The main list is the larger file by far, so that a size limit between the two lets the day
// list be written and stops the main list.
constexpr const char* kMainBefore =
    "alpha\n"
    "bravo\n"
    "a task long enough to make the main list the larger of the two files\n";
constexpr const char* kTyped = "typed while refused";

// Sets or clears the immutable attribute, as chattr +i / -i does; an error text, empty on
// success.
std::string SetImmutable(const fs::path& path, bool on) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fault_test::ErrnoText("open " + path.string());
  int flags = 0;
  std::string error;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
    error = fault_test::ErrnoText("chattr " + path.string());
  } else {
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) {
      error = fault_test::ErrnoText("chattr " + path.string());
    }
  }
  ::close(fd);
  return error;
}

// The names under a folder, its subfolders' too.
std::set<std::string> NamesUnder(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    names.insert(entry.path().lexically_relative(dir).string());
  }
  return names;
}

// The lists in a place the program cannot save to, the program started on them, and the
// files looked at as the program sees them.
class FailedSaves : public Session {
 protected:
  void TearDown() override {
    for (auto it = immutable_.rbegin(); it != immutable_.rend(); ++it) {
      EXPECT_EQ(SetImmutable(*it, false), "");
    }
    holder_.reset();  // its mount goes with it
    Session::TearDown();
  }

  // Where the program's todo folder is, as the test reaches it.
  fs::path Seen(const fs::path& path) const { return root_.string() + path.string(); }
  fs::path SeenDir() const { return Seen(dir_); }
  std::string SeenMain() const { return ReadFile(Seen(dir_ / "todo.txt")); }
  std::string SeenDay() const { return ReadFile(Seen(dayPath_)); }

  void WriteLists() {
    fs::create_directories(SeenDir() / "exec");
    auto path = tovik::getDayPath(dir_.string(), std::chrono::system_clock::now());
    ASSERT_TRUE(path.ok()) << path.error().message;
    dayPath_ = *path;
    WriteFile(Seen(dir_ / "todo.txt"), kMainBefore);
    WriteFile(Seen(dayPath_), kDayBefore);
  }

  void LaunchOn(std::vector<std::string> prefix) {
    prefix.insert(prefix.end(), {TVK_BINARY, dir_.string()});
    Launch(std::move(prefix), kCols, kRows);
    ASSERT_TRUE(term_->WaitSettled());
    ASSERT_TRUE(ListsShow("bravo")) << term_->ScreenText();
  }

  // The command was refused for the reason and taken back: nothing of it on screen or in
  // the files.
  void ExpectTakenBack(const std::string& reason) {
    const std::string status = Row(kStatusRow);
    EXPECT_NE(status.find(" not saved: "), std::string::npos) << status;
    EXPECT_NE(status.find(reason + "; nothing changed"), std::string::npos) << status;
    EXPECT_EQ(CellAt(3, kStatusRow).bg, kErrorBg) << status;
    EXPECT_FALSE(ListsShow("✓")) << term_->ScreenText();
    EXPECT_FALSE(ListsShow(kTyped)) << term_->ScreenText();
    EXPECT_EQ(SeenMain(), kMainBefore);
    EXPECT_EQ(SeenDay(), kDayBefore);
  }

  // A tick on the main list (which carries it to the day list), a tick on the day list
  // (saved there first), a new task typed from the day pane; then Escape and q. None of it
  // changes anything, so the program quits at once and the files are as they were.
  void RefusedSession(const std::string& reason) {
    const std::set<std::string> names = NamesUnder(SeenDir());
    Keys("x");
    ExpectTakenBack(reason);
    Keys("<tab>x");
    ExpectTakenBack(reason);
    Keys("n");
    Keys(std::string(kTyped) + "<ret>");
    ExpectTakenBack(reason);
    EXPECT_TRUE(PromptShows(kTyped, reason)) << term_->ScreenText();
    Keys("<esc>");
    EXPECT_FALSE(term_->Find(kTyped)) << term_->ScreenText();
    ExpectQuitBy("q");
    EXPECT_EQ(SeenMain(), kMainBefore);
    EXPECT_EQ(SeenDay(), kDayBefore);
    EXPECT_EQ(NamesUnder(SeenDir()), names) << "a file was left behind";
  }

  fs::path root_;  // empty, or the /proc root of the process that holds the todo folder's mount
  std::vector<fs::path> immutable_;
  std::unique_ptr<fault_test::ChildProcess> holder_;
};

// ---- a folder the program cannot write to ----

struct Unwritable {
  const char* name;
  // Takes the right to write away from the program; the reason when it cannot here.
  std::function<std::string(FailedSaves&)> lockOut;
  std::vector<std::string> prefix;  // what the program is started with
  const char* reason;
};

void PrintTo(const Unwritable& c, std::ostream* out) {
  *out << c.name;
}

class UnwritableFolder : public FailedSaves, public ::testing::WithParamInterface<Unwritable> {
 public:
  // chattr +i on the folders and the files: nobody, root included, may change them.
  std::string MakeImmutable() {
    for (const fs::path& path : {dir_, dir_ / "exec", dir_ / "todo.txt", fs::path(dayPath_)}) {
      if (std::string error = SetImmutable(path, true); !error.empty()) {
        return "the file system takes no immutable attribute: " + error;
      }
      immutable_.push_back(path);
    }
    return {};
  }
  // Root's folders and files, read-only; the program runs as nobody.
  std::string MakeReadOnly() {
    if (::geteuid() != 0) return "needs root to run the program as user nobody";
    for (const fs::path& path : {dir_, dir_ / "exec"}) fs::permissions(path, fs::perms(0555));
    for (const fs::path& path : {dir_ / "todo.txt", fs::path(dayPath_)}) {
      fs::permissions(path, fs::perms(0444));
    }
    return {};
  }
};

TEST_P(UnwritableFolder, EveryCommandIsTakenBackAndQuitLosesNothing) {
  const Unwritable& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(WriteLists());
  if (std::string why = c.lockOut(*this); !why.empty()) GTEST_SKIP() << why;
  ASSERT_NO_FATAL_FAILURE(LaunchOn(c.prefix));
  RefusedSession(c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Places, UnwritableFolder,
    ::testing::Values(
        Unwritable{"Immutable", [](FailedSaves& t) {
                     return static_cast<UnwritableFolder&>(t).MakeImmutable();
                   },
                   {}, "operation not permitted"},
        Unwritable{"ReadOnlyForNobody",
                   [](FailedSaves& t) { return static_cast<UnwritableFolder&>(t).MakeReadOnly(); },
                   {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"},
                   "permission denied"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a full disk ----

class FullDisk;

struct Full {
  const char* name;
  // Mounts or limits, then writes the lists; the reason when it cannot be done here.
  std::function<std::string(FullDisk&)> prepare;
  // Fills what the program writes to (before it starts).
  std::function<void(FullDisk&)> fill;
  // Makes room while the program runs.
  std::function<void(FullDisk&)> makeRoom;
  const char* reason;
};

void PrintTo(const Full& c, std::ostream* out) {
  *out << c.name;
}

class FullDisk : public FailedSaves, public ::testing::WithParamInterface<Full> {
 public:
  // A 256 KB tmpfs over the todo folder, mounted in a mount namespace of its own that a
  // child process holds; the program is started in it, and the test reaches the files
  // through that child's root.
  std::string MountTmpfs() {
    if (::geteuid() != 0) return "needs root to enter another mount namespace";
    if (::access("/usr/bin/nsenter", X_OK) != 0) return "no /usr/bin/nsenter";
    const std::string dir = dir_.string();
    holder_ = std::make_unique<fault_test::ChildProcess>([dir](int report) {
      const std::string error = fault_test::MountTmpfs(dir, "256k");
      fault_test::Report(report, error.data(), error.size());
      ::close(report);
      if (!error.empty()) return 1;
      for (;;) ::pause();
    });
    if (!holder_->started()) return "cannot fork";
    const std::string error = holder_->ReadAll(std::chrono::seconds(10));
    if (!error.empty()) return "cannot mount a tmpfs: " + error;
    root_ = "/proc/" + std::to_string(holder_->pid()) + "/root";
    struct statfs mounted {};
    if (::statfs(SeenDir().c_str(), &mounted) != 0 || mounted.f_type != kTmpfsMagic) {
      return "the tmpfs is not to be seen at " + SeenDir().string();
    }
    prefix_ = {"/usr/bin/nsenter", "--mount=/proc/" + std::to_string(holder_->pid()) + "/ns/mnt"};
    return {};
  }
  // Writes a file that takes all the room left.
  void FillTmpfs() {
    const fs::path filler = Seen(dir_ / "filler");
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << filler;
    const std::string block(4096, 'f');
    ssize_t wrote;
    while ((wrote = ::write(fd, block.data(), block.size())) > 0) {
    }
    const int error = errno;
    ::close(fd);
    ASSERT_EQ(wrote, -1);
    ASSERT_EQ(error, ENOSPC) << std::strerror(error);
    filled_ = filler;
  }
  void RemoveFiller() { ASSERT_TRUE(fs::remove(filled_)); }

  // A limit on the size of the files the program writes: no larger than the main list is
  // now. The hard limit stays unlimited, so that the test may lift the limit of the running
  // program.
  void LimitFileSize() {
    prefix_ = {"/usr/bin/prlimit",
               "--fsize=" + std::to_string(std::string(kMainBefore).size()) + ":unlimited"};
  }
  void LiftLimit() {
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(::prlimit(term_->pid(), RLIMIT_FSIZE, &unlimited, nullptr), 0)
        << std::strerror(errno);
  }

  std::vector<std::string> prefix_;
  fs::path filled_;
};

TEST_P(FullDisk, EveryCommandIsTakenBackUntilRoomIsMade) {
  const Full& c = GetParam();
  if (std::string why = c.prepare(*this); !why.empty()) GTEST_SKIP() << why;
  ASSERT_NO_FATAL_FAILURE(WriteLists());
  ASSERT_NO_FATAL_FAILURE(c.fill(*this));
  ASSERT_NO_FATAL_FAILURE(LaunchOn(prefix_));
  RefusedSession(c.reason);
  if (HasFailure()) return;

  // The next start on the full disk: the same new task is refused, then room is made while
  // its text waits in the prompt, and Enter saves it.
  ASSERT_NO_FATAL_FAILURE(LaunchOn(prefix_));
  Keys("<tab>n");
  Keys(std::string(kTyped) + "<ret>");
  ExpectTakenBack(c.reason);
  ASSERT_NO_FATAL_FAILURE(c.makeRoom(*this));
  Keys("<ret>");
  EXPECT_FALSE(term_->Find(" not saved: ")) << term_->ScreenText();
  EXPECT_FALSE(PromptShows(kTyped, "")) << term_->ScreenText();
  EXPECT_EQ(SeenDay(), std::string(kDayBefore) + kTyped + "\n");
  EXPECT_EQ(SeenMain(), std::string(kMainBefore) + kTyped + "\n");
  // Ticks refused before are saved now, from either pane and on both lists.
  Keys("gx");
  EXPECT_EQ(SeenDay(), std::string("x alpha\n") + kTyped + "\n");
  EXPECT_EQ(SeenMain(), std::string("x ") + kMainBefore + kTyped + "\n");
  Keys("<tab>Gx");
  EXPECT_EQ(SeenDay(), std::string("x alpha\nx ") + kTyped + "\n");
  EXPECT_EQ(SeenMain(), std::string("x ") + kMainBefore + "x " + kTyped + "\n");
  EXPECT_FALSE(term_->Find(" not saved: ")) << term_->ScreenText();
  ExpectQuitBy("q");
}

INSTANTIATE_TEST_SUITE_P(
    Disks, FullDisk,
    ::testing::Values(
        Full{"Tmpfs", [](FullDisk& t) { return t.MountTmpfs(); },
             [](FullDisk& t) { t.FillTmpfs(); }, [](FullDisk& t) { t.RemoveFiller(); },
             "no space left on device"},
        Full{"FileSizeLimit",
             [](FullDisk& t) {
               t.LimitFileSize();
               return std::string();
             },
             [](FullDisk&) {}, [](FullDisk& t) { t.LiftLimit(); }, "file too large"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tvk::e2e
