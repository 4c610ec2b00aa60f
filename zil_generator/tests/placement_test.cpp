// The fast placement against the literal search: the same hash state, or the
// same failure, for every attempt.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "generator_internal.h"
#include "literal_search.h"
#include "random_entries.h"
#include "zil/generator.h"

namespace zil {

// Defined with the generator tests.
void PrintTo(const Displacement& d, std::ostream* out);

namespace {

using testing_support::EntryMaker;

constexpr std::uint64_t kTwoTo32 = std::uint64_t{1} << 32;

std::vector<Hashes> hashes_under(const HashInputs& inputs, std::uint64_t key) {
  std::vector<Hashes> hashes(inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) hashes[i] = hash(inputs.input(i), key);
  return hashes;
}

// Both searches on one attempt; a difference names the first bucket or slot.
void expect_same_attempt(const std::vector<Hashes>& hashes, std::uint64_t key) {
  const std::optional<HashState> fast = internal::try_generate_hash(hashes, key);
  const std::optional<HashState> literal = try_generate_hash_literal(hashes, key);
  ASSERT_EQ(fast.has_value(), literal.has_value());
  if (!literal) return;
  EXPECT_EQ(fast->key, literal->key);
  ASSERT_EQ(fast->disps.size(), literal->disps.size());
  for (std::size_t bucket = 0; bucket < literal->disps.size(); ++bucket) {
    ASSERT_TRUE(fast->disps[bucket] == literal->disps[bucket])
        << "bucket " << bucket << ": fast (" << fast->disps[bucket].d1 << ", "
        << fast->disps[bucket].d2 << "), literal (" << literal->disps[bucket].d1 << ", "
        << literal->disps[bucket].d2 << ")";
  }
  EXPECT_EQ(fast->map, literal->map);
}

// The whole search with the literal attempt, as generate_hash_from_inputs
// would run it with the literal search inside (the lists given here have
// distinct inputs, so the identical-input check never ends it).
std::optional<HashState> literal_search(const HashInputs& inputs) {
  KeyStream keys;
  for (std::size_t attempt = 0; attempt < max_attempts(inputs.size()); ++attempt) {
    const std::uint64_t key = keys.next();
    std::optional<HashState> state = try_generate_hash_literal(hashes_under(inputs, key), key);
    if (state) return state;
  }
  return std::nullopt;
}

// Every attempt the search makes, compared, until the literal one succeeds;
// then the whole fast search must give that state. Returns the attempts used.
std::size_t expect_same_search(const HashInputs& inputs) {
  KeyStream keys;
  std::size_t attempts = 0;
  while (attempts < max_attempts(inputs.size())) {
    const std::uint64_t key = keys.next();
    ++attempts;
    const std::vector<Hashes> hashes = hashes_under(inputs, key);
    expect_same_attempt(hashes, key);
    if (try_generate_hash_literal(hashes, key)) break;
  }
  const GenerateResult result = generate_hash_from_inputs(inputs);
  const std::optional<HashState> literal = literal_search(inputs);
  EXPECT_EQ(result.ok(), literal.has_value());
  if (result.ok() && literal) {
    EXPECT_EQ(result.state->key, literal->key);
    EXPECT_EQ(result.state->disps, literal->disps);
    EXPECT_EQ(result.state->map, literal->map);
  }
  return attempts;
}

TEST(FastPlacement, MatchesTheLiteralSearchOnRandomLists) {
  struct Grid {
    std::vector<std::string> kinds;
    std::vector<std::size_t> sizes;
    int lists;
  };
  const std::vector<Grid> grids = {
      // Every size below the 64-slot window, where the cyclic bitmap repeats.
      {{"text", "bytes", "u32", "i64", "mixed"},
       [] {
         std::vector<std::size_t> sizes;
         for (std::size_t n = 0; n <= 70; ++n) sizes.push_back(n);
         return sizes;
       }(),
       3},
      {{"text", "bytes", "u32", "i64", "char", "mixed"}, {99, 127, 128, 129, 500, 1000, 1023}, 2},
      {{"text", "bytes", "u32", "i64"}, {4096, 5003}, 1},
      {{"text", "bytes", "i64"}, {20000}, 1},
  };
  EntryMaker maker(0x5EED);
  for (const Grid& grid : grids) {
    for (const std::string& kind : grid.kinds) {
      for (std::size_t n : grid.sizes) {
        for (int list = 0; list < grid.lists; ++list) {
          SCOPED_TRACE(::testing::Message() << kind << ", " << n << " entries, list " << list);
          expect_same_search(maker.make(kind, n));
          if (::testing::Test::HasFatalFailure()) return;
        }
      }
    }
  }
}

// Small lists whose first attempts fail, found by drawing random lists until
// the search needs the wanted number of attempts.
TEST(FastPlacement, MatchesTheLiteralSearchWhenEarlyAttemptsFail) {
  struct Want {
    std::size_t n;
    std::size_t attempts;
  };
  const std::vector<Want> wants = {{3, 2}, {5, 2}, {5, 3}, {10, 2}, {10, 3}, {20, 3}, {40, 2}};
  for (const char* kind : {"text", "u32", "mixed"}) {
    EntryMaker maker(77);
    for (const Want& want : wants) {
      SCOPED_TRACE(::testing::Message()
                   << kind << ", " << want.n << " entries, " << want.attempts << " attempts");
      bool found = false;
      for (int draw = 0; draw < 20000 && !found; ++draw) {
        const HashInputs inputs = maker.make(kind, want.n);
        const std::optional<HashState> literal = literal_search(inputs);
        ASSERT_TRUE(literal.has_value());
        KeyStream keys;
        std::size_t used = 1;
        while (keys.next() != literal->key) ++used;
        if (used != want.attempts) continue;
        found = true;
        EXPECT_EQ(expect_same_search(inputs), want.attempts);
      }
      EXPECT_TRUE(found) << "no list of this kind needed exactly that many attempts";
    }
  }
}

// generate_hash hashes the entries itself on the first attempt and records
// them only for the later ones; both paths must give the literal state.
TEST(FastPlacement, GenerateHashOverEntriesMatchesTheLiteralSearch) {
  std::mt19937_64 random(99);
  for (std::size_t n : {2u, 3u, 5u, 10u, 10u, 10u, 10u, 50u, 1000u}) {
    std::vector<std::string> texts;
    HashInputs inputs;
    while (texts.size() < n) {
      std::string text(1 + random() % 3, 'a');
      for (char& c : text) c = static_cast<char>('a' + random() % 26);
      bool repeated = false;
      for (const std::string& t : texts) repeated = repeated || t == text;
      if (repeated) continue;
      texts.push_back(text);
      zil_hash(text, inputs);
      inputs.finish_entry();
    }
    SCOPED_TRACE(::testing::Message() << n << " texts");
    const GenerateResult result = generate_hash(texts);
    const std::optional<HashState> literal = literal_search(inputs);
    ASSERT_TRUE(result.ok() && literal.has_value());
    EXPECT_EQ(result.state->key, literal->key);
    EXPECT_EQ(result.state->disps, literal->disps);
    EXPECT_EQ(result.state->map, literal->map);
  }
}

struct WrapCase {
  const char* what;
  std::vector<Hashes> hashes;  // {select, scale, offset}
  std::vector<Displacement> disps;
  std::vector<std::size_t> map;
};

// Hand-made hash words whose sums base + d2 pass 2^32 inside 0 .. n - 1, with
// n not a power of two, so that the slot steps back by 2^32 mod n there.
TEST(FastPlacement, SumsThatWrapGiveTheLiteralState) {
  const std::uint32_t top = 0xFFFFFFFF;
  const std::vector<WrapCase> cases = {
      // n = 3, 2^32 mod 3 = 1. Entry 1 (base 2^32 - 1) takes slots 0, 0, 1 for
      // d2 = 0, 1, 2, not 0, 1, 2: d2 = 1 puts it beside entry 0 instead of on it.
      {"the wrap moves a member back by 2^32 mod n",
       {{0, 0, 0}, {0, 0, top}, {0, 0, 1}},
       {{0, 1}},
       {1, 0, 2}},
      // n = 6, 2^32 mod 6 = 4. Under d1 = 0 the four members of bucket 0 wrap
      // at d2 = 3, 4, never and 1: four segments, and d2 = 3 fits with two of
      // them wrapped. Without the wrap no pair would fit at all.
      {"wrap points cut the d2 range into segments",
       {{1, 0, top - 3}, {0, 1, top - 2}, {1, 1, 0}, {0, 0, top - 3}, {0, top, 1}, {0, 1, top}},
       {{0, 3}, {0, 5}},
       {1, 0, 5, 3, 4, 2}},
      // n = 5, 2^32 mod 5 = 1. Scale 2^32 - 1 lowers entry 0's base by one per
      // d1, from 2^32 - 1: it wraps at d2 = 1 under d1 = 0 and at d2 = 2 under
      // d1 = 1, where (1, 2) puts it on slot 0.
      {"a base that moves its wrap point with d1",
       {{0, top, top}, {0, 0, 4}, {0, 0, 0}, {0, 0, 1}, {0, 0, 2}},
       {{1, 2}},
       {0, 1, 2, 3, 4}},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<HashState> literal = try_generate_hash_literal(c.hashes, 5);
    const std::optional<HashState> fast = internal::try_generate_hash(c.hashes, 5);
    ASSERT_TRUE(literal.has_value() && fast.has_value());
    EXPECT_EQ(literal->disps, c.disps) << "the literal search";
    EXPECT_EQ(literal->map, c.map) << "the literal search";
    EXPECT_EQ(fast->disps, c.disps);
    EXPECT_EQ(fast->map, c.map);
  }
}

// Random hash words drawn so that many bases lie within n of 2^32, under
// scales that keep them there as d1 grows (0, 1, 2^32 - 1) or scatter them.
TEST(FastPlacement, MatchesTheLiteralSearchWhenSumsWrap) {
  std::mt19937_64 random(4242);
  const std::vector<std::uint32_t> sizes = {3, 6, 7, 10, 12, 31, 63, 65, 100, 333, 1000, 3001};
  for (std::uint32_t n : sizes) {
    for (int list = 0; list < 12; ++list) {
      std::vector<Hashes> hashes(n);
      for (Hashes& h : hashes) {
        h.select = static_cast<std::uint32_t>(random());
        const std::uint64_t pick = random() % 4;
        h.scale = pick == 0   ? 0
                  : pick == 1 ? 1
                  : pick == 2 ? 0xFFFFFFFF
                              : static_cast<std::uint32_t>(random());
        const bool near_top = random() % 3 != 0;
        h.offset = near_top ? static_cast<std::uint32_t>(kTwoTo32 - 1 - random() % (2 * n))
                            : static_cast<std::uint32_t>(random());
      }
      SCOPED_TRACE(::testing::Message() << n << " entries, list " << list);
      expect_same_attempt(hashes, 1);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

struct SharedSlotCase {
  const char* what;
  std::vector<Hashes> hashes;
  std::optional<std::vector<Displacement>> disps;  // none: the attempt fails
};

// Members with equal shifts under a d1 rule that d1 out whatever d2; with more
// than eight members the check sorts instead of comparing pairs.
TEST(FastPlacement, MembersOnOneSlotRuleOutTheirD1) {
  auto one_bucket = [](std::uint32_t n, auto scale_of, auto offset_of) {
    std::vector<Hashes> hashes;
    for (std::uint32_t i = 0; i < n; ++i) hashes.push_back({0, scale_of(i), offset_of(i)});
    return hashes;
  };
  auto same = [](std::uint32_t) { return std::uint32_t{0}; };
  auto index = [](std::uint32_t i) { return i; };
  const std::vector<SharedSlotCase> cases = {
      {"5 members, all on one slot under d1 = 0", one_bucket(5, index, same), {{{1, 0}}}},
      {"12 members, all on one slot under d1 = 0",
       one_bucket(12, index, same),
       {{{1, 0}, {0, 0}, {0, 0}}}},
      {"12 members, two of them on one slot under every d1",
       [&] {
         std::vector<Hashes> hashes = one_bucket(12, index, index);
         hashes[11] = hashes[4];
         return hashes;
       }(),
       std::nullopt},
  };
  for (const SharedSlotCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<HashState> fast = internal::try_generate_hash(c.hashes, 9);
    ASSERT_EQ(fast.has_value(), c.disps.has_value());
    if (c.disps) {
      EXPECT_EQ(fast->disps, *c.disps);
    }
    expect_same_attempt(c.hashes, 9);
  }
}

}  // namespace
}  // namespace zil
