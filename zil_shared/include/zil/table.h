// zil tables for C++: static perfect-hash maps and sets over constant arrays.
//
//   zil::table::Map<K, V>        entries in slot order
//   zil::table::OrderedMap<K, V> entries in input order, with a slot index
//   zil::table::Set<K>           keys in slot order
//   zil::table::OrderedSet<K>    keys in input order, with a slot index
//
// A table is a view: a hash key, one displacement pair per bucket, the
// entries (or keys) and, for the ordered ones, the entry index of every slot.
// `zil-expand --data --cpp` writes these arrays for a data file, and
// `zil_add_table` in CMake runs it at build time; they are the same hash key,
// displacements and slot order that zil's Rust macros and zil_codegen give
// for the same keys in the same order. A lookup hashes the probe once and
// compares it with the one entry in its slot. Every member is constexpr, so
// a lookup in a constexpr table can run at compile time:
//
//   static_assert(keywords.contains("while"));
//
// Key types: std::string_view, zil::table::Bytes (byte strings), char32_t,
// bool, the fixed-width integers and zil::U128 / zil::I128. Each key hashes
// its payload bytes alone (text and byte strings their bytes, integers their
// two's complement least significant byte first, char32_t its scalar value
// as four bytes, bool one byte 0 or 1), as the Rust runtime hashes its keys.
//
// The types live in zil::table, not in zil itself: namespace zil also holds
// the macro engine's parsed bodies `zil::Map` and `zil::Set`, and a program
// may see both.
#ifndef ZIL_TABLE_H
#define ZIL_TABLE_H

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <type_traits>

#include "zil/hashing.h"

namespace zil::table {

// One displacement pair: the slot of a key in bucket b is
// displace(scale, offset, d1, d2) mod n with (d1, d2) = disps[b].
struct Disp {
  std::uint32_t d1 = 0;
  std::uint32_t d2 = 0;
};

// A byte string key: a view of `size` bytes. It holds `const char*` so that
// a generated table can point it at a string literal in a constant
// expression; the bytes are read as unsigned.
class Bytes {
 public:
  constexpr Bytes() = default;
  constexpr Bytes(const char* data, std::size_t size) : data_(data), size_(size) {}
  Bytes(const unsigned char* data, std::size_t size)
      : data_(reinterpret_cast<const char*>(data)), size_(size) {}

  constexpr const char* data() const { return data_; }
  constexpr std::size_t size() const { return size_; }
  constexpr unsigned char operator[](std::size_t i) const {
    return static_cast<unsigned char>(data_[i]);
  }

  friend constexpr bool operator==(Bytes a, Bytes b) {
    return std::string_view(a.data_, a.size_) == std::string_view(b.data_, b.size_);
  }
  friend constexpr bool operator!=(Bytes a, Bytes b) { return !(a == b); }

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

namespace internal {

// Whether `size` bytes at `a` and `b` are equal: eight at a time, the last
// eight overlapping, as short keys want it (a call of memcmp costs more than
// the comparison of a key of a dozen bytes).
constexpr bool same_bytes(const char* a, const char* b, std::size_t size) {
  if (size >= 8) {
    for (std::size_t i = 0; i + 8 < size; i += 8) {
      if (zil::internal::load_le64(a + i) != zil::internal::load_le64(b + i)) return false;
    }
    return zil::internal::load_le64(a + size - 8) == zil::internal::load_le64(b + size - 8);
  }
  if (size >= 4) {
    return zil::internal::load_le32(a) == zil::internal::load_le32(b) &&
           zil::internal::load_le32(a + size - 4) == zil::internal::load_le32(b + size - 4);
  }
  for (std::size_t i = 0; i < size; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace internal

// How a key type hashes and compares. `probe_type` is what find() takes.
template <class K, class = void>
struct KeyTraits;

template <>
struct KeyTraits<std::string_view> {
  using probe_type = std::string_view;
  static constexpr Hashes hash(std::string_view k, std::uint64_t key) {
    return hash_bytes(k.data(), k.size(), key);
  }
  // Lengths first: most misses end there without reading the bytes.
  static constexpr bool equal(std::string_view a, std::string_view b) {
    return a.size() == b.size() && internal::same_bytes(a.data(), b.data(), a.size());
  }
};

template <>
struct KeyTraits<Bytes> {
  using probe_type = Bytes;
  static constexpr Hashes hash(Bytes k, std::uint64_t key) {
    return hash_bytes(k.data(), k.size(), key);
  }
  static constexpr bool equal(Bytes a, Bytes b) {
    return a.size() == b.size() && internal::same_bytes(a.data(), b.data(), a.size());
  }
};

// Integers of 8 to 64 bits, char32_t and bool: the value's bytes, least
// significant first, at the type's own width.
template <class K>
struct KeyTraits<K, std::enable_if_t<std::is_integral_v<K>>> {
  static_assert(std::is_same_v<K, bool> || std::is_same_v<K, char32_t> ||
                    std::is_same_v<K, std::int8_t> || std::is_same_v<K, std::int16_t> ||
                    std::is_same_v<K, std::int32_t> || std::is_same_v<K, std::int64_t> ||
                    std::is_same_v<K, std::uint8_t> || std::is_same_v<K, std::uint16_t> ||
                    std::is_same_v<K, std::uint32_t> || std::is_same_v<K, std::uint64_t>,
                "zil tables take bool, char32_t and the fixed-width integers as integer keys");
  using probe_type = K;
  static constexpr unsigned kWidth = std::is_same_v<K, bool> ? 1 : sizeof(K);
  static constexpr Hashes hash(K k, std::uint64_t key) {
    using Unsigned = std::make_unsigned_t<std::conditional_t<std::is_same_v<K, bool>, char, K>>;
    const std::uint64_t bytes = static_cast<std::uint64_t>(static_cast<Unsigned>(k));
    return hash_small(bytes, kWidth, key);
  }
  static constexpr bool equal(K a, K b) { return a == b; }
};

template <>
struct KeyTraits<U128> {
  using probe_type = U128;
  static constexpr Hashes hash(U128 k, std::uint64_t key) { return hash_u128(k.lo, k.hi, key); }
  static constexpr bool equal(U128 a, U128 b) { return a.lo == b.lo && a.hi == b.hi; }
};

template <>
struct KeyTraits<I128> {
  using probe_type = I128;
  static constexpr Hashes hash(I128 k, std::uint64_t key) {
    return hash_u128(k.bits.lo, k.bits.hi, key);
  }
  static constexpr bool equal(I128 a, I128 b) {
    return a.bits.lo == b.bits.lo && a.bits.hi == b.bits.hi;
  }
};

// One map entry. Structured bindings take it apart: `auto& [key, value] = e`.
template <class K, class V>
struct Entry {
  K key;
  V value;
};

namespace internal {

// Remainders by a divisor fixed when the table is made, without a division:
// with m = floor((2^64 - 1) / d) + 1, a mod d is the high 64 bits of
// (m * a mod 2^64) * d, exact for every 32-bit a and d (Lemire, Kaser and
// Kurz, "Faster remainder by direct computation", 2019). The product of a
// 64-bit and a 32-bit number is taken in two halves, so no 128-bit type is
// needed. A lookup takes two remainders, by the bucket and the slot counts.
class Remainder {
 public:
  constexpr Remainder() = default;
  constexpr explicit Remainder(std::uint32_t d)
      : d_(d), m_(d == 0 ? 0 : ~std::uint64_t{0} / d + 1) {}

  constexpr std::uint32_t of(std::uint32_t a) const {
    const std::uint64_t low = m_ * a;
    const std::uint64_t middle = (low & 0xFFFFFFFF) * d_ >> 32;
    return static_cast<std::uint32_t>(((low >> 32) * d_ + middle) >> 32);
  }

 private:
  std::uint64_t d_ = 0;
  std::uint64_t m_ = 0;
};

[[noreturn]] inline void throw_missing() { throw std::out_of_range("zil::table: key not found"); }

// The key of a map entry or of a set element.
template <class K, class V>
constexpr const K& key_of(const Entry<K, V>& e) {
  return e.key;
}
template <class K>
constexpr const K& key_of(const K& k) {
  return k;
}

// What the four tables share: the hash key, the displacements and the items
// (entries of a map, keys of a set), with or without a slot index. Without
// one, item s sits in slot s; with one, slot s holds item idxs[s], and the
// items lie in input order.
template <class K, class Item, bool kOrdered>
class TableBase {
 public:
  using key_type = K;
  using probe_type = typename KeyTraits<K>::probe_type;
  using value_type = Item;
  using size_type = std::size_t;
  using const_iterator = const Item*;
  using iterator = const_iterator;

  constexpr TableBase() = default;

  // Unordered: `disps` has disp_count pairs and `items` size items.
  template <bool O = kOrdered, std::enable_if_t<!O, int> = 0>
  constexpr TableBase(std::uint64_t key, const Disp* disps, std::size_t disp_count,
                      const Item* items, std::size_t size)
      : key_(key),
        disps_(disps),
        disp_count_(disp_count),
        items_(items),
        size_(size),
        buckets_(static_cast<std::uint32_t>(disp_count)),
        slots_(static_cast<std::uint32_t>(size)) {}

  // Ordered: `idxs` has `size` entry indices, one per slot.
  template <bool O = kOrdered, std::enable_if_t<O, int> = 0>
  constexpr TableBase(std::uint64_t key, const Disp* disps, std::size_t disp_count,
                      const std::uint32_t* idxs, const Item* items, std::size_t size)
      : key_(key),
        disps_(disps),
        disp_count_(disp_count),
        idxs_(idxs),
        items_(items),
        size_(size),
        buckets_(static_cast<std::uint32_t>(disp_count)),
        slots_(static_cast<std::uint32_t>(size)) {}

  constexpr std::size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }

  // Slot order for a map or set, input order for an ordered one.
  constexpr const_iterator begin() const { return items_; }
  constexpr const_iterator end() const { return items_ + size_; }

  // The item whose key equals `probe`, or end().
  constexpr const_iterator find(const probe_type& probe) const {
    if (size_ == 0) return end();
    const Hashes h = KeyTraits<K>::hash(probe, key_);
    // bucket = select mod b, slot = displace(scale, offset, d1, d2) mod n.
    const Disp d = disps_[buckets_.of(h.select)];
    std::size_t slot = slots_.of(displace(h.scale, h.offset, d.d1, d.d2));
    if constexpr (kOrdered) slot = idxs_[slot];
    const Item& item = items_[slot];
    return KeyTraits<K>::equal(key_of(item), probe) ? &item : end();
  }

  constexpr bool contains(const probe_type& probe) const { return find(probe) != end(); }

  // The hash state, as the generator gave it.
  constexpr std::uint64_t hash_key() const { return key_; }
  constexpr const Disp* disps() const { return disps_; }
  constexpr std::size_t disp_count() const { return disp_count_; }
  // Ordered tables: the item index of every slot (size() of them).
  constexpr const std::uint32_t* idxs() const { return idxs_; }

 private:
  std::uint64_t key_ = 0;
  const Disp* disps_ = nullptr;
  std::size_t disp_count_ = 0;
  const std::uint32_t* idxs_ = nullptr;
  const Item* items_ = nullptr;
  std::size_t size_ = 0;
  Remainder buckets_;
  Remainder slots_;
};

template <class K, class V, bool kOrdered>
class MapBase : public TableBase<K, Entry<K, V>, kOrdered> {
  using Base = TableBase<K, Entry<K, V>, kOrdered>;

 public:
  using Base::Base;
  using mapped_type = V;

  // The value of `probe`; std::out_of_range when the table has no such key.
  constexpr const V& at(const typename Base::probe_type& probe) const {
    const Entry<K, V>* e = this->find(probe);
    if (e == this->end()) throw_missing();
    return e->value;
  }
};

template <class K, bool kOrdered>
class SetBase : public TableBase<K, K, kOrdered> {
  using Base = TableBase<K, K, kOrdered>;

 public:
  using Base::Base;

  // The stored key equal to `probe`; std::out_of_range when there is none.
  constexpr const K& at(const typename Base::probe_type& probe) const {
    const K* k = this->find(probe);
    if (k == this->end()) throw_missing();
    return *k;
  }
};

}  // namespace internal

// A perfect-hash map whose entries lie in slot order.
//
//   constexpr zil::table::Disp disps[] = {{0, 0}};
//   constexpr zil::table::Entry<std::string_view, int> entries[] = {{"b", 2}, {"a", 1}};
//   constexpr zil::table::Map<std::string_view, int> m(12913932095322966823u, disps, entries);
//   static_assert(m.at("a") == 1);
template <class K, class V>
class Map : public internal::MapBase<K, V, false> {
  using Base = internal::MapBase<K, V, false>;

 public:
  constexpr Map() = default;
  constexpr Map(std::uint64_t key, const Disp* disps, std::size_t disp_count,
                const Entry<K, V>* entries, std::size_t size)
      : Base(key, disps, disp_count, entries, size) {}
  template <std::size_t B, std::size_t N>
  constexpr Map(std::uint64_t key, const Disp (&disps)[B], const Entry<K, V> (&entries)[N])
      : Base(key, disps, B, entries, N) {}
};

// A perfect-hash map whose entries keep their input order; idxs[slot] is
// the position of the entry in that slot.
template <class K, class V>
class OrderedMap : public internal::MapBase<K, V, true> {
  using Base = internal::MapBase<K, V, true>;

 public:
  constexpr OrderedMap() = default;
  constexpr OrderedMap(std::uint64_t key, const Disp* disps, std::size_t disp_count,
                       const std::uint32_t* idxs, const Entry<K, V>* entries, std::size_t size)
      : Base(key, disps, disp_count, idxs, entries, size) {}
  template <std::size_t B, std::size_t N>
  constexpr OrderedMap(std::uint64_t key, const Disp (&disps)[B], const std::uint32_t (&idxs)[N],
                       const Entry<K, V> (&entries)[N])
      : Base(key, disps, B, idxs, entries, N) {}
};

// A perfect-hash set whose keys lie in slot order.
template <class K>
class Set : public internal::SetBase<K, false> {
  using Base = internal::SetBase<K, false>;

 public:
  constexpr Set() = default;
  constexpr Set(std::uint64_t key, const Disp* disps, std::size_t disp_count, const K* keys,
                std::size_t size)
      : Base(key, disps, disp_count, keys, size) {}
  template <std::size_t B, std::size_t N>
  constexpr Set(std::uint64_t key, const Disp (&disps)[B], const K (&keys)[N])
      : Base(key, disps, B, keys, N) {}
};

// A perfect-hash set whose keys keep their input order.
template <class K>
class OrderedSet : public internal::SetBase<K, true> {
  using Base = internal::SetBase<K, true>;

 public:
  constexpr OrderedSet() = default;
  constexpr OrderedSet(std::uint64_t key, const Disp* disps, std::size_t disp_count,
                       const std::uint32_t* idxs, const K* keys, std::size_t size)
      : Base(key, disps, disp_count, idxs, keys, size) {}
  template <std::size_t B, std::size_t N>
  constexpr OrderedSet(std::uint64_t key, const Disp (&disps)[B], const std::uint32_t (&idxs)[N],
                       const K (&keys)[N])
      : Base(key, disps, B, idxs, keys, N) {}
};

}  // namespace zil::table

#endif  // ZIL_TABLE_H
