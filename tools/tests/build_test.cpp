// zil/build.h: tables built at run time have the generator's hash state,
// find every key of every key type, and report duplicates as values.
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
  for (const auto& [key, value] : *map) slots += key;
  EXPECT_EQ(slots, "edcgbfa");
  const auto ordered = zil::table::build_ordered_set(keys);
  ASSERT_TRUE(ordered.ok());
  EXPECT_EQ(std::vector<std::uint32_t>(ordered->idxs(), ordered->idxs() + 7),
            (std::vector<std::uint32_t>{4, 3, 2, 6, 1, 5, 0}));
  std::string input;
  for (const std::string_view key : *ordered) input += key;
  EXPECT_EQ(input, "abcdefg");
}

TEST(Build, FindsEveryKeyAndNoMiss) {
  std::mt19937_64 random(7);
  std::set<std::string> unique;
  while (unique.size() < 5000) unique.insert(std::to_string(random() % 1000000000));
  const std::vector<std::string> keys(unique.begin(), unique.end());
  std::vector<std::size_t> values;
  for (std::size_t i = 0; i < keys.size(); ++i) values.push_back(i);
  const auto map = zil::table::build_map(keys, values);
  const auto ordered = zil::table::build_ordered_map(keys, values);
  ASSERT_TRUE(map.ok() && ordered.ok());
  EXPECT_EQ(map->size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(map->at(keys[i]), i);
    EXPECT_EQ(ordered->find(keys[i]) - ordered->begin(), static_cast<std::ptrdiff_t>(i));
    EXPECT_FALSE(map->contains(keys[i] + "-"));
  }
}

template <class K>
void expect_finds_all(const std::vector<K>& keys, const std::vector<K>& misses) {
  const auto set = zil::table::build_set(keys);
  const auto ordered = zil::table::build_ordered_set(keys);
  ASSERT_TRUE(set.ok() && ordered.ok())
      << static_cast<int>(set.error.failure) << " " << set.error.first << " " << set.error.second;
  for (const K& key : keys) {
    EXPECT_TRUE(set->contains(key));
    EXPECT_TRUE(ordered->contains(key));
  }
  for (const K& miss : misses) {
    EXPECT_FALSE(set->contains(miss));
    EXPECT_FALSE(ordered->contains(miss));
  }
}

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
  expect_finds_all<bool>({false, true}, {});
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
  expect_finds_all<long>({-1, 0, 1, 2147483647L}, {2, -2});
  expect_finds_all<unsigned long>({0, 1, 4294967295UL}, {2, 3});
  expect_finds_all<long long>({-1, 0, 1, 9223372036854775807LL}, {2, -2});
  expect_finds_all<unsigned long long>({0, 1, 18446744073709551615ULL}, {2, 3});
  expect_finds_all<wchar_t>({L'a', L'\u00e9'}, {L'b'});
  expect_finds_all<char16_t>({u'a', u'\u00e9', u'\uffff'}, {u'b'});
  const std::string b1("\x00\xff", 2), b2 = "ab", b3, miss = "\xff";
  using zil::table::Bytes;
  expect_finds_all<Bytes>(
      {Bytes(b1.data(), b1.size()), Bytes(b2.data(), b2.size()), Bytes(b3.data(), b3.size())},
      {Bytes(miss.data(), miss.size())});
}

template <class A, class B>
void expect_same_state(const A& a, const B& b) {
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a->hash_key(), b->hash_key());
  ASSERT_EQ(a->disp_count(), b->disp_count());
  for (std::size_t i = 0; i < a->disp_count(); ++i) {
    EXPECT_EQ(a->disps()[i].d1, b->disps()[i].d1);
    EXPECT_EQ(a->disps()[i].d2, b->disps()[i].d2);
  }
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
  for (int i = 0; i < 200; ++i) {
    wide.push_back(i * 7919LL - 500000);
    fixed.push_back(i * 7919LL - 500000);
    chars.push_back(static_cast<char>(i));  // negative from 128 where char is signed
    bytes.push_back(static_cast<std::uint8_t>(i));
    utf16.push_back(static_cast<char16_t>(0xE000 + i * 3));
    utf32.push_back(static_cast<char32_t>(0xE000 + i * 3));
    wide_chars.push_back(static_cast<wchar_t>(0xE000 + i * 3));
  }
  expect_same_state(zil::table::build_ordered_set(wide), zil::table::build_ordered_set(fixed));
  expect_same_state(zil::table::build_ordered_set(chars), zil::table::build_ordered_set(bytes));
  expect_same_state(zil::table::build_ordered_set(utf16), zil::table::build_ordered_set(utf32));
  expect_same_state(zil::table::build_ordered_set(wide_chars),
                    zil::table::build_ordered_set(utf32));
  const auto set = zil::table::build_set(chars);
  ASSERT_TRUE(set.ok());
  EXPECT_TRUE(set->contains('\x80') && set->contains(static_cast<char>(199)));
}

// Probes of other integer types into a built table: out of range is absent.
TEST(Build, ProbesOutsideTheKeyTypesRangeAreAbsent) {
  const auto set = zil::table::build_set(std::vector<std::uint8_t>{0, 1, 255});
  ASSERT_TRUE(set.ok());
  EXPECT_TRUE(set->contains(255) && set->contains(0LL));
  EXPECT_FALSE(set->contains(256));  // would be 0
  EXPECT_FALSE(set->contains(-1));   // would be 255
  EXPECT_FALSE(set->contains(257));  // would be 1
  const auto map =
      zil::table::build_map(std::vector<std::uint32_t>{4294967295u, 7}, std::vector<int>{1, 2});
  ASSERT_TRUE(map.ok());
  EXPECT_EQ(map->at(4294967295LL), 1);
  EXPECT_EQ(map->find(-1), map->end());
  EXPECT_THROW(map->at(-1), std::out_of_range);
  EXPECT_EQ(map->find(4294967303LL), map->end());  // 2^32 + 7
}

TEST(Build, ReportsDuplicatesAsValues) {
  const std::vector<std::string> keys = {"x", "ab", "c", "c", "ab"};
  const auto set = zil::table::build_set(keys);
  ASSERT_FALSE(set.ok());
  EXPECT_EQ(set.error.failure, BuildFailure::DuplicateKey);
  EXPECT_EQ(set.error.first, 2u);
  EXPECT_EQ(set.error.second, 3u);
  const auto map =
      zil::table::build_ordered_map(std::vector<int>{5, 6, 5}, std::vector<int>{1, 2, 3});
  ASSERT_FALSE(map.ok());
  EXPECT_EQ(map.error.failure, BuildFailure::DuplicateKey);
  EXPECT_EQ(map.error.first, 0u);
  EXPECT_EQ(map.error.second, 2u);
  // Equal as keys of one type; a table's keys are all of one type.
  const auto empty_twice = zil::table::build_set(std::vector<std::string_view>{"", "q", ""});
  ASSERT_FALSE(empty_twice.ok());
  EXPECT_EQ(empty_twice.error.second, 2u);
}

TEST(Build, ReportsRangesOfDifferentLengths) {
  struct Case {
    std::vector<int> keys, values;
    std::string message;
  };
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
  for (const Case& c : cases) {
    for (const bool ordered : {false, true}) {
      const auto map = ordered ? zil::table::build_ordered_map(c.keys, c.values).error
                               : zil::table::build_map(c.keys, c.values).error;
      EXPECT_EQ(map.failure, BuildFailure::LengthMismatch) << c.message;
      EXPECT_EQ(map.first, c.keys.size());
      EXPECT_EQ(map.second, c.values.size());
      EXPECT_EQ(map.message(), c.message);
    }
  }
}

TEST(Build, ErrorsSayWhatWentWrongAndWhere) {
  const auto set = zil::table::build_set(std::vector<std::string>{"x", "ab", "c", "c"});
  EXPECT_EQ(set.error.message(),
            "duplicate key: the key at position 3 repeats the key at position 2");
  const BuildError unsolved{BuildFailure::Unsolved, 12, 0};
  EXPECT_EQ(unsolved.message(), "unsolved: no hash state found for 12 keys");
}

// A failed build has no table: * and -> stop rather than read an empty
// std::optional.
TEST(Build, TheTableOfAFailedBuildIsChecked) {
  const auto failed = zil::table::build_set(std::vector<int>{1, 1});
  ASSERT_FALSE(failed.ok());
  EXPECT_THROW(*failed, std::logic_error);
  EXPECT_THROW(failed->size(), std::logic_error);
  const auto built = zil::table::build_set(std::vector<int>{1, 2});
  EXPECT_EQ(built->size(), 2u);
  EXPECT_EQ((*built).size(), 2u);
}

// An owned table holds its view instead of being one: it does not convert
// (or slice) to a view that would outlive it, and a temporary gives none.
template <class Owned, class View>
constexpr bool kSlices =
    std::is_convertible_v<const Owned&, View> || std::is_constructible_v<View, const Owned&> ||
    std::is_constructible_v<View, Owned&&> || std::is_convertible_v<const Owned*, const View*>;
static_assert(
    !kSlices<zil::table::OwnedMap<std::string_view, int>, zil::table::Map<std::string_view, int>>);
static_assert(!kSlices<zil::table::OwnedOrderedMap<int, int>, zil::table::OrderedMap<int, int>>);
static_assert(!kSlices<zil::table::OwnedSet<std::string_view>, zil::table::Set<std::string_view>>);
static_assert(!kSlices<zil::table::OwnedOrderedSet<bool>, zil::table::OrderedSet<bool>>);

template <class T, class = void>
struct HasView : std::false_type {};
template <class T>
struct HasView<T, std::void_t<decltype(std::declval<T>().view())>> : std::true_type {};
static_assert(HasView<const zil::table::OwnedSet<int>&>::value);
static_assert(!HasView<zil::table::OwnedSet<int>&&>::value);

// A table moved from is empty: it no longer views the arrays it handed over,
// which die with the table they went to.
TEST(Build, ATableMovedFromIsEmpty) {
  auto built = zil::table::build_set(std::vector<std::string>{"a", "b", "c"});
  ASSERT_TRUE(built.ok());
  zil::table::OwnedSet<std::string_view> from = std::move(*built.table);
  {
    const zil::table::OwnedSet<std::string_view> to = std::move(from);
    EXPECT_TRUE(to.contains("b"));
  }
  EXPECT_TRUE(from.empty());
  EXPECT_FALSE(from.contains("b"));
  EXPECT_EQ(from.begin(), from.end());
  // Assigned to, it holds the new table.
  from = std::move(*zil::table::build_set(std::vector<std::string>{"d"}).table);
  EXPECT_TRUE(from.contains("d") && !from.contains("b"));
}

TEST(Build, TakesAnyRangeAndEmptyOnes) {
  const std::list<const char*> keys = {"one", "two", "three"};
  const std::array<double, 3> values = {1.0, 2.0, 3.0};
  const auto map = zil::table::build_map(keys, values);
  ASSERT_TRUE(map.ok());
  EXPECT_EQ(map->at("three"), 3.0);
  EXPECT_EQ(map->hash_key(), 15467950696543387533u);
  EXPECT_THROW(map->at("four"), std::out_of_range);
  const auto empty = zil::table::build_set(std::vector<std::string>{});
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(empty->contains(""));
}

// Keys and values are copied as their ranges' element types, also where
// `*it` is a proxy into the range (std::vector<bool> in libc++).
static_assert(std::is_same_v<decltype(zil::table::build_map(std::declval<std::vector<bool>>(),
                                                            std::declval<std::vector<bool>>())),
                             zil::table::BuildResult<zil::table::OwnedMap<bool, bool>>>);

TEST(Build, CopiesBoolValuesAndKeys) {
  auto keys = std::make_unique<std::vector<bool>>(std::vector<bool>{true, false});
  auto values = std::make_unique<std::vector<bool>>(std::vector<bool>{false, true});
  const auto map = zil::table::build_map(*keys, *values);
  keys.reset();
  values.reset();
  ASSERT_TRUE(map.ok());
  EXPECT_FALSE(map->at(true));
  EXPECT_TRUE(map->at(false));
}

// The table owns its keys: the input may go, and the table may move.
TEST(Build, OwnsItsKeysAndMoves) {
  auto keys = std::make_unique<std::vector<std::string>>();
  for (int i = 0; i < 100; ++i) keys->push_back("key" + std::to_string(i));
  auto built = zil::table::build_ordered_set(*keys);
  keys.reset();
  ASSERT_TRUE(built.ok());
  zil::table::OwnedOrderedSet<std::string_view> moved = std::move(*built.table);
  built.table.reset();
  std::vector<zil::table::OwnedOrderedSet<std::string_view>> tables;
  tables.push_back(std::move(moved));
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(tables[0].contains("key" + std::to_string(i)));
  EXPECT_FALSE(tables[0].contains("key100"));
  const zil::table::OrderedSet<std::string_view>& view = tables[0].view();
  EXPECT_EQ(*view.begin(), "key0");
}

}  // namespace
