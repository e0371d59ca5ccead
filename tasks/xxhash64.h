#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tasks {

// xxHash64 with seed 0 over bytes handed over piece by piece: any cutting of the same bytes
// gives the same value, the published one.
class XxHash64 {
 public:
  XxHash64();
  void Add(std::string_view piece);
  uint64_t Finish() const;
  // The number of bytes added so far.
  uint64_t size() const { return totalBytes_; }

 private:
  // The content goes through four lanes, 8 bytes each, 32 bytes at a time; the last bytes
  // that do not fill a stripe wait in `pending_`.
  static constexpr size_t kStripeBytes = 32;

  void AddStripe(const unsigned char* stripe);

  uint64_t lanes_[4];
  unsigned char pending_[kStripeBytes];
  size_t pendingBytes_ = 0;
  uint64_t totalBytes_ = 0;
};

}  // namespace tasks
