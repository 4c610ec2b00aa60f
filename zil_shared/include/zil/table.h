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
// Key types: std::string_view, zil::table::Bytes (byte strings), bool, every
// integer type of 8 to 64 bits (the fixed-width ones, `int`, `long`, `long
// long`, `short`, `signed char`, `unsigned char`, their unsigned forms), the
// character types, and zil::U128 / zil::I128. Each key hashes its payload
// bytes alone, as the Rust runtime hashes its keys:
//
//   - text and byte strings: their bytes;
//   - integers: two's complement at the type's own width, least significant
//     byte first. An integer type is known by its width and signedness
//     alone, so `long long` and std::int64_t hash alike (and `long` as the
//     64-bit integer where it has 64 bits, as the 32-bit one where it has 32);
//   - `char`, `signed char`, `unsigned char` and `char8_t`: their one byte.
//     Whether `char` is signed differs between platforms, but its byte does
//     not: 'a' and '\xff' hash as the bytes 61 and FF everywhere, like the
//     Rust u8 (or i8) keys of the same bytes;
//   - `char32_t`, `char16_t` and `wchar_t`: the character's code as four
//     bytes, like a Rust `char`, so a table of the same characters is the
//     same whichever of the three holds them and whatever the width of
//     `wchar_t` (two bytes on Windows, four elsewhere);
//   - bool: one byte, 0 or 1.
//
// An integer table takes probes of any integer type (and unscoped
// enumerations); a probe outside the key type's range is absent, never
// converted: 256 is not in a table of std::uint8_t keys, -1 not in one of
// std::uint32_t keys. A `char` table follows the range of `char` on the
// platform. Floating-point probes do not compile.
//
// `at` on a missing key throws std::out_of_range; in a build without
// exceptions (-fno-exceptions) it calls std::abort.
//
// The types live in zil::table, not in zil itself: namespace zil also holds
// the macro engine's parsed bodies `zil::Map` and `zil::Set`, and a program
// may see both.
#ifndef ZIL_TABLE_H
#define ZIL_TABLE_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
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
ZIL_ALWAYS_INLINE constexpr bool same_bytes(const char* a, const char* b, std::size_t size) {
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

namespace internal {

// What would throw: with exceptions, throws Exception(what); without, there
// is nothing to unwind to, and the program ends with std::abort.
template <class Exception>
[[noreturn]] void fail(const char* what) {
#if ZIL_HAS_EXCEPTIONS
  throw Exception(what);
#else
  (void)what;
  std::abort();
#endif
}

// The integer key and probe types, known by their width in bits and their
// signedness: every integral type (bool as one bit) and U128 / I128.
template <class T, class = void>
struct IntegerKind {
  static constexpr bool kInteger = false;
};
template <class T>
struct IntegerKind<T, std::enable_if_t<std::is_integral_v<T>>> {
  static constexpr bool kInteger = true;
  static constexpr unsigned kBits = std::is_same_v<T, bool> ? 1 : 8 * sizeof(T);
  static constexpr bool kSigned = std::is_signed_v<T>;
};
template <>
struct IntegerKind<U128> {
  static constexpr bool kInteger = true;
  static constexpr unsigned kBits = 128;
  static constexpr bool kSigned = false;
};
template <>
struct IntegerKind<I128> {
  static constexpr bool kInteger = true;
  static constexpr unsigned kBits = 128;
  static constexpr bool kSigned = true;
};

// A value of any integer type, as its two's complement in 128 bits and its
// sign: enough to tell whether it is a value of another integer type.
struct WideInt {
  U128 bits;
  bool negative = false;
};

template <class T>
constexpr WideInt widen(T v) {
  if constexpr (std::is_same_v<T, U128>) {
    return WideInt{v, false};
  } else if constexpr (std::is_same_v<T, I128>) {
    return WideInt{v.bits, (v.bits.hi >> 63) != 0};
  } else if constexpr (std::is_signed_v<T>) {
    const bool negative = v < 0;
    return WideInt{U128{static_cast<std::uint64_t>(v), negative ? ~std::uint64_t{0} : 0}, negative};
  } else {
    return WideInt{U128{static_cast<std::uint64_t>(v), 0}, false};
  }
}

// Whether `w` is a value of K: its low kBits bits, extended again by K's
// signedness, give `w` back, sign included.
template <class K>
constexpr bool fits(WideInt w) {
  constexpr unsigned kBits = IntegerKind<K>::kBits;
  constexpr bool kSigned = IntegerKind<K>::kSigned;
  if constexpr (kBits == 128) {
    return kSigned ? ((w.bits.hi >> 63) != 0) == w.negative : !w.negative;
  } else {
    constexpr std::uint64_t kMask =
        kBits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << kBits) - 1;
    const std::uint64_t low = w.bits.lo & kMask;
    const bool sign = kSigned && ((low >> (kBits - 1)) & 1) != 0;
    const std::uint64_t lo = sign ? low | ~kMask : low;
    const std::uint64_t hi = sign ? ~std::uint64_t{0} : 0;
    return lo == w.bits.lo && hi == w.bits.hi && sign == w.negative;
  }
}

// The K of a `w` that fits K.
template <class K>
constexpr K narrow(WideInt w) {
  if constexpr (std::is_same_v<K, U128>) {
    return w.bits;
  } else if constexpr (std::is_same_v<K, I128>) {
    return I128{w.bits};
  } else if constexpr (std::is_same_v<K, bool>) {
    return w.bits.lo != 0;
  } else if constexpr (std::is_signed_v<K>) {
    // -(~x) - 1 == x, with ~x in K's positive range: no conversion of an
    // out-of-range unsigned value to a signed type.
    return w.negative ? static_cast<K>(-static_cast<K>(~w.bits.lo) - 1) : static_cast<K>(w.bits.lo);
  } else {
    return static_cast<K>(w.bits.lo);
  }
}

// What an integer table's lookups take: a value of any integer type, and
// whether it is a value of the key type K at all. A probe outside K's range
// is absent from the table, never converted (256 would be a std::uint8_t 0).
template <class K>
class IntegerProbe {
 public:
  template <class P, std::enable_if_t<IntegerKind<P>::kInteger, int> = 0>
  constexpr IntegerProbe(P probe)  // implicit, as the key type itself is
      : fits_(fits_of(probe)), key_(key_of_probe(probe)) {}

  // Unscoped enumerations probe as their values, as they would convert.
  template <class P,
            std::enable_if_t<std::is_enum_v<P> && std::is_convertible_v<P, long long>, int> = 0>
  constexpr IntegerProbe(P probe) : IntegerProbe(static_cast<std::underlying_type_t<P>>(probe)) {}

  // No floating-point probes: 2.5 would look up 2.
  template <class P, std::enable_if_t<std::is_floating_point_v<P>, int> = 0>
  IntegerProbe(P) = delete;

  constexpr bool fits() const { return fits_; }
  constexpr K key() const { return key_; }

 private:
  template <class P>
  static constexpr bool fits_of(P probe) {
    if constexpr (std::is_same_v<P, K>) {
      return true;
    } else {
      return internal::fits<K>(widen(probe));
    }
  }
  template <class P>
  static constexpr K key_of_probe(P probe) {
    if constexpr (std::is_same_v<P, K>) {
      return probe;
    } else {
      const WideInt w = widen(probe);
      return internal::fits<K>(w) ? narrow<K>(w) : K{};
    }
  }

  bool fits_;
  K key_;
};

// The character types whose keys hash as four bytes, like a Rust `char`.
template <class K>
inline constexpr bool kWideChar =
    std::is_same_v<K, char32_t> || std::is_same_v<K, char16_t> || std::is_same_v<K, wchar_t>;

}  // namespace internal

// How a key type hashes and compares. `probe_type` is what find() takes;
// `fits` says whether a probe can equal a key at all, and `key` gives the
// probe as a key to hash and compare.
template <class K, class = void>
struct KeyTraits;

template <>
struct KeyTraits<std::string_view> {
  using probe_type = std::string_view;
  ZIL_ALWAYS_INLINE static constexpr Hashes hash(std::string_view k, std::uint64_t key) {
    return hash_bytes(k.data(), k.size(), key);
  }
  static constexpr bool fits(std::string_view) { return true; }
  static constexpr std::string_view key(std::string_view probe) { return probe; }
  // Lengths first: most misses end there without reading the bytes.
  ZIL_ALWAYS_INLINE static constexpr bool equal(std::string_view a, std::string_view b) {
    return a.size() == b.size() && internal::same_bytes(a.data(), b.data(), a.size());
  }
};

template <>
struct KeyTraits<Bytes> {
  using probe_type = Bytes;
  ZIL_ALWAYS_INLINE static constexpr Hashes hash(Bytes k, std::uint64_t key) {
    return hash_bytes(k.data(), k.size(), key);
  }
  static constexpr bool fits(Bytes) { return true; }
  static constexpr Bytes key(Bytes probe) { return probe; }
  ZIL_ALWAYS_INLINE static constexpr bool equal(Bytes a, Bytes b) {
    return a.size() == b.size() && internal::same_bytes(a.data(), b.data(), a.size());
  }
};

// Integers of 8 to 64 bits, the character types and bool (the header's
// first comment gives their hash input).
template <class K>
struct KeyTraits<K, std::enable_if_t<std::is_integral_v<K>>> {
  static_assert(sizeof(K) <= 8, "zil tables take zil::U128 and zil::I128 as 128-bit keys");
  using probe_type = internal::IntegerProbe<K>;
  // The hash input's width in bytes.
  static constexpr unsigned kWidth = std::is_same_v<K, bool>  ? 1
                                     : internal::kWideChar<K> ? 4
                                                              : sizeof(K);
  // The hash input, least significant byte first.
  static constexpr std::uint64_t input(K k) {
    if constexpr (std::is_same_v<K, bool>) {
      return k ? 1 : 0;
    } else {
      return static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<K>>(k));
    }
  }
  ZIL_ALWAYS_INLINE static constexpr Hashes hash(K k, std::uint64_t key) {
    return hash_small(input(k), kWidth, key);
  }
  static constexpr bool fits(const probe_type& probe) { return probe.fits(); }
  static constexpr K key(const probe_type& probe) { return probe.key(); }
  static constexpr bool equal(K a, K b) { return a == b; }
};

template <>
struct KeyTraits<U128> {
  using probe_type = internal::IntegerProbe<U128>;
  ZIL_ALWAYS_INLINE static constexpr Hashes hash(U128 k, std::uint64_t key) {
    return hash_u128(k.lo, k.hi, key);
  }
  static constexpr bool fits(const probe_type& probe) { return probe.fits(); }
  static constexpr U128 key(const probe_type& probe) { return probe.key(); }
  static constexpr bool equal(U128 a, U128 b) { return a.lo == b.lo && a.hi == b.hi; }
};

template <>
struct KeyTraits<I128> {
  using probe_type = internal::IntegerProbe<I128>;
  ZIL_ALWAYS_INLINE static constexpr Hashes hash(I128 k, std::uint64_t key) {
    return hash_u128(k.bits.lo, k.bits.hi, key);
  }
  static constexpr bool fits(const probe_type& probe) { return probe.fits(); }
  static constexpr I128 key(const probe_type& probe) { return probe.key(); }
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

  ZIL_ALWAYS_INLINE constexpr std::uint32_t of(std::uint32_t a) const {
    const std::uint64_t low = m_ * a;
    const std::uint64_t middle = (low & 0xFFFFFFFF) * d_ >> 32;
    return static_cast<std::uint32_t>(((low >> 32) * d_ + middle) >> 32);
  }

 private:
  std::uint64_t d_ = 0;
  std::uint64_t m_ = 0;
};

[[noreturn]] inline void missing_key() { fail<std::out_of_range>("zil::table: key not found"); }

// The key of a map entry or of a set element.
template <class K, class V>
ZIL_ALWAYS_INLINE constexpr const K& key_of(const Entry<K, V>& e) {
  return e.key;
}
template <class K>
ZIL_ALWAYS_INLINE constexpr const K& key_of(const K& k) {
  return k;
}

// What the four tables share: the hash key, the displacements and the items
// (entries of a map, keys of a set), with or without a slot index. Without
// one, item s sits in slot s; with one, slot s holds item idxs[s], and the
// items lie in input order.
template <class K, class Item, bool kOrdered>
class TableBase {
  using Traits = KeyTraits<K>;

 public:
  using key_type = K;
  using probe_type = typename Traits::probe_type;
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

  // The item whose key equals `probe`, or end(); end() too for an integer
  // probe outside the key type's range, which equals no key.
  ZIL_ALWAYS_INLINE constexpr const_iterator find(const probe_type& probe) const {
    if (size_ == 0 || !Traits::fits(probe)) return end();
    const K key = Traits::key(probe);
    const Hashes h = Traits::hash(key, key_);
    // bucket = select mod b, slot = displace(scale, offset, d1, d2) mod n.
    const Disp d = disps_[buckets_.of(h.select)];
    std::size_t slot = slots_.of(displace(h.scale, h.offset, d.d1, d.d2));
    if constexpr (kOrdered) slot = idxs_[slot];
    const Item& item = items_[slot];
    return Traits::equal(key_of(item), key) ? &item : end();
  }

  ZIL_ALWAYS_INLINE constexpr bool contains(const probe_type& probe) const {
    return find(probe) != end();
  }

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

// `at` over a table's `find`, for the contract's tables and the fast ones
// alike: a map's value or a set's stored key, and std::out_of_range (or
// std::abort, without exceptions) when the table has no such key.
template <class Table, class V>
class MapLookups : public Table {
 public:
  using Table::Table;
  using mapped_type = V;

  constexpr const V& at(const typename Table::probe_type& probe) const {
    const auto* e = this->find(probe);
    if (e == this->end()) missing_key();
    return e->value;
  }
};

template <class Table>
class SetLookups : public Table {
 public:
  using Table::Table;

  constexpr const typename Table::key_type& at(const typename Table::probe_type& probe) const {
    const auto* k = this->find(probe);
    if (k == this->end()) missing_key();
    return *k;
  }
};

template <class K, class V, bool kOrdered>
using MapBase = MapLookups<TableBase<K, Entry<K, V>, kOrdered>, V>;
template <class K, bool kOrdered>
using SetBase = SetLookups<TableBase<K, K, kOrdered>>;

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
