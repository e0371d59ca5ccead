// Lists that are not regular files, with the real program: a FIFO or a device in a list's
// place at start-up stops it at once with a message that says which file and what it is;
// a FIFO renamed over the list while it runs is told on the status line, while the program
// keeps answering keys (refusing changes) and quits on q.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "tests/e2e/session.h"

namespace tvk::e2e {
namespace {

constexpr int kFirstMainRow = 9;
constexpr int kStatusRow = 23;
constexpr auto kWithin = std::chrono::seconds(5);

struct StartCase {
  const char* name;
  bool main;  // which list is not a regular file
  std::function<void(const std::string& path)> plant;
  const char* what;
};

void PrintTo(const StartCase& c, std::ostream* out) {
  *out << c.name;
}

class NotARegularFileAtStart : public Session, public ::testing::WithParamInterface<StartCase> {};

TEST_P(NotARegularFileAtStart, StopsWithTheFileAndWhatItIs) {
  const StartCase& c = GetParam();
  fs::create_directories(dir_ / "exec");
  auto day = tovik::getDayPath(dir_.string(), std::chrono::system_clock::now());
  ASSERT_TRUE(day.ok());
  const std::string mainPath = (dir_ / "todo.txt").string();
  WriteFile(mainPath, "alpha\n");
  WriteFile(*day, "alpha\n");
  const std::string path = c.main ? mainPath : *day;
  fs::remove(path);
  c.plant(path);

  Launch({TVK_BINARY, dir_.string()}, 200, 24);
  ASSERT_TRUE(term_->WaitExit(kWithin));
  EXPECT_TRUE(term_->ExitedWith(1)) << "wait status " << term_->waitStatus();
  const std::string message = std::string("tvk: ") + (c.main ? "reading main list: " : "") + path +
                              " is " + c.what + ", not a regular file";
  EXPECT_NE(term_->output().find(message), std::string::npos) << term_->output();
  EXPECT_FALSE(term_->altScreen());
  // Nothing was written in the other list's place or beside them.
  EXPECT_EQ(ReadFile(c.main ? *day : mainPath), "alpha\n");
}

void MakeFifo(const std::string& path) {
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, NotARegularFileAtStart,
    ::testing::Values(
        StartCase{"MainListFifo", true, MakeFifo, "a FIFO"},
        StartCase{"DayListFifo", false, MakeFifo, "a FIFO"},
        StartCase{"MainListLinkToDevNull", true,
                  [](const std::string& p) { ASSERT_EQ(::symlink("/dev/null", p.c_str()), 0); },
                  "a character device"},
        StartCase{"MainListLinkToDevUrandom", true,
                  [](const std::string& p) { ASSERT_EQ(::symlink("/dev/urandom", p.c_str()), 0); },
                  "a character device"},
        StartCase{"DayListLinkToDevZero", false,
                  [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); },
                  "a character device"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Session, AFifoRenamedOverTheListIsToldAndTheProgramGoesOn) {
  // Wide enough for the whole refusal with the temporary directory's path in it.
  Start("alpha\nbravo\n", "", 200, 24);
  const std::string fifo = (dir_ / "pipe").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(std::rename(fifo.c_str(), (dir_ / "todo.txt").c_str()), 0);
  const std::string told = "todo.txt is a FIFO, not a regular file";
  EXPECT_TRUE(term_->WaitForText(told, kWithin)) << term_->ScreenText();
  ASSERT_TRUE(term_->WaitSettled());
  EXPECT_NE(Row(kStatusRow).find("not reloaded: "), std::string::npos) << Row(kStatusRow);

  // Keys still work; a change is refused and taken back rather than written into the pipe.
  Keys("jx");
  const std::string refused = Row(kStatusRow);
  EXPECT_NE(refused.find("not saved: mend it first: "), std::string::npos) << refused;
  EXPECT_NE(refused.find(told + "; nothing changed"), std::string::npos) << refused;
  EXPECT_EQ(Row(kFirstMainRow + 1).find("✓"), std::string::npos) << term_->ScreenText();
  EXPECT_NE(Row(kFirstMainRow + 1).find("bravo"), std::string::npos) << term_->ScreenText();
  struct stat info {};
  ASSERT_EQ(::lstat((dir_ / "todo.txt").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  ExpectQuitBy("q");
}

}  // namespace
}  // namespace tvk::e2e
