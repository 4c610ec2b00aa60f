// zil/build.h: tables built at run time, the contract's and the fast ones
// (zil::fast), have their generator's hash state, find every key of every
// key type, answer alike, and report duplicates as values.
#include "zil/build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <list>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using zil::table::BuildError;
using zil::table::BuildFailure;

// Pins the state for seven one-letter keys to literal numbers, so a change in hashing or in the
// search for displacements fails here even if lookups still work.
TEST(Build, GivesTheGeneratorsHashState) {
  const std::vector<std::string> keys = {"a", "b", "c", "d", "e", "f", "g"};
  const std::vector<int> values = {1, 2, 3, 4, 5, 6, 7};
  const auto map = zil::table::build_map(keys, values);
  ASSERT_TRUE(map.ok());
  EXPECT_EQ(map->hash_key(), 10121458955350035957u);
  ASSERT_EQ(map->disp_count(), 2u);
  EXPECT_EQ(map->disps()[0].d1, 0u);
  EXPECT_EQ(map->disps()[0].d2, 4u);
  EXPECT_EQ(map->disps()[1].d1, 1u);
  std::string slots;
  // Iterating an unordered map walks its slots, so the joined keys spell the slot layout: "e" sits
  // in slot 0 and "a" in slot 6.
  for (const auto& [key, value] : *map) slots += key;
  EXPECT_EQ(slots, "edcgbfa");
  const auto ordered = zil::table::build_ordered_set(keys);
  ASSERT_TRUE(ordered.ok());
  // An ordered set keeps its keys in input order and maps each slot to an input position. Slot 0
  // gives 4, which is "e", and slot 3 gives 6, which is "g", so the indices spell the same
  // "edcgbfa" as the map above.
  EXPECT_EQ(std::vector<std::uint32_t>(ordered->idxs(), ordered->idxs() + 7),
            (std::vector<std::uint32_t>{4, 3, 2, 6, 1, 5, 0}));
  std::string input;
  for (const std::string_view key : *ordered) input += key;
  EXPECT_EQ(input, "abcdefg");
}

TEST(Build, FindsEveryKeyAndNoMiss) {
  // A fixed seed yields the same keys on each run, so a failure can be repeated.
  std::mt19937_64 random(7);
  // The set drops repeated numbers, which a build would report as duplicate keys, and the loop
  // goes on until 5000 distinct ones are left.
  std::set<std::string> unique;
  while (unique.size() < 5000) unique.insert(std::to_string(random() % 1000000000));
  const std::vector<std::string> keys(unique.begin(), unique.end());
  std::vector<std::size_t> values;
  // Each value is the key's own position, so a lookup that lands on the wrong entry shows up as a
  // wrong number and not just as a hit.
  for (std::size_t i = 0; i < keys.size(); ++i) values.push_back(i);
  const auto map = zil::table::build_map(keys, values);
  const auto ordered = zil::table::build_ordered_map(keys, values);
  const auto fast = zil::table::build_map(keys, values, zil::fast);
  const auto fast_ordered = zil::table::build_ordered_map(keys, values, zil::fast);
  ASSERT_TRUE(map.ok() && ordered.ok() && fast.ok() && fast_ordered.ok());
  EXPECT_EQ(map->size(), keys.size());
  EXPECT_EQ(fast->size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(map->at(keys[i]), i);
    EXPECT_EQ(fast->at(keys[i]), i);
    EXPECT_EQ(fast_ordered->at(keys[i]), i);
    // An ordered table iterates in input order, so the distance from begin() must equal the key's
    // input position, whatever slot its hash leads to.
    EXPECT_EQ(ordered->find(keys[i]) - ordered->begin(), static_cast<std::ptrdiff_t>(i));
    EXPECT_EQ(fast_ordered->find(keys[i]) - fast_ordered->begin(), static_cast<std::ptrdiff_t>(i));
    // Keys are digits only and never empty, so the probe with "-" and the empty one cannot be
    // keys. The probe without its first digit is absent only because of the keys this seed yields:
    // another seed or count could turn it into a real key.
    for (const std::string& miss : {keys[i] + "-", keys[i].substr(1), std::string()}) {
      EXPECT_FALSE(map->contains(miss));
      EXPECT_FALSE(fast->contains(miss));
      EXPECT_FALSE(fast_ordered->contains(miss));
    }
  }
}

// A fast table compares every byte of a text key: for each length up to 40,
// a key of that length is found, and each probe that differs from it in one
// byte (or is one byte shorter or longer) is not.
TEST(Build, FastTablesCompareEveryByte) {
  // A new table is built for each length, so the key of length n is looked up among keys of nearly
  // the same length.
  for (std::size_t n = 0; n <= 40; ++n) {
    std::vector<std::string> keys;
    // Five fillers of n + 1 bytes join the key of n bytes. They differ from it in length, so the
    // six keys stay distinct even at n = 0, where they are "a" to "e" and the empty string.
    for (char c = 'a'; c <= 'e'; ++c) keys.push_back(std::string(n + 1, c));
    keys.push_back(std::string(n, 'k'));
    const auto set = zil::table::build_set(keys, zil::fast);
    ASSERT_TRUE(set.ok());
    const std::string key(n, 'k');
    ASSERT_TRUE(set->contains(key)) << n;
    for (std::size_t i = 0; i < n; ++i) {
      std::string probe = key;
      // 'j' and 'k' differ in their lowest bit only (0x6A and 0x6B), so the probe is one bit away
      // from the key at byte i and has the same length.
      probe[i] = 'j';
      EXPECT_FALSE(set->contains(probe)) << n << " bytes, byte " << i;
    }
    // This probe has the fillers' length, n + 1, so a length check alone could not reject it.
    EXPECT_FALSE(set->contains(key + "k")) << n;
    // There is no shorter key at n = 0, and substr(1) on an empty string throws std::out_of_range.
    if (n > 0) {
      EXPECT_FALSE(set->contains(key.substr(1))) << n;
    }
  }
}

// A fast table carries the fast generator's state for its keys: the seed,
// the pilots, and the slot order (items for a map or set, idxs for the
// ordered ones), as zil-expand --data --fast and the Rust side give it.
TEST(Build, FastTablesGiveTheFastGeneratorsState) {
  for (const std::size_t n : {0, 1, 7, 9, 100, 3000}) {
    std::vector<std::string> keys;
    std::vector<int> values;
    for (std::size_t i = 0; i < n; ++i) {
      // The factor spreads the numbers but keeps them distinct, so no build fails on a duplicate.
      keys.push_back("key " + std::to_string(i * 7919));
      // The value records the input position, which lets the map's iteration be read back below as
      // a list from slot to position.
      values.push_back(static_cast<int>(i));
    }
    // The generator is run directly on the same keys, and its result is what both tables are held
    // to. Its state is read only after ok() is asserted.
    const zil::FastGenerateResult expected = zil::generate_fast_hash(keys);
    ASSERT_TRUE(expected.ok());
    const auto map = zil::table::build_map(keys, values, zil::fast);
    const auto ordered = zil::table::build_ordered_set(keys, zil::fast);
    ASSERT_TRUE(map.ok() && ordered.ok());
    // The map and the ordered set must share one set of pilots and one seed: both follow from the
    // keys alone, not from the values or the kind of table.
    for (const auto* pilots : {map->pilots(), ordered->pilots()}) {
      EXPECT_EQ(std::vector<std::uint32_t>(pilots, pilots + expected.state->pilots.size()),
                expected.state->pilots);
    }
    EXPECT_EQ(map->seed(), expected.state->seed);
    EXPECT_EQ(ordered->seed(), expected.state->seed);
    EXPECT_EQ(map->pilot_count(), expected.state->pilots.size());
    // A map stores its items in slot order, so it needs no index array and returns null here. Code
    // that reads idxs() must allow for that.
    EXPECT_EQ(map->idxs(), nullptr);
    std::vector<std::size_t> slots;
    // Walking the map visits slots in order, and each value is an input position, so the list
    // should equal the generator's map from slot to key.
    for (const auto& [key, value] : *map) slots.push_back(static_cast<std::size_t>(value));
    EXPECT_EQ(slots, expected.state->map) << n << " keys";
    ASSERT_EQ(ordered->size(), n);
    // The ordered set keeps that same list as its index array, while its items stay in input
    // order, as the last check of the loop shows.
    EXPECT_EQ(std::vector<std::size_t>(ordered->idxs(), ordered->idxs() + n), expected.state->map);
    std::vector<std::string> input(ordered->begin(), ordered->end());
    EXPECT_EQ(input, keys);
  }
}

// The contract's sets and the fast ones (zil::fast) of the same keys find
// every key, as the stored key itself, and none of the misses.
template <class K>
void expect_finds_all(const std::vector<K>& keys, const std::vector<K>& misses) {
  const auto set = zil::table::build_set(keys);
  const auto ordered = zil::table::build_ordered_set(keys);
  const auto fast = zil::table::build_set(keys, zil::fast);
  const auto fast_ordered = zil::table::build_ordered_set(keys, zil::fast);
  // A failed ASSERT leaves this helper only, so the calling test goes on with the next key type.
  ASSERT_TRUE(set.ok() && ordered.ok())
      << static_cast<int>(set.error.failure) << " " << set.error.first << " " << set.error.second;
  ASSERT_TRUE(fast.ok() && fast_ordered.ok()) << static_cast<int>(fast.error.failure) << " "
                                              << fast.error.first << " " << fast.error.second;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const K& key = keys[i];
    EXPECT_TRUE(set->contains(key));
    EXPECT_TRUE(ordered->contains(key));
    // This is an ASSERT because the next line dereferences the result of find, which must not
    // happen for a key that was not found.
    ASSERT_TRUE(fast->contains(key)) << "key " << i;
    EXPECT_TRUE(*fast->find(key) == key);
    // Both ordered sets hold the keys in input order: the same position.
    EXPECT_EQ(fast_ordered->find(key) - fast_ordered->begin(), static_cast<std::ptrdiff_t>(i));
    EXPECT_EQ(ordered->find(key) - ordered->begin(), static_cast<std::ptrdiff_t>(i));
  }
  for (const K& miss : misses) {
    EXPECT_FALSE(set->contains(miss));
    EXPECT_FALSE(ordered->contains(miss));
    EXPECT_FALSE(fast->contains(miss));
    EXPECT_FALSE(fast_ordered->contains(miss));
  }
}

// The template argument is spelled out in each call because a braced list has no type to deduce K
// from. The lists favour the ends of each type's range, with misses close to the keys.
TEST(Build, TakesEveryKeyType) {
  expect_finds_all<std::int8_t>({-128, -1, 0, 1, 127}, {2, -2});
  expect_finds_all<std::uint8_t>({0, 1, 255}, {2, 254});
  expect_finds_all<std::int16_t>({-32768, -1, 0, 300}, {1, 301});
  expect_finds_all<std::uint16_t>({0, 65535, 300}, {1, 301});
  expect_finds_all<std::int32_t>({-5, 0, 97, 2147483647}, {1, 98});
  expect_finds_all<std::uint32_t>({0, 97, 4294967295u}, {1, 98});
  expect_finds_all<std::int64_t>({-1, 0, 1, 9223372036854775807}, {2, -2});
  expect_finds_all<std::uint64_t>({0, 1, 18446744073709551615u}, {2, 3});
  expect_finds_all<char32_t>({U'a', U'\u00e9', U'\U0010FFFF'}, {U'b', U'\u00ea'});
  expect_finds_all<bool>({true}, {false});
  // With both values of bool as keys there is no value left to miss, so the list of misses is
  // empty.
  expect_finds_all<bool>({false, true}, {});
  // The misses share one of their two words with a key: {1, 1} with {1, 0}, and {0, 0} with {0,
  // 1}. A comparison that looked at one word alone would take them for hits.
  expect_finds_all<zil::U128>({{1, 0}, {0, 1}, {~0ull, ~0ull}}, {{1, 1}, {0, 0}});
  expect_finds_all<zil::I128>({{{1, 0}}, {{~0ull, ~0ull}}}, {{{0, 0}}, {{2, 0}}});
  // Every standard integer type, named as the platform names it.
  expect_finds_all<char>({'a', '\xff', '\0'}, {'b', '\x7f'});
  expect_finds_all<signed char>({-128, -1, 0, 127}, {1, -2});
  expect_finds_all<unsigned char>({0, 1, 255}, {2, 254});
  expect_finds_all<short>({-32768, -1, 300}, {0, 301});
  expect_finds_all<unsigned short>({0, 65535}, {1});
  expect_finds_all<int>({-5, 0, 97}, {1, 98});
  expect_finds_all<unsigned>({0, 97, 4294967295u}, {1, 98});
  // long has 32 bits on some platforms, such as 64-bit Windows, and 64 on others, so the values
  // here and for unsigned long stay within 32 bits.
  expect_finds_all<long>({-1, 0, 1, 2147483647L}, {2, -2});
  expect_finds_all<unsigned long>({0, 1, 4294967295UL}, {2, 3});
  expect_finds_all<long long>({-1, 0, 1, 9223372036854775807LL}, {2, -2});
  expect_finds_all<unsigned long long>({0, 1, 18446744073709551615ULL}, {2, 3});
  // wchar_t may have 16 or 32 bits, and these characters fit both.
  expect_finds_all<wchar_t>({L'a', L'\u00e9'}, {L'b'});
  expect_finds_all<char16_t>({u'a', u'\u00e9', u'\uffff'}, {u'b'});
  // The length of b1 is given because its first byte is zero: built from the literal alone it
  // would be empty, equal to b3, and the build would report a duplicate. The miss is the second
  // byte of b1 on its own.
  const std::string b1("\x00\xff", 2), b2 = "ab", b3, miss = "\xff";
  using zil::table::Bytes;
  expect_finds_all<Bytes>(
      {Bytes(b1.data(), b1.size()), Bytes(b2.data(), b2.size()), Bytes(b3.data(), b3.size())},
      {Bytes(miss.data(), miss.size())});
}

// Compares two build results field by field: hash key, displacements, then slot indices. Both must
// be ordered tables of the same size, because the indices are read through idxs() and std::equal
// takes its length from a alone.
template <class A, class B>
void expect_same_state(const A& a, const B& b) {
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a->hash_key(), b->hash_key());
  // The counts are asserted first, since the loop indexes both arrays up to the count of a.
  ASSERT_EQ(a->disp_count(), b->disp_count());
  for (std::size_t i = 0; i < a->disp_count(); ++i) {
    EXPECT_EQ(a->disps()[i].d1, b->disps()[i].d1);
    EXPECT_EQ(a->disps()[i].d2, b->disps()[i].d2);
  }
  EXPECT_TRUE(std::equal(a->idxs(), a->idxs() + a->size(), b->idxs()));
}

// The counterpart for fast tables, with seed and pilots in place of hash key and displacements.
// The same precondition holds: ordered tables with equally many keys.
template <class A, class B>
void expect_same_fast_state(const A& a, const B& b) {
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a->seed(), b->seed());
  // Asserted before std::equal, which reads as many pilots from b as a has.
  ASSERT_EQ(a->pilot_count(), b->pilot_count());
  EXPECT_TRUE(std::equal(a->pilots(), a->pilots() + a->pilot_count(), b->pilots()));
  EXPECT_TRUE(std::equal(a->idxs(), a->idxs() + a->size(), b->idxs()));
}

// A key type is known by its width and signedness (and a character type by
// its code), so tables of the same values under different names are one
// table: the same hash state, as zil-expand and the Rust side give for the
// fixed-width type.
TEST(Build, IntegerTypesOfOneWidthBuildOneTable) {
  std::vector<long long> wide;
  std::vector<std::int64_t> fixed;
  std::vector<char> chars;
  std::vector<std::uint8_t> bytes;
  std::vector<char16_t> utf16;
  std::vector<char32_t> utf32;
  std::vector<wchar_t> wide_chars;
  // 200 keys stay below 256, so the one-byte vectors hold no repeats.
  for (int i = 0; i < 200; ++i) {
    // The offset gives keys of both signs: i = 63 gives -1103 and i = 64 gives 6816.
    wide.push_back(i * 7919LL - 500000);
    fixed.push_back(i * 7919LL - 500000);
    chars.push_back(static_cast<char>(i));  // negative from 128 where char is signed
    bytes.push_back(static_cast<std::uint8_t>(i));
    // The codes run from 0xE000 to 0xE255, above the surrogates and within 16 bits, so the three
    // wide character types hold the same values.
    utf16.push_back(static_cast<char16_t>(0xE000 + i * 3));
    utf32.push_back(static_cast<char32_t>(0xE000 + i * 3));
    wide_chars.push_back(static_cast<wchar_t>(0xE000 + i * 3));
  }
  expect_same_state(zil::table::build_ordered_set(wide), zil::table::build_ordered_set(fixed));
  // Where char is signed, the last element is stored as -57, yet it must hash as its code, 199,
  // just like the unsigned byte.
  expect_same_state(zil::table::build_ordered_set(chars), zil::table::build_ordered_set(bytes));
  // These types differ in width, but character keys go by their code, so the two tables must still
  // agree.
  expect_same_state(zil::table::build_ordered_set(utf16), zil::table::build_ordered_set(utf32));
  expect_same_state(zil::table::build_ordered_set(wide_chars),
                    zil::table::build_ordered_set(utf32));
  expect_same_fast_state(zil::table::build_ordered_set(wide, zil::fast),
                         zil::table::build_ordered_set(fixed, zil::fast));
  expect_same_fast_state(zil::table::build_ordered_set(chars, zil::fast),
                         zil::table::build_ordered_set(bytes, zil::fast));
  expect_same_fast_state(zil::table::build_ordered_set(wide_chars, zil::fast),
                         zil::table::build_ordered_set(utf32, zil::fast));
  const auto set = zil::table::build_set(chars);
  ASSERT_TRUE(set.ok());
  // Both probes lie above 127, where a signed char is negative, so they check that the probe is
  // turned into its code in the same way as the stored keys.
  EXPECT_TRUE(set->contains('\x80') && set->contains(static_cast<char>(199)));
}

// Probes of other integer types into a built table: out of range is absent.
TEST(Build, ProbesOutsideTheKeyTypesRangeAreAbsent) {
  const auto set = zil::table::build_set(std::vector<std::uint8_t>{0, 1, 255});
  ASSERT_TRUE(set.ok());
  // The probes are int and long long, not the key type. A value that fits the key type is found
  // whatever integer type carries it.
  EXPECT_TRUE(set->contains(255) && set->contains(0LL));
  EXPECT_FALSE(set->contains(256));  // would be 0
  EXPECT_FALSE(set->contains(-1));   // would be 255
  EXPECT_FALSE(set->contains(257));  // would be 1
  const auto map =
      zil::table::build_map(std::vector<std::uint32_t>{4294967295u, 7}, std::vector<int>{1, 2});
  ASSERT_TRUE(map.ok());
  EXPECT_EQ(map->at(4294967295LL), 1);
  // Converted to 32 bits, -1 would become 4294967295, which is a key, so the range has to be
  // checked before the conversion.
  EXPECT_EQ(map->find(-1), map->end());
  EXPECT_THROW(map->at(-1), std::out_of_range);
  EXPECT_EQ(map->find(4294967303LL), map->end());  // 2^32 + 7
  const auto fast = zil::table::build_set(std::vector<std::uint8_t>{0, 1, 255}, zil::fast);
  ASSERT_TRUE(fast.ok());
  EXPECT_TRUE(fast->contains(255) && fast->contains(0LL));
  // Cut to eight bits these would be 0, 255, 1 and 0, all of them keys, so a lookup that narrowed
  // the probe first would find each one.
  for (const long long probe : {256LL, -1LL, 257LL, 4294967296LL})
    EXPECT_FALSE(fast->contains(probe));
  const auto fast_map = zil::table::build_map(std::vector<std::uint32_t>{4294967295u, 7},
                                              std::vector<int>{1, 2}, zil::fast);
  ASSERT_TRUE(fast_map.ok());
  EXPECT_EQ(fast_map->at(4294967295LL), 1);
  // For at(), a probe out of range ends like any other miss, in std::out_of_range.
  EXPECT_THROW(fast_map->at(-1), std::out_of_range);
  EXPECT_EQ(fast_map->find(4294967303LL), fast_map->end());
}

TEST(Build, ReportsDuplicatesAsValues) {
  // Two keys repeat: "ab" at positions 1 and 4, "c" at 2 and 3. The expected report is 2 and 3,
  // the pair whose repeat comes first in the input, not the pair whose first key does.
  const std::vector<std::string> keys = {"x", "ab", "c", "c", "ab"};
  const std::vector<int> ints = {5, 6, 5}, values = {1, 2, 3};
  const std::vector<std::string_view> empty_twice = {"", "q", ""};
  struct Case {
    const char* what;
    BuildError error;
    // For a duplicate, first is the position of the earlier key and second that of its repeat.
    std::size_t first, second;
  };
  const Case cases[] = {
      {"set", zil::table::build_set(keys).error, 2, 3},
      {"fast set", zil::table::build_set(keys, zil::fast).error, 2, 3},
      {"fast ordered set", zil::table::build_ordered_set(keys, zil::fast).error, 2, 3},
      {"ordered map", zil::table::build_ordered_map(ints, values).error, 0, 2},
      {"fast map", zil::table::build_map(ints, values, zil::fast).error, 0, 2},
      {"fast ordered map", zil::table::build_ordered_map(ints, values, zil::fast).error, 0, 2},
      // Equal as keys of one type; a table's keys are all of one type.
      {"empty twice", zil::table::build_set(empty_twice).error, 0, 2},
      {"fast empty twice", zil::table::build_set(empty_twice, zil::fast).error, 0, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.failure, BuildFailure::DuplicateKey) << c.what;
    EXPECT_EQ(c.error.first, c.first) << c.what;
    EXPECT_EQ(c.error.second, c.second) << c.what;
  }
  EXPECT_FALSE(zil::table::build_set(keys, zil::fast).ok());
  // A duplicate among many distinct keys, where the first seed would place
  // all the others.
  std::vector<std::uint64_t> many;
  // Multiplying by an odd constant is one-to-one modulo 2^64, so these 5000 keys are distinct and
  // the one appended next is the only repeat.
  for (std::uint64_t i = 0; i < 5000; ++i) many.push_back(i * 0x9E3779B97F4A7C15ULL);
  // The copy lands at position 5000, so the build must name 1234 and 5000.
  many.push_back(many[1234]);
  const auto fast_many = zil::table::build_set(many, zil::fast);
  ASSERT_FALSE(fast_many.ok());
  EXPECT_EQ(fast_many.error.failure, BuildFailure::DuplicateKey);
  EXPECT_EQ(fast_many.error.first, 1234u);
  EXPECT_EQ(fast_many.error.second, 5000u);
}

TEST(Build, ReportsRangesOfDifferentLengths) {
  struct Case {
    std::vector<int> keys, values;
    std::string message;
  };
  // The position in each message is the length of the shorter range, the first place where one
  // side has no partner: 3 keys and 1 value give position 1. An empty range gives position 0 and
  // is an error too.
  const Case cases[] = {
      {{1, 2, 3},
       {1},
       "length mismatch: 3 keys but 1 values; the keys from position 1 on have no value"},
      {{1},
       {1, 2},
       "length mismatch: 1 keys but 2 values; the values from position 1 on have no key"},
      {{}, {1}, "length mismatch: 0 keys but 1 values; the values from position 0 on have no key"},
      {{1, 2},
       {},
       "length mismatch: 2 keys but 0 values; the keys from position 0 on have no value"},
  };
  using Build = BuildError (*)(const std::vector<int>&, const std::vector<int>&);
  // The lambdas capture nothing, so they convert to plain function pointers. Each returns just the
  // error, which lets builders with different result types share one array.
  const Build builds[] = {
      [](const std::vector<int>& k, const std::vector<int>& v) {
        return zil::table::build_map(k, v).error;
      },
      [](const std::vector<int>& k, const std::vector<int>& v) {
        return zil::table::build_ordered_map(k, v).error;
      },
      [](const std::vector<int>& k, const std::vector<int>& v) {
        return zil::table::build_map(k, v, zil::fast).error;
      },
      [](const std::vector<int>& k, const std::vector<int>& v) {
        return zil::table::build_ordered_map(k, v, zil::fast).error;
      },
  };
  for (const Case& c : cases) {
    for (const Build build : builds) {
      const BuildError error = build(c.keys, c.values);
      EXPECT_EQ(error.failure, BuildFailure::LengthMismatch) << c.message;
      // For a length mismatch, first and second hold the two lengths, not positions as they do for
      // a duplicate key.
      EXPECT_EQ(error.first, c.keys.size());
      EXPECT_EQ(error.second, c.values.size());
      EXPECT_EQ(error.message(), c.message);
    }
  }
}

TEST(Build, ErrorsSayWhatWentWrongAndWhere) {
  const auto set = zil::table::build_set(std::vector<std::string>{"x", "ab", "c", "c"});
  EXPECT_EQ(set.error.message(),
            "duplicate key: the key at position 3 repeats the key at position 2");
  // This error is put together by hand, without a build. Here first is the number of keys, and the
  // expected text makes no use of second.
  const BuildError unsolved{BuildFailure::Unsolved, 12, 0};
  EXPECT_EQ(unsolved.message(), "unsolved: no hash state found for 12 keys");
}

// A failed build has no table: * and -> stop rather than read an empty
// std::optional.
TEST(Build, TheTableOfAFailedBuildIsChecked) {
  const auto failed = zil::table::build_set(std::vector<int>{1, 1});
  ASSERT_FALSE(failed.ok());
  // Both * and -> are tried, since they are separate operators and each has to check for the
  // missing table.
  EXPECT_THROW(*failed, std::logic_error);
  EXPECT_THROW(failed->size(), std::logic_error);
  const auto built = zil::table::build_set(std::vector<int>{1, 2});
  EXPECT_EQ(built->size(), 2u);
  EXPECT_EQ((*built).size(), 2u);
  const auto fast = zil::table::build_set(std::vector<int>{1, 1}, zil::fast);
  ASSERT_FALSE(fast.ok());
  EXPECT_THROW(*fast, std::logic_error);
  EXPECT_THROW(fast->size(), std::logic_error);
}

// An owned table holds its view instead of being one: it does not convert
// (or slice) to a view that would outlive it, and a temporary gives none.
template <class Owned, class View>
constexpr bool kSlices =
    std::is_convertible_v<const Owned&, View> || std::is_constructible_v<View, const Owned&> ||
    std::is_constructible_v<View, Owned&&> || std::is_convertible_v<const Owned*, const View*>;
// kSlices is true if any one of four routes leads from the owned table to the view: implicit
// conversion, construction from an lvalue or from an rvalue, or conversion of a pointer. The last
// would hold if the view were a public base class.
static_assert(
    !kSlices<zil::table::OwnedMap<std::string_view, int>, zil::table::Map<std::string_view, int>>);
static_assert(!kSlices<zil::table::OwnedOrderedMap<int, int>, zil::table::OrderedMap<int, int>>);
static_assert(!kSlices<zil::table::OwnedSet<std::string_view>, zil::table::Set<std::string_view>>);
static_assert(!kSlices<zil::table::OwnedOrderedSet<bool>, zil::table::OrderedSet<bool>>);
static_assert(!kSlices<zil::table::OwnedFastMap<std::string_view, int>,
                       zil::table::FastMap<std::string_view, int>>);
static_assert(
    !kSlices<zil::table::OwnedFastOrderedMap<int, int>, zil::table::FastOrderedMap<int, int>>);
static_assert(
    !kSlices<zil::table::OwnedFastSet<std::string_view>, zil::table::FastSet<std::string_view>>);
static_assert(!kSlices<zil::table::OwnedFastOrderedSet<bool>, zil::table::FastOrderedSet<bool>>);
// Nor does one family of table convert to the other.
static_assert(!std::is_convertible_v<zil::table::OwnedFastSet<int>&&, zil::table::OwnedSet<int>>);
static_assert(!std::is_convertible_v<zil::table::OwnedSet<int>&&, zil::table::OwnedFastSet<int>>);
// An owned table can be moved, as the tests below do, but not copied.
static_assert(!std::is_copy_constructible_v<zil::table::OwnedFastSet<int>>);
// The builders give the fast tables only when asked, and a tag is never
// made from `{}`.
static_assert(
    std::is_same_v<decltype(zil::table::build_set(std::declval<std::vector<int>>(), zil::fast)),
                   zil::table::BuildResult<zil::table::OwnedFastSet<int>>>);
// Declared without a body because it is named only inside decltype, where nothing is called.
template <class T>
void take(T);
// The primary template answers false. The specialization below wins when take<T>({}) is well
// formed, that is, when a parameter of type T can be initialized from empty braces.
template <class T, class = void>
struct FromBraces : std::false_type {};
template <class T>
struct FromBraces<T, std::void_t<decltype(take<T>({}))>> : std::true_type {};
// Disp, which can be made from empty braces, shows that the check is able to answer true, so the
// false for the tag means something.
static_assert(!FromBraces<zil::Fast>::value && FromBraces<zil::table::Disp>::value);

// The reference in T decides how view() is called: const T& makes declval an lvalue and T&& an
// rvalue. So the asserts below can demand view() on a named table and forbid it on a temporary,
// whose arrays would be gone after the statement.
template <class T, class = void>
struct HasView : std::false_type {};
template <class T>
struct HasView<T, std::void_t<decltype(std::declval<T>().view())>> : std::true_type {};
static_assert(HasView<const zil::table::OwnedSet<int>&>::value);
static_assert(!HasView<zil::table::OwnedSet<int>&&>::value);
static_assert(HasView<const zil::table::OwnedFastSet<int>&>::value);
static_assert(!HasView<zil::table::OwnedFastSet<int>&&>::value);

// An owned table has the hash-state members of its own family only.
template <class T, class = void>
struct HasSeed : std::false_type {};
template <class T>
struct HasSeed<T, std::void_t<decltype(std::declval<const T&>().seed())>> : std::true_type {};
template <class T, class = void>
struct HasHashKey : std::false_type {};
template <class T>
struct HasHashKey<T, std::void_t<decltype(std::declval<const T&>().hash_key())>> : std::true_type {
};
// Each detector is seen to answer true for one family and false for the other, so a misspelled
// member name could not pass unnoticed.
static_assert(HasSeed<zil::table::OwnedFastMap<int, int>>::value);
static_assert(!HasHashKey<zil::table::OwnedFastMap<int, int>>::value);
static_assert(HasHashKey<zil::table::OwnedMap<int, int>>::value);
static_assert(!HasSeed<zil::table::OwnedMap<int, int>>::value);

// A table moved from is empty: it no longer views the arrays it handed over,
// which die with the table they went to.
TEST(Build, ATableMovedFromIsEmpty) {
  auto built = zil::table::build_set(std::vector<std::string>{"a", "b", "c"});
  ASSERT_TRUE(built.ok());
  zil::table::OwnedSet<std::string_view> from = std::move(*built.table);
  {
    // The inner scope destroys the new owner, and the arrays with it, before the old table is used
    // again. A view left behind in from would then point at freed memory.
    const zil::table::OwnedSet<std::string_view> to = std::move(from);
    EXPECT_TRUE(to.contains("b"));
  }
  // Using from after the move is deliberate: being empty and still usable is what this test
  // demands of a table moved from.
  EXPECT_TRUE(from.empty());
  EXPECT_FALSE(from.contains("b"));
  EXPECT_EQ(from.begin(), from.end());
  // Assigned to, it holds the new table.
  from = std::move(*zil::table::build_set(std::vector<std::string>{"d"}).table);
  EXPECT_TRUE(from.contains("d") && !from.contains("b"));
}

TEST(Build, AFastTableMovedFromIsEmpty) {
  auto built = zil::table::build_map(std::vector<std::string>{"a", "b", "c"},
                                     std::vector<int>{1, 2, 3}, zil::fast);
  ASSERT_TRUE(built.ok());
  zil::table::OwnedFastMap<std::string_view, int> from = std::move(*built.table);
  {
    const zil::table::OwnedFastMap<std::string_view, int> to = std::move(from);
    EXPECT_EQ(to.at("b"), 2);
  }
  EXPECT_TRUE(from.empty());
  EXPECT_FALSE(from.contains("b"));
  EXPECT_EQ(from.begin(), from.end());
  // The hash state is given up along with the items, so no pilot array is left to be read.
  EXPECT_EQ(from.pilot_count(), 0u);
  EXPECT_THROW(from.at("b"), std::out_of_range);
  from = std::move(
      *zil::table::build_map(std::vector<std::string>{"d"}, std::vector<int>{4}, zil::fast).table);
  EXPECT_EQ(from.at("d"), 4);
  EXPECT_FALSE(from.contains("b"));
  // Moved into a vector that grows, tables keep finding their own keys.
  std::vector<zil::table::OwnedFastOrderedSet<std::string_view>> tables;
  // Nothing is reserved, so the vector reallocates as it grows and moves the tables already in it,
  // some of them several times.
  for (int t = 0; t < 20; ++t) {
    std::vector<std::string> keys;
    for (int i = 0; i < 50; ++i) keys.push_back(std::to_string(t) + "/" + std::to_string(i));
    tables.push_back(std::move(*zil::table::build_ordered_set(keys, zil::fast).table));
  }
  for (int t = 0; t < 20; ++t) {
    for (int i = 0; i < 50; ++i) {
      const std::string key = std::to_string(t) + "/" + std::to_string(i);
      ASSERT_EQ(tables[static_cast<std::size_t>(t)].find(key) -
                    tables[static_cast<std::size_t>(t)].begin(),
                i);
    }
    // The probe is a key of the next table, so a table that had got hold of its neighbour's arrays
    // would find it. For the last one, "20/0" is in no table.
    EXPECT_FALSE(tables[static_cast<std::size_t>(t)].contains(std::to_string(t + 1) + "/0"));
  }
}

TEST(Build, TakesAnyRangeAndEmptyOnes) {
  // A list has no random access and its elements are C strings, while the values come from a
  // std::array: the builders must manage with plain iteration and differing element types.
  const std::list<const char*> keys = {"one", "two", "three"};
  const std::array<double, 3> values = {1.0, 2.0, 3.0};
  const auto map = zil::table::build_map(keys, values);
  ASSERT_TRUE(map.ok());
  EXPECT_EQ(map->at("three"), 3.0);
  EXPECT_EQ(map->hash_key(), 15467950696543387533u);
  EXPECT_THROW(map->at("four"), std::out_of_range);
  // No keys is a valid input, not an error: the build succeeds, and a lookup has to answer
  // "absent" though there is no slot to look in.
  const auto empty = zil::table::build_set(std::vector<std::string>{});
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(empty->contains(""));
  const auto fast = zil::table::build_map(keys, values, zil::fast);
  ASSERT_TRUE(fast.ok());
  EXPECT_EQ(fast->at("three"), 3.0);
  EXPECT_FALSE(fast->contains("four"));
  const auto fast_empty = zil::table::build_ordered_set(std::vector<std::string>{}, zil::fast);
  ASSERT_TRUE(fast_empty.ok());
  EXPECT_TRUE(fast_empty->empty());
  EXPECT_FALSE(fast_empty->contains(""));
}

// Keys and values are copied as their ranges' element types, also where
// `*it` is a proxy into the range (std::vector<bool> in libc++).
static_assert(std::is_same_v<decltype(zil::table::build_map(std::declval<std::vector<bool>>(),
                                                            std::declval<std::vector<bool>>())),
                             zil::table::BuildResult<zil::table::OwnedMap<bool, bool>>>);

TEST(Build, CopiesBoolValuesAndKeys) {
  // The vectors live on the heap so that they can be destroyed before the lookups. Each value is
  // the opposite of its key, so mixing up keys and values, or the two entries, would show.
  auto keys = std::make_unique<std::vector<bool>>(std::vector<bool>{true, false});
  auto values = std::make_unique<std::vector<bool>>(std::vector<bool>{false, true});
  const auto map = zil::table::build_map(*keys, *values);
  const auto fast = zil::table::build_ordered_map(*keys, *values, zil::fast);
  // Once the inputs are gone, a table that had kept proxies into them would read freed memory in
  // the checks below.
  keys.reset();
  values.reset();
  ASSERT_TRUE(map.ok() && fast.ok());
  EXPECT_FALSE(map->at(true));
  EXPECT_TRUE(map->at(false));
  EXPECT_FALSE(fast->at(true));
  EXPECT_TRUE(fast->at(false));
}

// The table owns its keys: the input may go, and the table may move.
TEST(Build, OwnsItsKeysAndMoves) {
  auto keys = std::make_unique<std::vector<std::string>>();
  for (int i = 0; i < 100; ++i) keys->push_back("key" + std::to_string(i));
  auto built = zil::table::build_ordered_set(*keys);
  keys.reset();
  ASSERT_TRUE(built.ok());
  // The table changes place twice, out of the result and then into a vector, and the result's
  // emptied table is destroyed in between. Lookups must not depend on any earlier location.
  zil::table::OwnedOrderedSet<std::string_view> moved = std::move(*built.table);
  built.table.reset();
  std::vector<zil::table::OwnedOrderedSet<std::string_view>> tables;
  tables.push_back(std::move(moved));
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(tables[0].contains("key" + std::to_string(i)));
  EXPECT_FALSE(tables[0].contains("key100"));
  // view() is called on a table that stays in the vector, and the reference is good only as long
  // as that table is. Its first item is "key0" because an ordered set iterates in input order.
  const zil::table::OrderedSet<std::string_view>& view = tables[0].view();
  EXPECT_EQ(*view.begin(), "key0");
}

}  // namespace
