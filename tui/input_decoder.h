#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tui/event.h"

namespace tui {

// Turns the bytes a terminal sends into events. A pure class: bytes and the time they came
// in go in, events come out; nothing is read, nothing waits.
//
// Understood: UTF-8 characters; C0 keys (CR Enter, HT Tab, BS and DEL Backspace, NUL
// Ctrl-Space, 0x01-0x1A Ctrl and a lower-case letter, so LF is Ctrl-J; 0x1C-0x1F Ctrl and
// \ ] ^ _); ESC before a key is Alt; ESC ESC followed by anything other than "[" or "O" is
// two Escapes; CSI and SS3 cursor, editing and function keys with xterm modifier
// parameters (also as ESC ESC [ for Alt); keypad keys in application mode; SGR mouse
// reports (and the legacy X10 form); bracketed paste.
//
// Choices: a byte that does not belong to valid UTF-8, or a character cut short, gives one
// U+FFFD key for that character. A control sequence that is not understood is swallowed
// whole, never passed on as keys. A lone ESC (or one followed by only "[" or "O", which is
// then Alt-[ or Alt-O) is a key only once nothing more came for the escape timeout: that
// is what Expire and Deadline are for. Inside a paste there is no timeout. A paste longer
// than kMaxPaste bytes comes as several PasteEvents, so memory stays bounded.
class InputDecoder {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kEscapeTimeout{25};
  static constexpr size_t kMaxPaste = size_t(1) << 20;

  explicit InputDecoder(std::chrono::milliseconds escapeTimeout = kEscapeTimeout)
      : timeout_(escapeTimeout) {}

  // Decodes bytes that came in at `now`. A sequence whose deadline has passed by then is
  // completed first, so a late caller of Expire still gets ESC then j, not Alt-j.
  std::vector<Event> Feed(std::string_view bytes, Clock::time_point now);
  // Completes a pending ESC or incomplete sequence if its deadline has passed.
  std::vector<Event> Expire(Clock::time_point now);
  // When Expire will have something to complete; nothing when no bytes are pending (or a
  // paste is in progress).
  std::optional<Clock::time_point> Deadline() const;

 private:
  enum class State : uint8_t { Ground, Escape, EscapeEscape, Csi, Ss3, Utf8, X10Mouse, Paste };

  void Step(unsigned char b, std::vector<Event>& out);
  void GroundByte(unsigned char b, bool alt, std::vector<Event>& out);
  void SequenceByte(unsigned char b, std::vector<Event>& out);
  void FinishCsi(unsigned char final, std::vector<Event>& out);
  void FinishSs3(unsigned char final, std::vector<Event>& out);
  void FinishSgrMouse(std::string_view params, unsigned char final, std::vector<Event>& out);
  void FinishX10Mouse(std::vector<Event>& out);
  void PasteByte(unsigned char b, std::vector<Event>& out);
  void EmitKey(KeyEvent key, std::vector<Event>& out);
  void Reset();

  std::chrono::milliseconds timeout_;
  State state_ = State::Ground;
  bool alt_ = false;         // ESC ESC began the sequence, or ESC the character
  std::string seq_;          // parameter bytes, UTF-8 bytes or mouse bytes read so far
  bool seqTooLong_ = false;  // the parameters passed the limit: the sequence is junk
  size_t utf8Length_ = 0;    // the length the UTF-8 lead byte announced
  std::string paste_;
  Clock::time_point lastInput_{};
};

}  // namespace tui
