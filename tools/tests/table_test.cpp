// zil/table.h: every member of the four views, at compile time and at run
// time, over hash states the generator is known to give, and the probe
// hashing of every key type against the shared hash vectors.
#include "zil/table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "hash_vector_file.h"

namespace {

using zil::table::Disp;
using zil::table::Entry;

constexpr std::uint64_t kFirstKey = 12913932095322966823u;
constexpr std::uint64_t kThirdKey = 10121458955350035957u;

// "a" => 1, "b" => 2: the first attempt puts "b" in slot 0 and "a" in slot 1.
constexpr Disp kTwoDisps[] = {{0, 0}};
constexpr Entry<std::string_view, int> kTwoSlots[] = {{"b", 2}, {"a", 1}};
constexpr Entry<std::string_view, int> kTwoInput[] = {{"a", 1}, {"b", 2}};
constexpr std::uint32_t kTwoIdxs[] = {1, 0};
constexpr zil::table::Map<std::string_view, int> kTwo(kFirstKey, kTwoDisps, kTwoSlots);
constexpr zil::table::OrderedMap<std::string_view, int> kTwoOrdered(kFirstKey, kTwoDisps, kTwoIdxs,
                                                                    kTwoInput);

// "a" to "g": the third attempt, disps [(0, 4), (1, 0)], map [4, 3, 2, 6, 1, 5, 0].
constexpr Disp kSevenDisps[] = {{0, 4}, {1, 0}};
constexpr std::uint32_t kSevenIdxs[] = {4, 3, 2, 6, 1, 5, 0};
constexpr std::string_view kSevenInput[] = {"a", "b", "c", "d", "e", "f", "g"};
constexpr std::string_view kSevenSlots[] = {"e", "d", "c", "g", "b", "f", "a"};
constexpr zil::table::Set<std::string_view> kSeven(kThirdKey, kSevenDisps, kSevenSlots);
constexpr zil::table::OrderedSet<std::string_view> kSevenOrdered(kThirdKey, kSevenDisps, kSevenIdxs,
                                                                 kSevenInput);

constexpr zil::table::Map<std::string_view, int> kEmptyMap(kFirstKey, nullptr, 0, nullptr, 0);
constexpr zil::table::OrderedSet<std::string_view> kEmptySet;

// Every member in a constant expression.
static_assert(kTwo.size() == 2 && !kTwo.empty());
static_assert(kTwo.at("a") == 1 && kTwo.at("b") == 2);
static_assert(kTwo.contains("a") && !kTwo.contains("c") && !kTwo.contains(""));
static_assert(kTwo.find("b") == kTwo.begin() && kTwo.find("z") == kTwo.end());
static_assert(kTwo.begin()->key == "b" && kTwo.end() - kTwo.begin() == 2);
static_assert(kTwoOrdered.at("b") == 2 && kTwoOrdered.begin()->key == "a");
static_assert(kTwoOrdered.find("b") == kTwoOrdered.begin() + 1);
static_assert(kSeven.contains("g") && !kSeven.contains("h") && kSeven.at("d") == "d");
static_assert(kSevenOrdered.contains("e") && kSevenOrdered.size() == 7);
static_assert(kEmptyMap.empty() && kEmptyMap.size() == 0 && !kEmptyMap.contains("a"));
static_assert(kEmptySet.begin() == kEmptySet.end() && !kEmptySet.contains(""));
static_assert(kTwo.hash_key() == kFirstKey && kTwo.disp_count() == 1 && kTwo.idxs() == nullptr);
static_assert(zil::hash_bytes("abc", 3, 0).select == 0x64B4EEB4u);

// Every key type hashes in a constant expression, by its payload bytes:
// 'a' feeds 61 00 00 00, like 97 as a 32-bit integer.
template <class K>
constexpr zil::Hashes probe_of(K key, std::uint64_t hash_key) {
  return zil::table::KeyTraits<K>::hash(key, hash_key);
}
constexpr zil::Hashes kCharA{0x8F4BF6D6, 0x1172BF04, 0x1569BD8B};
static_assert(probe_of(U'a', 0) == kCharA);
static_assert(probe_of(std::uint32_t{97}, 0) == kCharA && probe_of(std::int32_t{97}, 0) == kCharA);
static_assert(probe_of(std::string_view("a\0\0\0", 4), 0) == kCharA);
static_assert(probe_of(zil::table::Bytes("a\0\0\0", 4), 0) == kCharA);
static_assert(probe_of(true, 7) == probe_of(std::uint8_t{1}, 7));
static_assert(probe_of(std::int8_t{-1}, 7) == probe_of(std::uint8_t{255}, 7));
static_assert(probe_of(std::int16_t{-1}, 7) == probe_of(std::string_view("\xff\xff", 2), 7));
static_assert(probe_of(std::int64_t{-1}, 7) == probe_of(~std::uint64_t{0}, 7));
static_assert(probe_of(zil::I128{{~0ull, ~0ull}}, 7) == probe_of(zil::U128{~0ull, ~0ull}, 7));
static_assert(probe_of(zil::U128{1, 0}, 7) != probe_of(zil::U128{0, 1}, 7));

template <class Table>
std::vector<std::string> keys_in_order(const Table& table) {
  std::vector<std::string> keys;
  for (const auto& item : table) keys.emplace_back(zil::table::internal::key_of(item));
  return keys;
}

TEST(Table, IteratesInSlotOrderOrInInputOrder) {
  EXPECT_EQ(keys_in_order(kTwo), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(keys_in_order(kTwoOrdered), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(keys_in_order(kSeven), (std::vector<std::string>{"e", "d", "c", "g", "b", "f", "a"}));
  EXPECT_EQ(keys_in_order(kSevenOrdered),
            (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g"}));
  int sum = 0;
  for (const auto& [key, value] : kTwoOrdered) sum = sum * 10 + value;
  EXPECT_EQ(sum, 12);
}

TEST(Table, FindsEveryKeyAndNothingElse) {
  for (const std::string_view key : kSevenInput) {
    const std::string probe(key);  // a probe that is not the table's own bytes
    EXPECT_TRUE(kSeven.contains(probe)) << probe;
    EXPECT_EQ(*kSeven.find(probe), key);
    EXPECT_EQ(*kSevenOrdered.find(probe), key);
    EXPECT_EQ(kSevenOrdered.find(probe) - kSevenOrdered.begin(), key[0] - 'a');
  }
  for (const char* miss : {"", "h", "aa", "A", "ab"}) {
    EXPECT_FALSE(kSeven.contains(miss)) << miss;
    EXPECT_FALSE(kSevenOrdered.contains(miss)) << miss;
    EXPECT_EQ(kTwo.find(miss), kTwo.end()) << miss;
  }
  EXPECT_FALSE(kSeven.contains(std::string_view("a\0", 2)));
}

TEST(Table, AtThrowsOutOfRangeForAMissingKey) {
  EXPECT_EQ(kTwo.at(std::string("a")), 1);
  EXPECT_THROW(kTwo.at("c"), std::out_of_range);
  EXPECT_THROW(kTwoOrdered.at(""), std::out_of_range);
  EXPECT_THROW(kSeven.at("h"), std::out_of_range);
  EXPECT_THROW(kEmptyMap.at("a"), std::out_of_range);
  EXPECT_THROW(kEmptySet.at("a"), std::out_of_range);
}

// Remainders by multiplication are exact for every 32-bit dividend and
// divisor: the divisors a table can have (its bucket and slot counts) and
// the dividends around each multiple of them and at the ends of the range.
static_assert(zil::table::internal::Remainder(7).of(4294967295u) == 4294967295u % 7);
static_assert(zil::table::internal::Remainder(1).of(123) == 0);

TEST(Table, RemaindersAreExact) {
  std::mt19937 random(11);
  std::vector<std::uint32_t> divisors = {
      1, 2, 3, 5, 7, 10, 200, 1000, 65535, 65536, 65537, 2147483647u, 2147483648u, 4294967295u};
  for (int i = 0; i < 200; ++i) divisors.push_back(random() | 1);
  for (const std::uint32_t d : divisors) {
    const zil::table::internal::Remainder r(d);
    std::vector<std::uint32_t> dividends = {0, 1, d - 1, d, 4294967295u, 4294967294u};
    for (std::uint32_t k = 1; k < 4 && d <= 4294967295u / (k + 1); ++k) {
      dividends.push_back(d * k - 1);
      dividends.push_back(d * k);
      dividends.push_back(d * k + 1);
    }
    for (int i = 0; i < 500; ++i) dividends.push_back(random());
    for (const std::uint32_t a : dividends) ASSERT_EQ(r.of(a), a % d) << a << " mod " << d;
  }
}

TEST(Table, BytesViewTheirBytes) {
  const unsigned char raw[] = {0x00, 0xFF, 0x61};
  const zil::table::Bytes bytes(raw, 3);
  EXPECT_EQ(bytes.size(), 3u);
  EXPECT_EQ(bytes[1], 0xFF);
  EXPECT_EQ(bytes[2], 'a');
  EXPECT_TRUE(bytes == zil::table::Bytes("\0\xff"
                                         "a",
                                         3));
  EXPECT_TRUE(bytes != zil::table::Bytes("\0\xff", 2));
}

// The shared vectors (zil/tests/data/hash_vectors.txt, which the C++
// hashing and the Rust runtime check too): every key type's probe hashing.
using zil::Hashes;
using zil::hash_vectors::bytes_of_hex;

template <class K>
Hashes probe(const K& key, std::uint64_t hash_key) {
  return zil::table::KeyTraits<K>::hash(key, hash_key);
}

// The probe hashes of the line's value; nothing for a kind this test does
// not know.
std::optional<Hashes> probe_hashes(const std::string& kind, const std::string& value,
                                   std::uint64_t key) {
  const zil::U128 bits =
      zil::hash_vectors::parse_decimal(kind == "text" || kind == "bytes" ? "0" : value);
  if (kind == "text") {
    const std::string b = bytes_of_hex(value);
    return probe(std::string_view(b), key);
  }
  if (kind == "bytes") {
    const std::string b = bytes_of_hex(value);
    return probe(zil::table::Bytes(b.data(), b.size()), key);
  }
  if (kind == "char") return probe(static_cast<char32_t>(bits.lo), key);
  if (kind == "bool") return probe(value == "true", key);
  if (kind == "i8") return probe(static_cast<std::int8_t>(bits.lo), key);
  if (kind == "i16") return probe(static_cast<std::int16_t>(bits.lo), key);
  if (kind == "i32") return probe(static_cast<std::int32_t>(bits.lo), key);
  if (kind == "i64") return probe(static_cast<std::int64_t>(bits.lo), key);
  if (kind == "i128") return probe(zil::I128{bits}, key);
  if (kind == "u8") return probe(static_cast<std::uint8_t>(bits.lo), key);
  if (kind == "u16") return probe(static_cast<std::uint16_t>(bits.lo), key);
  if (kind == "u32") return probe(static_cast<std::uint32_t>(bits.lo), key);
  if (kind == "u64") return probe(bits.lo, key);
  if (kind == "u128") return probe(bits, key);
  return std::nullopt;
}

TEST(Table, ProbesHashAsTheSharedVectorsSay) {
  const zil::hash_vectors::File file = zil::hash_vectors::read_file(ZIL_VECTORS);
  ASSERT_TRUE(file.errors.empty()) << file.errors.front();
  std::size_t checked = 0;
  std::vector<std::string> kinds;
  for (const zil::hash_vectors::Line& line : file.lines) {
    // A kind the file lists and this test does not know fails here.
    const std::optional<Hashes> got = probe_hashes(line.kind, line.value, line.key);
    ASSERT_TRUE(got.has_value()) << "unknown kind " << line.kind;
    EXPECT_TRUE(*got == line.words) << line.text;
    if (kinds.empty() || kinds.back() != line.kind) kinds.push_back(line.kind);
    ++checked;
  }
  EXPECT_GT(checked, 100u);
  for (const char* kind : {"text", "bytes", "char", "bool", "i8", "i16", "i32", "i64", "i128", "u8",
                           "u16", "u32", "u64", "u128"}) {
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << kind;
  }
}

// The one-pass hashes give the streaming hasher's words for every length
// around the 8-byte word boundaries, in constant expressions as at run time.
constexpr char kLong[] = "0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz";
static_assert(zil::hash_bytes(kLong, 0, 0) == zil::Hashes{0x2134935D, 0x61D9B40D, 0x31FB3303});

TEST(Table, OnePassHashMatchesTheStreamingHasher) {
  for (std::size_t size = 0; size < sizeof kLong; ++size) {
    for (std::uint64_t key : {std::uint64_t{0}, kFirstKey}) {
      zil::SipHasher13 hasher(0, key);
      hasher.write(reinterpret_cast<const std::uint8_t*>(kLong), size);
      EXPECT_TRUE(zil::hash_bytes(kLong, size, key) == zil::hashes_of(hasher.finish())) << size;
    }
  }
}

}  // namespace
