#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tvk::test {

// Follows the DEC private modes (ESC [ ? n h sets, ESC [ ? n l resets) a program writes to
// its terminal, such as 1000/1002/1006 for mouse reporting and 2004 for bracketed paste,
// which the terminal emulator itself does not report. Output may arrive in any pieces.
class PrivateModes {
 public:
  void Feed(std::string_view bytes);
  // The last state the program gave the mode; false when it never set it.
  bool IsSet(int mode) const;

 private:
  enum class State { Ground, Escape, Csi, PrivateCsi };
  State state_ = State::Ground;
  std::string params_;
  std::map<int, bool> modes_;

  void Apply(bool set);
};

}  // namespace tvk::test
