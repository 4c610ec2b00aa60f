/*
 * Checks the search for a hash state from whole runs down to single attempts under one key. Values
 * are recorded as HashInputs, each entry hashes to a select, scale and offset, the select picks a
 * bucket, and the bucket's displacement pair moves its members to slots. Small lists and hand-made
 * hash words pin exact keys, pairs and maps, so a change in the order in which keys, buckets or
 * pairs are tried fails here even if the resulting table would work. Random lists are held only to
 * the invariant in expect_valid_state, and lists with repeated inputs must name the right pair.
 */
#include "zil/generator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "generator_internal.h"
#include "literal_search.h"
#include "random_entries.h"

namespace zil {

// GoogleTest finds this by argument-dependent lookup when it prints a mismatch, so it must stay in
// the namespace of Displacement and outside the unnamed one.
void PrintTo(const Displacement& d, std::ostream* out) {
  *out << "(" << d.d1 << ", " << d.d2 << ")";
}

namespace {

using testing_support::EntryMaker;

// The keys that the pinned searches end on: up to two texts succeed with the first, three texts
// need the second and seven texts the third.
constexpr std::uint64_t kFirstKey = 12913932095322966823ULL;
constexpr std::uint64_t kSecondKey = 15467950696543387533ULL;
constexpr std::uint64_t kThirdKey = 10121458955350035957ULL;

// Records one hash input per value, whatever the values' types.
template <class... Values>
HashInputs inputs_of(const Values&... values) {
  // The comma fold below runs left to right, so argument i becomes entry i, which the expected
  // positions of identical pairs rely on. finish_entry runs once per value, so an empty text still
  // counts as an entry.
  HashInputs inputs;
  ((zil_hash(values, inputs), inputs.finish_entry()), ...);
  return inputs;
}

HashInputs inputs_of_texts(const std::vector<std::string>& texts) {
  HashInputs inputs;
  for (const std::string& text : texts) {
    zil_hash(text, inputs);
    inputs.finish_entry();
  }
  return inputs;
}

// The invariant every hash state must satisfy for the entries it was made for:
// each entry's slot maps back to it, `map` is a permutation, `disps` has one
// pair per bucket and buckets without members keep (0, 0).
void expect_valid_state(const HashInputs& inputs, const HashState& state) {
  // The bucket count is worked out here instead of taken from bucket_count, so a wrong count there
  // shows up: 6 entries give 10 / 5 = 2.
  const std::size_t n = inputs.size();
  const std::size_t b = (n + 4) / 5;
  // Both sizes are asserted before anything is indexed. A failed ASSERT returns from this helper
  // only, and the calling test goes on.
  ASSERT_EQ(state.map.size(), n);
  ASSERT_EQ(state.disps.size(), b);
  std::vector<bool> seen(n, false);
  // With n slots, each below n and none repeated, every entry has exactly one slot.
  for (std::size_t slot = 0; slot < n; ++slot) {
    ASSERT_LT(state.map[slot], n) << "slot " << slot;
    ASSERT_FALSE(seen[state.map[slot]]) << "entry " << state.map[slot] << " in two slots";
    seen[state.map[slot]] = true;
  }
  std::vector<bool> bucket_used(b, false);
  for (std::size_t i = 0; i < n; ++i) {
    // This repeats a lookup: hash under the state's key, reduce the select to a bucket, then
    // displace to a slot. For an empty list b and n are 0, but the loop body never runs, so
    // nothing is divided by zero.
    const Hashes h = hash(inputs.input(i), state.key);
    const std::uint32_t bucket = h.select % static_cast<std::uint32_t>(b);
    bucket_used[bucket] = true;
    const Displacement d = state.disps[bucket];
    const std::uint32_t slot =
        displace(h.scale, h.offset, d.d1, d.d2) % static_cast<std::uint32_t>(n);
    EXPECT_EQ(state.map[slot], i) << "entry " << i << " of " << n;
  }
  for (std::size_t bucket = 0; bucket < b; ++bucket) {
    if (bucket_used[bucket]) continue;
    EXPECT_EQ(state.disps[bucket], Displacement{}) << "empty bucket " << bucket;
  }
}

struct SearchCase {
  std::vector<std::string> texts;
  std::uint64_t key;
  std::vector<Displacement> disps;
  std::vector<std::size_t> map;
};

// ceil(n / 5) buckets: 1 to 5 entries share one, 6 starts the second; the
// formula must not overflow for the largest sizes.
TEST(BucketCount, FiveEntriesPerBucketRoundedUp) {
  const std::size_t max = std::numeric_limits<std::size_t>::max();
  // The last case guards the rounding: for max - 1 the sum n + 4 wraps to 2, and 2 / 5 would give
  // 0 buckets.
  const std::pair<std::size_t, std::size_t> cases[] = {
      {0, 0}, {1, 1}, {5, 1}, {6, 2}, {10, 2}, {11, 3}, {1000, 200}, {max - 1, (max - 1) / 5 + 1},
  };
  for (const auto& [n, b] : cases) EXPECT_EQ(bucket_count(n), b) << n << " entries";
}

TEST(GenerateHash, WholeSearchesOverTextsGiveTheKnownStates) {
  // An empty list is a success with the first key and empty vectors, not a failure. A map is read
  // from slot to entry: in the last case slot 0 holds entry 4, the text "e", and 7 entries give
  // two pairs.
  const std::vector<SearchCase> cases = {
      {{}, kFirstKey, {}, {}},
      {{"a"}, kFirstKey, {{0, 0}}, {0}},
      {{"a", "b"}, kFirstKey, {{0, 0}}, {1, 0}},
      {{"one", "two", "three"}, kSecondKey, {{2, 0}}, {0, 1, 2}},
      {{"a", "b", "c", "d", "e", "f", "g"}, kThirdKey, {{0, 4}, {1, 0}}, {4, 3, 2, 6, 1, 5, 0}},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.texts.size() << " texts");
    const GenerateResult result = generate_hash(c.texts);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.state->key, c.key);
    EXPECT_EQ(result.state->disps, c.disps);
    EXPECT_EQ(result.state->map, c.map);
    expect_valid_state(inputs_of_texts(c.texts), *result.state);
  }
}

// An attempt takes finished hash words, so the key used here must be the one handed to the
// attempt, or the returned state would name a key that does not produce its slots.
std::vector<Hashes> hashes_under(const std::vector<std::string>& texts, std::uint64_t key) {
  std::vector<Hashes> hashes;
  for (const std::string& text : texts) hashes.push_back(hash(text, key));
  return hashes;
}

TEST(TryGenerateHash, FailedFirstAttemptLeadsToTheSecondKey) {
  const std::vector<std::string> texts = {"one", "two", "three"};
  // A single attempt reports failure by an empty optional and does not move on to another key;
  // that step belongs to the whole search.
  EXPECT_FALSE(internal::try_generate_hash(hashes_under(texts, kFirstKey), kFirstKey).has_value());
  const std::optional<HashState> second =
      internal::try_generate_hash(hashes_under(texts, kSecondKey), kSecondKey);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->key, kSecondKey);
  EXPECT_EQ(second->disps, (std::vector<Displacement>{{2, 0}}));
}

// The production search and the literal one it must match; the hand-made
// cases below hold for both.
struct Search {
  const char* name;
  std::optional<HashState> (*attempt)(const std::vector<Hashes>&, std::uint64_t);
};
const Search kSearches[] = {{"fast", internal::try_generate_hash},
                            {"literal", try_generate_hash_literal}};

struct PlacementCase {
  const char* rule;
  // In entry order, so a position in this list is the number that appears in the expected map.
  std::vector<Hashes> hashes;  // {select, scale, offset}
  std::vector<Displacement> disps;
  std::vector<std::size_t> map;
};

// Hand-made hash words that make each ordering rule of the search visible:
// a search that broke the rule would pick a different pair or slot.
TEST(TryGenerateHash, PlacementFollowsTheSearchOrder) {
  // The last case traced: bucket 1 fills slots 0 to 3, leaving 4 and 5. Entry 0 goes to (4 + d2) %
  // 6 and entry 5 to (d1 + 1 + d2) % 6. Under (0, 0), (1, 0) and (2, 0) entry 0 claims slot 4 but
  // entry 5 hits a taken slot. Then (2, 1) gives slots 5 and 4, which works only if those claims
  // on 4 were dropped.
  const std::vector<PlacementCase> cases = {
      {"members of one bucket colliding on a free slot fail the pair; d1 moves after all d2",
       {{0, 0, 0}, {0, 0xFFFFFFFF, 2}},
       {{1, 0}},
       {0, 1}},
      {"the largest bucket is placed first (selects taken mod b)",
       {{4, 0, 0}, {0xFFFFFFFE, 0, 1}, {1, 0, 0}, {3, 0, 1}, {0xFFFFFFFF, 0, 2}, {7, 0, 3}},
       {{0, 4}, {0, 0}},
       {2, 3, 4, 5, 0, 1}},
      {"buckets of equal size go in ascending bucket number",
       {{1, 0, 0}, {0, 0, 0}, {1, 0, 1}, {0, 0, 1}, {1, 0, 2}, {0, 0, 2}},
       {{0, 0}, {0, 3}},
       {1, 3, 5, 0, 2, 4}},
      {"d2 runs in the inner loop",
       {{0, 1, 0}, {1, 0, 0}, {1, 0, 1}, {1, 0, 2}, {1, 0, 3}, {1, 0, 4}},
       {{0, 5}, {0, 0}},
       {1, 2, 3, 4, 5, 0}},
      {"claims of a failed pair do not occupy their slots",
       {{0, 0, 4}, {1, 0, 0}, {1, 0, 1}, {1, 0, 2}, {1, 0, 3}, {0, 1, 1}},
       {{2, 1}, {0, 0}},
       {1, 2, 3, 4, 5, 0}},
  };
  for (const Search& search : kSearches) {
    for (const PlacementCase& c : cases) {
      SCOPED_TRACE(::testing::Message() << search.name << ": " << c.rule);
      const std::optional<HashState> state = search.attempt(c.hashes, 42);
      ASSERT_TRUE(state.has_value());
      EXPECT_EQ(state->key, 42u);
      EXPECT_EQ(state->disps, c.disps);
      EXPECT_EQ(state->map, c.map);
    }
  }
}

TEST(TryGenerateHash, EqualHashWordsInOneBucketNeverFit) {
  for (std::size_t n : {2, 7, 40}) {
    std::vector<Hashes> hashes;
    for (std::size_t i = 0; i < n; ++i) {
      hashes.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i * 7919), 3});
    }
    // Entries 0 and n - 1 now share select, scale and offset. They fall in the same bucket for any
    // bucket count and on the same slot under every pair, so the attempt must give up.
    hashes.back() = hashes.front();
    for (const Search& search : kSearches) {
      EXPECT_FALSE(search.attempt(hashes, 1).has_value()) << search.name << ", " << n << " entries";
    }
  }
}

TEST(GenerateHash, InvariantHoldsOverAGridOfRandomLists) {
  const std::vector<std::string> kinds = {"text", "bytes", "u32", "i64", "char", "mixed"};
  // 5 and 6, and 10 and 11, lie on either side of a step in the bucket count, from 1 to 2 and from
  // 2 to 3.
  const std::vector<std::size_t> sizes = {1, 2, 3, 4, 5, 6, 7, 10, 11, 26, 99, 1000};
  EntryMaker maker(20240601);
  for (const std::string& kind : kinds) {
    for (std::size_t n : sizes) {
      const int lists = n >= 1000 ? 2 : 12;
      for (int list = 0; list < lists; ++list) {
        SCOPED_TRACE(::testing::Message() << kind << ", " << n << " entries, list " << list);
        const HashInputs inputs = maker.make(kind, n);
        const GenerateResult result = generate_hash_from_inputs(inputs);
        ASSERT_TRUE(result.ok());
        expect_valid_state(inputs, *result.state);
      }
    }
  }
}

// Bucket numbers and member sets do not depend on the order of the entries, so
// reordering keeps the key and the pairs and permutes only the entry indices
// in `map`.
TEST(GenerateHash, SameListGivesSameStateAndReorderingPermutesTheMap) {
  const std::vector<std::string> texts = {"a", "b", "c", "d", "e", "f", "g"};
  const GenerateResult once = generate_hash(texts);
  const GenerateResult again = generate_hash(texts);
  ASSERT_TRUE(once.ok() && again.ok());
  EXPECT_EQ(once.state->key, again.state->key);
  EXPECT_EQ(once.state->disps, again.state->disps);
  EXPECT_EQ(once.state->map, again.state->map);

  const std::vector<std::string> reversed(texts.rbegin(), texts.rend());
  const GenerateResult flipped = generate_hash(reversed);
  ASSERT_TRUE(flipped.ok());
  EXPECT_EQ(flipped.state->key, once.state->key);
  EXPECT_EQ(flipped.state->disps, once.state->disps);
  std::vector<std::size_t> expected_map;
  // Entry e of the list stands at 6 - e in the reversed one, so a map of 4, 3, 2, 6, 1, 5, 0
  // becomes 2, 3, 4, 0, 5, 1, 6.
  for (std::size_t entry : once.state->map) expected_map.push_back(texts.size() - 1 - entry);
  EXPECT_EQ(flipped.state->map, expected_map);
}

struct IdenticalCase {
  const char* what;
  HashInputs inputs;
  std::size_t first;
  std::size_t second;
};

TEST(GenerateHash, IdenticalInputsOfDifferentKindsAreNamed) {
  const std::vector<std::uint8_t> a_bytes = {'a'};
  const std::uint8_t a_byte = 'a';
  // Entries are identical when their recorded bytes are, whatever their types. The 16-bit 0x6261
  // is recorded low byte first as 0x61, 0x62, the bytes of "ab", and the signed -1 and 0xFF are
  // both the single byte 0xFF.
  const std::vector<IdenticalCase> cases = {
      {"text and byte vector", inputs_of(std::string_view("a"), a_bytes), 0, 1},
      {"text and byte span", inputs_of(std::string("a"), ByteSpan{&a_byte, 1}), 0, 1},
      {"u8 and bool", inputs_of(std::uint8_t{1}, true), 0, 1},
      {"empty text and empty bytes", inputs_of(std::string_view(""), std::vector<std::uint8_t>{}),
       0, 1},
      {"char and u32", inputs_of(U'a', std::uint32_t{97}), 0, 1},
      {"i64 and u64", inputs_of(std::int64_t{-1}, ~std::uint64_t{0}), 0, 1},
      {"i128 and u128", inputs_of(I128{U128{~0ULL, ~0ULL}}, U128{~0ULL, ~0ULL}), 0, 1},
      {"after distinct entries", inputs_of(std::string_view("ab"), std::uint16_t{0x6261}, U'b'), 0,
       1},
      {"not the first pair", inputs_of(std::uint8_t{7}, std::int8_t{-1}, std::uint8_t{0xFF}), 1, 2},
  };
  for (const IdenticalCase& c : cases) {
    SCOPED_TRACE(c.what);
    const GenerateResult result = generate_hash_from_inputs(c.inputs);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error.failure, GenerateFailure::IdenticalHashInput);
    EXPECT_EQ(result.error.first, c.first);
    EXPECT_EQ(result.error.second, c.second);
  }
}

// Several groups of repeated texts among distinct ones: the pair named is the
// one whose later position comes first, with the earliest partner for it.
TEST(GenerateHash, EarliestIdenticalPairByLaterPositionIsNamed) {
  struct Case {
    std::vector<std::vector<std::size_t>> groups;  // positions that get one and the same text
    std::size_t first;
    std::size_t second;
  };
  // In the first case the later positions are 17, 50 and 40, so (3, 17) wins although (1, 50)
  // starts earlier. In the second, 11 comes before 12 and 30, giving (10, 11).
  const std::vector<Case> cases = {
      {{{3, 17, 90}, {1, 50}, {20, 40}}, 3, 17},
      {{{5, 12}, {2, 30}, {10, 11, 13}}, 10, 11},
      {{{998, 999}}, 998, 999},
  };
  EntryMaker maker(7);
  for (const Case& c : cases) {
    const HashInputs distinct = maker.make("text", 1000);
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < distinct.size(); ++i) {
      const ByteSpan span = distinct.input(i);
      // The length is passed explicitly because a span marks its end by size, not by a terminator.
      texts.emplace_back(reinterpret_cast<const char*>(span.data), span.size);
    }
    for (const std::vector<std::size_t>& group : c.groups) {
      // The front position must be the smallest of its group and groups must not overlap, or the
      // expected pairs would no longer hold.
      for (std::size_t position : group) texts[position] = texts[group.front()];
    }
    const GenerateResult result = generate_hash(texts);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error.failure, GenerateFailure::IdenticalHashInput);
    EXPECT_EQ(result.error.first, c.first);
    EXPECT_EQ(result.error.second, c.second);
  }
}

// The zero values differ only in how many zero bytes they record, and "a" is the start of "ab". A
// comparison that stopped at the shorter length would wrongly pair them, the empty text with
// everything.
TEST(FindIdenticalInputs, InputsThatShareAPrefixAreDistinct) {
  const std::vector<std::uint8_t> zero = {0};
  const HashInputs inputs =
      inputs_of(std::string_view(""), zero, std::uint16_t{0}, std::uint32_t{0}, std::uint64_t{0},
                U128{}, std::string_view("a"), std::string_view("ab"));
  EXPECT_FALSE(internal::find_identical_inputs(inputs).has_value());
}

}  // namespace
}  // namespace zil
