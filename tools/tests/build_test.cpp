// zil/build.h: tables built at run time have the generator's hash state,
// find every key of every key type, and report duplicates as values.
#include "zil/build.h"

#include <gtest/gtest.h>

#include <array>
#include <list>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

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
  const std::string b1("\x00\xff", 2), b2 = "ab", b3, miss = "\xff";
  using zil::table::Bytes;
  expect_finds_all<Bytes>(
      {Bytes(b1.data(), b1.size()), Bytes(b2.data(), b2.size()), Bytes(b3.data(), b3.size())},
      {Bytes(miss.data(), miss.size())});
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
  const auto map = zil::table::build_map(std::vector<int>{1, 2}, std::vector<int>{1});
  ASSERT_FALSE(map.ok());
  EXPECT_EQ(map.error.failure, BuildFailure::LengthMismatch);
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
