// Another program holds the todo folder's save lock (every tvk takes it while it saves; the
// test takes it with flock as a stuck one would): a command shows its change at once and
// says that it waits to be saved, the keys go on answering, and the save is made when the
// lock is let go. q waits for it; Ctrl-C quits at once and says what was not saved.
// Terminal 140x24 (wide enough for the notices with the temporary path in them): main tasks
// from row 9, the status line on row 23.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/e2e/session.h"

namespace tvk::e2e {
namespace {

constexpr int kCols = 140;
constexpr int kRows = 24;
constexpr int kFirstMainRow = 9;
constexpr int kStatusRow = kRows - 1;
constexpr const char* kBefore = "alpha\nbravo\n";
// The program tries again a few times a second.
constexpr auto kSavedWithin = std::chrono::seconds(3);

class SaveWaits : public Session {
 protected:
  void TearDown() override {
    LetGo();
    Session::TearDown();
  }

  // Holds the folder's lock as another tvk does while it saves.
  void HoldLock() {
    lockFd_ = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(lockFd_, 0);
    ASSERT_EQ(::flock(lockFd_, LOCK_EX | LOCK_NB), 0);
  }
  void LetGo() {
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
  }

  // The tick shows, the notice says it waits, the file is as it was.
  void ExpectWaiting() {
    EXPECT_NE(Row(kStatusRow).find("todo.txt waits to be saved: "), std::string::npos)
        << Row(kStatusRow);
    EXPECT_NE(Row(kStatusRow).find("held by another program"), std::string::npos)
        << Row(kStatusRow);
    EXPECT_NE(Row(kFirstMainRow).find("✓"), std::string::npos) << term_->ScreenText();
    EXPECT_EQ(MainFile(), kBefore);
  }

  int lockFd_ = -1;
};

TEST_F(SaveWaits, TheChangeIsSavedOnceTheLockIsLetGo) {
  Start(kBefore, "", kCols, kRows);
  HoldLock();
  Keys("x");
  ExpectWaiting();
  // The keys answer while the save waits.
  Keys("j");
  EXPECT_EQ(SelectedRows(), std::vector<int>{kFirstMainRow + 1}) << term_->ScreenText();
  ExpectWaiting();

  LetGo();
  EXPECT_TRUE(term_->WaitFor([&] { return MainFile() == "x alpha\nbravo\n"; },
                             "the waiting change saved", kSavedWithin))
      << MainFile();
  ASSERT_TRUE(term_->WaitSettled());
  EXPECT_EQ(Row(kStatusRow).find("waits to be saved"), std::string::npos) << Row(kStatusRow);
  // The next command saves at once.
  Keys("x");
  EXPECT_EQ(MainFile(), "x alpha\nx bravo\n");
  ExpectQuitBy("q");
}

TEST_F(SaveWaits, QuitWaitsForTheSave) {
  Start(kBefore, "", kCols, kRows);
  HoldLock();
  Keys("x");
  ExpectWaiting();
  Keys("q");
  EXPECT_FALSE(term_->exited());
  EXPECT_NE(Row(kStatusRow).find("quits once the changes are saved"), std::string::npos)
      << Row(kStatusRow);
  EXPECT_EQ(MainFile(), kBefore);

  LetGo();
  ASSERT_TRUE(term_->WaitExit(kSavedWithin));
  EXPECT_TRUE(term_->ExitedWith(0)) << "wait status " << term_->waitStatus();
  EXPECT_FALSE(term_->altScreen());
  EXPECT_EQ(MainFile(), "x alpha\nbravo\n");
}

// The user gives up on the other program: the program ends with status 1 and says, once the
// screen is gone, which list's last changes were not saved.
TEST_F(SaveWaits, CtrlCQuitsAndSaysWhatWasNotSaved) {
  Start(kBefore, "", kCols, kRows);
  HoldLock();
  Keys("x");
  ExpectWaiting();
  Keys("q");
  EXPECT_NE(Row(kStatusRow).find("(Ctrl-C quits now)"), std::string::npos) << Row(kStatusRow);
  term_->SendKeys("<c-c>");
  ASSERT_TRUE(term_->WaitExit(std::chrono::seconds(10)));
  EXPECT_TRUE(term_->ExitedWith(1)) << "wait status " << term_->waitStatus();
  EXPECT_FALSE(term_->altScreen());
  EXPECT_NE(term_->output().find("tvk: not saved: the last changes of " +
                                 (dir_ / "todo.txt").string() +
                                 " (another program holds the lock)"),
            std::string::npos)
      << term_->output().substr(term_->output().size() > 400 ? term_->output().size() - 400 : 0);
  EXPECT_EQ(MainFile(), kBefore);
}

}  // namespace
}  // namespace tvk::e2e
