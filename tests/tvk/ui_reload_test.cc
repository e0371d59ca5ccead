// Another program's version taken in by the screen: only once the keyboard has been quiet
// for a moment, so that a burst of keys acts on the screen the user saw; the selection stays
// on its task; and no key is dropped. Time passes on the program's own clocks.
#include <chrono>
#include <cstdio>
#include <string>

#include "tests/tvk/ui_fixture.h"

namespace tvk::testing {
namespace {

using namespace std::chrono_literals;

class ReloadTest : public UiFixture {
 protected:
};

TEST_F(ReloadTest, KeysTypedInABurstActOnTheScreenTheUserSaw) {
  Start("one\ntwo\nthree\nfour\nfive\nsix\n", "");
  Keys("g");
  Pass(2s);  // the last look is long past: the next tick looks at the files
  Outside("zero\none\ntwo\nthree\nfour\nfive\nsix\n");
  // The keys come 80 ms apart and a tick between each two: the keyboard is not quiet, and
  // nothing is taken.
  for (const char* key : {"j", "j", "j"}) {
    Keys(key);
    Pass(40ms);
    Tick();
    Pass(40ms);
    EXPECT_EQ(RowOf("zero"), -1) << key;
  }
  Keys("D");
  // The fourth task went, and the other program's task is in: the save merged it.
  EXPECT_EQ(MainFile(), "zero\none\ntwo\nthree\nfive\nsix\n");
  EXPECT_NE(RowOf("zero"), -1);
  EXPECT_EQ(RowOf("four"), -1);
}

TEST_F(ReloadTest, AQuietKeyboardLetsTheLookTakeTheVersionAndTheSelectionStays) {
  Start("one\ntwo\nthree\n", "");
  Keys("jj");
  ASSERT_EQ(MainRow(), 2);
  Outside("zero\n(A) one\ntwo\nthree\n");
  Pass(200ms);
  Tick();
  EXPECT_EQ(RowOf("zero"), -1) << "taken while the keyboard was busy";
  Pass(1s);
  Tick();
  EXPECT_NE(RowOf("zero"), -1);
  // Still on "three", now a row further down.
  EXPECT_EQ(MainRow(), 3);
  Keys("x");
  EXPECT_EQ(MainFile(), "zero\n(A) one\ntwo\nx three\n");
}

TEST_F(ReloadTest, TheOpenPromptHoldsTheVersionBackAndTheEditMergesIt) {
  Start("one\ntwo\n", "");
  Keys("j");
  Keys("n");
  Outside("zero\none\ntwo\n");
  Pass(2s);
  Tick();
  EXPECT_EQ(RowOf("zero"), -1);
  // Every key typed into the prompt goes to the prompt.
  Type("Dentist");
  Keys("<ret>");
  EXPECT_EQ(MainFile(), "zero\none\ntwo\nDentist\n");
  EXPECT_NE(RowOf("zero"), -1);
}

}  // namespace
}  // namespace tvk::testing
