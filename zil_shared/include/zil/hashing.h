// zil key hashing: the three 32-bit hash words of a key under a 64-bit hash key.
//
// A key feeds its hash input (its payload bytes, no kind tag, no length prefix)
// to a SipHash-1-3 hasher with 128-bit output keyed with (0, hash key). The
// first output word h1 gives `select` (high half) and `scale` (low half); the
// second, h2, gives `offset` (low half). The runtime crate `zil` repeats this
// computation bit for bit for every probe key, so nothing here may change.
#ifndef ZIL_HASHING_H
#define ZIL_HASHING_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Configuration and compiler detection for zil's headers, in one place.
//
// ZIL_ALWAYS_INLINE: inlined into every lookup whatever the compiler's
// judgement of its size. Out of line, a lookup neither learns a fixed-width
// key's length nor keeps the hash state in registers. clang -O2 left a
// lookup's find, its hash, the hash's finish and the key comparison out of
// line, and took 1.5 to 1.7 times as long over 1 000 text keys.
#if defined(__GNUC__) || defined(__clang__)
#define ZIL_ALWAYS_INLINE [[gnu::always_inline]] inline
#elif defined(_MSC_VER)
#define ZIL_ALWAYS_INLINE __forceinline
#else
#define ZIL_ALWAYS_INLINE inline
#endif

// ZIL_HAS_EXCEPTIONS: 1 when the build has C++ exceptions, 0 under
// -fno-exceptions (GCC, clang) or without /EHsc (MSVC). Without them, what
// would throw (`at` on a missing key, say) calls std::abort instead. Define
// it before including a zil header to choose.
#ifndef ZIL_HAS_EXCEPTIONS
#if defined(__cpp_exceptions) || defined(_CPPUNWIND)
#define ZIL_HAS_EXCEPTIONS 1
#else
#define ZIL_HAS_EXCEPTIONS 0
#endif
#endif

// ZIL_WIDE_MUL: how the fast hash (zil/fast_hash.h) takes the 128-bit
// product of two 64-bit words. 1: the compiler's unsigned __int128 (GCC and
// Clang on 64-bit targets); 2: MSVC's _umul128 on x64, outside constant
// evaluation; 0: the portable form of four 32-bit products, which every
// compiler takes and which the others fall back to. Defining
// ZIL_PORTABLE_MUL before including a zil header chooses 0; the tests build
// once that way, to check the same vectors against it.
#if defined(ZIL_PORTABLE_MUL)
#define ZIL_WIDE_MUL 0
#elif defined(__SIZEOF_INT128__)
#define ZIL_WIDE_MUL 1
#elif defined(_MSC_VER) && defined(_M_X64) && _MSC_VER >= 1925
#define ZIL_WIDE_MUL 2
#include <intrin.h>
#else
#define ZIL_WIDE_MUL 0
#endif

namespace zil {

// Unsigned 128-bit integer as two 64-bit halves; portable stand-in for the
// compiler-specific 128-bit types.
struct U128 {
  std::uint64_t lo = 0;
  std::uint64_t hi = 0;

  friend constexpr bool operator==(const U128& a, const U128& b) {
    return a.lo == b.lo && a.hi == b.hi;
  }
  friend constexpr bool operator!=(const U128& a, const U128& b) { return !(a == b); }
};

// Signed 128-bit integer held as its two's-complement bit pattern.
struct I128 {
  U128 bits;

  friend constexpr bool operator==(const I128& a, const I128& b) { return a.bits == b.bits; }
  friend constexpr bool operator!=(const I128& a, const I128& b) { return !(a == b); }
};

// A non-owning view of bytes.
struct ByteSpan {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};

// The two 64-bit output words of SipHash in 128-bit mode.
struct Digest128 {
  std::uint64_t h1 = 0;
  std::uint64_t h2 = 0;
};

namespace internal {

constexpr std::uint64_t rotl64(std::uint64_t x, unsigned b) { return (x << b) | (x >> (64 - b)); }

template <class Byte>
constexpr std::uint64_t byte_at(const Byte* p, std::size_t i) {
  return static_cast<unsigned char>(p[i]);
}

// Eight bytes read as a little-endian word whatever the host's byte order.
// `Byte` is char, signed char or unsigned char: the runtime tables hash
// string views in constant expressions, where no cast to bytes is allowed.
// Written out byte by byte, not as a loop, so that compilers see one load.
template <class Byte>
ZIL_ALWAYS_INLINE constexpr std::uint64_t load_le64(const Byte* p) {
  return byte_at(p, 0) | byte_at(p, 1) << 8 | byte_at(p, 2) << 16 | byte_at(p, 3) << 24 |
         byte_at(p, 4) << 32 | byte_at(p, 5) << 40 | byte_at(p, 6) << 48 | byte_at(p, 7) << 56;
}

template <class Byte>
ZIL_ALWAYS_INLINE constexpr std::uint64_t load_le32(const Byte* p) {
  return byte_at(p, 0) | byte_at(p, 1) << 8 | byte_at(p, 2) << 16 | byte_at(p, 3) << 24;
}

// The four SipHash state words and the rounds over them; the streaming
// hasher and the one-pass hashes below share them.
struct SipState {
  std::uint64_t v0 = 0, v1 = 0, v2 = 0, v3 = 0;

  // The initial words are the SipHash constants "somepseudorandomlygeneratedbytes";
  // in 128-bit mode v1 additionally has 0xEE XORed in.
  ZIL_ALWAYS_INLINE static constexpr SipState keyed(std::uint64_t k0, std::uint64_t k1) {
    return SipState{k0 ^ 0x736F6D6570736575ULL, k1 ^ 0x646F72616E646F83ULL,
                    k0 ^ 0x6C7967656E657261ULL, k1 ^ 0x7465646279746573ULL};
  }

  ZIL_ALWAYS_INLINE constexpr void round() {
    v0 += v1;
    v1 = rotl64(v1, 13);
    v1 ^= v0;
    v0 = rotl64(v0, 32);
    v2 += v3;
    v3 = rotl64(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl64(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl64(v1, 17);
    v1 ^= v2;
    v2 = rotl64(v2, 32);
  }

  // One compression round per message word: the "1" of SipHash-1-3.
  ZIL_ALWAYS_INLINE constexpr void compress(std::uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }

  ZIL_ALWAYS_INLINE constexpr std::uint64_t finalize_word() {
    round();
    round();
    round();
    return v0 ^ v1 ^ v2 ^ v3;
  }
};

}  // namespace internal

// The write interface ZilHash feeds (below): `write(data, size)` of the
// hasher `Derived`, and the integer writes it inherits from here, each the
// integer's bytes least significant first (a U128 low half first). Every
// hasher of hash input bytes (SipHasher13, the generator's recorder, the
// engine's duplicate check) takes its integer writes from here.
template <class Derived>
class LittleEndianWrites {
 public:
  void write_u8(std::uint8_t v) { self().write(&v, 1); }
  void write_u16(std::uint16_t v) { write_le(v, 2); }
  void write_u32(std::uint32_t v) { write_le(v, 4); }
  void write_u64(std::uint64_t v) { write_le(v, 8); }
  void write_u128(U128 v) {
    write_le(v.lo, 8);
    write_le(v.hi, 8);
  }

 private:
  Derived& self() { return static_cast<Derived&>(*this); }
  void write_le(std::uint64_t v, unsigned size) {
    std::uint8_t bytes[8] = {};
    for (unsigned i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(v >> (8 * i));
    self().write(bytes, size);
  }
};

// Streaming SipHash-1-3 with 128-bit output. All writes to one hasher form one
// byte stream: the digest depends only on the concatenated bytes.
class SipHasher13 : public LittleEndianWrites<SipHasher13> {
 public:
  SipHasher13(std::uint64_t k0, std::uint64_t k1);

  void write(const std::uint8_t* data, std::size_t size);

  Digest128 finish() const;

 private:
  std::uint64_t v0_, v1_, v2_, v3_;
  std::uint64_t tail_ = 0;    // up to seven bytes not yet compressed, LSB first
  unsigned tail_size_ = 0;    // number of bytes in tail_
  std::uint64_t length_ = 0;  // all bytes written so far
};

// The hash words of one key under one hash key.
struct Hashes {
  std::uint32_t select = 0;  // picks the bucket
  std::uint32_t scale = 0;   // multiplied by d1
  std::uint32_t offset = 0;  // added to the displacement

  friend constexpr bool operator==(const Hashes& a, const Hashes& b) {
    return a.select == b.select && a.scale == b.scale && a.offset == b.offset;
  }
  friend constexpr bool operator!=(const Hashes& a, const Hashes& b) { return !(a == b); }
};

// ZilHash: `zil_hash(value, hasher)` feeds the value's hash input to any hasher
// with SipHasher13's write interface (the generator also uses a recorder that
// keeps the bytes). Each plain type is exactly one write.
template <class H>
void zil_hash(std::uint8_t v, H& h) {
  h.write_u8(v);
}
template <class H>
void zil_hash(std::uint16_t v, H& h) {
  h.write_u16(v);
}
template <class H>
void zil_hash(std::uint32_t v, H& h) {
  h.write_u32(v);
}
template <class H>
void zil_hash(std::uint64_t v, H& h) {
  h.write_u64(v);
}
template <class H>
void zil_hash(U128 v, H& h) {
  h.write_u128(v);
}
template <class H>
void zil_hash(std::int8_t v, H& h) {
  h.write_u8(static_cast<std::uint8_t>(v));
}
template <class H>
void zil_hash(std::int16_t v, H& h) {
  h.write_u16(static_cast<std::uint16_t>(v));
}
template <class H>
void zil_hash(std::int32_t v, H& h) {
  h.write_u32(static_cast<std::uint32_t>(v));
}
template <class H>
void zil_hash(std::int64_t v, H& h) {
  h.write_u64(static_cast<std::uint64_t>(v));
}
template <class H>
void zil_hash(I128 v, H& h) {
  h.write_u128(v.bits);
}
template <class H>
void zil_hash(bool v, H& h) {
  h.write_u8(v ? 1 : 0);
}
// A character is hashed as its Unicode scalar value.
template <class H>
void zil_hash(char32_t v, H& h) {
  h.write_u32(static_cast<std::uint32_t>(v));
}
template <class H>
void zil_hash(ByteSpan v, H& h) {
  h.write(v.data, v.size);
}
template <class H>
void zil_hash(const std::vector<std::uint8_t>& v, H& h) {
  zil_hash(ByteSpan{v.data(), v.size()}, h);
}
template <class H>
void zil_hash(std::string_view v, H& h) {
  zil_hash(ByteSpan{reinterpret_cast<const std::uint8_t*>(v.data()), v.size()}, h);
}
template <class H>
void zil_hash(const std::string& v, H& h) {
  zil_hash(std::string_view(v), h);
}

// Cuts a digest into the three hash words.
constexpr Hashes hashes_of(Digest128 d) {
  return Hashes{static_cast<std::uint32_t>(d.h1 >> 32), static_cast<std::uint32_t>(d.h1),
                static_cast<std::uint32_t>(d.h2)};
}

// The hash words of `value` under `key` (SipHash key words k0 = 0, k1 = key).
template <class T>
Hashes hash(const T& value, std::uint64_t key) {
  SipHasher13 hasher(0, key);
  zil_hash(value, hasher);
  return hashes_of(hasher.finish());
}

// The last word `last` (the remaining bytes and the length modulo 256 in
// its top byte) compressed and the three words cut from the digest.
ZIL_ALWAYS_INLINE constexpr Hashes finish_hashes(internal::SipState s, std::uint64_t last) {
  s.compress(last);
  s.v2 ^= 0xEE;
  const std::uint64_t h1 = s.finalize_word();
  s.v1 ^= 0xDD;
  const std::uint64_t h2 = s.finalize_word();
  return Hashes{static_cast<std::uint32_t>(h1 >> 32), static_cast<std::uint32_t>(h1),
                static_cast<std::uint32_t>(h2)};
}

// The hash words of the `size` bytes at `data` under `key`, in one pass and
// usable in constant expressions: the same words as feeding the bytes to a
// SipHasher13 keyed (0, key).
template <class Byte>
ZIL_ALWAYS_INLINE constexpr Hashes hash_bytes(const Byte* data, std::size_t size,
                                              std::uint64_t key) {
  internal::SipState s = internal::SipState::keyed(0, key);
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) s.compress(internal::load_le64(data + i));
  const std::size_t rest = size - i;
  std::uint64_t tail = 0;
  if (rest != 0 && size >= 8) {
    // The last eight bytes end with the rest: one load and a shift.
    tail = internal::load_le64(data + size - 8) >> (64 - 8 * rest);
  } else if (rest >= 4) {
    // Two four-byte loads that overlap in the middle.
    tail =
        internal::load_le32(data + i) | (internal::load_le32(data + size - 4) << (8 * (rest - 4)));
  } else if (rest != 0) {
    // The first, middle and last byte cover one to three bytes.
    tail = internal::byte_at(data, i) |
           (internal::byte_at(data, i + rest / 2) << (8 * (rest / 2))) |
           (internal::byte_at(data, size - 1) << (8 * (rest - 1)));
  }
  return finish_hashes(s, tail | (static_cast<std::uint64_t>(size) << 56));
}

// The hash words of an input of `size` bytes, 0 to 8, held least significant
// byte first in `bytes`: how integers, characters and booleans hash.
ZIL_ALWAYS_INLINE constexpr Hashes hash_small(std::uint64_t bytes, unsigned size,
                                              std::uint64_t key) {
  internal::SipState s = internal::SipState::keyed(0, key);
  if (size == 8) {
    s.compress(bytes);
    return finish_hashes(s, std::uint64_t{8} << 56);
  }
  return finish_hashes(s, bytes | (static_cast<std::uint64_t>(size) << 56));
}

// The hash words of a 16-byte input, low word first.
ZIL_ALWAYS_INLINE constexpr Hashes hash_u128(std::uint64_t lo, std::uint64_t hi,
                                             std::uint64_t key) {
  internal::SipState s = internal::SipState::keyed(0, key);
  s.compress(lo);
  s.compress(hi);
  return finish_hashes(s, std::uint64_t{16} << 56);
}

// d2 + scale * d1 + offset, every step modulo 2^32. The caller reduces the
// result to a slot.
ZIL_ALWAYS_INLINE constexpr std::uint32_t displace(std::uint32_t scale, std::uint32_t offset,
                                                   std::uint32_t d1, std::uint32_t d2) {
  return static_cast<std::uint32_t>(d2 + static_cast<std::uint32_t>(scale * d1) + offset);
}

}  // namespace zil

#endif  // ZIL_HASHING_H
