#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tvk_fuzz {

// Reads a fuzzer's input from the front as small numbers and slices of bytes. Past the end
// every number reads as 0 and every slice as empty, so each input is a valid script and the
// fuzzer's mutations stay meaningful.
class FuzzBytes {
 public:
  FuzzBytes(const uint8_t* data, size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

  bool empty() const { return rest_.empty(); }

  uint8_t TakeByte() {
    if (rest_.empty()) return 0;
    const auto byte = static_cast<uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return byte;
  }

  // Up to `count` bytes, fewer at the end of the input.
  std::string_view Take(size_t count) {
    const std::string_view slice = rest_.substr(0, count);
    rest_.remove_prefix(slice.size());
    return slice;
  }

  std::string_view TakeRest() { return Take(rest_.size()); }

 private:
  std::string_view rest_;
};

}  // namespace tvk_fuzz
