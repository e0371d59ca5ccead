// A main list large enough to be read by several threads at once and saved in many pieces.
// What the program writes and what it reads back must agree byte for byte and hash for
// hash: otherwise its own save would look like another program's change, or another
// program's change would pass unseen and be written over.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/e2e/session.h"

namespace tvk::e2e {
namespace {

// Terminal 80x24, no day list: the status line is on the last row.
constexpr int kStatusRow = 23;

// About 2 MB of tasks without markers, so that a changed line is written back as it read.
std::string ManyTasks() {
  std::string list;
  for (int i = 0; list.size() < (size_t(2) << 20); ++i) {
    list += "task " + std::to_string(i) + " with a few words to make the line longer\n";
  }
  return list;
}

class LargeList : public Session {
 protected:
  fs::path MainPath() const { return dir_ / "todo.txt"; }

  bool AnyConflictCopy() const {
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename().string().starts_with("todo.txt.conflict-")) return true;
    }
    return false;
  }

  // Long enough for the program's look at the files, once a second, to have come twice.
  static void WaitForTwoLooks() { std::this_thread::sleep_for(std::chrono::milliseconds(2500)); }
};

TEST_F(LargeList, ItsOwnSaveIsNotTakenForAChangeAndAnAppendIsKept) {
  const std::string before = ManyTasks();
  Start(before, "");
  Keys("x");
  ASSERT_EQ(MainFile(), "x " + before);

  // The same bytes with a new modification time: read again and found to be the same.
  ASSERT_EQ(::utimensat(AT_FDCWD, MainPath().c_str(), nullptr, 0), 0);
  WaitForTwoLooks();
  ASSERT_TRUE(term_->WaitSettled());
  EXPECT_EQ(Row(kStatusRow).find("another program"), std::string::npos) << Row(kStatusRow);
  EXPECT_FALSE(AnyConflictCopy());

  // Another program appends a task: it is merged in, and the next save keeps it.
  {
    const int fd = ::open(MainPath().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "zulu appended\n", 14), 14);
    ::close(fd);
  }
  EXPECT_TRUE(term_->WaitFor(
      [&] {
        return Row(kStatusRow).find("changed by another program: 1 task added") != std::string::npos;
      },
      "the appended version read in", std::chrono::seconds(5)));
  ASSERT_TRUE(term_->WaitSettled());
  Keys("x");
  EXPECT_EQ(MainFile(), before + "zulu appended\n");
  EXPECT_FALSE(AnyConflictCopy());
  ExpectQuitBy("q");
}

}  // namespace
}  // namespace tvk::e2e
