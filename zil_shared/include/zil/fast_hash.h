// zil's fast hash: one 64-bit word per key under a 64-bit seed, for the fast
// tables beside the SipHash tables of hashing.h.
//
// It hashes the same hash input as SipHash (the bytes zil_hash feeds, no
// kind, no length prefix), reads every word least significant byte first
// whatever the host's byte order, and its work depends on the input length
// only. The runtime crate `zil` computes the same words (zil/src/fast_hash.rs,
// which also explains the choices); the shared vectors in
// zil/tests/data/fast_hash_vectors.txt hold the two together.
//
// Definition, all arithmetic modulo 2^64; fold(x, y) is the low 64 bits of the
// 128-bit product x * y XOR its high 64 bits; le32(i) and le64(i) are the 4 and
// 8 input bytes from position i read least significant first:
//
//   1. s = seed ^ P0;  m = (seed ^ P1) * K.
//   2. The last words a, b of the n input bytes x:
//      n = 0:        a = b = 0;
//      1 <= n <= 3:  a = x[0] << 16 | x[n / 2] << 8 | x[n - 1], b = 0;
//      4 <= n <= 16: d = 4 * (n / 8); a = le32(0) << 32 | le32(n - 4),
//                    b = le32(d) << 32 | le32(n - 4 - d);
//      n > 16:       for each block i = 0 .. (n - 1) / 16 - 1 in order,
//                    s = fold(le64(16 i) ^ s, le64(16 i + 8) ^ m);
//                    then a = le64(n - 16), b = le64(n - 8).
//   3. h = fold(a ^ s, b ^ m).
//   4. result = fold(h ^ P2, n ^ P3).
//
// A table takes the bucket from the high 32 bits of the result
// (multiply-shift) and the slot from the low 32 bits, or from the whole word
// mixed with the bucket's pilot.
#ifndef ZIL_FAST_HASH_H
#define ZIL_FAST_HASH_H

#include <cstddef>
#include <cstdint>

#include "zil/hashing.h"

namespace zil {

namespace internal {

// The first fraction digits of pi, and 2^64 over the golden ratio made odd.
constexpr std::uint64_t kFastP0 = 0x243F6A8885A308D3ULL;
constexpr std::uint64_t kFastP1 = 0x13198A2E03707344ULL;
constexpr std::uint64_t kFastP2 = 0xA4093822299F31D0ULL;
constexpr std::uint64_t kFastP3 = 0x082EFA98EC4E6C89ULL;
constexpr std::uint64_t kFastK = 0x9E3779B97F4A7C15ULL;

// The full product of two 64-bit words, from four 32-bit products:
// portable C++17 with no compiler-specific 128-bit type.
ZIL_ALWAYS_INLINE constexpr U128 mul_wide_portable(std::uint64_t x, std::uint64_t y) {
  const std::uint64_t x0 = x & 0xFFFFFFFFULL, x1 = x >> 32;
  const std::uint64_t y0 = y & 0xFFFFFFFFULL, y1 = y >> 32;
  const std::uint64_t p00 = x0 * y0, p01 = x0 * y1, p10 = x1 * y0, p11 = x1 * y1;
  // At most 3 * (2^32 - 1): no carry is lost.
  const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFULL) + (p10 & 0xFFFFFFFFULL);
  return U128{(middle << 32) | (p00 & 0xFFFFFFFFULL),
              p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32)};
}

#if ZIL_WIDE_MUL == 1
// GCC and Clang spell the 128-bit type as an extension, which -Wpedantic
// reports unless it is marked as one.
__extension__ typedef unsigned __int128 NativeU128;
#endif

// The full product of two 64-bit words, with the compiler's 128-bit multiply
// where it has one (ZIL_WIDE_MUL, zil/hashing.h). The one use of compiler
// extensions in zil's shipped code, because a lookup under the fast hash is
// mostly these products: the portable form takes four multiplies and the
// carries where the native one takes one instruction, about 2 ns a key more
// over 1 000 text keys. Every form is the exact product, so a table and its
// lookups are the same bit for bit whichever a compiler takes; each native
// form is guarded by its compiler's own macro, and every other compiler, and
// MSVC while it evaluates a constant expression (_umul128 is not constexpr),
// takes the portable one.
ZIL_ALWAYS_INLINE constexpr U128 mul_wide(std::uint64_t x, std::uint64_t y) {
#if ZIL_WIDE_MUL == 1
  const NativeU128 p = static_cast<NativeU128>(x) * y;
  return U128{static_cast<std::uint64_t>(p), static_cast<std::uint64_t>(p >> 64)};
#elif ZIL_WIDE_MUL == 2
  if (__builtin_is_constant_evaluated()) return mul_wide_portable(x, y);
  std::uint64_t hi = 0;
  const std::uint64_t lo = _umul128(x, y, &hi);
  return U128{lo, hi};
#else
  return mul_wide_portable(x, y);
#endif
}

ZIL_ALWAYS_INLINE constexpr std::uint64_t fold(std::uint64_t x, std::uint64_t y) {
  const U128 p = mul_wide(x, y);
  return p.lo ^ p.hi;
}

struct FastWords {
  std::uint64_t a = 0, b = 0;
};

// Step 2 for an input of at most 16 bytes: overlapping reads that cover
// every byte, with no branch on the length between 4 and 16.
template <class Byte>
ZIL_ALWAYS_INLINE constexpr FastWords fast_short_words(const Byte* x, std::size_t n) {
  if (n >= 4) {
    const std::size_t d = 4 * (n / 8);
    return FastWords{load_le32(x) << 32 | load_le32(x + n - 4),
                     load_le32(x + d) << 32 | load_le32(x + n - 4 - d)};
  }
  if (n == 0) return FastWords{};
  return FastWords{byte_at(x, 0) << 16 | byte_at(x, n / 2) << 8 | byte_at(x, n - 1), 0};
}

// One 16-byte block folded into the chain word s.
template <class Byte>
ZIL_ALWAYS_INLINE constexpr std::uint64_t fast_block(std::uint64_t s, std::uint64_t m,
                                                     const Byte* x) {
  return fold(load_le64(x) ^ s, load_le64(x + 8) ^ m);
}

// Steps 3 and 4.
ZIL_ALWAYS_INLINE constexpr std::uint64_t fast_finish(std::uint64_t s, std::uint64_t m, FastWords w,
                                                      std::uint64_t n) {
  return fold(fold(w.a ^ s, w.b ^ m) ^ kFastP2, n ^ kFastP3);
}

constexpr std::uint64_t fast_seed_s(std::uint64_t seed) { return seed ^ kFastP0; }
constexpr std::uint64_t fast_seed_m(std::uint64_t seed) { return (seed ^ kFastP1) * kFastK; }

}  // namespace internal

// The fast hash of the `size` bytes at `data` under `seed`, in one pass and
// usable in constant expressions. `Byte` is char, signed char or unsigned
// char, as for hash_bytes.
template <class Byte>
ZIL_ALWAYS_INLINE constexpr std::uint64_t fast_hash_bytes(const Byte* data, std::size_t size,
                                                          std::uint64_t seed) {
  std::uint64_t s = internal::fast_seed_s(seed);
  const std::uint64_t m = internal::fast_seed_m(seed);
  if (size <= 16) return internal::fast_finish(s, m, internal::fast_short_words(data, size), size);
  const std::size_t blocks = (size - 1) / 16 * 16;
  for (std::size_t i = 0; i < blocks; i += 16) s = internal::fast_block(s, m, data + i);
  const internal::FastWords last{internal::load_le64(data + size - 16),
                                 internal::load_le64(data + size - 8)};
  return internal::fast_finish(s, m, last, size);
}

// The fast hash of an input of `size` bytes, 0 to 8, held least significant
// byte first in `bytes`: how integers, characters and booleans hash. The
// words are cut from the value itself (the same words fast_short_words reads),
// since bytes stored one by one and read back as words would stall the load.
ZIL_ALWAYS_INLINE constexpr std::uint64_t fast_hash_small(std::uint64_t bytes, unsigned size,
                                                          std::uint64_t seed) {
  const auto le32 = [bytes](unsigned i) { return (bytes >> (8 * i)) & 0xFFFFFFFFULL; };
  const auto byte = [bytes](unsigned i) { return (bytes >> (8 * i)) & 0xFFULL; };
  internal::FastWords w;
  if (size >= 4) {
    const unsigned d = 4 * (size / 8);
    w = internal::FastWords{le32(0) << 32 | le32(size - 4), le32(d) << 32 | le32(size - 4 - d)};
  } else if (size != 0) {
    w = internal::FastWords{byte(0) << 16 | byte(size / 2) << 8 | byte(size - 1), 0};
  }
  return internal::fast_finish(internal::fast_seed_s(seed), internal::fast_seed_m(seed), w, size);
}

// The fast hash of a 16-byte input, low word first: the words of step 2 are
// its four 32-bit quarters.
ZIL_ALWAYS_INLINE constexpr std::uint64_t fast_hash_u128(std::uint64_t lo, std::uint64_t hi,
                                                         std::uint64_t seed) {
  const internal::FastWords w{(lo << 32) | (hi >> 32), (hi << 32) | (lo >> 32)};
  return internal::fast_finish(internal::fast_seed_s(seed), internal::fast_seed_m(seed), w, 16);
}

// The fast hash as a streaming hasher with the write interface zil_hash
// feeds: all writes form one byte stream, and finish() is fast_hash_bytes of
// their concatenation however it was split. A block is folded only once a
// later byte shows it is not among the last 16; the last folded block is
// kept, since the last sixteen bytes may reach back into it.
class FastHasher : public LittleEndianWrites<FastHasher> {
 public:
  explicit FastHasher(std::uint64_t seed)
      : s_(internal::fast_seed_s(seed)), m_(internal::fast_seed_m(seed)) {}

  void write(const std::uint8_t* data, std::size_t size) {
    length_ += size;
    while (size != 0) {
      if (pending_ == 16) {
        // A byte follows, so the pending block is not the last one.
        s_ = internal::fast_block(s_, m_, buffer_ + 16);
        for (std::size_t i = 0; i < 16; ++i) buffer_[i] = buffer_[16 + i];
        pending_ = 0;
      }
      const std::size_t take = size < 16 - pending_ ? size : 16 - pending_;
      for (std::size_t i = 0; i < take; ++i) buffer_[16 + pending_ + i] = data[i];
      pending_ += take;
      data += take;
      size -= take;
    }
  }

  std::uint64_t finish() const {
    if (length_ <= 16) {
      return internal::fast_finish(s_, m_, internal::fast_short_words(buffer_ + 16, pending_),
                                   length_);
    }
    // The last sixteen bytes end the pending ones.
    const std::uint8_t* last = buffer_ + pending_;
    return internal::fast_finish(
        s_, m_, internal::FastWords{internal::load_le64(last), internal::load_le64(last + 8)},
        length_);
  }

 private:
  std::uint64_t s_, m_;
  std::uint8_t buffer_[32] = {};  // the last folded block, then the pending bytes
  std::size_t pending_ = 0;       // pending bytes, 0 to 16
  std::uint64_t length_ = 0;      // all bytes written so far
};

// The fast hash of any value with a zil_hash (hashing.h) under `seed`.
template <class T>
std::uint64_t fast_hash(const T& value, std::uint64_t seed) {
  FastHasher hasher(seed);
  zil_hash(value, hasher);
  return hasher.finish();
}

}  // namespace zil

#endif  // ZIL_FAST_HASH_H
