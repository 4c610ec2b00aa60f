#include "zil/fast_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "random_entries.h"
#include "zil/fast_table.h"
#include "zil/generator.h"
#include "zil/table.h"

namespace zil {
namespace {

using testing_support::EntryMaker;

// Every entry's fast slot maps back to it and `map` is a permutation.
void expect_valid_fast_state(const HashInputs& inputs, const FastHashState& state) {
  const std::size_t n = inputs.size();
  ASSERT_EQ(state.map.size(), n);
  // Seed-only exactly for 1 ..= kFastSeedOnlyMax keys (for the lists here,
  // whose seed-only search never reaches its bound).
  const bool seed_only = n >= 1 && n <= kFastSeedOnlyMax;
  ASSERT_EQ(state.pilots.size(), seed_only ? 0 : fast_bucket_count(n));
  const auto b = static_cast<std::uint32_t>(state.pilots.size());
  for (std::size_t i = 0; i < n; ++i) {
    const ByteSpan input = inputs.input(i);
    const std::uint64_t h = fast_hash_bytes(input.data, input.size, state.seed);
    const auto slots = static_cast<std::uint32_t>(n);
    const std::uint32_t slot = seed_only ? fast_direct_slot(h, slots)
                                         : fast_slot(h, state.pilots[fast_bucket(h, b)], slots);
    ASSERT_EQ(state.map[slot], i) << "entry " << i;
  }
}

TEST(FastGenerator, EveryEntryOfEveryKindGetsItsOwnSlot) {
  EntryMaker maker(7);
  for (const char* kind : {"text", "bytes", "u32", "i64", "char", "mixed"}) {
    for (std::size_t n : {0, 1, 2, 3, 4, 5, 9, 100, 1000, 20000}) {
      const HashInputs inputs = maker.make(kind, n);
      const FastGenerateResult result = generate_fast_hash_from_inputs(inputs);
      ASSERT_TRUE(result.ok()) << kind << " " << n;
      expect_valid_fast_state(inputs, *result.state);
    }
  }
}

// The search as defined: seed-only first (up to kFastSeedOnlyMax keys), then
// pilot after pilot: buckets by fast_bucket, largest
// first (equal sizes by ascending number), each taking the smallest pilot
// (whose low six bits are below n) under which its members land on free,
// distinct slots by fast_slot; seeds
// from the key stream until one attempt succeeds.
// The seed-only search as defined: the first of max_seed_only_seeds(n)
// seeds under which the direct slots fast_direct_slot(h, n) are distinct.
std::optional<FastHashState> literal_seed_only_search(const HashInputs& inputs) {
  const auto n = static_cast<std::uint32_t>(inputs.size());
  KeyStream seeds;
  for (std::size_t attempt = 0; attempt < max_seed_only_seeds(n); ++attempt) {
    FastHashState state;
    state.seed = seeds.next();
    std::set<std::uint32_t> used;
    state.map.assign(n, 0);
    for (std::uint32_t i = 0; i < n; ++i) {
      const ByteSpan input = inputs.input(i);
      const std::uint32_t slot =
          fast_direct_slot(fast_hash_bytes(input.data, input.size, state.seed), n);
      used.insert(slot);
      state.map[slot] = i;
    }
    if (used.size() == n) return state;
  }
  return std::nullopt;
}

std::optional<FastHashState> literal_fast_search(const HashInputs& inputs) {
  if (std::optional<FastHashState> state = literal_seed_only_search(inputs)) return state;
  const auto n = static_cast<std::uint32_t>(inputs.size());
  const auto b = static_cast<std::uint32_t>(fast_bucket_count(n));
  KeyStream seeds;
  for (std::size_t attempt = 0; attempt < max_fast_attempts(n); ++attempt) {
    FastHashState state;
    state.seed = seeds.next();
    std::vector<std::uint64_t> h(n);
    std::vector<std::vector<std::uint32_t>> members(b);
    for (std::uint32_t i = 0; i < n; ++i) {
      const ByteSpan input = inputs.input(i);
      h[i] = fast_hash_bytes(input.data, input.size, state.seed);
      members[fast_bucket(h[i], b)].push_back(i);
    }
    std::vector<std::uint32_t> order(b);
    for (std::uint32_t i = 0; i < b; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
      return members[x].size() > members[y].size();
    });
    state.pilots.assign(b, 0);
    state.map.assign(n, 0);
    std::vector<bool> taken(n, false);
    bool placed_all = true;
    for (std::uint32_t bucket : order) {
      bool placed = members[bucket].empty();
      for (std::uint32_t pilot = 0; !placed && pilot < max_fast_pilot(n); ++pilot) {
        if ((pilot & 63) >= n) continue;  // d stays below n
        std::vector<std::uint32_t> slots;
        for (std::uint32_t i : members[bucket]) {
          const std::uint32_t slot = fast_slot(h[i], pilot, n);
          if (taken[slot] || std::find(slots.begin(), slots.end(), slot) != slots.end()) break;
          slots.push_back(slot);
        }
        if (slots.size() != members[bucket].size()) continue;
        for (std::size_t j = 0; j < slots.size(); ++j) {
          taken[slots[j]] = true;
          state.map[slots[j]] = members[bucket][j];
        }
        state.pilots[bucket] = pilot;
        placed = true;
      }
      if (!placed) {
        placed_all = false;
        break;
      }
    }
    if (placed_all) return state;
  }
  return std::nullopt;
}

// The windowed search tests 64 pilots at once; it must find what trying
// them one by one finds, to the last pilot, for small tables (where the
// window is cut to the n slots) and larger ones.
TEST(FastGenerator, MatchesThePilotByPilotSearch) {
  EntryMaker maker(5);
  for (const char* kind : {"text", "bytes", "u32", "mixed"}) {
    for (std::size_t n : {1, 2, 3, 5, 8, 11, 12, 13, 40, 63, 64, 65, 200, 3000}) {
      for (int round = 0; round < (n < 100 ? 20 : 2); ++round) {
        const HashInputs inputs = maker.make(kind, n);
        const FastGenerateResult fast = generate_fast_hash_from_inputs(inputs);
        const std::optional<FastHashState> literal = literal_fast_search(inputs);
        ASSERT_TRUE(fast.ok() && literal) << kind << " " << n;
        ASSERT_EQ(fast.state->seed, literal->seed) << kind << " " << n;
        ASSERT_EQ(fast.state->pilots, literal->pilots) << kind << " " << n;
        ASSERT_EQ(fast.state->map, literal->map) << kind << " " << n;
      }
    }
  }
}

TEST(FastGenerator, SameEntriesGiveTheSameState) {
  EntryMaker maker(11);
  const HashInputs inputs = maker.make("mixed", 5000);
  const FastGenerateResult a = generate_fast_hash_from_inputs(inputs);
  const FastGenerateResult b = generate_fast_hash_from_inputs(inputs);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a.state->seed, b.state->seed);
  EXPECT_EQ(a.state->pilots, b.state->pilots);
  EXPECT_EQ(a.state->map, b.state->map);
}

// The state of a small fixed list, pinned: the Rust tests pin the same one
// (zil_codegen/src/fast_generate.rs), so both sides and every platform find
// and read the same table.
TEST(FastGenerator, KnownState) {
  const std::vector<std::string> keys = {"a", "b", "c", "d", "e", "f", "g", "hello", "zil"};
  const FastGenerateResult result = generate_fast_hash(keys);
  ASSERT_TRUE(result.ok());
  // Seed-only: the first seed of the stream whose direct slots part them.
  EXPECT_EQ(result.state->seed, 1937371814602216758ULL);
  EXPECT_EQ(result.state->pilots, (std::vector<std::uint32_t>{}));
  EXPECT_EQ(result.state->map, (std::vector<std::size_t>{4, 6, 5, 7, 3, 1, 8, 0, 2}));
}

TEST(FastGenerator, IdenticalInputsAreReported) {
  const std::vector<std::string> keys = {"x", "ab", "c", "c", "ab"};
  const FastGenerateResult result = generate_fast_hash(keys);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error.failure, GenerateFailure::IdenticalHashInput);
  EXPECT_EQ(result.error.first, 2u);
  EXPECT_EQ(result.error.second, 3u);
}

// Tables of both kinds over the same keys, as views over arrays in slot
// order with the entry index as the value.
template <class K>
struct BothTables {
  std::vector<table::Entry<K, std::size_t>> contract_entries, fast_entries, input_entries;
  std::vector<table::Disp> disps;
  std::vector<std::uint32_t> pilots, contract_idxs, fast_idxs;
  table::Map<K, std::size_t> contract;
  table::FastMap<K, std::size_t> fast;
  table::OrderedMap<K, std::size_t> contract_ordered;
  table::FastOrderedMap<K, std::size_t> fast_ordered;

  explicit BothTables(const std::vector<K>& keys) {
    const GenerateResult c = generate_hash(keys);
    const FastGenerateResult f = generate_fast_hash(keys);
    EXPECT_TRUE(c.ok() && f.ok());
    for (std::size_t i : c.state->map) contract_entries.push_back({keys[i], i});
    for (const Displacement& d : c.state->disps) disps.push_back({d.d1, d.d2});
    for (std::size_t i : f.state->map) fast_entries.push_back({keys[i], i});
    pilots = f.state->pilots;
    for (std::size_t i = 0; i < keys.size(); ++i) input_entries.push_back({keys[i], i});
    for (std::size_t i : c.state->map) contract_idxs.push_back(static_cast<std::uint32_t>(i));
    for (std::size_t i : f.state->map) fast_idxs.push_back(static_cast<std::uint32_t>(i));
    contract = table::Map<K, std::size_t>(c.state->key, disps.data(), disps.size(),
                                          contract_entries.data(), keys.size());
    fast = table::FastMap<K, std::size_t>(f.state->seed, pilots.data(), pilots.size(),
                                          fast_entries.data(), keys.size());
    contract_ordered =
        table::OrderedMap<K, std::size_t>(c.state->key, disps.data(), disps.size(),
                                          contract_idxs.data(), input_entries.data(), keys.size());
    fast_ordered =
        table::FastOrderedMap<K, std::size_t>(f.state->seed, pilots.data(), pilots.size(),
                                              fast_idxs.data(), input_entries.data(), keys.size());
  }

  // All four find `probe` or all miss it, and a hit is the same entry.
  void expect_same_answer(const K& probe, bool hit) const {
    const auto c = contract.find(probe);
    const auto f = fast.find(probe);
    const auto co = contract_ordered.find(probe);
    const auto fo = fast_ordered.find(probe);
    ASSERT_EQ(c != contract.end(), hit);
    ASSERT_EQ(f != fast.end(), hit);
    ASSERT_EQ(co != contract_ordered.end(), hit);
    ASSERT_EQ(fo != fast_ordered.end(), hit);
    if (hit) {
      ASSERT_EQ(co, fo);  // the same entry of the input-order array
    }
    if (hit) {
      ASSERT_EQ(c->value, f->value);
    }
    // The small-table scan and the hash find the same item at every size
    // the scan could serve, whichever of the two find() takes.
    if (fast.size() <= 64) {
      ASSERT_EQ(fast.scan(probe), fast.hashed(probe));
      ASSERT_EQ(fast_ordered.scan(probe), fast_ordered.hashed(probe));
    }
  }
};

// An order for the set of keys drawn: the key type's own, or for U128 its
// high then its low half.
template <class K>
struct KeyLess {
  bool operator()(const K& a, const K& b) const { return a < b; }
};
template <>
struct KeyLess<U128> {
  bool operator()(const U128& a, const U128& b) const {
    return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo;
  }
};

// Distinct random keys: the first n are the table, the rest are misses.
template <class K, class Draw>
void expect_tables_agree(Draw draw, std::size_t n, std::size_t misses) {
  std::set<K, KeyLess<K>> seen;
  std::vector<K> all;
  while (all.size() < n + misses) {
    K k = draw();
    if (seen.insert(k).second) all.push_back(k);
  }
  const std::vector<K> keys(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
  const BothTables<K> tables(keys);
  for (std::size_t i = 0; i < all.size(); ++i) tables.expect_same_answer(all[i], i < n);
}

TEST(FastTable, AnswersAsTheContractTableOverRandomKeys) {
  std::mt19937_64 random(3);
  std::vector<std::string> texts;  // the string_views' storage
  texts.reserve(200000);
  const auto text = [&] {
    texts.emplace_back(random() % 40, 'a');
    for (char& c : texts.back()) c = static_cast<char>('a' + random() % 26);
    return std::string_view(texts.back());
  };
  const auto u64 = [&] { return static_cast<std::uint64_t>(random() % 100000); };
  const auto i16 = [&] { return static_cast<std::int16_t>(random()); };
  const auto ch = [&] { return static_cast<char32_t>(random() % 0xD800); };
  // Every size up to past the largest small-table threshold (12 keys), then
  // hashed tables.
  std::vector<std::size_t> sizes;
  for (std::size_t n = 1; n <= 17; ++n) sizes.push_back(n);
  for (std::size_t n : {24, 33, 64, 1000, 30000}) sizes.push_back(n);
  for (std::size_t n : sizes) {
    expect_tables_agree<std::string_view>(text, n, 1000);
    expect_tables_agree<std::uint64_t>(u64, n, 1000);
    expect_tables_agree<char32_t>(ch, std::min<std::size_t>(n, 20000), 1000);
    expect_tables_agree<std::int16_t>(i16, std::min<std::size_t>(n, 30000), 500);
  }
  // Text of few lengths, so that the scan compares the bytes of several keys
  // of the probe's length; and 128-bit keys.
  const auto tiny = [&] {
    texts.emplace_back(random() % 3, 'a');
    for (char& c : texts.back()) c = static_cast<char>('a' + random() % 26);
    return std::string_view(texts.back());
  };
  const auto wide = [&] { return U128{random(), random() % 4}; };
  for (std::size_t n = 1; n <= 17; ++n) {
    expect_tables_agree<std::string_view>(tiny, n, 40);
    expect_tables_agree<U128>(wide, n, 40);
  }
}

// A constexpr table: the same state as KnownState.
constexpr std::uint32_t kPilots[] = {0, 451, 0};
constexpr std::string_view kKeys[] = {"a", "b", "c", "d", "e", "f", "g", "hello", "zil"};
constexpr std::size_t kMap[] = {5, 1, 2, 6, 0, 7, 4, 8, 3};
struct Slots {
  std::string_view keys[9];
};
constexpr Slots slot_keys() {
  Slots s{};
  for (std::size_t i = 0; i < 9; ++i) s.keys[i] = kKeys[kMap[i]];
  return s;
}
constexpr Slots kSlots = slot_keys();
constexpr table::FastSet<std::string_view> kSet(12913932095322966823ULL, kPilots, kSlots.keys);
static_assert(kSet.contains("hello"));
static_assert(kSet.contains("zil"));
static_assert(!kSet.contains("zi"));
static_assert(!kSet.contains(""));
// Nine keys take the small-table scan; the hash path is constexpr too.
static_assert(*kSet.hashed("hello") == "hello");
static_assert(kSet.hashed("zil") == kSet.scan("zil"));
static_assert(kSet.hashed("zi") == kSet.end());

// The same keys seed-only, as KnownState pins them now, built as a header
// of zil-expand --data --fast --cpp builds it: no pilot array, a null
// pointer and a pilot count of 0.
constexpr std::size_t kSeedOnlyMap[] = {4, 6, 5, 7, 3, 1, 8, 0, 2};
constexpr std::uint64_t kSeedOnlySeed = 1937371814602216758ULL;
constexpr Slots seed_only_keys() {
  Slots s{};
  for (std::size_t i = 0; i < 9; ++i) s.keys[i] = kKeys[kSeedOnlyMap[i]];
  return s;
}
constexpr Slots kSeedOnlySlots = seed_only_keys();
constexpr table::FastSet<std::string_view> kSeedOnly(kSeedOnlySeed, nullptr, 0, kSeedOnlySlots.keys,
                                                     9);
static_assert(kSeedOnly.contains("hello") && kSeedOnly.contains("a"));
static_assert(!kSeedOnly.contains("zi"));
static_assert(*kSeedOnly.hashed("zil") == "zil");
static_assert(kSeedOnly.hashed("zi") == kSeedOnly.end());

// A table without pilots (n > 0) is answered by the direct slot of the
// probe's fast hash: every key is found in the slot fast_direct_slot gives;
// and a table of integers large enough to take the hash (more than
// kFastSeededExactScanMax keys), its entries moved one slot on, misses
// every key that the scan would still find.
TEST(FastTable, SeedOnlyTablesAreAnsweredByTheDirectSlot) {
  for (std::string_view k : kKeys) {
    const std::uint64_t h = table::FastKeyTraits<std::string_view>::hash(k, kSeedOnlySeed);
    ASSERT_EQ(kSeedOnly.hashed(k) - kSeedOnly.begin(), fast_direct_slot(h, 9)) << k;
    ASSERT_EQ(kSeedOnly.find(k), kSeedOnly.hashed(k)) << k;
  }
  for (std::size_t n : {1, 3, 7, 8, 9, 12}) {
    std::vector<std::uint64_t> keys;
    for (std::uint64_t i = 0; i < n; ++i) keys.push_back(i * 0x9E3779B9ULL + 7);
    const FastGenerateResult result = generate_fast_hash(keys);
    ASSERT_TRUE(result.ok() && result.state->pilots.empty()) << n;
    std::vector<std::uint64_t> slots, moved;
    for (std::size_t i : result.state->map) slots.push_back(keys[i]);
    moved = slots;
    std::rotate(moved.begin(), moved.begin() + 1, moved.end());
    const table::FastSet<std::uint64_t> set(result.state->seed, nullptr, 0, slots.data(), n);
    const table::FastSet<std::uint64_t> off(result.state->seed, nullptr, 0, moved.data(), n);
    for (std::uint64_t k : keys) {
      const std::uint64_t h = table::FastKeyTraits<std::uint64_t>::hash(k, result.state->seed);
      ASSERT_EQ(set.find(k) - set.begin(), fast_direct_slot(h, static_cast<std::uint32_t>(n)));
      ASSERT_EQ(off.contains(k), n == 1 || n <= kFastSeededExactScanMax) << n << " " << k;
    }
    ASSERT_FALSE(set.contains(1));
  }
}

TEST(FastTable, EmptyAndMismatchedTablesFindNothing) {
  const table::FastSet<std::string_view> empty;
  EXPECT_FALSE(empty.contains("a"));
  // A pilot count that is not ceil(n / 4) for its keys is read as no table.
  const table::FastSet<std::string_view> bad(0, kPilots, 1, kSlots.keys, 9);
  for (std::string_view k : kKeys) EXPECT_FALSE(bad.contains(k));
  // Pilots with a low part of n or more, which the generator never gives,
  // reach no further than the last slot.
  constexpr std::uint32_t kFar[] = {63, 63 | 64, 127 | 4096};
  const table::FastSet<std::string_view> far(kSet.seed(), kFar, 3, kSlots.keys, 9);
  for (std::string_view k : kKeys) {
    const std::string_view* found = far.find(k);
    EXPECT_TRUE(found == far.end() || *found == k) << k;
  }
  EXPECT_THROW(kSet.at("nope"), std::out_of_range);
  EXPECT_EQ(kSet.at("g"), "g");
}

}  // namespace
}  // namespace zil
