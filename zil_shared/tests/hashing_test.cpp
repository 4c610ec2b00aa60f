/*
 * Tests the keyed 128-bit digest, the three hash words cut from it, and the bytes that plain
 * values feed to a hasher. Fixed digests and words pin the results for a few inputs. The other
 * hashing tests compare two routes to one result: split writes against one write, integer writes
 * against their bytes, and a value against its stated byte string. digest_in_one_write gives the
 * reference digest for the first two, while input_case gathers both the recorded bytes and the
 * hash words for the third. The last test covers the 32-bit arithmetic applied to the words
 * afterwards.
 */
#include "zil/hashing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "zil/generator.h"

namespace zil {

// GoogleTest finds this by argument-dependent lookup when a comparison of Hashes fails, so it
// stays in zil; inside the unnamed namespace below, that lookup would miss it.
void PrintTo(const Hashes& h, std::ostream* out) {
  *out << "{select " << h.select << ", scale " << h.scale << ", offset " << h.offset << "}";
}

namespace {

// Also one of the keys that hash_vectors_test.cpp requires the shared vectors to cover.
constexpr std::uint64_t kFirstKey = 12913932095322966823ULL;

using Bytes = std::vector<std::uint8_t>;

// The length comes from the terminating NUL, so a literal with an embedded NUL would be cut short.
std::string_view text(const char* s) { return std::string_view(s); }

// Built from the vector's own pointer and size, so the vector must stay alive and unchanged while
// the span is used.
ByteSpan span_of(const Bytes& bytes) { return ByteSpan{bytes.data(), bytes.size()}; }

TEST(Hash, WorkedDigestsHold) {
  struct Case {
    std::uint64_t key;
    std::uint64_t h1;
    std::uint64_t h2;
  };
  const Case cases[] = {
      {0, 0x64B4EEB45BB5BA18ULL, 0xF62F6F431C20D2CDULL},
      {kFirstKey, 0x1CEA1A1CF15DA8AAULL, 0xDBD1ED34586C63A1ULL},
  };
  for (const Case& c : cases) {
    // The key goes in as the second word and the first stays 0; swapping them would change the
    // digests.
    SipHasher13 hasher(0, c.key);
    zil_hash(text("abc"), hasher);
    const Digest128 digest = hasher.finish();
    EXPECT_EQ(digest.h1, c.h1) << "key " << c.key;
    EXPECT_EQ(digest.h2, c.h2) << "key " << c.key;
  }
}

TEST(Hash, WorkedHashWordsHold) {
  struct Case {
    const char* what;
    Hashes actual;
    Hashes expected;  // {select, scale, offset}
  };
  // The words are slices of the digests pinned above: h1 0x1CEA1A1CF15DA8AA gives select
  // 0x1CEA1A1C and scale 0xF15DA8AA, and the low half of h2, 0x586C63A1, is the offset. Empty text
  // and empty bytes share their words because neither feeds a byte.
  const Case cases[] = {
      {"\"abc\" under 0", hash(text("abc"), 0), {1689579188, 1538636312, 471913165}},
      {"\"abc\" under the first key",
       hash(std::string("abc"), kFirstKey),
       {0x1CEA1A1C, 0xF15DA8AA, 0x586C63A1}},
      {"\"\" under 0", hash(text(""), 0), {0x2134935D, 0x61D9B40D, 0x31FB3303}},
      {"b\"\" under 0", hash(Bytes{}, 0), {0x2134935D, 0x61D9B40D, 0x31FB3303}},
      {"'a' under 0", hash(U'a', 0), {0x8F4BF6D6, 0x1172BF04, 0x1569BD8B}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.actual.select, c.expected.select);
    EXPECT_EQ(c.actual.scale, c.expected.scale);
    EXPECT_EQ(c.actual.offset, c.expected.offset);
  }
}

Digest128 digest_in_one_write(const Bytes& bytes, std::uint64_t key) {
  SipHasher13 hasher(0, key);
  hasher.write(bytes.data(), bytes.size());
  return hasher.finish();
}

// Lengths around the 8-byte word boundary and past 256, where only the
// length's low byte enters the last word.
TEST(SipHasher13, WritesFormOneByteStream) {
  // The fixed seed repeats the same bytes, keys and splits on each run, so a failure can be
  // reproduced.
  std::mt19937_64 random(99);
  const std::size_t lengths[] = {0, 1, 7, 8, 9, 15, 16, 17, 63, 64, 65, 255, 256, 257, 300, 513};
  for (std::size_t length : lengths) {
    Bytes bytes(length);
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
    const std::uint64_t key = random();
    const Digest128 whole = digest_in_one_write(bytes, key);
    for (int split = 0; split < 20; ++split) {
      SipHasher13 hasher(0, key);
      std::size_t done = 0;
      while (done < length) {
        // Chunks run from 0 to 10 bytes, so some writes are empty, some leave a partial word and
        // some cross a word boundary. An empty chunk just makes the loop draw again.
        const std::size_t chunk = std::min<std::size_t>(random() % 11, length - done);
        hasher.write(bytes.data() + done, chunk);
        done += chunk;
      }
      const Digest128 pieces = hasher.finish();
      EXPECT_EQ(pieces.h1, whole.h1) << length << " bytes, split " << split;
      EXPECT_EQ(pieces.h2, whole.h2) << length << " bytes, split " << split;
    }
  }
}

TEST(SipHasher13, IntegerWritesAppendTheirBytesLeastSignificantFirst) {
  // The widths 1, 2, 4, 8 and 16 add up to 31 bytes, 0x01 to 0x1F in stream order. Starting with a
  // single byte puts the wider values off the 8-byte boundary.
  SipHasher13 typed(0, kFirstKey);
  typed.write_u8(0x01);
  typed.write_u16(0x0302);
  typed.write_u32(0x07060504);
  typed.write_u64(0x0F0E0D0C0B0A0908ULL);
  typed.write_u128(U128{0x1716151413121110ULL, 0x1F1E1D1C1B1A1918ULL});
  Bytes bytes;
  for (std::uint8_t b = 1; b <= 0x1F; ++b) bytes.push_back(b);
  const Digest128 expected = digest_in_one_write(bytes, kFirstKey);
  const Digest128 actual = typed.finish();
  EXPECT_EQ(actual.h1, expected.h1);
  EXPECT_EQ(actual.h2, expected.h2);
}

struct InputCase {
  const char* what;
  Bytes recorded;  // what zil_hash fed to a recording hasher
  Hashes hashed;   // what hash() gave for the value itself
  Bytes expected;
};

template <class T>
InputCase input_case(const char* what, const T& value, Bytes expected) {
  // The recorder shows which bytes are fed, and the separate hash call shows that hashing the
  // value agrees; the key must be the one the test uses for the expected bytes.
  HashInputs recorder;
  zil_hash(value, recorder);
  return InputCase{what, recorder.bytes, hash(value, kFirstKey), std::move(expected)};
}

// Each plain type feeds exactly its stated bytes, and hashing the value gives
// the same words as hashing those bytes: no kind tag, no length, no padding.
TEST(ZilHash, PlainTypesFeedTheirStatedBytes) {
  const Bytes ff16(16, 0xFF);
  // In two's complement, -2 in 128 bits is 0xFE followed by fifteen 0xFF bytes, least significant
  // first.
  Bytes minus_two = ff16;
  minus_two[0] = 0xFE;
  const std::uint8_t raw[] = {0x00, 0xFF, 0x10};
  const InputCase cases[] = {
      input_case("-1i8", std::int8_t{-1}, {0xFF}),
      input_case("-128i8", std::int8_t{-128}, {0x80}),
      input_case("255u8", std::uint8_t{255}, {0xFF}),
      input_case("-1i16", std::int16_t{-1}, {0xFF, 0xFF}),
      input_case("0x0102u16", std::uint16_t{0x0102}, {0x02, 0x01}),
      input_case("-2i32", std::int32_t{-2}, {0xFE, 0xFF, 0xFF, 0xFF}),
      input_case("97u32", std::uint32_t{97}, {0x61, 0x00, 0x00, 0x00}),
      input_case("i64 min", std::int64_t{-0x7FFFFFFFFFFFFFFF - 1}, {0, 0, 0, 0, 0, 0, 0, 0x80}),
      input_case("0x0102030405060708u64", std::uint64_t{0x0102030405060708ULL},
                 {8, 7, 6, 5, 4, 3, 2, 1}),
      input_case("-2i128", I128{U128{~std::uint64_t{1}, ~std::uint64_t{0}}}, minus_two),
      input_case("u128 halves", U128{0x0807060504030201ULL, 0x100F0E0D0C0B0A09ULL},
                 {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}),
      input_case("u128 max", U128{~0ULL, ~0ULL}, ff16),
      input_case("'e' acute char", U'\u00E9', {0xE9, 0x00, 0x00, 0x00}),
      input_case("astral char", U'\U0001F600', {0x00, 0xF6, 0x01, 0x00}),
      input_case("\"e\" acute text", text("\xC3\xA9"), {0xC3, 0xA9}),
      input_case("owned text", std::string("ab"), {0x61, 0x62}),
      input_case("empty text", text(""), {}),
      input_case("byte vector", Bytes{0x00, 0xFF}, {0x00, 0xFF}),
      input_case("byte span", ByteSpan{raw, 3}, {0x00, 0xFF, 0x10}),
      input_case("true", true, {0x01}),
      input_case("false", false, {0x00}),
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.recorded, c.expected);
    EXPECT_EQ(c.hashed, hash(span_of(c.expected), kFirstKey));
  }
}

TEST(ZilHash, CharAndTextOfTheSameLetterDiffer) {
  // The char feeds its scalar value in four bytes, E9 00 00 00, while the text feeds its UTF-8
  // bytes, C3 A9.
  EXPECT_NE(hash(U'\u00E9', 0), hash(text("\xC3\xA9"), 0));
}

TEST(Displace, WrapsInThirtyTwoBits) {
  struct Case {
    std::uint32_t scale, offset, d1, d2, expected;
  };
  // The expected values are d1 * scale + offset + d2 modulo 2^32. In the third row, 3 * 0x5BB5BA18
  // wraps to 0x13212E48, adding 0x1C20D2CD gives 0x2F420115, and 7 more gives 0x2F42011C. The last
  // two rows wrap to 0 in the product and in the sum.
  const Case cases[] = {
      {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
      {0x5BB5BA18, 0x1C20D2CD, 0, 0, 0x1C20D2CD},
      {0x5BB5BA18, 0x1C20D2CD, 3, 7, 0x2F42011C},
      {0x80000000, 0, 2, 0, 0},
      {0, 0xFFFFFFFF, 0, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(displace(c.scale, c.offset, c.d1, c.d2), c.expected)
        << c.scale << " " << c.offset << " " << c.d1 << " " << c.d2;
  }
}

}  // namespace
}  // namespace zil
