// zil fast tables for C++: static perfect-hash maps and sets under the fast
// hash (zil/fast_hash.h), beside the SipHash tables of zil/table.h.
//
//   zil::table::FastMap<K, V>          entries in slot order
//   zil::table::FastOrderedMap<K, V>   entries in input order, with a slot index
//   zil::table::FastSet<K>             keys in slot order
//   zil::table::FastOrderedSet<K>      keys in input order, with a slot index
//
// A fast table is a view: a 64-bit seed, one 32-bit pilot per bucket (none
// in a seed-only table, whose slot is fast_direct_slot) and the entries (or
// keys) in slot order, as zil/fast_generator.h finds them. The
// layout (which bucket, which slot) is defined there; fast_bucket and
// fast_slot below are its arithmetic, shared by the generator and every
// lookup. A lookup hashes the probe once, reads one pilot and compares the
// probe with the one entry in its slot, lengths first; a small table
// (FastKeyTraits<K>::kScanMax) is answered instead by comparing the probe with
// every key, with no early exit, as zil's Rust runtime does (a seed-only
// table of integers only up to kFastSeededExactScanMax keys, after which its
// direct slot is faster; text and byte strings up to kScanMax in both
// layouts). Every member is
// constexpr. Key types, their hash input and their equality are those of
// zil/table.h.
#ifndef ZIL_FAST_TABLE_H
#define ZIL_FAST_TABLE_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "zil/fast_hash.h"
#include "zil/table.h"

namespace zil {

// The pilot's multiplier (2^64 over the golden ratio, made odd) and the
// slot's mixing multiplier (an odd 64-bit constant with good avalanche).
inline constexpr std::uint64_t kFastPilotMul = 0x9E3779B97F4A7C15ULL;
inline constexpr std::uint64_t kFastSlotMul = 0x94D049BB133111EBULL;

// Four keys per bucket on average: ceil(n / 4), no buckets for no keys.
constexpr std::size_t fast_bucket_count(std::size_t n) { return n / 4 + (n % 4 != 0 ? 1 : 0); }

// The bucket of hash word h among `buckets` (at most 2^32 - 1):
// (hi32(h) * buckets) >> 32, an exact 64-bit product.
ZIL_ALWAYS_INLINE constexpr std::uint32_t fast_bucket(std::uint64_t h, std::uint32_t buckets) {
  return static_cast<std::uint32_t>(((h >> 32) * buckets) >> 32);
}

// The base slot of hash word h under the pilot's high part a = pilot >> 6,
// among `slots` (at most 2^32 - 1): x = (h ^ a * kFastPilotMul) *
// kFastSlotMul mod 2^64, then (hi32(x) * slots) >> 32.
ZIL_ALWAYS_INLINE constexpr std::uint32_t fast_base_slot(std::uint64_t h, std::uint32_t a,
                                                         std::uint32_t slots) {
  const std::uint64_t x = (h ^ (std::uint64_t{a} * kFastPilotMul)) * kFastSlotMul;
  return static_cast<std::uint32_t>(((x >> 32) * slots) >> 32);
}

// The slot of hash word h with its bucket's pilot: the base slot moved on
// by the pilot's low six bits d = pilot & 63, which the generator keeps
// below `slots`, round the end of the table (one conditional subtraction).
ZIL_ALWAYS_INLINE constexpr std::uint32_t fast_slot(std::uint64_t h, std::uint32_t pilot,
                                                    std::uint32_t slots) {
  const std::uint64_t s = std::uint64_t{fast_base_slot(h, pilot >> 6, slots)} + (pilot & 63);
  return static_cast<std::uint32_t>(s >= slots ? s - slots : s);
}

// The slot of hash word h in a seed-only table (no pilots), among `slots`
// (at most 2^32 - 1): (hi32(h) * slots) >> 32, an exact 64-bit product. The
// generator gives such a table (up to kFastSeedOnlyMax keys) when a seed of
// its stream makes this a permutation.
ZIL_ALWAYS_INLINE constexpr std::uint32_t fast_direct_slot(std::uint64_t h, std::uint32_t slots) {
  return static_cast<std::uint32_t>(((h >> 32) * slots) >> 32);
}

// The largest seed-only table that the generator gives.
inline constexpr std::size_t kFastSeedOnlyMax = 12;

// The largest seed-only table that a key type whose first test is exact
// (integers) still scans: from four keys the direct slot answered u64 and
// 16-byte hits and misses in about half the scan's time, but up to six keys
// it lost to the scan's branch-free answer on a mixed stream, and from eight
// it was ahead on every stream; text and byte strings kept the scan ahead up
// to their kScanMax (zil_codegen's fast_small bench).
inline constexpr std::size_t kFastSeededExactScanMax = 7;

namespace internal {

// The lowest set bit by de Bruijn multiplication: the isolated bit times a
// de Bruijn sequence of order 6 leaves a distinct 6-bit pattern in the top bits
// for each of the 64 positions, which a table turns back into the position.
// Shared by the small fast tables' scan and both generators' searches.
inline constexpr std::uint64_t kDeBruijn = 0x03F79D71B4CB0A89ULL;

struct BitPositions {
  unsigned char of_pattern[64] = {};
  bool distinct = true;
};

constexpr BitPositions bit_positions() {
  BitPositions table;
  bool seen[64] = {};
  for (unsigned bit = 0; bit < 64; ++bit) {
    const auto pattern = static_cast<unsigned>(((std::uint64_t{1} << bit) * kDeBruijn) >> 58);
    if (seen[pattern]) table.distinct = false;
    seen[pattern] = true;
    table.of_pattern[pattern] = static_cast<unsigned char>(bit);
  }
  return table;
}

inline constexpr BitPositions kBitPositions = bit_positions();
static_assert(kBitPositions.distinct, "kDeBruijn must give every bit position its own pattern");

// Index of the lowest set bit of a nonzero word.
ZIL_ALWAYS_INLINE constexpr unsigned lowest_bit(std::uint64_t word) {
  return kBitPositions.of_pattern[((word & (~word + 1)) * kDeBruijn) >> 58];
}

}  // namespace internal

namespace table {

// The fast hash of a key type's hash input (the same bytes KeyTraits<K>
// feeds SipHash), the comparison of a stored key with a probe, and how a
// small table of the type is answered: up to
// kScanMax keys, by putting first_equal to every key with no early exit
// (as zil's Rust runtime does, with the same thresholds): for integers it
// is the whole comparison (kFirstExact), for text and byte strings the
// lengths, after which only the keys of the probe's length are compared.
template <class K, class = void>
struct FastKeyTraits;

template <class K>
struct FastKeyTraits<
    K, std::enable_if_t<std::is_same_v<K, std::string_view> || std::is_same_v<K, Bytes>>> {
  static constexpr std::size_t kScanMax = 10;
  static constexpr bool kFirstExact = false;
  ZIL_ALWAYS_INLINE static constexpr std::uint64_t hash(K k, std::uint64_t seed) {
    return fast_hash_bytes(k.data(), k.size(), seed);
  }
  // Lengths first, then the bytes counted by the probe's length: known long
  // before the stored key has been read, so the branches on it resolve
  // early (counted by the stored key's length, as the same comparison of
  // table.h gets compiled, hits over 1 000 text keys took 1.4 to 1.9 times
  // as long).
  ZIL_ALWAYS_INLINE static constexpr bool equal(K stored, K probe) {
    return stored.size() == probe.size() &&
           internal::same_bytes(stored.data(), probe.data(), probe.size());
  }
  ZIL_ALWAYS_INLINE static constexpr bool first_equal(K a, K b) { return a.size() == b.size(); }
};

template <class K>
struct FastKeyTraits<K, std::enable_if_t<std::is_integral_v<K>>> {
  static constexpr std::size_t kScanMax = 12;
  static constexpr bool kFirstExact = true;
  ZIL_ALWAYS_INLINE static constexpr std::uint64_t hash(K k, std::uint64_t seed) {
    return fast_hash_small(KeyTraits<K>::input(k), KeyTraits<K>::kWidth, seed);
  }
  static constexpr bool equal(K stored, K probe) { return stored == probe; }
  ZIL_ALWAYS_INLINE static constexpr bool first_equal(K a, K b) { return a == b; }
};

template <>
struct FastKeyTraits<U128> {
  static constexpr std::size_t kScanMax = 6;
  static constexpr bool kFirstExact = true;
  ZIL_ALWAYS_INLINE static constexpr std::uint64_t hash(U128 k, std::uint64_t seed) {
    return fast_hash_u128(k.lo, k.hi, seed);
  }
  static constexpr bool equal(U128 stored, U128 probe) {
    return KeyTraits<U128>::equal(stored, probe);
  }
  ZIL_ALWAYS_INLINE static constexpr bool first_equal(U128 a, U128 b) {
    return ((a.lo ^ b.lo) | (a.hi ^ b.hi)) == 0;
  }
};

template <>
struct FastKeyTraits<I128> {
  static constexpr std::size_t kScanMax = 6;
  static constexpr bool kFirstExact = true;
  ZIL_ALWAYS_INLINE static constexpr std::uint64_t hash(I128 k, std::uint64_t seed) {
    return fast_hash_u128(k.bits.lo, k.bits.hi, seed);
  }
  static constexpr bool equal(I128 stored, I128 probe) {
    return KeyTraits<I128>::equal(stored, probe);
  }
  ZIL_ALWAYS_INLINE static constexpr bool first_equal(I128 a, I128 b) {
    return FastKeyTraits<U128>::first_equal(a.bits, b.bits);
  }
};

namespace internal {

// What the fast tables share: seed, pilots and the items, with or without a
// slot index. Without one, item s sits in slot s; with one, slot s holds item
// idxs[s], and the items lie in input order.
template <class K, class Item, bool kOrdered>
class FastTableBase {
 public:
  using key_type = K;
  using probe_type = typename KeyTraits<K>::probe_type;
  using value_type = Item;
  using size_type = std::size_t;
  using const_iterator = const Item*;
  using iterator = const_iterator;

  constexpr FastTableBase() = default;
  // Unordered: `pilots` has pilot_count pilots and `items` size items.
  template <bool O = kOrdered, std::enable_if_t<!O, int> = 0>
  constexpr FastTableBase(std::uint64_t seed, const std::uint32_t* pilots, std::size_t pilot_count,
                          const Item* items, std::size_t size)
      : seed_(seed), pilots_(pilots), pilot_count_(pilot_count), items_(items), size_(size) {}

  // Ordered: `idxs` has `size` item indices, one per slot.
  template <bool O = kOrdered, std::enable_if_t<O, int> = 0>
  constexpr FastTableBase(std::uint64_t seed, const std::uint32_t* pilots, std::size_t pilot_count,
                          const std::uint32_t* idxs, const Item* items, std::size_t size)
      : seed_(seed),
        pilots_(pilots),
        pilot_count_(pilot_count),
        idxs_(idxs),
        items_(items),
        size_(size) {}

  constexpr std::size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }
  constexpr const_iterator begin() const { return items_; }
  constexpr const_iterator end() const { return items_ + size_; }

  // The item whose key equals `probe`, or end(); end() too for an integer
  // probe outside the key type's range. A table whose pilot count is
  // neither fast_bucket_count(size()) nor 0 (seed-only) answers end() for
  // every probe, and no pilot makes a lookup read outside the table.
  ZIL_ALWAYS_INLINE constexpr const_iterator find(const probe_type& probe) const {
    if (size_ == 0 || !KeyTraits<K>::fits(probe)) return end();
    const bool seed_only = pilot_count_ == 0;
    if (!seed_only && pilot_count_ != fast_bucket_count(size_)) return end();
    const K key = KeyTraits<K>::key(probe);
    return size_ <= scan_max(seed_only) ? scan(key) : hashed(key);
  }

  // The largest table of this layout answered by scan(): kScanMax, and for
  // a seed-only table of integers kFastSeededExactScanMax.
  static constexpr std::size_t scan_max(bool seed_only) {
    constexpr std::size_t kMax = FastKeyTraits<K>::kScanMax;
    if (seed_only && FastKeyTraits<K>::kFirstExact) {
      return kMax < kFastSeededExactScanMax ? kMax : kFastSeededExactScanMax;
    }
    return kMax;
  }

  ZIL_ALWAYS_INLINE constexpr bool contains(const probe_type& probe) const {
    return find(probe) != end();
  }

  // The item whose key equals `key` found by the small-table path, whatever
  // the size (up to 64 items), or end(); for tests that hold it to the hash.
  ZIL_ALWAYS_INLINE constexpr const_iterator scan(const K& key) const {
    const std::size_t size = size_ < 64 ? size_ : 64;
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < size; ++i) {
      mask |= std::uint64_t{FastKeyTraits<K>::first_equal(key_of(items_[i]), key)} << i;
    }
    if constexpr (FastKeyTraits<K>::kFirstExact) {
      return mask == 0 ? end() : &items_[zil::internal::lowest_bit(mask)];
    }
    for (; mask != 0; mask &= mask - 1) {
      const Item& item = items_[zil::internal::lowest_bit(mask)];
      if (FastKeyTraits<K>::equal(key_of(item), key)) return &item;
    }
    return end();
  }

  // The item that the hash finds for `key`, whatever the size, or end(); for
  // tests. Needs a table that find() does not refuse.
  ZIL_ALWAYS_INLINE constexpr const_iterator hashed(const K& key) const {
    const std::uint64_t h = FastKeyTraits<K>::hash(key, seed_);
    const auto n = static_cast<std::uint32_t>(size_);
    std::uint32_t slot = 0;
    if (pilot_count_ == 0) {
      slot = fast_direct_slot(h, n);
    } else {
      const std::uint32_t pilot = pilots_[fast_bucket(h, static_cast<std::uint32_t>(pilot_count_))];
      slot = fast_slot(h, pilot, n);
    }
    // Only a pilot that the generator never gives (low part n or more)
    // reaches past the end.
    if (slot >= size_) return end();
    std::size_t index = slot;
    if constexpr (kOrdered) index = idxs_[slot];
    if (index >= size_) return end();
    const Item& item = items_[index];
    return FastKeyTraits<K>::equal(key_of(item), key) ? &item : end();
  }

  constexpr std::uint64_t seed() const { return seed_; }
  constexpr const std::uint32_t* pilots() const { return pilots_; }
  constexpr std::size_t pilot_count() const { return pilot_count_; }
  // Ordered tables: the item index of every slot (size() of them).
  constexpr const std::uint32_t* idxs() const { return idxs_; }

 private:
  std::uint64_t seed_ = 0;
  const std::uint32_t* pilots_ = nullptr;
  std::size_t pilot_count_ = 0;
  const std::uint32_t* idxs_ = nullptr;
  const Item* items_ = nullptr;
  std::size_t size_ = 0;
};

template <class K, class V, bool kOrdered>
using FastMapBase = MapLookups<FastTableBase<K, Entry<K, V>, kOrdered>, V>;
template <class K, bool kOrdered>
using FastSetBase = SetLookups<FastTableBase<K, K, kOrdered>>;

}  // namespace internal

// A fast perfect-hash map whose entries lie in slot order.
template <class K, class V>
class FastMap : public internal::FastMapBase<K, V, false> {
  using Base = internal::FastMapBase<K, V, false>;

 public:
  using Base::Base;
  template <std::size_t B, std::size_t N>
  constexpr FastMap(std::uint64_t seed, const std::uint32_t (&pilots)[B],
                    const Entry<K, V> (&entries)[N])
      : Base(seed, pilots, B, entries, N) {}
};

// A fast perfect-hash map whose entries keep their input order; idxs[slot]
// is the position of the entry in that slot.
template <class K, class V>
class FastOrderedMap : public internal::FastMapBase<K, V, true> {
  using Base = internal::FastMapBase<K, V, true>;

 public:
  using Base::Base;
  template <std::size_t B, std::size_t N>
  constexpr FastOrderedMap(std::uint64_t seed, const std::uint32_t (&pilots)[B],
                           const std::uint32_t (&idxs)[N], const Entry<K, V> (&entries)[N])
      : Base(seed, pilots, B, idxs, entries, N) {}
};

// A fast perfect-hash set whose keys lie in slot order.
template <class K>
class FastSet : public internal::FastSetBase<K, false> {
  using Base = internal::FastSetBase<K, false>;

 public:
  using Base::Base;
  template <std::size_t B, std::size_t N>
  constexpr FastSet(std::uint64_t seed, const std::uint32_t (&pilots)[B], const K (&keys)[N])
      : Base(seed, pilots, B, keys, N) {}
};

// A fast perfect-hash set whose keys keep their input order.
template <class K>
class FastOrderedSet : public internal::FastSetBase<K, true> {
  using Base = internal::FastSetBase<K, true>;

 public:
  using Base::Base;
  template <std::size_t B, std::size_t N>
  constexpr FastOrderedSet(std::uint64_t seed, const std::uint32_t (&pilots)[B],
                           const std::uint32_t (&idxs)[N], const K (&keys)[N])
      : Base(seed, pilots, B, idxs, keys, N) {}
};

}  // namespace table
}  // namespace zil

#endif  // ZIL_FAST_TABLE_H
