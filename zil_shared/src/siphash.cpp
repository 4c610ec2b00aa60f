#include "zil/hashing.h"

namespace zil {
namespace {

using internal::load_le64;
using State = internal::SipState;

}  // namespace

SipHasher13::SipHasher13(std::uint64_t k0, std::uint64_t k1) {
  const State s = State::keyed(k0, k1);
  v0_ = s.v0;
  v1_ = s.v1;
  v2_ = s.v2;
  v3_ = s.v3;
}

void SipHasher13::write(const std::uint8_t* data, std::size_t size) {
  length_ += size;
  State s{v0_, v1_, v2_, v3_};
  std::size_t i = 0;
  // Top up a partial word left by an earlier write.
  while (tail_size_ != 0 && i < size) {
    tail_ |= static_cast<std::uint64_t>(data[i++]) << (8 * tail_size_);
    if (++tail_size_ == 8) {
      s.compress(tail_);
      tail_ = 0;
      tail_size_ = 0;
    }
  }
  for (; i + 8 <= size; i += 8) s.compress(load_le64(data + i));
  for (; i < size; ++i) tail_ |= static_cast<std::uint64_t>(data[i]) << (8 * tail_size_++);
  v0_ = s.v0;
  v1_ = s.v1;
  v2_ = s.v2;
  v3_ = s.v3;
}

Digest128 SipHasher13::finish() const {
  State s{v0_, v1_, v2_, v3_};
  // The last word carries the remaining bytes and the length modulo 256 in its top byte.
  s.compress(tail_ | (length_ << 56));
  s.v2 ^= 0xEE;
  Digest128 d;
  d.h1 = s.finalize_word();
  s.v1 ^= 0xDD;
  d.h2 = s.finalize_word();
  return d;
}

}  // namespace zil
