// A key pressed while a large list is being read again, or before the screen that shows it
// was drawn, was chosen on the old screen: it acts on the task the user chose, never on the
// task that now stands in the selected row, and it is never dropped. Another program adds a
// task at the top of a 100,000-task list while "task number 1" is selected, and D is pressed
// at the moment the program starts reading the new version (seen through inotify), or at a
// moment around it. Whatever the timing, the chosen task is removed, no other, and the
// other program's task is kept.
//
// TVK_RACE_ROUNDS sets the number of runs (scripts/faults runs 100).
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/session.h"

namespace tvk::e2e {
namespace {

constexpr int kTasks = 100000;

int Rounds() {
  const char* rounds = std::getenv("TVK_RACE_ROUNDS");
  return rounds != nullptr ? std::atoi(rounds) : 10;
}

std::string NumberedTasks() {
  std::string list;
  for (int i = 0; i < kTasks; ++i) list += "task number " + std::to_string(i) + "\n";
  return list;
}

// Watches the todo directory for the program opening todo.txt: the start of a read.
class OpenWatch {
 public:
  explicit OpenWatch(const fs::path& dir) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0) inotify_add_watch(fd_, dir.c_str(), IN_OPEN);
  }
  ~OpenWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }

  // Waits until todo.txt is opened, at most `limit`.
  bool WaitForOpen(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    alignas(inotify_event) char buffer[4096];
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && std::string(event->name) == "todo.txt") return true;
        at += ssize_t(sizeof(inotify_event) + event->len);
      }
    }
    return false;
  }

 private:
  int fd_ = -1;
};

using ReloadRace = Session;

TEST_F(ReloadRace, AKeyTypedOnTheOldScreenRemovesTheChosenTaskAndNoOther) {
  const std::string before = NumberedTasks();
  std::mt19937 random(20261217);
  for (int round = 0; round < Rounds(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    term_.reset();
    fs::remove_all(dir_ / "exec");
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove(entry.path());
    Start(before, "");
    Keys("j");
    ASSERT_NE(Row(10).find("task number 1"), std::string::npos) << term_->ScreenText();

    OpenWatch watch(dir_);
    ASSERT_TRUE(watch.ok());
    const fs::path fresh = dir_ / "todo.txt.other-program";
    WriteFile(fresh, "added on top\n" + before);
    ASSERT_EQ(std::rename(fresh.c_str(), (dir_ / "todo.txt").c_str()), 0);
    // Most rounds press D as the read starts; some a little before or after it.
    const int mode = round % 3;
    if (mode == 0) {
      ASSERT_TRUE(watch.WaitForOpen(std::chrono::seconds(5)));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(random() % 1300));
    }
    term_->Send("D");
    ASSERT_TRUE(term_->WaitSettled());
    // Let the program look at the files again, so that whatever it saw last is on screen.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    ASSERT_TRUE(term_->WaitSettled());

    // Every task but the chosen one is still there.
    const std::string after = MainFile();
    std::vector<bool> present(kTasks, false);
    size_t others = 0;
    for (size_t at = 0; at < after.size();) {
      const size_t end = after.find('\n', at);
      const std::string line = after.substr(at, end - at);
      at = end + 1;
      if (line.starts_with("task number ")) {
        present[size_t(std::stoi(line.substr(12)))] = true;
      } else if (line != "added on top") {
        ++others;
      }
    }
    EXPECT_EQ(others, 0u);
    for (int i = 0; i < kTasks; ++i) {
      if (i != 1 && !present[size_t(i)]) ADD_FAILURE() << "task number " << i << " was removed";
    }
    EXPECT_FALSE(present[1]) << "the chosen task is still there: the key did not run";
    EXPECT_TRUE(after.starts_with("added on top\n")) << "the other program's task is lost";
    for (const auto& entry : fs::directory_iterator(dir_)) {
      EXPECT_FALSE(entry.path().filename().string().starts_with("todo.txt.conflict-"));
    }
    ExpectQuitBy("q");
  }
}

}  // namespace
}  // namespace tvk::e2e
