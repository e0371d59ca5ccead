/*
 * Picks private mode changes out of terminal output, one byte at a time. Feed keeps its state and
 * the collected parameters between calls, so a split sequence is still recognised; a final h or l
 * passes them to Apply, which fills the map IsSet reads.
 */
#include "support/private_modes.h"

namespace tvk::test {

void PrivateModes::Feed(std::string_view bytes) {
  for (char c : bytes) {
    switch (state_) {
      case State::Ground:
        if (c == '\x1b') state_ = State::Escape;
        break;
      case State::Escape:
        state_ = c == '[' ? State::Csi : c == '\x1b' ? State::Escape : State::Ground;
        break;
      case State::Csi:
        if (c == '?') {
          params_.clear();
          state_ = State::PrivateCsi;
        } else {
          state_ = c == '\x1b' ? State::Escape : State::Ground;
        }
        break;
      case State::PrivateCsi:
        if ((c >= '0' && c <= '9') || c == ';') {
          params_ += c;
        } else {
          if (c == 'h' || c == 'l') Apply(c == 'h');
          state_ = c == '\x1b' ? State::Escape : State::Ground;
        }
        break;
    }
  }
}

bool PrivateModes::IsSet(int mode) const {
  auto it = modes_.find(mode);
  return it != modes_.end() && it->second;
}

void PrivateModes::Apply(bool set) {
  size_t start = 0;
  while (start <= params_.size()) {
    size_t end = params_.find(';', start);
    if (end == std::string::npos) end = params_.size();
    // "1000;1006" changes both modes. Empty parameters are skipped, and the limit of eight digits
    // keeps std::stoi within int.
    if (end > start && end - start < 9) modes_[std::stoi(params_.substr(start, end - start))] = set;
    start = end + 1;
  }
}

}  // namespace tvk::test
