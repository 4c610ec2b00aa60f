// zil/table.h: every member of the four views, at compile time and at run
// time, over hash states the generator is known to give, and the probe
// hashing of every key type against the shared hash vectors.
#include "zil/table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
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

// Every standard integer type hashes by its width and signedness alone, as
// the fixed-width type of that width does; `char`, `signed char` and
// `unsigned char` as their byte, whatever the signedness of `char`; the wide
// character types as a four-byte code, like char32_t.
static_assert(probe_of(-5LL, 7) == probe_of(std::int64_t{-5}, 7));
static_assert(probe_of(5ULL, 7) == probe_of(std::uint64_t{5}, 7));
static_assert(probe_of(-5L, 7) ==
              (sizeof(long) == 8 ? probe_of(std::int64_t{-5}, 7) : probe_of(std::int32_t{-5}, 7)));
static_assert(probe_of(5UL, 7) ==
              (sizeof(long) == 8 ? probe_of(std::uint64_t{5}, 7) : probe_of(std::uint32_t{5}, 7)));
static_assert(probe_of(-5, 7) == probe_of(std::int32_t{-5}, 7));
static_assert(probe_of(5U, 7) == probe_of(std::uint32_t{5}, 7));
static_assert(probe_of(short{-5}, 7) == probe_of(std::int16_t{-5}, 7));
static_assert(probe_of(static_cast<unsigned short>(5), 7) == probe_of(std::uint16_t{5}, 7));
static_assert(probe_of('a', 7) == probe_of(std::uint8_t{0x61}, 7));
static_assert(probe_of('\xff', 7) == probe_of(std::uint8_t{0xFF}, 7));
static_assert(probe_of(static_cast<signed char>(-1), 7) == probe_of(std::uint8_t{0xFF}, 7));
static_assert(probe_of(static_cast<unsigned char>(0xFF), 7) == probe_of(std::int8_t{-1}, 7));
static_assert(probe_of(u'\u00e9', 7) == probe_of(U'\u00e9', 7));
static_assert(probe_of(L'\u00e9', 7) == probe_of(U'\u00e9', 7));
static_assert(probe_of(u'\uffff', 7) == probe_of(std::uint32_t{0xFFFF}, 7));
#ifdef __cpp_char8_t
static_assert(probe_of(u8'a', 7) == probe_of(std::uint8_t{0x61}, 7));
#endif

// A table of one key puts every probe in its one slot, whatever the hash:
// only the range check and the comparison decide. A probe outside the key
// type's range would convert to a value of it (256 to the std::uint8_t 0,
// -1 to the std::uint32_t 4294967295); it is absent instead.
constexpr Disp kOneDisp[] = {{0, 0}};
constexpr std::uint8_t kZeroU8[] = {0};
constexpr std::uint32_t kMaxU32[] = {4294967295u};
constexpr zil::table::Set<std::uint8_t> kU8Zero(kFirstKey, kOneDisp, kZeroU8);
constexpr zil::table::Set<std::uint32_t> kU32Max(kFirstKey, kOneDisp, kMaxU32);
static_assert(kU8Zero.contains(0) && kU8Zero.contains(0LL) && !kU8Zero.contains(256));
static_assert(kU32Max.contains(4294967295LL) && !kU32Max.contains(-1));
static_assert(kU8Zero.find(256) == kU8Zero.end() && kU8Zero.find(-256) == kU8Zero.end());

template <class T, class P, class = void>
struct CanProbe : std::false_type {};
template <class T, class P>
struct CanProbe<T, P, std::void_t<decltype(std::declval<const T&>().contains(std::declval<P>()))>>
    : std::true_type {};
// Floating-point probes do not compile (2.5 would look up 2); integers of
// every type, 128-bit ones included, and unscoped enumerations do.
enum Unscoped { kZero };
enum class Scoped { kZero };
static_assert(!CanProbe<zil::table::Set<std::uint8_t>, double>::value);
static_assert(!CanProbe<zil::table::Map<int, int>, float>::value);
static_assert(CanProbe<zil::table::Set<std::uint8_t>, zil::U128>::value);
static_assert(CanProbe<zil::table::Set<zil::I128>, unsigned char>::value);
static_assert(kU8Zero.contains(kZero) && !CanProbe<zil::table::Set<std::uint8_t>, Scoped>::value);

template <class K, class P>
bool one_key_contains(K key, P probe) {
  const K keys[] = {key};
  return zil::table::Set<K>(kFirstKey, kOneDisp, keys).contains(probe);
}

zil::I128 i128_of(long long v) {
  return zil::I128{{static_cast<std::uint64_t>(v), v < 0 ? ~0ull : 0}};
}

// Both ends of K's range, probed from a wider type: the ends themselves are
// found, one past them is not, in the one-key table of the value that the
// probe one past would convert to (max for min - 1, min for max + 1).
template <class K, class Low, class High>
void expect_range_ends(K min, K max, Low at_min, Low below_min, High at_max, High above_max) {
  SCOPED_TRACE(typeid(K).name());
  EXPECT_TRUE(one_key_contains(min, at_min));
  EXPECT_TRUE(one_key_contains(max, at_max));
  EXPECT_FALSE(one_key_contains(max, below_min));
  EXPECT_FALSE(one_key_contains(min, above_max));
  // The same through at() and find() of a map.
  const zil::table::Entry<K, int> entries[] = {{min, 1}};
  const zil::table::Map<K, int> map(kFirstKey, kOneDisp, entries);
  EXPECT_EQ(map.at(at_min), 1);
  EXPECT_EQ(map.find(above_max), map.end());
  EXPECT_THROW(map.at(above_max), std::out_of_range);
}

// Every integer type of up to 64 bits, by its limits.
template <class K>
void expect_range_ends() {
  using Limits = std::numeric_limits<K>;
  const K min = Limits::min(), max = Limits::max();
  if constexpr (sizeof(K) < 8) {
    const long long low = static_cast<long long>(min), high = static_cast<long long>(max);
    expect_range_ends(min, max, low, low - 1, high, high + 1);
  } else if constexpr (std::is_signed_v<K>) {
    // min - 1 and max + 1 need 65 bits: an I128 below, an unsigned above.
    const zil::I128 low = i128_of(static_cast<long long>(min));
    const zil::I128 below{{low.bits.lo - 1, low.bits.hi}};
    const unsigned long long high = static_cast<unsigned long long>(max);
    expect_range_ends(min, max, low, below, high, high + 1);
  } else {
    expect_range_ends(min, max, 0, -1, zil::U128{~0ull, 0}, zil::U128{0, 1});
  }
}

TEST(Table, ProbesOutsideTheKeyTypesRangeAreAbsent) {
  expect_range_ends<std::int8_t>();
  expect_range_ends<std::uint8_t>();
  expect_range_ends<std::int16_t>();
  expect_range_ends<std::uint16_t>();
  expect_range_ends<std::int32_t>();
  expect_range_ends<std::uint32_t>();
  expect_range_ends<std::int64_t>();
  expect_range_ends<std::uint64_t>();
  expect_range_ends<char>();
  expect_range_ends<signed char>();
  expect_range_ends<unsigned char>();
  expect_range_ends<short>();
  expect_range_ends<unsigned short>();
  expect_range_ends<int>();
  expect_range_ends<unsigned>();
  expect_range_ends<long>();
  expect_range_ends<unsigned long>();
  expect_range_ends<long long>();
  expect_range_ends<unsigned long long>();
  expect_range_ends<wchar_t>();
  expect_range_ends<char16_t>();
  expect_range_ends<char32_t>();
  expect_range_ends<bool>();
  // 128 bits: U128 has no value below 0 (an I128 or int -1 would be its
  // maximum), I128 none above 2^127 - 1 (a U128 2^127 would be its minimum).
  const zil::U128 u_max{~0ull, ~0ull};
  EXPECT_FALSE(one_key_contains(u_max, i128_of(-1)));
  EXPECT_FALSE(one_key_contains(u_max, -1));
  EXPECT_TRUE(one_key_contains(u_max, u_max));
  EXPECT_TRUE(one_key_contains(zil::U128{5, 0}, 5));
  EXPECT_TRUE(one_key_contains(zil::U128{~0ull, 0}, ~0ull));
  EXPECT_TRUE(one_key_contains(zil::U128{0, 1u << 31}, zil::I128{{0, 1u << 31}}));
  const zil::I128 i_min{{0, 1ull << 63}}, i_max{{~0ull, ~0ull >> 1}};
  EXPECT_FALSE(one_key_contains(i_min, zil::U128{0, 1ull << 63}));
  EXPECT_TRUE(one_key_contains(i_max, zil::U128{~0ull, ~0ull >> 1}));
  EXPECT_TRUE(one_key_contains(i128_of(-1), -1));
  EXPECT_TRUE(one_key_contains(i128_of(-1), static_cast<signed char>(-1)));
  EXPECT_FALSE(one_key_contains(i128_of(-1), ~0ull));
  EXPECT_TRUE(one_key_contains(zil::I128{{~0ull, 0}}, ~0ull));
  // And 128-bit probes into a 64-bit table.
  EXPECT_FALSE(one_key_contains(std::uint64_t{0}, zil::U128{0, 1}));
  EXPECT_TRUE(one_key_contains(std::uint64_t{7}, zil::U128{7, 0}));
  EXPECT_FALSE(one_key_contains(std::int64_t{-1}, zil::U128{~0ull, ~0ull}));
  EXPECT_TRUE(one_key_contains(std::int64_t{-1}, i128_of(-1)));
}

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
