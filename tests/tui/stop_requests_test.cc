#include "tui/stop_requests.h"

#include <gtest/gtest.h>

#include <string>

namespace tui {
namespace {

// What happens, in order: z a SIGTSTP, c a SIGCONT, q the input thread woken by a stop,
// t the loop at a Ctrl-Z. The answers of q and t, in order, 1 for true.
struct StopCase {
  const char* what;
  std::string steps;
  std::string answers;
};

std::string Answers(const std::string& steps) {
  StopRequests stops;
  std::string answers;
  for (char step : steps) {
    if (step == 'z') stops.Stop();
    if (step == 'c') stops.Continue();
    if (step == 'q') answers += stops.Queue() ? '1' : '0';
    if (step == 't') answers += stops.Take() ? '1' : '0';
  }
  return answers;
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(StopRequests, StopsOnceForWhatIsStillAsked) {
  const StopCase cases[] = {
      {"one stop", "zqt", "11"},
      {"a keyboard Ctrl-Z, no signal", "t", "1"},
      {"a keyboard Ctrl-Z after a stop that a continue undid", "zct", "1"},
      {"stops in a burst queue one Ctrl-Z", "zqzqzqt", "1001"},
      {"the stop answered is not asked again", "zqtq", "110"},
      {"a continue before the loop gets there", "zqct", "10"},
      {"a storm of pairs that ended in a continue asks nothing", Repeat("zc", 200) + "q", "0"},
      {"a storm of pairs, the loop keeping up", Repeat("zqtc", 200) + "q", Repeat("11", 200) + "0"},
      {"a storm of pairs and a last stop", Repeat("zc", 200) + "zqtq", "110"},
      {"a storm queued once, the loop late", Repeat("zqc", 200) + "t",
       "1" + std::string(199, '0') + "0"},
      {"stopped, then continued by fg", "zqtcq", "110"},
      {"asked again while its Ctrl-Z waits", "zqczqt", "101"},
      {"a second stop after the first was answered", "zqtzqt", "1111"},
  };
  for (const StopCase& c : cases) EXPECT_EQ(Answers(c.steps), c.answers) << c.what;
}

}  // namespace
}  // namespace tui
