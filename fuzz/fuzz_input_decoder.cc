// The terminal input decoder under fuzzing. The input is a script of steps; each step is
// one byte and then its bytes: the low five bits give how many bytes to feed (0 means
// "call Expire" instead), the high three bits how far the clock moves first (from nothing
// to a second, with the values around the escape timeout). So the fuzzer chooses both
// where reads are cut and when they come in.
//
// Every event must be sane (a key that exists, a character that is a Unicode scalar value
// and not a control character, mouse cells from 0, pastes within their bound, no event
// kinds the decoder does not make), every key must print and parse back to itself, the
// deadline must lie ahead after every call, and the number of events is bounded by the
// bytes and calls. Besides, the same bytes fed at one instant give the same events whether
// they come in the script's pieces or all at once.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz/fuzz_bytes.h"
#include "fuzz/fuzz_check.h"
#include "tui/event.h"
#include "tui/input_decoder.h"
#include "tui/key_names.h"

namespace tvk_fuzz {
namespace {

using namespace std::chrono_literals;
using tui::Event;
using tui::InputDecoder;
using Clock = InputDecoder::Clock;

constexpr std::chrono::milliseconds kClockSteps[8] = {0ms, 1ms, 10ms, 24ms, 25ms, 26ms, 100ms, 1s};
constexpr std::string_view kPasteEnd = "\x1b[201~";
const Clock::time_point kStart = Clock::time_point() + 1h;

struct Step {
  std::chrono::milliseconds wait;
  bool expire;  // call Expire rather than Feed
  std::string_view bytes;
};

std::vector<Step> ReadScript(FuzzBytes input) {
  std::vector<Step> steps;
  while (!input.empty()) {
    const uint8_t op = input.TakeByte();
    const size_t count = op & 0x1F;
    steps.push_back(Step{kClockSteps[op >> 5], count == 0, input.Take(count)});
  }
  return steps;
}

std::string Show(const std::vector<Event>& events) {
  std::ostringstream out;
  for (const Event& event : events) out << tui::ToString(event) << ' ';
  return out.str();
}

bool IsScalarValue(char32_t ch) {
  return ch <= 0x10FFFF && !(ch >= 0xD800 && ch <= 0xDFFF);
}

bool ValidMods(tui::Mod mods) {
  return uint8_t(mods) <= uint8_t(tui::Mod::Shift | tui::Mod::Ctrl | tui::Mod::Alt);
}

// Empty when the event is one the decoder may give; otherwise what is wrong with it.
std::string EventFault(const Event& event) {
  if (const auto* key = std::get_if<tui::KeyEvent>(&event)) {
    if (uint8_t(key->key) > uint8_t(tui::Key::F12)) return "no such key";
    if (!ValidMods(key->mods)) return "no such modifier";
    if (key->key != tui::Key::Rune) return key->ch == 0 ? "" : "a character on a named key";
    if (!IsScalarValue(key->ch)) return "not a Unicode scalar value";
    // Control bytes arrive as named keys or as Ctrl and a letter, never as characters.
    if (key->ch < 0x20 || key->ch == 0x7F) return "a control character as a character";
    const std::vector<tui::KeyEvent> parsed = tui::ParseKeys(tui::ToString(*key));
    if (parsed.size() != 1 || parsed[0] != *key) return "does not parse back from its name";
    return "";
  }
  if (const auto* mouse = std::get_if<tui::MouseEvent>(&event)) {
    using tui::MouseAction;
    using tui::MouseButton;
    if (mouse->x < 0 || mouse->y < 0) return "a cell before the screen";
    if (!ValidMods(mouse->mods)) return "no such modifier";
    const bool wheel_button =
        mouse->button == MouseButton::WheelUp || mouse->button == MouseButton::WheelDown;
    switch (mouse->action) {
      case MouseAction::Press:
      case MouseAction::Release:
      case MouseAction::Move:
        return wheel_button ? "a wheel button that is not a wheel action" : "";
      case MouseAction::Wheel:
        return wheel_button ? "" : "a wheel action without a wheel button";
      case MouseAction::Click:
      case MouseAction::DoubleClick:
        return "clicks are made by the application, not decoded";
    }
    return "no such mouse action";
  }
  if (const auto* paste = std::get_if<tui::PasteEvent>(&event)) {
    if (paste->text.size() > InputDecoder::kMaxPaste) return "a paste piece over the bound";
    if (paste->text.find(kPasteEnd) != std::string::npos) return "a paste holding its end marker";
    return "";
  }
  return "an event kind the decoder does not make";
}

class CheckedDecoder {
 public:
  explicit CheckedDecoder(const std::vector<Step>& steps) : steps_(steps) {}

  std::vector<Event> Feed(std::string_view bytes, Clock::time_point now) {
    bytes_ += bytes.size();
    return Checked(decoder_.Feed(bytes, now), now);
  }
  std::vector<Event> Expire(Clock::time_point now) { return Checked(decoder_.Expire(now), now); }

 private:
  std::vector<Event> Checked(std::vector<Event> events, Clock::time_point now) {
    ++calls_;
    for (const Event& event : events) {
      if (const std::string fault = EventFault(event); !fault.empty()) {
        Fail("event " + tui::ToString(event) + ": " + fault + Context());
      }
    }
    // At most two events per byte (ESC ESC then a byte gives Escape and a key) and two per
    // call (a pending ESC ESC completed).
    events_ += events.size();
    if (events_ > 2 * bytes_ + 2 * calls_) Fail("more events than the bytes can make" + Context());
    if (const auto deadline = decoder_.Deadline(); deadline && *deadline <= now) {
      Fail("the deadline has passed already after a call" + Context());
    }
    return events;
  }

  std::string Context() const {
    std::string out = "; script:";
    for (const Step& step : steps_) {
      out += " +" + std::to_string(step.wait.count()) + "ms " +
             (step.expire ? "expire" : "feed " + ShowBytes(step.bytes));
    }
    return out;
  }

  const std::vector<Step>& steps_;
  InputDecoder decoder_;
  size_t bytes_ = 0;
  size_t calls_ = 0;
  size_t events_ = 0;
};

// Runs the script with its clock: no crash, sane events, and nothing left pending after a
// final wait.
void RunTimed(const std::vector<Step>& steps) {
  CheckedDecoder decoder(steps);
  Clock::time_point now = kStart;
  for (const Step& step : steps) {
    now += step.wait;
    if (step.expire) {
      decoder.Expire(now);
    } else {
      decoder.Feed(step.bytes, now);
    }
  }
  decoder.Expire(now + 1h);
}

// Feeds all bytes at one instant, in the script's pieces and then all at once: where the
// reads are cut must not matter.
void CompareCuts(const std::vector<Step>& steps) {
  std::string whole;
  CheckedDecoder pieces(steps);
  std::vector<Event> from_pieces;
  for (const Step& step : steps) {
    if (step.expire) continue;
    whole.append(step.bytes);
    for (Event& event : pieces.Feed(step.bytes, kStart)) from_pieces.push_back(std::move(event));
  }
  for (Event& event : pieces.Expire(kStart + 1h)) from_pieces.push_back(std::move(event));

  CheckedDecoder at_once(steps);
  std::vector<Event> from_whole = at_once.Feed(whole, kStart);
  for (Event& event : at_once.Expire(kStart + 1h)) from_whole.push_back(std::move(event));
  if (from_pieces != from_whole) {
    Fail("cut into the script's pieces: " + Show(from_pieces) +
         "; all at once: " + Show(from_whole));
  }
}

}  // namespace
}  // namespace tvk_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<tvk_fuzz::Step> steps = tvk_fuzz::ReadScript(tvk_fuzz::FuzzBytes(data, size));
  tvk_fuzz::RunTimed(steps);
  tvk_fuzz::CompareCuts(steps);
  return 0;
}
