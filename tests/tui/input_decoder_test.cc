/*
 * Feeds terminal bytes to an InputDecoder and compares the events that come out. The tables of
 * cases go through Decode and are run whole, cut in two at each position and byte by byte, so a
 * case also proves that the decoder keeps its state between reads. The timing tests call Feed,
 * Deadline and Expire themselves with invented instants, so nothing sleeps or reads a clock.
 * Expected keys are written as key names and parsed by ParseKeys, so a change to that notation
 * shows up here as well.
 */
#include "tui/input_decoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tui/key_names.h"

namespace tui {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Clock = InputDecoder::Clock;

// A fixed instant rather than the current time, so deadlines can be compared exactly.
const Clock::time_point kT0 = Clock::time_point() + 1h;
const Event kEsc = KeyEvent{Key::Escape};

// Wraps each parsed key in the Event variant, the type that Feed and Expire return.
std::vector<Event> Keys(std::string_view names) {
  std::vector<Event> out;
  for (const KeyEvent& k : ParseKeys(names)) out.emplace_back(k);
  return out;
}

// Takes coordinates counted from 0, as the events carry them, while the terminal's reports count
// from 1.
Event Mouse(MouseAction action, MouseButton button, int x, int y, Mod mods = Mod::None) {
  return MouseEvent{action, button, x, y, mods};
}

std::vector<Event> Concat(std::vector<Event> a, const std::vector<Event>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Feeds the pieces at one instant, then lets any pending ESC time out.
std::vector<Event> Decode(const std::vector<std::string_view>& pieces) {
  // A new decoder for each call, so an unfinished sequence can't leak from one case or cut into
  // the next.
  InputDecoder d;
  std::vector<Event> out;
  // All pieces share one instant, so no timeout can fall between them and only the cutting is
  // tested.
  for (std::string_view p : pieces) out = Concat(out, d.Feed(p, kT0));
  // Without this a trailing ESC would stay pending: the lone "\x1b" becomes an Escape key only
  // here.
  return Concat(out, d.Expire(kT0 + 1s));
}

struct DecodeCase {
  const char* name;
  // A std::string, because one case holds a zero byte, at which a plain C string would end.
  std::string bytes;
  std::vector<Event> want;
};

// Found by GoogleTest through the argument's namespace; it prints the case's name in place of a
// dump of raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
  *os << c.name;
}

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, Whole) {
  EXPECT_THAT(Decode({GetParam().bytes}), ElementsAreArray(GetParam().want));
}

// However the terminal's bytes are cut into reads, the events are the same.
TEST_P(DecodeTest, SplitAnywhere) {
  // The views point into the parameter, which outlives the test body, so nothing is copied.
  std::string_view bytes = GetParam().bytes;
  // Starts at 1 and stops before the size so that both pieces hold at least one byte; a one-byte
  // case skips the loop.
  for (size_t cut = 1; cut < bytes.size(); ++cut) {
    EXPECT_THAT(Decode({bytes.substr(0, cut), bytes.substr(cut)}),
                ElementsAreArray(GetParam().want))
        << "cut at " << cut;
  }
  std::vector<std::string_view> single;
  for (size_t i = 0; i < bytes.size(); ++i) single.push_back(bytes.substr(i, 1));
  EXPECT_THAT(Decode(single), ElementsAreArray(GetParam().want)) << "byte by byte";
}

// In "1;5A" the second number is 1 plus a bit mask: 5 - 1 = 4 is Ctrl, 2 - 1 = 1 Shift, 3 - 1 = 2
// Alt, and 6 - 1 = 5 Ctrl with Shift. ControlKeys passes its length of 11 to keep the zero byte. A
// new ESC or a control character drops an unfinished sequence and is then read on its own, while
// an unknown but complete sequence yields nothing. The four bytes ED A0 80 80 give two replacement
// characters, not four. Some literals are split because a hex escape would swallow a following a
// or b.
INSTANTIATE_TEST_SUITE_P(
    Keys, DecodeTest,
    ::testing::Values(
        DecodeCase{"Ascii", "aZ~ ", Keys("aZ~<space>")}, DecodeCase{"Utf8", "é中👍", Keys("é中👍")},
        DecodeCase{
            "ControlKeys", std::string("\r\t\x7f\x08\x00\x01\x1a\n\x1c\x1d\x1f", 11),
            Keys("<ret><tab><backspace><backspace><c-space><c-a><c-z><c-j><c-\\><c-]><c-_>")},
        DecodeCase{"AltKeys", "\x1bj\x1bJ\x1b\r\x1b\x7f\x1b\x01\x1b\xc3\xa9",
                   Keys("<a-j><a-J><a-ret><a-backspace><c-a-a><a-é>")},
        DecodeCase{"LoneEscape", "\x1b", {kEsc}},
        DecodeCase{"EscapeEscape", "\x1b\x1b", {kEsc, kEsc}},
        DecodeCase{"EscapeThenAltKey", "\x1b\x1bj", Keys("<esc><a-j>")},
        DecodeCase{"AltBracket", "\x1b[", Keys("<a-[>")},
        DecodeCase{"AltO", "\x1bO", Keys("<a-O>")},
        DecodeCase{"EscapeThenAltBracket", "\x1b\x1b[", Keys("<esc><a-[>")},
        DecodeCase{"Arrows", "\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA\x1bOD",
                   Keys("<up><down><right><left><up><left>")},
        DecodeCase{"ModifiedArrows", "\x1b[1;5A\x1b[1;2B\x1b[1;3C\x1b[1;6D\x1b[1;9A\x1bO5A",
                   Keys("<c-up><s-down><a-right><c-s-left><a-up><c-up>")},
        DecodeCase{"AltArrowAsEscapeEscape", "\x1b\x1b[A\x1b\x1bOB", Keys("<a-up><a-down>")},
        DecodeCase{"HomeEndForms", "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~\x1b[1;5H",
                   Keys("<home><end><home><end><home><end><home><end><c-home>")},
        DecodeCase{"EditingKeys", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[3;5~\x1b[5;2~",
                   Keys("<ins><del><pgup><pgdn><c-del><s-pgup>")},
        DecodeCase{"F1ToF4", "\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[1;2P\x1b[1;5S\x1b[11~\x1b[14~",
                   Keys("<f1><f2><f3><f4><s-f1><c-f4><f1><f4>")},
        DecodeCase{"F5ToF12",
                   "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~\x1b[15;5~",
                   Keys("<f5><f6><f7><f8><f9><f10><f11><f12><c-f5>")},
        DecodeCase{"Backtab", "\x1b[Z", Keys("<s-tab>")},
        DecodeCase{"Keypad", "\x1bOM\x1bOp\x1bOy\x1bOk\x1bOm", Keys("<ret>09+-")},
        DecodeCase{"UnknownSequencesSwallowed",
                   "\x1b[?1;2c"
                   "a"
                   "\x1b[I"
                   "\x1b[O"
                   "\x1b[99~"
                   "\x1b[1;5X"
                   "\x1b[ q"
                   "\x1b[>0;1u"
                   "\x1b[201~"
                   "\x1bOz"
                   "b",
                   Keys("ab")},
        DecodeCase{"EscapeCutsSequence", "\x1b[1;\x1b[A", Keys("<up>")},
        DecodeCase{"ControlCutsSequence", "\x1b[1\rx", Keys("<ret>x")},
        DecodeCase{"OverlongParameters", "\x1b[" + std::string(100, '1') + "Ab", Keys("b")},
        DecodeCase{"InvalidUtf8",
                   "\xff"
                   "a\xc3"
                   "b\xed\xa0\x80\x80",
                   Keys("<u+FFFD>a<u+FFFD>b<u+FFFD><u+FFFD>")},
        DecodeCase{"CutUtf8AtEnd", "a\xe4\xb8", Keys("a<u+FFFD>")}),
    [](const auto& info) { return info.param.name; });

// The first number of a report is a sum: the button in the low bits, 4 for Shift, 8 for Alt, 16
// for Ctrl, 32 for motion and 64 for the wheel. So 84 = 64 + 16 + 4 is wheel up with Shift and
// Ctrl, and 35 = 32 + 3 is motion with no button. A final M is a press and m a release. The X10
// form sends each value as one byte plus 32: in #%" the button is 35 - 32 = 3, a release that
// names no button, and the position 5;2 becomes 4, 1.
INSTANTIATE_TEST_SUITE_P(
    Mouse, DecodeTest,
    ::testing::Values(DecodeCase{"PressRelease",
                                 "\x1b[<0;5;3M\x1b[<0;5;3m",
                                 {Mouse(MouseAction::Press, MouseButton::Left, 4, 2),
                                  Mouse(MouseAction::Release, MouseButton::Left, 4, 2)}},
                      DecodeCase{"Buttons",
                                 "\x1b[<1;1;1M\x1b[<2;120;40M",
                                 {Mouse(MouseAction::Press, MouseButton::Middle, 0, 0),
                                  Mouse(MouseAction::Press, MouseButton::Right, 119, 39)}},
                      DecodeCase{"Motion",
                                 "\x1b[<32;7;8M\x1b[<35;7;9M",
                                 {Mouse(MouseAction::Move, MouseButton::Left, 6, 7),
                                  Mouse(MouseAction::Move, MouseButton::None, 6, 8)}},
                      DecodeCase{"Wheel",
                                 "\x1b[<64;2;2M\x1b[<65;2;3M",
                                 {Mouse(MouseAction::Wheel, MouseButton::WheelUp, 1, 1),
                                  Mouse(MouseAction::Wheel, MouseButton::WheelDown, 1, 2)}},
                      DecodeCase{"Modifiers",
                                 "\x1b[<4;1;1M\x1b[<8;1;1M\x1b[<16;1;1M\x1b[<84;1;1M",
                                 {Mouse(MouseAction::Press, MouseButton::Left, 0, 0, Mod::Shift),
                                  Mouse(MouseAction::Press, MouseButton::Left, 0, 0, Mod::Alt),
                                  Mouse(MouseAction::Press, MouseButton::Left, 0, 0, Mod::Ctrl),
                                  Mouse(MouseAction::Wheel, MouseButton::WheelUp, 0, 0,
                                        Mod::Shift | Mod::Ctrl)}},
                      DecodeCase{"JunkReportsSwallowed",
                                 "\x1b[<66;1;1M\x1b[<0;1M\x1b[<0;1;1;1M\x1b[<128;1;1M\x1b[<64;1;1m"
                                 "x",
                                 Keys("x")},
                      DecodeCase{"ZeroCoordinatesClamp",
                                 "\x1b[<0;0;0M",
                                 {Mouse(MouseAction::Press, MouseButton::Left, 0, 0)}},
                      DecodeCase{"X10",
                                 "\x1b[M !!\x1b[M#%\"\x1b[Ma!!",
                                 {Mouse(MouseAction::Press, MouseButton::Left, 0, 0),
                                  Mouse(MouseAction::Release, MouseButton::None, 4, 1),
                                  Mouse(MouseAction::Wheel, MouseButton::WheelDown, 0, 0)}}),
    [](const auto& info) { return info.param.name; });

// Between the two markers bytes are neither decoded nor replaced: an arrow sequence, a tab and an
// invalid byte all stay text. Only the complete end marker closes the paste, so "\x1b[201x" is
// kept although it begins like one. An empty paste still gives an event.
INSTANTIATE_TEST_SUITE_P(
    Paste, DecodeTest,
    ::testing::Values(
        DecodeCase{"Text", "\x1b[200~hello\r\nworld\x1b[201~", {PasteEvent{"hello\r\nworld"}}},
        DecodeCase{"Empty", "\x1b[200~\x1b[201~", {PasteEvent{""}}},
        DecodeCase{"SequencesInsideAreText", "\x1b[200~a\x1b[Ab\x1b\x1b[201x\x1b[201~x",
                   Concat({PasteEvent{"a\x1b[Ab\x1b\x1b[201x"}}, Keys("x"))},
        DecodeCase{"RawBytesKept", "\x1b[200~\xff\t\x1b[201~", {PasteEvent{"\xff\t"}}},
        DecodeCase{"KeysAround",
                   "a\x1b[200~b\x1b[201~c",
                   {KeyEvent{Key::Rune, 'a'}, PasteEvent{"b"}, KeyEvent{Key::Rune, 'c'}}}),
    [](const auto& info) { return info.param.name; });

TEST(InputDecoderTimingTest, LoneEscapeWaitsForQuiet) {
  InputDecoder d;
  EXPECT_EQ(d.Deadline(), std::nullopt);
  // Nothing comes out yet, since the ESC may be the start of a sequence or of an Alt key.
  EXPECT_THAT(d.Feed("\x1b", kT0), IsEmpty());
  EXPECT_EQ(d.Deadline(), kT0 + InputDecoder::kEscapeTimeout);
  // One millisecond early the ESC is still pending; at the deadline itself it counts as expired.
  EXPECT_THAT(d.Expire(kT0 + InputDecoder::kEscapeTimeout - 1ms), IsEmpty());
  EXPECT_THAT(d.Expire(kT0 + InputDecoder::kEscapeTimeout), ElementsAre(kEsc));
  EXPECT_EQ(d.Deadline(), std::nullopt);
  // The key was given out once and must not come again.
  EXPECT_THAT(d.Expire(kT0 + 1h), IsEmpty());
}

TEST(InputDecoderTimingTest, KeySoonAfterEscapeIsAlt) {
  InputDecoder d;
  d.Feed("\x1b", kT0);
  // Holds only while the default timeout is longer than these 10 ms.
  EXPECT_THAT(d.Feed("j", kT0 + 10ms), ElementsAreArray(Keys("<a-j>")));
}

TEST(InputDecoderTimingTest, LateKeyAfterEscapeIsTwoKeys) {
  // The caller never called Expire: Feed completes the old ESC first.
  InputDecoder d;
  d.Feed("\x1b", kT0);
  // Holds only while the default timeout is at most 100 ms; a longer one would turn this into an
  // Alt key.
  EXPECT_THAT(d.Feed("j", kT0 + 100ms), ElementsAreArray(Keys("<esc>j")));
}

TEST(InputDecoderTimingTest, DeadlineCountsFromLastByte) {
  InputDecoder d(100ms);
  d.Feed("\x1b", kT0);
  d.Feed("[1;", kT0 + 90ms);
  // The second piece came at 90 ms and restarts the wait: 90 + 100 = 190.
  EXPECT_EQ(d.Deadline(), kT0 + 190ms);
  // At 180 ms the wait counted from the first byte would be over, and the sequence would have been
  // lost.
  EXPECT_THAT(d.Feed("5A", kT0 + 180ms), ElementsAreArray(Keys("<c-up>")));
}

TEST(InputDecoderTimingTest, CutSequenceIsDroppedNotLeaked) {
  InputDecoder d;
  d.Feed("\x1b[1;5", kT0);
  // An unfinished sequence with parameters gives no event at all, unlike a bare "\x1b[", which
  // becomes an Alt key in the table above.
  EXPECT_THAT(d.Expire(kT0 + 1s), IsEmpty());
  // The late final byte is an ordinary letter, because the sequence it belonged to has been
  // forgotten.
  EXPECT_THAT(d.Feed("A", kT0 + 2s), ElementsAreArray(Keys("A")));
}

TEST(InputDecoderTimingTest, PasteHasNoTimeout) {
  InputDecoder d;
  // The last four bytes may be the start of the end marker, so they are held back and not yet
  // counted as text.
  EXPECT_THAT(d.Feed("\x1b[200~abc\x1b[20", kT0), IsEmpty());
  // No deadline inside a paste, even with half a marker pending; a slow terminal must not cut the
  // text short.
  EXPECT_EQ(d.Deadline(), std::nullopt);
  EXPECT_THAT(d.Expire(kT0 + 1h), IsEmpty());
  // These two bytes complete the marker, and the pasted text comes out without any part of it.
  EXPECT_THAT(d.Feed("1~", kT0 + 2h), ElementsAre(Event(PasteEvent{"abc"})));
}

TEST(InputDecoderTest, LongPasteComesInBoundedPieces) {
  // Three-byte characters, so a piece boundary would split one if it were careless.
  std::string text;
  while (text.size() < 2 * InputDecoder::kMaxPaste + 100) text += "中";
  InputDecoder d;
  std::vector<Event> events = d.Feed("\x1b[200~" + text + "\x1b[201~", kT0);
  // The text is a little over twice kMaxPaste, so it takes two pieces near the limit and a short
  // third one.
  ASSERT_EQ(events.size(), 3u);
  std::string joined;
  for (const Event& ev : events) {
    const auto* paste = std::get_if<PasteEvent>(&ev);
    // Stops the test here, since the lines below follow the pointer.
    ASSERT_NE(paste, nullptr);
    EXPECT_LE(paste->text.size(), InputDecoder::kMaxPaste);
    // Every character has three bytes, so a length divisible by 3 means the piece ends between
    // characters.
    EXPECT_EQ(paste->text.size() % 3, 0u) << "a character was split";
    joined += paste->text;
  }
  // Joined in order, the pieces must give back the whole text, with nothing lost or doubled where
  // it was cut.
  EXPECT_EQ(joined, text);
}

}  // namespace
}  // namespace tui
