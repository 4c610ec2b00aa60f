// Checks the fast hash against the shared vectors file, which the Rust
// runtime's tests read too: each line's value, rebuilt from its kind and its
// input bytes, must feed those bytes and hash to the stated word, one-shot,
// streamed and (for fixed widths) through the integer forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "hash_vector_file.h"
#include "zil/fast_hash.h"
#include "zil/generator.h"
#include "zil/hashing.h"

namespace zil {
namespace {

using Bytes = std::vector<std::uint8_t>;

#ifdef ZIL_PORTABLE_MUL
static_assert(ZIL_WIDE_MUL == 0, "this build checks the portable multiply");
#endif

// The one-shot hash runs in constant expressions, where a table is built.
static_assert(fast_hash_bytes("aho", 3, 0) == 0xf90975a3bb90f69aULL, "text vector");
static_assert(fast_hash_small(1, 8, 12913932095322966823ULL) == 0xa6d952aeb2973672ULL,
              "u64 vector");
static_assert(fast_hash_u128(~0ULL, ~0ULL, 0) == 0xf33100c5437c05c4ULL, "u128 vector");

// A line as the checks read it: its kind, input bytes, seed and hash.
struct VectorLine {
  std::string text, kind;
  Bytes input;
  std::uint64_t seed = 0, hash = 0;
};

using hash_vectors::hex_of;

// The input's first `size` bytes (at most 8) read least significant first.
std::uint64_t le_value(const Bytes& input, std::size_t offset, std::size_t size) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < size; ++i) v |= std::uint64_t{input[offset + i]} << (8 * i);
  return v;
}

// The vector lines, read by hash_vector_file.h, whose checks of the file's
// form (the kinds line among them) must all pass; `kinds`, when given, gets
// the kinds that line lists.
std::vector<VectorLine> read_vectors(std::vector<std::string>* kinds = nullptr) {
  const hash_vectors::FastFile file =
      hash_vectors::read_fast_file(ZIL_SOURCE_DIR "/zil/tests/data/fast_hash_vectors.txt");
  for (const std::string& error : file.errors) ADD_FAILURE() << error;
  if (kinds != nullptr) *kinds = file.kinds;
  std::vector<VectorLine> lines;
  for (const hash_vectors::FastLine& line : file.lines) {
    const std::string input = hash_vectors::bytes_of_hex(line.input_hex);
    lines.push_back(
        VectorLine{line.text, line.kind, Bytes(input.begin(), input.end()), line.seed, line.hash});
  }
  return lines;
}

// The value of the line's kind: its input and its fast hash through zil_hash.
template <class T>
void expect_value(const VectorLine& line, const T& value) {
  HashInputs recorder;
  zil_hash(value, recorder);
  EXPECT_EQ(hex_of(recorder.bytes), hex_of(line.input)) << "fed bytes";
  EXPECT_EQ(fast_hash(value, line.seed), line.hash) << "streamed through zil_hash";
}

// A fixed-width value: also its integer form.
template <class T>
void expect_fixed(const VectorLine& line, T value) {
  const std::size_t n = line.input.size();
  ASSERT_EQ(n, sizeof(T)) << "input width";
  expect_value(line, value);
  EXPECT_EQ(fast_hash_small(le_value(line.input, 0, n), static_cast<unsigned>(n), line.seed),
            line.hash)
      << "fast_hash_small";
}

void check_kind(const VectorLine& line) {
  const std::string& k = line.kind;
  const Bytes& in = line.input;
  const std::uint64_t v = in.size() <= 8 ? le_value(in, 0, in.size()) : 0;
  if (k == "text") return expect_value(line, std::string(in.begin(), in.end()));
  if (k == "bytes") return expect_value(line, in);
  if (k == "char") return expect_fixed(line, static_cast<char32_t>(v));
  if (k == "bool") {
    ASSERT_LE(v, 1u) << "a bool is 0 or 1";
    return expect_fixed(line, v == 1);
  }
  if (k == "i8") return expect_fixed(line, static_cast<std::int8_t>(v));
  if (k == "i16") return expect_fixed(line, static_cast<std::int16_t>(v));
  if (k == "i32") return expect_fixed(line, static_cast<std::int32_t>(v));
  if (k == "i64") return expect_fixed(line, static_cast<std::int64_t>(v));
  if (k == "u8") return expect_fixed(line, static_cast<std::uint8_t>(v));
  if (k == "u16") return expect_fixed(line, static_cast<std::uint16_t>(v));
  if (k == "u32") return expect_fixed(line, static_cast<std::uint32_t>(v));
  if (k == "u64") return expect_fixed(line, v);
  if (k == "i128" || k == "u128") {
    ASSERT_EQ(in.size(), 16u) << "input width";
    const U128 bits{le_value(in, 0, 8), le_value(in, 8, 8)};
    EXPECT_EQ(fast_hash_u128(bits.lo, bits.hi, line.seed), line.hash) << "fast_hash_u128";
    return k == "u128" ? expect_value(line, bits) : expect_value(line, I128{bits});
  }
  ADD_FAILURE() << "unknown kind " << k;
}

TEST(FastHashVectors, EveryLineMatches) {
  std::vector<std::string> listed;
  const std::vector<VectorLine> lines = read_vectors(&listed);
  std::set<std::string> kinds;
  std::set<std::uint64_t> seeds;
  std::set<std::size_t> lengths;
  for (const VectorLine& line : lines) {
    SCOPED_TRACE(line.text.substr(0, 120));
    kinds.insert(line.kind);
    seeds.insert(line.seed);
    lengths.insert(line.input.size());
    const std::string chars(line.input.begin(), line.input.end());
    EXPECT_EQ(fast_hash_bytes(line.input.data(), line.input.size(), line.seed), line.hash)
        << "one-shot over bytes";
    EXPECT_EQ(fast_hash_bytes(chars.data(), chars.size(), line.seed), line.hash)
        << "one-shot over chars";
    check_kind(line);
  }
  // The kinds line names what the file holds; a file that lost a kind, a
  // seed or a length would pass without checking it.
  const std::set<std::string> named(listed.begin(), listed.end());
  const std::set<std::string> all_kinds = {"text", "bytes", "char", "i8",  "i16", "i32",  "i64",
                                           "i128", "u8",    "u16",  "u32", "u64", "u128", "bool"};
  EXPECT_EQ(named, all_kinds);
  EXPECT_EQ(kinds, all_kinds);
  EXPECT_EQ(seeds.size(), 4u);
  for (std::size_t n = 0; n <= 64; ++n) EXPECT_EQ(lengths.count(n), 1u) << "length " << n;
  EXPECT_GE(*lengths.rbegin(), 1000u);
}

// However the input is split into writes, the streamed hash is the one-shot
// hash: every split into two writes, and one byte at a time.
TEST(FastHashVectors, StreamedWritesHashAsOne) {
  for (const VectorLine& line : read_vectors()) {
    if (line.kind != "bytes") continue;
    const std::uint8_t* x = line.input.data();
    const std::size_t n = line.input.size();
    for (std::size_t cut = 0; cut <= n; ++cut) {
      FastHasher hasher(line.seed);
      hasher.write(x, cut);
      hasher.write(x + cut, n - cut);
      EXPECT_EQ(hasher.finish(), line.hash) << n << " bytes cut at " << cut;
    }
    FastHasher bytewise(line.seed);
    for (std::size_t i = 0; i < n; ++i) bytewise.write(x + i, 1);
    EXPECT_EQ(bytewise.finish(), line.hash) << n << " bytes one at a time";
  }
}

// The wide multiply, native or portable (ZIL_WIDE_MUL), and the portable
// one itself, against products whose halves are known.
TEST(FastHash, WideMultiplyKeepsEveryCarry) {
  struct Case {
    std::uint64_t x, y;
    U128 product;
  };
  const Case cases[] = {
      {0, ~0ULL, U128{0, 0}},
      {~0ULL, ~0ULL, U128{1, ~0ULL - 1}},  // (2^64 - 1)^2 = 2^128 - 2^65 + 1
      {1ULL << 32, 1ULL << 32, U128{0, 1}},
      {0xFFFFFFFFULL, 0xFFFFFFFFULL, U128{0xFFFFFFFE00000001ULL, 0}},
      {0x9E3779B97F4A7C15ULL, 0x243F6A8885A308D3ULL,
       U128{0xF7E27BEA28A3ED4FULL, 0x1666FE9C6303DB0BULL}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(internal::mul_wide(c.x, c.y), c.product) << c.x << " * " << c.y;
    EXPECT_EQ(internal::mul_wide(c.y, c.x), c.product) << c.y << " * " << c.x;
    EXPECT_EQ(internal::mul_wide_portable(c.x, c.y), c.product) << c.x << " * " << c.y;
  }
}

// The product that lookups take and the portable one are the same for any
// words: random ones, and words whose 32-bit halves are all zeros or all
// ones, where the carries go furthest.
TEST(FastHash, WideMultiplyIsThePortableOne) {
  std::mt19937_64 random(17);
  const std::uint64_t edges[] = {
      0, 1, 0xFFFFFFFFULL, 0xFFFFFFFF00000000ULL, ~0ULL, 0x8000000000000000ULL};
  for (int i = 0; i < 1000000; ++i) {
    const std::uint64_t x = i < 36 ? edges[i / 6] : random();
    const std::uint64_t y = i < 36 ? edges[i % 6] : random();
    ASSERT_EQ(internal::mul_wide(x, y), internal::mul_wide_portable(x, y)) << x << " * " << y;
  }
  static_assert(internal::mul_wide(~0ULL, 3) == internal::mul_wide_portable(~0ULL, 3),
                "in constant expressions too");
}

}  // namespace
}  // namespace zil
