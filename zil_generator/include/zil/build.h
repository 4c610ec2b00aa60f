// Building zil tables at run time, for keys that are known only once the
// program runs (loaded at start-up, say): the generator's search over the
// keys, and an owning table of the same shape as the constexpr views of
// zil/table.h, with the same members.
//
//   std::vector<std::string> names = load_names();
//   std::vector<int> ids = load_ids();
//   auto built = zil::table::build_map(names, ids);
//   if (!built.ok()) report(built.error);           // a duplicate key, say
//   const zil::table::OwnedMap<std::string_view, int>& table = *built.table;
//   table.at("name");
//
// Text keys (anything that converts to std::string_view) are copied into
// the table, which looks them up as std::string_view; zil::table::Bytes
// keys are copied too. Integer, character, bool and 128-bit keys are stored
// as they are, and hash as zil/table.h says. For the same keys in the same
// order the hash state is the one that zil-expand --data and the Rust macros
// give.
//
// A failed build holds no table: `built.error.message()` says why, naming
// the keys' positions, and `*built` or `built->` on it throws
// std::logic_error (std::abort without exceptions).
//
// With the tag zil::fast as the last argument the builders give the fast
// tables of zil/fast_table.h instead, owned the same way, with the seed,
// pilots and slot order that zil-expand --data --fast gives:
//
//   auto fast = zil::table::build_map(names, ids, zil::fast);
//   const zil::table::OwnedFastMap<std::string_view, int>& table = *fast.table;
#ifndef ZIL_BUILD_H
#define ZIL_BUILD_H

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "zil/fast_generator.h"
#include "zil/fast_table.h"
#include "zil/generator.h"
#include "zil/hashing.h"
#include "zil/table.h"

namespace zil {

// The tag that asks the builders for a fast table:
// zil::table::build_map(keys, values, zil::fast). Like std::in_place, it is
// made only on purpose, never from `{}`.
struct Fast {
  explicit constexpr Fast() = default;
};
inline constexpr Fast fast{};

}  // namespace zil

namespace zil::table {

// A byte string feeds the hash its bytes, as zil::ByteSpan does.
template <class H>
void zil_hash(Bytes v, H& h) {
  h.write(reinterpret_cast<const std::uint8_t*>(v.data()), v.size());
}

enum class BuildFailure {
  // Two keys are equal: `second` repeats `first` (positions in the input,
  // `first` < `second`; the first key equal to an earlier one).
  DuplicateKey,
  // The key and value ranges differ in length: `first` keys, `second` values.
  LengthMismatch,
  // The generator gave up (not known to happen for distinct keys), or there
  // are 2^32 keys or more; `first` is the number of keys.
  Unsolved,
};

struct BuildError {
  BuildFailure failure = BuildFailure::Unsolved;
  std::size_t first = 0;
  std::size_t second = 0;

  // What went wrong, in words, with the positions of the keys at fault
  // (counted from 0, as the input ranges are).
  std::string message() const {
    const std::string a = std::to_string(first), b = std::to_string(second);
    switch (failure) {
      case BuildFailure::DuplicateKey:
        return "duplicate key: the key at position " + b + " repeats the key at position " + a;
      case BuildFailure::LengthMismatch:
        if (first > second)
          return "length mismatch: " + a + " keys but " + b + " values; the keys from position " +
                 b + " on have no value";
        return "length mismatch: " + a + " keys but " + b + " values; the values from position " +
               a + " on have no key";
      case BuildFailure::Unsolved:
        break;
    }
    return "unsolved: no hash state found for " + a + " keys";
  }
};

// The table, or why there is none. `*` and `->` give the table; on a failed
// build, which has none, they throw std::logic_error (std::abort without
// exceptions) rather than read an empty std::optional.
template <class T>
struct BuildResult {
  std::optional<T> table;
  BuildError error;

  bool ok() const { return table.has_value(); }
  const T& operator*() const { return checked(); }
  const T* operator->() const { return &checked(); }

 private:
  const T& checked() const {
    if (!table)
      internal::fail<std::logic_error>("zil::table: the build failed; see error.message()");
    return *table;
  }
};

namespace internal {

// The key type a table keeps for an input key type: text as
// std::string_view, everything else as itself.
template <class Key>
using stored_key_t = std::conditional_t<std::is_convertible_v<const Key&, std::string_view> &&
                                            !std::is_same_v<std::decay_t<Key>, Bytes>,
                                        std::string_view, std::decay_t<Key>>;

// The element type of a range: its iterator's value_type, not the type of
// `*it`, which for a std::vector<bool> of libc++ is a proxy that refers back
// into the caller's vector.
template <class Range>
using element_of = std::remove_cv_t<
    typename std::iterator_traits<decltype(std::begin(std::declval<const Range&>()))>::value_type>;
template <class Keys>
using key_of_range = stored_key_t<element_of<Keys>>;
template <class Values>
using value_of_range = element_of<Values>;

// The items of an owned table, contiguous (std::vector<bool> is not).
template <class Item>
struct ItemArray {
  std::vector<Item> items;
  void assign(std::vector<Item>&& from) { items = std::move(from); }
  const Item* data() const { return items.data(); }
  std::size_t size() const { return items.size(); }
};

template <>
struct ItemArray<bool> {
  std::unique_ptr<bool[]> items;
  std::size_t count = 0;
  void assign(std::vector<bool>&& from) {
    count = from.size();
    items = std::make_unique<bool[]>(count);
    for (std::size_t i = 0; i < count; ++i) items[i] = from[i];
  }
  const bool* data() const { return items.get(); }
  std::size_t size() const { return count; }
};

// The arrays an owned table's view points into. Moving them keeps every
// element where it is (a moved vector hands its buffer over), so a moved
// view still points at the right places. `Word` is what a bucket holds: a
// displacement pair (Disp) or a fast table's pilot (std::uint32_t).
template <class Item, class Word>
struct Storage {
  std::vector<char> stored_text;  // the bytes of every text or byte string key, back to back
  std::vector<Word> stored_buckets;
  std::vector<std::uint32_t> stored_idxs;
  ItemArray<Item> stored_items;
};

// Copies text and byte string keys into `text`; the returned keys point
// there. Other keys are copied as they are.
template <class K, class Keys>
std::vector<K> stored_keys(const Keys& keys, std::vector<char>& text) {
  std::vector<K> stored;
  if constexpr (std::is_same_v<K, std::string_view> || std::is_same_v<K, Bytes>) {
    std::size_t bytes = 0;
    for (const auto& key : keys) bytes += K(key).size();
    text.reserve(bytes);
    std::vector<std::size_t> ends;
    for (const auto& key : keys) {
      const K view(key);
      text.insert(text.end(), view.data(), view.data() + view.size());
      ends.push_back(text.size());
    }
    std::size_t begin = 0;
    for (const std::size_t end : ends) {
      stored.push_back(K(text.data() + begin, end - begin));
      begin = end;
    }
  } else {
    for (const auto& key : keys) stored.push_back(K(key));
  }
  return stored;
}

// The hash input of an integer, character or bool key, as KeyTraits makes
// it (`width` bytes of `bytes`, least significant first): what the generator
// hashes for such keys, so that a table and its lookups agree whatever the
// key type's name.
struct IntegerInput {
  std::uint64_t bytes = 0;
  unsigned width = 0;
};

template <class H>
void zil_hash(IntegerInput v, H& h) {
  switch (v.width) {
    case 1:
      h.write_u8(static_cast<std::uint8_t>(v.bytes));
      return;
    case 2:
      h.write_u16(static_cast<std::uint16_t>(v.bytes));
      return;
    case 4:
      h.write_u32(static_cast<std::uint32_t>(v.bytes));
      return;
    default:
      h.write_u64(v.bytes);
  }
}

// What the contract's tables and the fast ones build differently: the
// generator, and what a bucket of its hash state holds.
struct ContractFamily {
  using State = HashState;
  using Word = Disp;
  template <class Seq>
  static GenerateResult generate(const Seq& entries) {
    return generate_hash(entries);
  }
  static std::uint64_t seed_of(const HashState& state) { return state.key; }
  static std::vector<Disp> words_of(const HashState& state) {
    std::vector<Disp> words;
    words.reserve(state.disps.size());
    for (const Displacement& d : state.disps) words.push_back(Disp{d.d1, d.d2});
    return words;
  }
};

struct FastFamily {
  using State = FastHashState;
  using Word = std::uint32_t;
  template <class Seq>
  static FastGenerateResult generate(const Seq& entries) {
    return generate_fast_hash(entries);
  }
  static std::uint64_t seed_of(const FastHashState& state) { return state.seed; }
  static std::vector<std::uint32_t> words_of(const FastHashState& state) { return state.pilots; }
};

template <class Family, class K>
auto generate(const std::vector<K>& keys) {
  if constexpr (std::is_integral_v<K>) {
    std::vector<IntegerInput> inputs;
    inputs.reserve(keys.size());
    for (const K k : keys)
      inputs.push_back(IntegerInput{KeyTraits<K>::input(k), KeyTraits<K>::kWidth});
    return Family::generate(inputs);
  } else {
    return Family::generate(keys);
  }
}

template <class Range>
std::size_t count_of(const Range& range) {
  return static_cast<std::size_t>(std::distance(std::begin(range), std::end(range)));
}

// The generator's hash state for `keys`, or the error.
template <class Family, class K>
std::optional<typename Family::State> solve(const std::vector<K>& keys, BuildError& error) {
  if (keys.size() >= (std::size_t{1} << 32) - 1) {
    error = BuildError{BuildFailure::Unsolved, keys.size(), 0};
    return std::nullopt;
  }
  auto result = generate<Family>(keys);
  if (result.ok()) return std::move(result.state);
  // Within one key type equal hash input means equal keys.
  if (result.error.failure == GenerateFailure::IdenticalHashInput)
    error = BuildError{BuildFailure::DuplicateKey, result.error.first, result.error.second};
  else
    error = BuildError{BuildFailure::Unsolved, keys.size(), 0};
  return std::nullopt;
}

// Items in slot order, or in input order with idxs.
template <class Family, class Item>
void place(Storage<Item, typename Family::Word>& storage, std::vector<Item> items,
           const typename Family::State& state, bool ordered) {
  storage.stored_buckets = Family::words_of(state);
  if (ordered) {
    storage.stored_idxs.assign(state.map.begin(), state.map.end());
    storage.stored_items.assign(std::move(items));
    return;
  }
  std::vector<Item> slots;
  slots.reserve(items.size());
  for (const std::size_t i : state.map) slots.push_back(std::move(items[i]));
  storage.stored_items.assign(std::move(slots));
}

}  // namespace internal

// An owning table: the arrays and the view over them, with every member of
// the view (find, contains, at, size, empty, iteration, the hash state).
// Move-only, since the view points into the arrays it owns. It holds the
// view rather than deriving from it, so that it does not slice into a view
// that outlives it: `Map<K, V> m = owned;` does not compile, and the view
// is taken explicitly, with view(), for as long as the owner lives. `Word`
// is what the view's buckets hold (Disp, or a fast table's pilot).
template <class View, class Item, class Word>
class Owned {
 public:
  using key_type = typename View::key_type;
  using probe_type = typename View::probe_type;
  using value_type = typename View::value_type;
  using size_type = typename View::size_type;
  using const_iterator = typename View::const_iterator;
  using iterator = const_iterator;

  Owned(internal::Storage<Item, Word>&& storage, std::uint64_t seed)
      : storage_(std::move(storage)), view_(make_view(storage_, seed)) {}

  // A moved vector hands its buffer over, so the view moves with the
  // arrays; the table moved from is left empty, not viewing the arrays it
  // no longer owns.
  Owned(Owned&& other) noexcept
      : storage_(std::move(other.storage_)), view_(std::exchange(other.view_, View())) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) {
      storage_ = std::move(other.storage_);
      view_ = std::exchange(other.view_, View());
    }
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;

  // The constexpr-shaped view itself, valid while this table lives; not
  // of a temporary, whose view would dangle at once.
  const View& view() const& { return view_; }
  const View& view() const&& = delete;

  std::size_t size() const { return view_.size(); }
  bool empty() const { return view_.empty(); }
  const_iterator begin() const { return view_.begin(); }
  const_iterator end() const { return view_.end(); }
  ZIL_ALWAYS_INLINE const_iterator find(const probe_type& probe) const { return view_.find(probe); }
  ZIL_ALWAYS_INLINE bool contains(const probe_type& probe) const { return view_.contains(probe); }
  decltype(auto) at(const probe_type& probe) const { return view_.at(probe); }

  // The hash state under the view's names: hash_key(), disps() and
  // disp_count() for the contract's tables, seed(), pilots() and
  // pilot_count() for the fast ones, idxs() for both (null when the items
  // lie in slot order). Each exists only where the view has it.
  template <class V = View>
  auto hash_key() const -> decltype(std::declval<const V&>().hash_key()) {
    return view_.hash_key();
  }
  template <class V = View>
  auto disps() const -> decltype(std::declval<const V&>().disps()) {
    return view_.disps();
  }
  template <class V = View>
  auto disp_count() const -> decltype(std::declval<const V&>().disp_count()) {
    return view_.disp_count();
  }
  template <class V = View>
  auto seed() const -> decltype(std::declval<const V&>().seed()) {
    return view_.seed();
  }
  template <class V = View>
  auto pilots() const -> decltype(std::declval<const V&>().pilots()) {
    return view_.pilots();
  }
  template <class V = View>
  auto pilot_count() const -> decltype(std::declval<const V&>().pilot_count()) {
    return view_.pilot_count();
  }
  const std::uint32_t* idxs() const { return view_.idxs(); }

 private:
  static View make_view(const internal::Storage<Item, Word>& s, std::uint64_t seed) {
    if constexpr (std::is_constructible_v<View, std::uint64_t, const Word*, std::size_t,
                                          const std::uint32_t*, const Item*, std::size_t>) {
      return View(seed, s.stored_buckets.data(), s.stored_buckets.size(), s.stored_idxs.data(),
                  s.stored_items.data(), s.stored_items.size());
    } else {
      return View(seed, s.stored_buckets.data(), s.stored_buckets.size(), s.stored_items.data(),
                  s.stored_items.size());
    }
  }

  internal::Storage<Item, Word> storage_;
  View view_;
};

template <class K, class V>
using OwnedMap = Owned<Map<K, V>, Entry<K, V>, Disp>;
template <class K, class V>
using OwnedOrderedMap = Owned<OrderedMap<K, V>, Entry<K, V>, Disp>;
template <class K>
using OwnedSet = Owned<Set<K>, K, Disp>;
template <class K>
using OwnedOrderedSet = Owned<OrderedSet<K>, K, Disp>;

// The fast tables (zil/fast_table.h), owned the same way.
template <class K, class V>
using OwnedFastMap = Owned<FastMap<K, V>, Entry<K, V>, std::uint32_t>;
template <class K, class V>
using OwnedFastOrderedMap = Owned<FastOrderedMap<K, V>, Entry<K, V>, std::uint32_t>;
template <class K>
using OwnedFastSet = Owned<FastSet<K>, K, std::uint32_t>;
template <class K>
using OwnedFastOrderedSet = Owned<FastOrderedSet<K>, K, std::uint32_t>;

namespace internal {

template <class Table, class Family, bool kOrdered, class Keys, class Values>
BuildResult<Table> build_map_table(const Keys& keys, const Values& values) {
  using K = key_of_range<Keys>;
  using V = value_of_range<Values>;
  BuildResult<Table> result;
  const std::size_t n = count_of(keys);
  const std::size_t m = count_of(values);
  if (n != m) {
    result.error = BuildError{BuildFailure::LengthMismatch, n, m};
    return result;
  }
  Storage<Entry<K, V>, typename Family::Word> storage;
  std::vector<K> stored = stored_keys<K>(keys, storage.stored_text);
  const auto state = solve<Family>(stored, result.error);
  if (!state) return result;
  std::vector<Entry<K, V>> entries;
  entries.reserve(n);
  auto value = std::begin(values);
  for (std::size_t i = 0; i < n; ++i, ++value) entries.push_back(Entry<K, V>{stored[i], *value});
  place<Family>(storage, std::move(entries), *state, kOrdered);
  result.table.emplace(std::move(storage), Family::seed_of(*state));
  return result;
}

template <class Table, class Family, bool kOrdered, class Keys>
BuildResult<Table> build_set_table(const Keys& keys) {
  using K = key_of_range<Keys>;
  BuildResult<Table> result;
  Storage<K, typename Family::Word> storage;
  std::vector<K> stored = stored_keys<K>(keys, storage.stored_text);
  const auto state = solve<Family>(stored, result.error);
  if (!state) return result;
  place<Family>(storage, std::move(stored), *state, kOrdered);
  result.table.emplace(std::move(storage), Family::seed_of(*state));
  return result;
}

template <class Keys, class Values>
using map_of = OwnedMap<key_of_range<Keys>, value_of_range<Values>>;
template <class Keys, class Values>
using ordered_map_of = OwnedOrderedMap<key_of_range<Keys>, value_of_range<Values>>;
template <class Keys, class Values>
using fast_map_of = OwnedFastMap<key_of_range<Keys>, value_of_range<Values>>;
template <class Keys, class Values>
using fast_ordered_map_of = OwnedFastOrderedMap<key_of_range<Keys>, value_of_range<Values>>;

}  // namespace internal

// A map of keys[i] to values[i], entries in slot order.
template <class Keys, class Values>
BuildResult<internal::map_of<Keys, Values>> build_map(const Keys& keys, const Values& values) {
  return internal::build_map_table<internal::map_of<Keys, Values>, internal::ContractFamily, false>(
      keys, values);
}

// A map of keys[i] to values[i], entries in input order.
template <class Keys, class Values>
BuildResult<internal::ordered_map_of<Keys, Values>> build_ordered_map(const Keys& keys,
                                                                      const Values& values) {
  return internal::build_map_table<internal::ordered_map_of<Keys, Values>, internal::ContractFamily,
                                   true>(keys, values);
}

// A set of the keys, in slot order.
template <class Keys>
BuildResult<OwnedSet<internal::key_of_range<Keys>>> build_set(const Keys& keys) {
  return internal::build_set_table<OwnedSet<internal::key_of_range<Keys>>, internal::ContractFamily,
                                   false>(keys);
}

// A set of the keys, in input order.
template <class Keys>
BuildResult<OwnedOrderedSet<internal::key_of_range<Keys>>> build_ordered_set(const Keys& keys) {
  return internal::build_set_table<OwnedOrderedSet<internal::key_of_range<Keys>>,
                                   internal::ContractFamily, true>(keys);
}

// The same four as fast tables (zil/fast_table.h): build_map(keys, values,
// zil::fast) and so on, with the same errors.
template <class Keys, class Values>
BuildResult<internal::fast_map_of<Keys, Values>> build_map(const Keys& keys, const Values& values,
                                                           Fast) {
  return internal::build_map_table<internal::fast_map_of<Keys, Values>, internal::FastFamily,
                                   false>(keys, values);
}

template <class Keys, class Values>
BuildResult<internal::fast_ordered_map_of<Keys, Values>> build_ordered_map(const Keys& keys,
                                                                           const Values& values,
                                                                           Fast) {
  return internal::build_map_table<internal::fast_ordered_map_of<Keys, Values>,
                                   internal::FastFamily, true>(keys, values);
}

template <class Keys>
BuildResult<OwnedFastSet<internal::key_of_range<Keys>>> build_set(const Keys& keys, Fast) {
  return internal::build_set_table<OwnedFastSet<internal::key_of_range<Keys>>, internal::FastFamily,
                                   false>(keys);
}

template <class Keys>
BuildResult<OwnedFastOrderedSet<internal::key_of_range<Keys>>> build_ordered_set(const Keys& keys,
                                                                                 Fast) {
  return internal::build_set_table<OwnedFastOrderedSet<internal::key_of_range<Keys>>,
                                   internal::FastFamily, true>(keys);
}

}  // namespace zil::table

#endif  // ZIL_BUILD_H
