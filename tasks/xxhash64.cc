/*
 * Computes a 64-bit hash incrementally. Add first tops up a partial stripe left by an earlier
 * call, then feeds whole 32-byte stripes to four independent lanes and keeps the remainder for the
 * next call. Finish folds the lanes, the byte count and that remainder together and scrambles the
 * result. It changes no member, so it may be called midway and more bytes added afterwards.
 */
#include "tasks/xxhash64.h"

#include <algorithm>
#include <cstring>

namespace tasks {
namespace {

// The constants and steps of xxHash64.
constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr uint64_t kPrime5 = 0x27D4EB2F165667C5ull;

constexpr uint64_t RotateLeft(uint64_t x, int bits) {
  // Needs `bits` from 1 to 63: at 0 the right shift would be by 64, which is undefined.
  return (x << bits) | (x >> (64 - bits));
}

uint64_t Read64(const unsigned char* p) {
  // memcpy reads from any address, while a cast pointer would need an alignment that a piece cut
  // anywhere does not have.
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

uint32_t Read32(const unsigned char* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

constexpr uint64_t Round(uint64_t lane, uint64_t input) {
  return RotateLeft(lane + input * kPrime2, 31) * kPrime1;
}

constexpr uint64_t MergeLane(uint64_t hash, uint64_t lane) {
  return (hash ^ Round(0, lane)) * kPrime1 + kPrime4;
}

}  // namespace

XxHash64::XxHash64() : lanes_{kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1} {}

void XxHash64::AddStripe(const unsigned char* stripe) {
  for (int lane = 0; lane < 4; ++lane)
    lanes_[lane] = Round(lanes_[lane], Read64(stripe + 8 * lane));
}

void XxHash64::Add(std::string_view piece) {
  const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
  size_t left = piece.size();
  totalBytes_ += left;
  if (pendingBytes_ > 0) {
    // With 20 bytes pending and a piece of 30, 12 complete the stripe and the other 18 end up in
    // pending_ again.
    const size_t taken = std::min(kStripeBytes - pendingBytes_, left);
    std::memcpy(pending_ + pendingBytes_, p, taken);
    pendingBytes_ += taken;
    p += taken;
    left -= taken;
    if (pendingBytes_ < kStripeBytes) return;
    AddStripe(pending_);
    pendingBytes_ = 0;
  }
  // The lanes live in locals through the loop: the bytes are read through a char pointer,
  // which may alias the members, so working on lanes_ directly would store and reload them
  // at every stripe.
  uint64_t a = lanes_[0], b = lanes_[1], c = lanes_[2], d = lanes_[3];
  for (; left >= kStripeBytes; p += kStripeBytes, left -= kStripeBytes) {
    a = Round(a, Read64(p));
    b = Round(b, Read64(p + 8));
    c = Round(c, Read64(p + 16));
    d = Round(d, Read64(p + 24));
  }
  lanes_[0] = a;
  lanes_[1] = b;
  lanes_[2] = c;
  lanes_[3] = d;
  if (left > 0) std::memcpy(pending_, p, left);
  pendingBytes_ = left;
}

uint64_t XxHash64::Finish() const {
  uint64_t hash = kPrime5;
  // Below 32 bytes no stripe has reached the lanes, so the hash starts from kPrime5 alone.
  if (totalBytes_ >= kStripeBytes) {
    hash = RotateLeft(lanes_[0], 1) + RotateLeft(lanes_[1], 7) + RotateLeft(lanes_[2], 12) +
           RotateLeft(lanes_[3], 18);
    for (uint64_t lane : lanes_) hash = MergeLane(hash, lane);
  }
  hash += totalBytes_;
  const unsigned char* p = pending_;
  size_t left = pendingBytes_;
  // At most 31 bytes remain here: 15, for instance, go as one group of 8, one of 4 and three
  // single bytes.
  for (; left >= 8; p += 8, left -= 8) {
    hash = RotateLeft(hash ^ Round(0, Read64(p)), 27) * kPrime1 + kPrime4;
  }
  if (left >= 4) {
    hash = RotateLeft(hash ^ (uint64_t(Read32(p)) * kPrime1), 23) * kPrime2 + kPrime3;
    p += 4;
    left -= 4;
  }
  for (; left > 0; ++p, --left) hash = RotateLeft(hash ^ (*p * kPrime5), 11) * kPrime1;
  hash ^= hash >> 33;
  hash *= kPrime2;
  hash ^= hash >> 29;
  hash *= kPrime3;
  hash ^= hash >> 32;
  return hash;
}

}  // namespace tasks
