#include "tui/input_decoder.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>

namespace tui {
namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr char32_t kReplacement = 0xFFFD;
constexpr std::string_view kPasteEnd = "\x1b[201~";
// Longer parameter strings are not keys or mouse reports of any terminal we know.
constexpr size_t kMaxParams = 32;

KeyEvent Rune(char32_t ch, Mod mods = Mod::None) {
  return KeyEvent{Key::Rune, ch, mods};
}

// xterm's modifier parameter: 1 + a bit set of Shift 1, Alt 2, Ctrl 4, Meta 8 (Meta as Alt).
Mod ModsFromParam(int param) {
  if (param < 2) return Mod::None;
  int bits = param - 1;
  Mod m = Mod::None;
  if (bits & 1) m = m | Mod::Shift;
  if (bits & (2 | 8)) m = m | Mod::Alt;
  if (bits & 4) m = m | Mod::Ctrl;
  return m;
}

// The numbers of a parameter string "1;5" (an empty field is 0; ":" sub-parameters are
// dropped). Nothing when it holds anything else.
std::optional<std::vector<int>> ParseParams(std::string_view p) {
  std::vector<int> out{0};
  bool sub = false;
  for (char c : p) {
    if (c == ';') {
      out.push_back(0);
      sub = false;
    } else if (c == ':') {
      sub = true;
    } else if (c >= '0' && c <= '9') {
      if (!sub) out.back() = std::min(out.back() * 10 + (c - '0'), 1'000'000);
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// Keys whose CSI/SS3 final byte names them: A-D arrows, H/F Home/End, P-S F1-F4.
std::optional<Key> KeyForFinal(unsigned char final) {
  switch (final) {
    case 'A':
      return Key::Up;
    case 'B':
      return Key::Down;
    case 'C':
      return Key::Right;
    case 'D':
      return Key::Left;
    case 'H':
      return Key::Home;
    case 'F':
      return Key::End;
    case 'P':
      return Key::F1;
    case 'Q':
      return Key::F2;
    case 'R':
      return Key::F3;
    case 'S':
      return Key::F4;
    default:
      return std::nullopt;
  }
}

// Keys of the form CSI n ~ (vt220 and xterm; 11-14 are rxvt's F1-F4).
std::optional<Key> KeyForTilde(int n) {
  switch (n) {
    case 1:
    case 7:
      return Key::Home;
    case 2:
      return Key::Insert;
    case 3:
      return Key::Delete;
    case 4:
    case 8:
      return Key::End;
    case 5:
      return Key::PageUp;
    case 6:
      return Key::PageDown;
    case 11:
      return Key::F1;
    case 12:
      return Key::F2;
    case 13:
      return Key::F3;
    case 14:
      return Key::F4;
    case 15:
      return Key::F5;
    case 17:
      return Key::F6;
    case 18:
      return Key::F7;
    case 19:
      return Key::F8;
    case 20:
      return Key::F9;
    case 21:
      return Key::F10;
    case 23:
      return Key::F11;
    case 24:
      return Key::F12;
    default:
      return std::nullopt;
  }
}

// The numeric keypad in application mode sends SS3 and a letter for its characters.
std::optional<KeyEvent> KeypadKey(unsigned char final) {
  if (final == 'M') return KeyEvent{Key::Enter};
  if (final >= 'p' && final <= 'y') return Rune(char32_t('0' + (final - 'p')));
  constexpr std::string_view kFinals = "jklmnoX";
  constexpr std::string_view kChars = "*+,-./=";
  size_t i = kFinals.find(char(final));
  if (i != std::string_view::npos) return Rune(char32_t(kChars[i]));
  return std::nullopt;
}

MouseButton ButtonFromBits(int bits) {
  switch (bits & 3) {
    case 0:
      return MouseButton::Left;
    case 1:
      return MouseButton::Middle;
    case 2:
      return MouseButton::Right;
    default:
      return MouseButton::None;
  }
}

Mod MouseMods(int b) {
  Mod m = Mod::None;
  if (b & 4) m = m | Mod::Shift;
  if (b & 8) m = m | Mod::Alt;
  if (b & 16) m = m | Mod::Ctrl;
  return m;
}

}  // namespace

std::optional<InputDecoder::Clock::time_point> InputDecoder::Deadline() const {
  if (state_ == State::Ground || state_ == State::Paste) return std::nullopt;
  return lastInput_ + timeout_;
}

std::vector<Event> InputDecoder::Feed(std::string_view bytes, Clock::time_point now) {
  std::vector<Event> out = Expire(now);
  for (char c : bytes) Step(static_cast<unsigned char>(c), out);
  if (!bytes.empty()) lastInput_ = now;
  return out;
}

std::vector<Event> InputDecoder::Expire(Clock::time_point now) {
  std::vector<Event> out;
  std::optional<Clock::time_point> deadline = Deadline();
  if (!deadline || now < *deadline) return out;
  switch (state_) {
    case State::Escape:
      out.emplace_back(KeyEvent{Key::Escape});
      break;
    case State::EscapeEscape:
      out.emplace_back(KeyEvent{Key::Escape});
      out.emplace_back(KeyEvent{Key::Escape});
      break;
    case State::Csi:
    case State::Ss3:
      // ESC [ or ESC O and then silence: the user typed Alt-[ or Alt-O. Anything longer
      // was a sequence cut short, which is dropped.
      if (seq_.empty() && !seqTooLong_) {
        if (alt_) out.emplace_back(KeyEvent{Key::Escape});
        out.emplace_back(Rune(state_ == State::Csi ? U'[' : U'O', Mod::Alt));
      }
      break;
    case State::Utf8:
      EmitKey(Rune(kReplacement), out);
      break;
    case State::X10Mouse:
    case State::Ground:
    case State::Paste:
      break;
  }
  Reset();
  return out;
}

void InputDecoder::Reset() {
  state_ = State::Ground;
  alt_ = false;
  seq_.clear();
  seqTooLong_ = false;
  utf8Length_ = 0;
}

void InputDecoder::EmitKey(KeyEvent key, std::vector<Event>& out) {
  if (alt_) key.mods = key.mods | Mod::Alt;
  out.emplace_back(key);
}

void InputDecoder::Step(unsigned char b, std::vector<Event>& out) {
  switch (state_) {
    case State::Ground:
      GroundByte(b, false, out);
      return;
    case State::Escape:
      if (b == kEsc) {
        state_ = State::EscapeEscape;
      } else if (b == '[' || b == 'O') {
        state_ = b == '[' ? State::Csi : State::Ss3;
      } else {
        state_ = State::Ground;
        GroundByte(b, true, out);
      }
      return;
    case State::EscapeEscape:
      if (b == '[' || b == 'O') {
        state_ = b == '[' ? State::Csi : State::Ss3;
        alt_ = true;
      } else {
        // The first ESC was a key of its own; the second starts over with this byte.
        out.emplace_back(KeyEvent{Key::Escape});
        state_ = State::Escape;
        Step(b, out);
      }
      return;
    case State::Csi:
    case State::Ss3:
      SequenceByte(b, out);
      return;
    case State::Utf8:
      if (b >= 0x80 && b <= 0xBF) {
        seq_.push_back(char(b));
        if (seq_.size() < utf8Length_) return;
        utf8proc_int32_t cp = -1;
        utf8proc_ssize_t n =
            utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(seq_.data()),
                             utf8proc_ssize_t(seq_.size()), &cp);
        EmitKey(Rune(n == utf8proc_ssize_t(seq_.size()) ? char32_t(cp) : kReplacement), out);
        Reset();
      } else {
        // Cut short: the character is lost, the byte that cut it is read anew.
        EmitKey(Rune(kReplacement), out);
        Reset();
        Step(b, out);
      }
      return;
    case State::X10Mouse:
      seq_.push_back(char(b));
      if (seq_.size() == 3) {
        FinishX10Mouse(out);
        Reset();
      }
      return;
    case State::Paste:
      PasteByte(b, out);
      return;
  }
}

void InputDecoder::GroundByte(unsigned char b, bool alt, std::vector<Event>& out) {
  alt_ = alt;
  if (b == kEsc) {
    state_ = State::Escape;
    return;
  }
  if (b >= 0x80) {
    size_t length = b >= 0xC2 && b <= 0xDF   ? 2
                    : b >= 0xE0 && b <= 0xEF ? 3
                    : b >= 0xF0 && b <= 0xF4 ? 4
                                             : 0;
    if (length == 0) {
      EmitKey(Rune(kReplacement), out);
      alt_ = false;
      return;
    }
    seq_.assign(1, char(b));
    utf8Length_ = length;
    state_ = State::Utf8;
    return;
  }
  KeyEvent key;
  switch (b) {
    case 0x0D:
      key = KeyEvent{Key::Enter};
      break;
    case 0x09:
      key = KeyEvent{Key::Tab};
      break;
    case 0x08:
    case 0x7F:
      key = KeyEvent{Key::Backspace};
      break;
    case 0x00:
      key = Rune(U' ', Mod::Ctrl);
      break;
    default:
      if (b <= 0x1A) {
        key = Rune(char32_t('a' + b - 1), Mod::Ctrl);
      } else if (b < 0x20) {
        key = Rune(char32_t(b + 0x40), Mod::Ctrl);  // Ctrl-\ ] ^ _
      } else {
        key = Rune(char32_t(b));
      }
  }
  EmitKey(key, out);
  alt_ = false;
}

void InputDecoder::SequenceByte(unsigned char b, std::vector<Event>& out) {
  if (b >= 0x20 && b <= 0x3F) {  // parameter and intermediate bytes
    if (seq_.size() < kMaxParams) {
      seq_.push_back(char(b));
    } else {
      seqTooLong_ = true;
    }
    return;
  }
  if (b >= 0x40 && b <= 0x7E) {
    bool csi = state_ == State::Csi;
    if (seqTooLong_) {
      Reset();
    } else if (csi) {
      FinishCsi(b, out);
    } else {
      FinishSs3(b, out);
    }
    return;
  }
  // Not part of any sequence: what was read so far is dropped, the byte is read anew (an ESC
  // starts a new sequence).
  Reset();
  Step(b, out);
}

void InputDecoder::FinishCsi(unsigned char final, std::vector<Event>& out) {
  std::string params = std::move(seq_);
  bool alt = alt_;
  Reset();
  if (!params.empty() && params[0] == '<' && (final == 'M' || final == 'm')) {
    FinishSgrMouse(std::string_view(params).substr(1), final, out);
    return;
  }
  if (params.empty() && final == 'M') {  // X10 mouse: three raw bytes follow
    state_ = State::X10Mouse;
    return;
  }
  std::optional<std::vector<int>> p = ParseParams(params);
  if (!p) return;  // private markers (?, >, =, <) and intermediates: not keys
  Mod mods = p->size() >= 2 ? ModsFromParam((*p)[1]) : Mod::None;
  if (alt) mods = mods | Mod::Alt;
  if (final == '~') {
    if ((*p)[0] == 200) {
      state_ = State::Paste;
      paste_.clear();
      return;
    }
    if (std::optional<Key> key = KeyForTilde((*p)[0])) out.emplace_back(KeyEvent{*key, 0, mods});
    return;
  }
  if (final == 'Z') {
    out.emplace_back(KeyEvent{Key::Backtab, 0, Mod(uint8_t(mods) & ~uint8_t(Mod::Shift))});
    return;
  }
  if (std::optional<Key> key = KeyForFinal(final)) out.emplace_back(KeyEvent{*key, 0, mods});
}

void InputDecoder::FinishSs3(unsigned char final, std::vector<Event>& out) {
  std::string params = std::move(seq_);
  bool alt = alt_;
  Reset();
  std::optional<std::vector<int>> p = ParseParams(params);
  if (!p) return;
  // Some terminals put the modifier parameter alone after SS3: ESC O 5 A.
  Mod mods = ModsFromParam(p->back());
  if (alt) mods = mods | Mod::Alt;
  if (std::optional<Key> key = KeyForFinal(final)) {
    out.emplace_back(KeyEvent{*key, 0, mods});
    return;
  }
  if (std::optional<KeyEvent> key = KeypadKey(final)) {
    key->mods = mods;
    out.emplace_back(*key);
  }
}

void InputDecoder::FinishSgrMouse(std::string_view params, unsigned char final,
                                  std::vector<Event>& out) {
  std::optional<std::vector<int>> p = ParseParams(params);
  if (!p || p->size() != 3) return;
  int b = (*p)[0];
  MouseEvent ev;
  ev.x = std::max(0, (*p)[1] - 1);
  ev.y = std::max(0, (*p)[2] - 1);
  ev.mods = MouseMods(b);
  if (b & 128) return;  // buttons 8 to 11
  if (b & 64) {
    // Wheel up and down; 66 and 67 are the horizontal wheel, which nothing uses.
    if (final != 'M' || (b & 3) > 1) return;
    ev.action = MouseAction::Wheel;
    ev.button = (b & 3) == 0 ? MouseButton::WheelUp : MouseButton::WheelDown;
  } else if (b & 32) {
    ev.action = MouseAction::Move;
    ev.button = ButtonFromBits(b);
  } else {
    ev.action = final == 'M' ? MouseAction::Press : MouseAction::Release;
    ev.button = ButtonFromBits(b);
  }
  out.emplace_back(ev);
}

void InputDecoder::FinishX10Mouse(std::vector<Event>& out) {
  // Each byte is 32 plus the value; the coordinates count from 1.
  int b = static_cast<unsigned char>(seq_[0]) - 32;
  MouseEvent ev;
  ev.x = std::max(0, static_cast<unsigned char>(seq_[1]) - 33);
  ev.y = std::max(0, static_cast<unsigned char>(seq_[2]) - 33);
  if (b < 0 || (b & 128)) return;
  ev.mods = MouseMods(b);
  if (b & 64) {
    if ((b & 3) > 1) return;
    ev.action = MouseAction::Wheel;
    ev.button = (b & 3) == 0 ? MouseButton::WheelUp : MouseButton::WheelDown;
  } else if (b & 32) {
    ev.action = MouseAction::Move;
    ev.button = ButtonFromBits(b);
  } else if ((b & 3) == 3) {
    // This form does not say which button went up.
    ev.action = MouseAction::Release;
    ev.button = MouseButton::None;
  } else {
    ev.action = MouseAction::Press;
    ev.button = ButtonFromBits(b);
  }
  out.emplace_back(ev);
}

void InputDecoder::PasteByte(unsigned char b, std::vector<Event>& out) {
  paste_.push_back(char(b));
  if (paste_.ends_with(kPasteEnd)) {
    paste_.resize(paste_.size() - kPasteEnd.size());
    out.emplace_back(PasteEvent{std::move(paste_)});
    paste_.clear();
    state_ = State::Ground;
    return;
  }
  // A very long paste is handed on in pieces. The tail that might be the start of the end
  // marker stays, and no UTF-8 character is split.
  if (paste_.size() >= kMaxPaste + kPasteEnd.size()) {
    size_t cut = kMaxPaste;
    for (int back = 0;
         back < 3 && cut > 0 && (static_cast<unsigned char>(paste_[cut]) & 0xC0) == 0x80; ++back) {
      --cut;
    }
    out.emplace_back(PasteEvent{paste_.substr(0, cut)});
    paste_.erase(0, cut);
  }
}

}  // namespace tui
