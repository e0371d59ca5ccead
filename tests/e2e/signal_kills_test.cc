// Saves cut short by a signal, with the real program on a list large enough that a save takes
// a while, and the next start that settles what the signal left.
//
// A save that trades places with another program's version: that version is renamed over the
// list while the save writes its temporary file, and the signal comes while the save writes,
// syncs, trades places, or keeps the version it found. SIGHUP and SIGTERM wait until the
// command is done; SIGKILL cannot, and the next start keeps what it left. Either way the other
// program's version ends up whole in the list or in a conflict copy, and the list holds whole
// lines only.
//
// A save of a list with a second hard link, written in place after its redo file: SIGKILL
// while the redo file or the list is written. After the next start the list is the old or the
// new content byte for byte, and both names still stand for one file.
//
// TVK_E2E_EXCHANGE_KILL_ROUNDS and TVK_E2E_INPLACE_KILL_ROUNDS set the number of kills of the
// long run (for instance 30 each); the default keeps the run short.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tests/e2e/session.h"
#include "tests/tasks/fault_child.h"

namespace tvk::e2e {
namespace {

using namespace std::chrono_literals;

// About 5 MB: a save of it writes, syncs and reads back for long enough to be cut short.
constexpr int kLines = 100000;
// Long enough for any save or start of the list above, even on a busy machine.
constexpr auto kWithin = 60s;
constexpr std::string_view kSaveTemp = ".todo.txt.tvk-tmp-";
constexpr std::string_view kRedoFile = ".todo.txt.tvk-redo";
constexpr std::string_view kConflictCopy = "todo.txt.conflict-";

std::string ManyTasks() {
  std::string list;
  list.reserve(size_t(kLines) * 56);
  for (int i = 0; i < kLines; ++i) {
    list += "task " + std::to_string(i) + " with a few words to make the line longer\n";
  }
  return list;
}

// The list after `x` on its first task: a task without dates is ticked by the mark alone.
std::string Ticked(const std::string& list) {
  return "x " + list;
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(dir, ignored)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// What a save or a kept copy leaves only while it runs.
bool IsLeftover(std::string_view name) {
  return name.find(".tvk-tmp-") != std::string_view::npos ||
         name.find(".tvk-copy-") != std::string_view::npos ||
         name.find(".tvk-redo") != std::string_view::npos;
}

std::string Describe(const std::string& content) {
  const size_t end = std::min(content.find('\n'), size_t(50));
  return std::to_string(content.size()) + " bytes beginning \"" + content.substr(0, end) + "\"";
}

// Where `content` first differs from `version`, in words.
std::string FirstDifference(const std::string& content, const std::string& version) {
  const auto [at, ignored] =
      std::mismatch(content.begin(), content.end(), version.begin(), version.end());
  return "byte " + std::to_string(at - content.begin()) + " of " + std::to_string(version.size());
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text;
}

// Every file of the folders with its size, for a failure's message.
std::string Listing(const std::vector<fs::path>& dirs) {
  std::string text;
  for (const fs::path& dir : dirs) {
    for (const std::string& name : Names(dir)) {
      std::error_code failed;
      const auto size = fs::file_size(dir / name, failed);
      text +=
          "\n  " + (dir / name).string() + (failed ? "" : " (" + std::to_string(size) + " bytes)");
    }
  }
  return text;
}

// The lines of `text` that are none of `whole`, with a last line that has no line feed (cut
// short) among them: a torn save shows as such a fragment.
std::vector<std::string> TornLines(const std::string& text,
                                   const std::unordered_set<std::string_view>& whole) {
  std::vector<std::string> torn;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) {
      torn.push_back(text.substr(at) + " (no line feed)");
      break;
    }
    const std::string_view line(text.data() + at, end - at);
    if (!whole.contains(line)) torn.emplace_back(line);
    at = end + 1;
  }
  return torn;
}

// The names created in, renamed into or out of (or written to) a folder, in the order it
// happened, as inotify tells them: a save's steps are seen the moment they are taken, without a
// busy loop competing with the program for the processor.
class FolderWatch {
 public:
  explicit FolderWatch(const fs::path& dir,
                       uint32_t mask = IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0 && ::inotify_add_watch(fd_, dir.c_str(), mask) < 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~FolderWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  bool ok() const { return fd_ >= 0; }

  // The name of the first event of one of the kinds in `mask` whose name `matches`, passing
  // over those before it; nothing when none came within `timeout`.
  std::optional<std::string> Next(uint32_t mask,
                                  const std::function<bool(std::string_view)>& matches,
                                  std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      while (!events_.empty()) {
        auto [kind, name] = std::move(events_.front());
        events_.pop_front();
        if ((kind & mask) != 0 && matches(name)) return name;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !ReadEvents(int(left.count()))) return std::nullopt;
    }
  }

 private:
  bool ReadEvents(int timeout_ms) {
    pollfd ready{fd_, POLLIN, 0};
    const int polled = ::poll(&ready, 1, timeout_ms);
    if (polled < 0 && errno == EINTR) return true;
    if (polled <= 0) return false;
    alignas(inotify_event) char buffer[64 * 1024];
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got < 0) return errno == EAGAIN || errno == EINTR;
    for (ssize_t at = 0; at < got;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof event;
      events_.emplace_back(event.mask, event.len > 0 ? std::string(name) : std::string());
      at += ssize_t(sizeof event + event.len);
    }
    return true;
  }

  int fd_ = -1;
  std::deque<std::pair<uint32_t, std::string>> events_;
};

void SleepMicroseconds(int64_t us) {
  if (us > 0) std::this_thread::sleep_for(std::chrono::microseconds(us));
}

// A fresh folder of its own under `parent`, or empty when none can be made.
fs::path MakeFolder(const std::string& parent) {
  std::string pattern = parent + "/tvk-e2e-kills-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// The program on a todo folder, killed in the middle of a save, and started again.
class SignalKills : public Session {
 protected:
  void TearDown() override {
    Session::TearDown();
    for (const fs::path& dir : extraDirs_) {
      std::error_code ignored;
      fs::remove_all(dir, ignored);
    }
  }

  // A folder beside the todo folder's, removed with it.
  fs::path ExtraFolder(const std::string& parent) {
    fs::path dir = MakeFolder(parent);
    if (!dir.empty()) extraDirs_.push_back(dir);
    return dir;
  }

  // Starts the program on the todo folder and waits until it shows the list.
  void StartProgram() {
    Launch({TVK_BINARY, dir_.string()}, 80, 24);
    ASSERT_TRUE(term_->WaitSettled(kWithin));
    ASSERT_FALSE(term_->exited()) << "it did not start: " << term_->output();
    ASSERT_TRUE(ListsShow("task 3 with a few words")) << term_->ScreenText();
  }

  // Ends the program with `signal` and waits until it has gone.
  void EndWith(int signal) {
    term_->Kill(signal);
    ASSERT_TRUE(term_->WaitExit(kWithin));
    if (signal == SIGKILL) {
      EXPECT_TRUE(term_->KilledBy(SIGKILL)) << term_->waitStatus();
    }
  }

  // The next start, which settles what the kill left: it must read the list and show it,
  // and quit when told. What it said on its last row, for a failure's message.
  std::string StartAgainAndQuit() {
    std::string said;
    [&] {
      ASSERT_NO_FATAL_FAILURE(StartProgram());
      said = Row(term_->rows() - 1);
      ASSERT_NO_FATAL_FAILURE(ExpectQuitBy("q"));
    }();
    return said;
  }

  // Removes everything of the last round from the folders, the todo folder's exec folder
  // aside.
  void ClearFolders(const std::vector<fs::path>& dirs) {
    for (const fs::path& dir : dirs) {
      for (const std::string& name : Names(dir)) {
        if (dir == dir_ && name == "exec") continue;
        std::error_code ignored;
        fs::remove_all(dir / name, ignored);
      }
    }
  }

  std::vector<fs::path> extraDirs_;
};

// ---------------------------------------------------------------------------------------------
// Another program's version renamed in while the save writes, then a signal.

// When the signal comes. Another program renames its version over the list as soon as the
// save's temporary file appears.
enum class Moment {
  // Within 3 ms: most often while the temporary file is written, now and then before a byte
  // of it is.
  kWhileWritten,
  // Within 30 ms of the temporary file being whole: while it is synced, as it trades places,
  // while the save keeps what it found, or once the save is over.
  kAroundExchange,
  // Within 0.1 ms of trading places: while the save reads what it found there.
  kAfterExchange,
};

const char* MomentName(Moment moment) {
  switch (moment) {
    case Moment::kWhileWritten:
      return "while the temporary file is written";
    case Moment::kAroundExchange:
      return "once it is whole, around the exchange";
    case Moment::kAfterExchange:
      return "right after the exchange";
  }
  return "?";
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGHUP:
      return "SIGHUP";
    case SIGTERM:
      return "SIGTERM";
    case SIGKILL:
      return "SIGKILL";
  }
  return "signal";
}

// What was where once the signal had ended the program, before the next start.
enum class Found {
  kKeptBySave,         // the list is ours and their version a conflict copy already
  kLeftAfterExchange,  // the list is ours and their version under the temporary name
  kBeforeExchange,     // the list is still theirs
  kOther,
};

struct ExchangeTally {
  int rounds = 0;
  int keptBySave = 0;
  int leftAfterExchange = 0;
  int beforeExchange = 0;
  int leftoversKeptAtStart = 0;
  int emptyCopies = 0;
  int torn = 0;
};

class ExchangeKills : public SignalKills {
 protected:
  struct Layout {
    // The folder of the file the list's name leads to: the todo folder, or another one that
    // todo.txt is a symbolic link into.
    fs::path target;
    // A folder on the same file system as `target`, where the other program writes its
    // version before it renames it into place.
    fs::path staging;
  };

  // One round: the list, the program started on it, `x`, their version renamed in as soon as
  // the save's temporary file appears, `signal` at `moment`, the next start, and the checks.
  void Round(const Layout& layout, int round, int signal, Moment moment, std::mt19937& random,
             ExchangeTally& tally) {
    const fs::path list = layout.target / "todo.txt";
    const std::string marker = "outside version " + std::to_string(round);
    const std::string theirs = original_ + marker + "\n";
    const std::string ours = Ticked(original_);
    ClearFolders({dir_, layout.target, layout.staging});
    WriteFile(list, original_);
    if (layout.target != dir_) {
      ASSERT_EQ(::symlink(list.c_str(), (dir_ / "todo.txt").c_str()), 0);
    }
    const fs::path outside = layout.staging / "theirs";
    WriteFile(outside, theirs);
    ASSERT_NO_FATAL_FAILURE(StartProgram());

    FolderWatch watch(layout.target);
    ASSERT_TRUE(watch.ok()) << "inotify: " << std::strerror(errno);
    term_->SendKeys("x");
    const std::optional<std::string> temp = watch.Next(
        IN_CREATE, [](std::string_view name) { return name.starts_with(kSaveTemp); }, kWithin);
    ASSERT_TRUE(temp.has_value()) << "no save began\n" << term_->ScreenText();
    ASSERT_EQ(std::rename(outside.c_str(), list.c_str()), 0) << std::strerror(errno);

    switch (moment) {
      case Moment::kWhileWritten:
        SleepMicroseconds(std::uniform_int_distribution<int64_t>(0, 3000)(random));
        break;
      case Moment::kAroundExchange: {
        // Whole once it has the new content's size; gone once the save is over.
        const fs::path path = layout.target / *temp;
        const auto deadline = std::chrono::steady_clock::now() + kWithin;
        struct stat info {};
        while (::stat(path.c_str(), &info) == 0 && size_t(info.st_size) < ours.size() &&
               std::chrono::steady_clock::now() < deadline) {
          SleepMicroseconds(50);
        }
        SleepMicroseconds(std::uniform_int_distribution<int64_t>(0, 30000)(random));
        break;
      }
      case Moment::kAfterExchange:
        // The exchange moves the temporary name first.
        EXPECT_TRUE(watch.Next(
            IN_MOVED_FROM, [&](std::string_view name) { return name == *temp; }, kWithin))
            << "the save never traded places";
        SleepMicroseconds(std::uniform_int_distribution<int64_t>(0, 100)(random));
        break;
    }
    ASSERT_NO_FATAL_FAILURE(EndWith(signal));

    // What the signal left, before anything settles it.
    const std::vector<fs::path> folders = layout.target == dir_
                                              ? std::vector<fs::path>{dir_}
                                              : std::vector<fs::path>{dir_, layout.target};
    const std::string left = ReadFile(list);
    bool theirs_under_temp = false;
    bool theirs_kept = false;
    for (const fs::path& folder : folders) {
      for (const std::string& name : Names(folder)) {
        if (name.starts_with(kSaveTemp) && ReadFile(folder / name) == theirs)
          theirs_under_temp = true;
        if (name.starts_with(kConflictCopy) && ReadFile(folder / name) == theirs)
          theirs_kept = true;
      }
    }
    Found found = Found::kOther;
    if (left == theirs) {
      found = Found::kBeforeExchange;
    } else if (left == ours && theirs_kept) {
      found = Found::kKeptBySave;
    } else if (left == ours && theirs_under_temp) {
      found = Found::kLeftAfterExchange;
    }
    if (signal != SIGKILL) {
      // These wait while a command runs: the save went through and kept their version.
      EXPECT_EQ(found, Found::kKeptBySave)
          << "after " << SignalName(signal) << " the list holds " << Describe(left)
          << "; the folders hold " << Listing(folders);
      for (const fs::path& folder : folders) {
        for (const std::string& name : Names(folder)) {
          EXPECT_FALSE(IsLeftover(name)) << SignalName(signal) << " left " << folder / name;
        }
      }
    }
    std::vector<std::string> before_start;
    for (const fs::path& folder : folders) {
      for (const std::string& name : Names(folder)) {
        if (name.starts_with(kConflictCopy)) before_start.push_back(folder / name);
      }
    }

    const std::string listing = Listing(folders);
    const std::string said = StartAgainAndQuit();
    if (HasFatalFailure()) return;

    // Every version that is anywhere after the start: the list and the conflict copies.
    const std::string now = ReadFile(list);
    std::vector<std::pair<std::string, std::string>> copies;
    for (const fs::path& folder : folders) {
      for (const std::string& name : Names(folder)) {
        EXPECT_FALSE(IsLeftover(name)) << "the start left " << folder / name << "\n" << said;
        if (name.starts_with(kConflictCopy)) {
          copies.emplace_back((folder / name).string(), ReadFile(folder / name));
        }
      }
    }
    int holding_theirs = now == theirs ? 1 : 0;
    for (const auto& [path, copy] : copies) {
      const bool found_before =
          std::find(before_start.begin(), before_start.end(), path) != before_start.end();
      if (!found_before) ++tally.leftoversKeptAtStart;
      if (copy == theirs) {
        ++holding_theirs;
      } else {
        // The rest of what a kill leaves: as much of our content as was written.
        EXPECT_TRUE(ours.starts_with(copy)) << path << " holds " << Describe(copy);
      }
      if (copy.empty()) {
        ++tally.emptyCopies;
        // Only a kill before a byte of the temporary file was written leaves nothing to keep.
        EXPECT_EQ(moment, Moment::kWhileWritten)
            << path << " is empty; before the start the folders held " << listing;
      }
    }
    bool marker_kept = now.find("\n" + marker + "\n") != std::string::npos;
    for (const auto& [path, copy] : copies) {
      marker_kept = marker_kept || copy.find("\n" + marker + "\n") != std::string::npos;
    }
    EXPECT_TRUE(marker_kept) << "\"" << marker << "\" is lost: the list holds " << Describe(now)
                             << "; before the start the folders held " << listing << "\n"
                             << said;
    EXPECT_EQ(holding_theirs, 1) << "their version is lost or kept twice\n" << said;
    EXPECT_TRUE(now == ours || now == theirs) << "the list holds " << Describe(now);

    std::unordered_set<std::string_view> whole;
    for (const std::string* text : {&ours, &theirs}) {
      for (size_t at = 0; at < text->size();) {
        const size_t end = text->find('\n', at);
        whole.insert(std::string_view(*text).substr(at, end - at));
        at = end + 1;
      }
    }
    const std::vector<std::string> torn = TornLines(now, whole);
    tally.torn += torn.empty() ? 0 : 1;
    EXPECT_TRUE(torn.empty()) << torn.size() << " torn lines in the list, the first \""
                              << torn.front() << "\"";

    ++tally.rounds;
    tally.keptBySave += found == Found::kKeptBySave ? 1 : 0;
    tally.leftAfterExchange += found == Found::kLeftAfterExchange ? 1 : 0;
    tally.beforeExchange += found == Found::kBeforeExchange ? 1 : 0;
  }

  // Rounds with HUP, TERM and KILL in turn, each signal at each moment in turn.
  void Rounds(const Layout& layout, int rounds, const std::string& title) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("random seed " + std::to_string(seed));
    std::mt19937 random(seed);
    constexpr int kSignals[] = {SIGHUP, SIGTERM, SIGKILL};
    constexpr Moment kMoments[] = {Moment::kWhileWritten, Moment::kAroundExchange,
                                   Moment::kAfterExchange};
    ExchangeTally tally;
    for (int round = 0; round < rounds; ++round) {
      const int signal = kSignals[round % 3];
      // With three rounds SIGKILL comes right after the exchange, the moment that leaves
      // their version under the temporary name; the long run goes through all of them.
      const Moment moment = kMoments[(round + round / 3) % 3];
      SCOPED_TRACE("round " + std::to_string(round + 1) + " of " + std::to_string(rounds) + ": " +
                   SignalName(signal) + " " + MomentName(moment));
      ASSERT_NO_FATAL_FAILURE(Round(layout, round, signal, moment, random, tally));
      if (HasFailure()) break;
    }
    const std::string summary =
        "[ " + title + " ] " + std::to_string(tally.rounds) +
        " rounds (HUP, TERM, KILL in turn): " + std::to_string(tally.keptBySave) +
        " their version kept by the save itself, " + std::to_string(tally.leftAfterExchange) +
        " left under the temporary name after the exchange, " +
        std::to_string(tally.beforeExchange) + " killed before the exchange; " +
        std::to_string(tally.leftoversKeptAtStart) + " conflict copies made by the next start (" +
        std::to_string(tally.emptyCopies) + " empty); " + std::to_string(tally.torn) +
        " lists torn";
    std::cout << summary << std::endl;
    RecordProperty("summary", summary);
  }

  const std::string original_ = ManyTasks();
};

TEST_F(ExchangeKills, AnotherProgramsVersionIsKeptWhicheverSignalEndsTheSave) {
  const int rounds = fault_test::CountFromEnvironment("TVK_E2E_EXCHANGE_KILL_ROUNDS", 3);
  const fs::path staging = ExtraFolder(dir_.parent_path().string());
  ASSERT_FALSE(staging.empty());
  Rounds({dir_, staging}, rounds, "exchange kills");
}

// todo.txt a symbolic link to a list in another folder, on another file system where there
// is one (/dev/shm): the save's temporary file lies beside the file the link leads to, and a
// version kept from there is copied rather than renamed.
TEST_F(ExchangeKills, ThroughALinkToAnotherFileSystem) {
  const int rounds = fault_test::CountFromEnvironment("TVK_E2E_EXCHANGE_KILL_ROUNDS", 3);
  fs::path target = ExtraFolder("/dev/shm");
  if (target.empty()) target = ExtraFolder(dir_.parent_path().string());
  ASSERT_FALSE(target.empty());
  const fs::path staging = ExtraFolder(target.parent_path().string());
  ASSERT_FALSE(staging.empty());
  struct stat here {};
  struct stat there {};
  ASSERT_EQ(::stat(dir_.c_str(), &here), 0);
  ASSERT_EQ(::stat(target.c_str(), &there), 0);
  const std::string where =
      here.st_dev != there.st_dev ? "another file system" : "the same file system";
  std::cout << "[ linked list ] " << target << " is on " << where << std::endl;
  Rounds({target, staging}, rounds, "exchange kills through a link to " + where);
}

// ---------------------------------------------------------------------------------------------
// A list with a second hard link, written in place.

// When SIGKILL comes.
enum class InPlaceMoment {
  kRedoWritten,  // within 3 ms of the redo file's temporary name appearing
  kListWritten,  // within 1 ms of the first write to the list: while it is written over
  kListSynced,   // 2 to 20 ms after the redo file is named: the list is synced, or the save is over
};

const char* MomentName(InPlaceMoment moment) {
  switch (moment) {
    case InPlaceMoment::kRedoWritten:
      return "while the redo file is written";
    case InPlaceMoment::kListWritten:
      return "while the list is written over";
    case InPlaceMoment::kListSynced:
      return "while the list is synced";
  }
  return "?";
}

class InPlaceKills : public SignalKills {};

TEST_F(InPlaceKills, AHardLinkedListIsTheOldOrTheNewContentWholeAfterTheNextStart) {
  const int rounds = fault_test::CountFromEnvironment("TVK_E2E_INPLACE_KILL_ROUNDS", 3);
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("random seed " + std::to_string(seed));
  std::mt19937 random(seed);
  const fs::path elsewhere = ExtraFolder(dir_.parent_path().string());
  ASSERT_FALSE(elsewhere.empty());
  const fs::path list = dir_ / "todo.txt";
  const fs::path second = elsewhere / "second-name.txt";
  const std::string old_content = ManyTasks();
  const std::string new_content = Ticked(old_content);
  constexpr InPlaceMoment kMoments[] = {InPlaceMoment::kRedoWritten, InPlaceMoment::kListWritten,
                                        InPlaceMoment::kListSynced};

  int torn_at_kill = 0;
  int finished_at_start = 0;
  int kept_at_start = 0;
  int ended_old = 0;
  int ended_new = 0;
  int ended_torn = 0;
  int done = 0;
  for (int round = 0; round < rounds; ++round) {
    const InPlaceMoment moment = kMoments[round % 3];
    SCOPED_TRACE("round " + std::to_string(round + 1) + " of " + std::to_string(rounds) +
                 ": SIGKILL " + MomentName(moment));
    ClearFolders({dir_, elsewhere});
    WriteFile(list, old_content);
    ASSERT_EQ(::link(list.c_str(), second.c_str()), 0) << std::strerror(errno);
    ASSERT_NO_FATAL_FAILURE(StartProgram());

    FolderWatch watch(dir_, IN_CREATE | IN_MOVED_TO | IN_MODIFY);
    ASSERT_TRUE(watch.ok()) << "inotify: " << std::strerror(errno);
    term_->SendKeys("x");
    ASSERT_TRUE(watch.Next(
        IN_CREATE, [](std::string_view name) { return name.starts_with(kSaveTemp); }, kWithin))
        << "no save began\n"
        << term_->ScreenText();
    if (moment == InPlaceMoment::kRedoWritten) {
      SleepMicroseconds(std::uniform_int_distribution<int64_t>(0, 3000)(random));
    } else {
      ASSERT_TRUE(watch.Next(
          IN_MOVED_TO, [](std::string_view name) { return name == kRedoFile; }, kWithin))
          << "the redo file was never named";
      if (moment == InPlaceMoment::kListWritten) {
        ASSERT_TRUE(watch.Next(
            IN_MODIFY, [](std::string_view name) { return name == "todo.txt"; }, kWithin))
            << "the list was never written";
        SleepMicroseconds(std::uniform_int_distribution<int64_t>(0, 1000)(random));
      } else {
        SleepMicroseconds(std::uniform_int_distribution<int64_t>(2000, 20000)(random));
      }
    }
    ASSERT_NO_FATAL_FAILURE(EndWith(SIGKILL));
    const std::string left = ReadFile(list);
    const bool torn = left != old_content && left != new_content;
    const bool redo_named = fs::exists(dir_ / kRedoFile);
    torn_at_kill += torn ? 1 : 0;
    std::vector<std::string> copies_before;
    for (const std::string& name : Names(dir_)) {
      if (name.starts_with(kConflictCopy)) copies_before.push_back(name);
    }
    EXPECT_TRUE(copies_before.empty()) << "the save kept " << Joined(copies_before);

    const std::string said = StartAgainAndQuit();
    ASSERT_FALSE(HasFatalFailure());
    finished_at_start += said.find("a save cut short was finished") != std::string::npos ? 1 : 0;

    const std::string content = ReadFile(list);
    EXPECT_TRUE(content == old_content || content == new_content)
        << "the list holds " << Describe(content) << ", which differs from the old content at "
        << FirstDifference(content, old_content) << " and from the new at "
        << FirstDifference(content, new_content) << " (" << (torn ? "torn" : "whole")
        << " when killed)\n"
        << said;
    if (torn || redo_named) {
      // The redo file was named before a byte of the list was written: the save is finished.
      EXPECT_TRUE(content == new_content)
          << "the list holds " << Describe(content) << ", which differs from the new content at "
          << FirstDifference(content, new_content) << "\n"
          << said;
    }
    ended_old += content == old_content ? 1 : 0;
    ended_new += content == new_content ? 1 : 0;
    ended_torn += content != old_content && content != new_content ? 1 : 0;

    struct stat a {};
    struct stat b {};
    ASSERT_EQ(::stat(list.c_str(), &a), 0);
    ASSERT_EQ(::stat(second.c_str(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino) << "the names stand for two files";
    EXPECT_EQ(a.st_dev, b.st_dev);
    EXPECT_EQ(a.st_nlink, 2u);
    for (const std::string& name : Names(dir_)) {
      EXPECT_FALSE(IsLeftover(name)) << "the start left " << name << "\n" << said;
      if (!name.starts_with(kConflictCopy)) continue;
      // What a kill leaves of an unfinished redo file: the start of the new content.
      ++kept_at_start;
      const std::string copy = ReadFile(dir_ / name);
      EXPECT_TRUE(new_content.starts_with(copy)) << name << " holds " << Describe(copy);
    }
    ++done;
    if (HasFailure()) break;
  }
  const std::string summary =
      "[ in place ] " + std::to_string(done) + " SIGKILLs during in-place saves of a " +
      std::to_string(old_content.size()) + "-byte list: " + std::to_string(torn_at_kill) +
      " lists torn when killed, " + std::to_string(finished_at_start) +
      " saves finished by the next start, " + std::to_string(kept_at_start) +
      " unfinished redo files kept as conflict copies; " + std::to_string(ended_old) +
      " ended old, " + std::to_string(ended_new) + " ended new, " + std::to_string(ended_torn) +
      " ended torn";
  std::cout << summary << std::endl;
  RecordProperty("summary", summary);
}

}  // namespace
}  // namespace tvk::e2e
