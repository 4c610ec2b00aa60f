/*
 * Checks how the text of one literal in Rust syntax is read into a kind, a decoded value, a suffix
 * and a sign, and that malformed text gives no value at all. Most tests walk a table: a row holds
 * the input and the expected result, and the loop under it makes the same checks for each row, so
 * a new case is usually just a new row. The value lands in a different field by kind: bytes for
 * strings, scalar for characters and bytes, integer for whole numbers. The width check and the
 * UTF-8 coder are tested the same way, at the edges of their ranges. The tests share no mutable
 * state and can run in any order.
 */
#include "literals.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "zil/utf8.h"

namespace zil {

// GoogleTest finds this by argument-dependent lookup when a comparison of U128 fails, and that
// lookup does not see into the unnamed namespace below. 2^64 prints as {lo 0, hi 1}.
void PrintTo(const U128& v, std::ostream* os) { *os << "{lo " << v.lo << ", hi " << v.hi << "}"; }

namespace {

constexpr std::uint64_t kMax64 = ~std::uint64_t{0};

struct StringCase {
  std::string text;
  LiteralKind kind;
  // The decoded content, not the source spelling. A row whose content holds a zero byte must pass
  // an explicit length, because building from a plain C string stops at the first zero.
  std::string bytes;
  const char* suffix;
};

TEST(ReadLiteral, Strings) {
  const std::vector<StringCase> cases = {
      {R"("")", LiteralKind::Str, "", ""},
      {R"("abc")", LiteralKind::Str, "abc", ""},
      {R"("\n\r\t\\\0\'\"")", LiteralKind::Str, std::string("\n\r\t\\\0'\"", 7), ""},
      {R"("\x00\x41\x7F")", LiteralKind::Str, std::string("\0A\x7F", 3), ""},
      {R"("\u{41}\u{e9}\u{20AC}\u{1F600}")", LiteralKind::Str,
       "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", ""},
      {R"("\u{1_F6_00}\u{10FFFF}")", LiteralKind::Str, "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", ""},
      {"\"\xC3\xA9\"", LiteralKind::Str, "\xC3\xA9", ""},  // "\xC3\xA9": its two UTF-8 bytes
      {"\"a\nb\"", LiteralKind::Str, "a\nb", ""},
      // A backslash before a line break skips the break and the blanks after it.
      {"\"a\\\n  \t\n b\"", LiteralKind::Str, "ab", ""},
      {R"("a"suffix)", LiteralKind::Str, "a", "suffix"},
      {R"(r"a\n")", LiteralKind::Str, "a\\n", ""},
      {R"x(r#"a "q" "b"#)x", LiteralKind::Str, "a \"q\" \"b", ""},
      {R"x(r##"x"#y"##)x", LiteralKind::Str, "x\"#y", ""},
      {R"x(r#""#)x", LiteralKind::Str, "", ""},
      {"r" + std::string(255, '#') + "\"x\"" + std::string(255, '#'), LiteralKind::Str, "x", ""},
      {R"(b"ab\xff\x00\n")", LiteralKind::ByteStr, std::string("ab\xFF\0\n", 5), ""},
      {R"(b"")", LiteralKind::ByteStr, "", ""},
      {"b\"a\\\n  b\"", LiteralKind::ByteStr, "ab", ""},
      {R"(br"\x41")", LiteralKind::ByteStr, "\\x41", ""},
      {R"x(br#"a"b"#)x", LiteralKind::ByteStr, "a\"b", ""},
      {R"(c"hi")", LiteralKind::CStr, "hi", ""},
      {R"(c"\xff\u{e9}\n")", LiteralKind::CStr, "\xFF\xC3\xA9\n", ""},
      {"c\"\xC3\xA6\"", LiteralKind::CStr, "\xC3\xA6", ""},
      {R"x(cr#"\0"#)x", LiteralKind::CStr, "\\0", ""},
  };
  for (const StringCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<LiteralValue> v = read_literal(c.text);
    // Must be an ASSERT: the lines below dereference v. A failure here leaves the whole test, so
    // later rows are not run.
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->kind, c.kind);
    EXPECT_EQ(v->bytes, c.bytes);
    EXPECT_EQ(v->suffix, c.suffix);
    EXPECT_FALSE(v->negative);
  }
}

struct ScalarCase {
  const char* text;
  LiteralKind kind;
  // The code point for a character, the byte's value for a byte literal: the two source bytes C3
  // A9 between quotes give the one scalar 0xE9.
  std::uint32_t scalar;
  const char* suffix;
};

// The \x escape has a different range for each kind: 0x7F is the highest tested for a character,
// and '\x80' is among the rejected texts, while a byte literal takes 0x80 and 0xFF.
TEST(ReadLiteral, CharsAndBytes) {
  const std::vector<ScalarCase> cases = {
      {"'a'", LiteralKind::Char, 'a', ""},
      {"'\xC3\xA9'", LiteralKind::Char, 0xE9, ""},  // '\xC3\xA9'
      {"'\xF0\x9F\x98\x80'", LiteralKind::Char, 0x1F600, ""},
      {"'\"'", LiteralKind::Char, '"', ""},
      {R"('\n')", LiteralKind::Char, '\n', ""},
      {R"('\r')", LiteralKind::Char, '\r', ""},
      {R"('\t')", LiteralKind::Char, '\t', ""},
      {R"('\\')", LiteralKind::Char, '\\', ""},
      {R"('\0')", LiteralKind::Char, 0, ""},
      {R"('\'')", LiteralKind::Char, '\'', ""},
      {R"('\"')", LiteralKind::Char, '"', ""},
      {R"('\x7F')", LiteralKind::Char, 0x7F, ""},
      {R"('\u{1F600}')", LiteralKind::Char, 0x1F600, ""},
      {R"('\u{0}')", LiteralKind::Char, 0, ""},
      {"'a'suf", LiteralKind::Char, 'a', "suf"},
      {"b'a'", LiteralKind::Byte, 'a', ""},
      {R"(b'\xff')", LiteralKind::Byte, 0xFF, ""},
      {R"(b'\x80')", LiteralKind::Byte, 0x80, ""},
      {R"(b'\'')", LiteralKind::Byte, '\'', ""},
      {R"(b'\0')", LiteralKind::Byte, 0, ""},
      {"b'\"'", LiteralKind::Byte, '"', ""},
  };
  for (const ScalarCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<LiteralValue> v = read_literal(c.text);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->kind, c.kind);
    EXPECT_EQ(v->scalar, c.scalar);
    EXPECT_EQ(v->suffix, c.suffix);
  }
}

struct IntCase {
  std::string text;
  // Low half first, then high half, so 2^64 is {0, 1}. This is the magnitude alone; the sign is
  // kept in negative, so -128i8 expects 128 and true.
  U128 value;
  // False from 2^128 up. Such a literal is still read as an Int with its suffix; it is not a
  // rejection.
  bool fits;
  const char* suffix;
  bool negative;
};

// Rows sit on both sides of the 128-bit limit: 0b1 with 127 zeros is 2^127, which sets just the
// top bit of the high half, and one more zero no longer fits. Others fix where digits end and the
// suffix starts: 0x1f32 is all digits, but 0b1f32 is the value 1 with suffix f32.
TEST(ReadLiteral, Integers) {
  const std::vector<IntCase> cases = {
      {"0", {0, 0}, true, "", false},
      {"255u8", {255, 0}, true, "u8", false},
      {"256u8", {256, 0}, true, "u8", false},  // too large for u8, but a well-formed literal
      {"1_000i64", {1000, 0}, true, "i64", false},
      {"1_000_i64", {1000, 0}, true, "i64", false},
      {"1usize", {1, 0}, true, "usize", false},
      {"7foo", {7, 0}, true, "foo", false},
      {"1__", {1, 0}, true, "", false},  // underscores are separators, never a suffix
      {"1u8_", {1, 0}, true, "u8_", false},
      {"0x_ff_u8", {255, 0}, true, "u8", false},
      {"0xffu8", {255, 0}, true, "u8", false},
      {"0x1f32", {0x1F32, 0}, true, "", false},  // e and f are hex digits
      {"0xDEAD_beef", {0xDEADBEEF, 0}, true, "", false},
      {"0o777", {511, 0}, true, "", false},
      {"0o1_7i16", {15, 0}, true, "i16", false},
      {"0b1010_1010", {0xAA, 0}, true, "", false},
      {"0b__1u8", {1, 0}, true, "u8", false},
      {"0b1f32", {1, 0}, true, "f32", false},  // only decimal literals become floats
      {"18446744073709551615", {kMax64, 0}, true, "", false},
      {"18446744073709551616", {0, 1}, true, "", false},
      {"340282366920938463463374607431768211455u128", {kMax64, kMax64}, true, "u128", false},
      {"340282366920938463463374607431768211456", {0, 0}, false, "", false},
      {"0xffff_ffff_ffff_ffff_ffff_ffff_ffff_ffff", {kMax64, kMax64}, true, "", false},
      {"0x1_0000_0000_0000_0000_0000_0000_0000_0000", {0, 0}, false, "", false},
      {"0b1" + std::string(127, '0'), {0, std::uint64_t{1} << 63}, true, "", false},
      {"0b1" + std::string(128, '0'), {0, 0}, false, "", false},
      {std::string(200, '9'), {0, 0}, false, "", false},
      {"1" + std::string(999, '0') + "u8", {0, 0}, false, "u8", false},
      // A negative literal, as a macro may build one.
      {"-1i8", {1, 0}, true, "i8", true},
      {"-128i8", {128, 0}, true, "i8", true},
  };
  for (const IntCase& c : cases) {
    // Some rows run to about a thousand characters, so the trace shows just the start.
    SCOPED_TRACE(c.text.substr(0, 60));
    std::optional<LiteralValue> v = read_literal(c.text);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->kind, LiteralKind::Int);
    EXPECT_EQ(v->fits_u128, c.fits);
    // Without a fitting value there is nothing to compare; the {0, 0} in those rows is filler and
    // says nothing about what the field holds.
    if (c.fits) {
      EXPECT_EQ(v->integer, c.value);
    }
    EXPECT_EQ(v->suffix, c.suffix);
    EXPECT_EQ(v->negative, c.negative);
  }
}

// No numeric value is listed: for floats the test covers the kind, the suffix and the sign.
struct FloatCase {
  const char* text;
  const char* suffix;
  bool negative;
};

// A dot, an exponent or a float suffix each suffices, so 2f32 is a Float without a dot. An
// underscore before a suffix belongs to neither side: 1.5e-3_f64 has suffix f64.
TEST(ReadLiteral, Floats) {
  const std::vector<FloatCase> cases = {
      {"1.5", "", false},           {"1.", "", false},      {"0.1", "", false},
      {"1e3", "", false},           {"1E+3", "", false},    {"2.5E-3f64", "f64", false},
      {"1.5e-3_f64", "f64", false}, {"1e_3", "", false},    {"2f32", "f32", false},
      {"1_f64", "f64", false},      {"1.0_", "", false},    {"1.5foo", "foo", false},
      {"-1.5", "", true},           {"-2f32", "f32", true},
  };
  for (const FloatCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<LiteralValue> v = read_literal(c.text);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->kind, LiteralKind::Float);
    EXPECT_EQ(v->suffix, c.suffix);
    EXPECT_EQ(v->negative, c.negative);
  }
}

TEST(ReadLiteral, RejectsMalformedText) {
  // Held as std::string so that a text can carry a zero byte; the two C-string rows with a real
  // zero pass their length, 5, for that reason.
  const std::vector<std::string> cases = {
      // characters
      "'ab'",
      "''",
      "'''",
      "'\t'",
      "'\n'",
      "'a",
      R"('\x80')",
      R"('\u{D800}')",
      R"('\u{110000}')",
      "'\\\n'",
      // escapes
      R"("\q")",
      R"("\x80")",
      R"("\x4")",
      R"("\xZZ")",
      R"("\u{}")",
      R"("\u{_1}")",
      R"("\u{0000001}")",
      R"("\u{D800}")",
      R"("\u41")",
      R"("\u{41")",
      "\"a\rb\"",
      "\"abc",
      R"("a\")",
      "\"a\"1x",
      // byte forms: ASCII only, no Unicode escapes
      "b\"\xC3\xA9\"",
      R"(b"\u{41}")",
      "b'\xC3\xA9'",
      R"(b'\u{41}')",
      "br\"\xC3\xA9\"",
      "b'ab'",
      // C strings: no zero inside
      R"(c"\0")",
      R"(c"\x00")",
      R"(c"\u{0}")",
      std::string("c\"a\0\"", 5),
      std::string("cr\"\0\"", 5),
      // raw strings
      R"x(r#"a")x",
      R"x(r"a"#)x",
      "r\"a\rb\"",
      "r" + std::string(256, '#') + "\"\"" + std::string(256, '#'),
      // numbers
      "0b102",
      "0o8",
      "0x",
      "0b_",
      "0x_u8",
      "1e",
      "1else",
      "1.0e",
      "1e+",
      "0x1.0",
      "0b1e3",
      "0o1.5",
      "1._5",
      // signs and other text
      "-\"a\"",
      "--1",
      "-",
      "",
      "true",
      "x",
      "1 ",
      " 1",
      // text that is not UTF-8: a stray byte, an overlong form, a surrogate
      "\xFF",
      "\"\xC0\x80\"",
      "'\xED\xA0\x80'",
      "\"a\xE2\x82\"",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    // Just the refusal is checked, not its cause. A row that broke two rules would still pass if
    // one of them were no longer enforced.
    EXPECT_FALSE(read_literal(text).has_value());
  }
}

// Pairs the largest value of a width with the next one: 255 fits 8 bits, 256 does not. The limit
// is unsigned, and {0, 1} at 64 bits shows that the high half counts too.
TEST(FitsInBits, Boundaries) {
  struct Case {
    U128 value;
    unsigned bits;
    bool fits;
  };
  const std::vector<Case> cases = {
      {{0, 0}, 8, true},
      {{255, 0}, 8, true},
      {{256, 0}, 8, false},
      {{65535, 0}, 16, true},
      {{65536, 0}, 16, false},
      {{0xFFFFFFFF, 0}, 32, true},
      {{0x100000000, 0}, 32, false},
      {{kMax64, 0}, 64, true},
      {{0, 1}, 64, false},
      {{kMax64, kMax64}, 128, true},
      {{0, std::uint64_t{1} << 63}, 128, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.bits << " bits, lo " << c.value.lo << " hi " << c.value.hi);
    EXPECT_EQ(fits_in_bits(c.value, c.bits), c.fits);
  }
}

}  // namespace
}  // namespace zil

namespace zil {
namespace {

struct Utf8Case {
  std::string text;
  // Expected to be 0 for malformed input as well, so size is what tells a failure from a real
  // U+0000, which has size 1.
  char32_t value;
  std::uint32_t size;  // 0: not well-formed
};

// The shared decoder at the edges of each sequence length, and every way a
// sequence can be malformed; the encoder gives back the same bytes.
TEST(Utf8, DecodesExactlyTheWellFormedSequences) {
  // The rows hug the limits. E0 A0 80 carries 0x20 << 6 = 0x800, the first value that needs three
  // bytes; E0 9F BF would carry 0x7FF, which fits in two, and is refused as overlong. F4 90 80 80
  // would be 0x110000, one past the last code point.
  const std::vector<Utf8Case> cases = {
      {"A", 'A', 1},
      {std::string("\0", 1), 0, 1},
      {"\x7F", 0x7F, 1},
      {"\xC2\x80", 0x80, 2},
      {"\xDF\xBF", 0x7FF, 2},
      {"\xE0\xA0\x80", 0x800, 3},
      {"\xED\x9F\xBF", 0xD7FF, 3},
      {"\xEE\x80\x80", 0xE000, 3},
      {"\xEF\xBF\xBF", 0xFFFF, 3},
      {"\xF0\x90\x80\x80", 0x10000, 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"", 0, 0},
      {"\x80", 0, 0},              // a stray continuation byte
      {"\xC0\x80", 0, 0},          // overlong
      {"\xC1\xBF", 0, 0},          // overlong
      {"\xE0\x9F\xBF", 0, 0},      // overlong
      {"\xF0\x8F\xBF\xBF", 0, 0},  // overlong
      {"\xED\xA0\x80", 0, 0},      // a surrogate
      {"\xED\xBF\xBF", 0, 0},      // a surrogate
      {"\xF4\x90\x80\x80", 0, 0},  // past U+10FFFF
      {"\xF5\x80\x80\x80", 0, 0},
      {"\xFF", 0, 0},
      {"\xE2\x82", 0, 0},      // truncated
      {"\xE2\x28\xA1", 0, 0},  // a third byte that does not continue
  };
  for (const Utf8Case& c : cases) {
    // Prints the bytes in escaped form, since many rows are not valid text and one is a lone zero
    // byte.
    SCOPED_TRACE(testing::PrintToString(c.text));
    const utf8::Char got = utf8::decode(c.text);
    EXPECT_EQ(got.size, c.size);
    EXPECT_EQ(got.value, c.value);
    // Holds because a row is at most one sequence: the text is valid exactly when the decoded size
    // covers it. The empty text has size 0 and length 0, so it counts as valid although nothing
    // decodes.
    EXPECT_EQ(utf8::is_valid(c.text), c.size == c.text.size());
    // A malformed row has no code point to encode; its filler value 0 would be written as a zero
    // byte and not match the text.
    if (c.size == 0) continue;
    std::string encoded;
    utf8::append(encoded, c.value);
    EXPECT_EQ(encoded, c.text);
  }
}

TEST(Utf8, ValidPrefixStopsAtTheFirstBadByte) {
  // The literal is split because a hex escape takes every hex digit that follows, so a c right
  // after \xA9 would be read as part of it. The length is in bytes: 2 + 2 + 1.
  EXPECT_EQ(utf8::valid_prefix("ab\xC3\xA9"
                               "c"),
            5u);
  // A lead byte with nothing after it is left out whole, so the prefix ends before it, at 4.
  EXPECT_EQ(utf8::valid_prefix("ab\xC3\xA9\xC3"), 4u);
  EXPECT_EQ(utf8::valid_prefix("\xF0\x9F\x98\x80\xED\xA0\x80x"), 4u);
  EXPECT_EQ(utf8::decode("a\xC3\xA9", 1).value, 0xE9u);
  // An offset equal to the length reports size 0, the same result as for malformed input.
  EXPECT_EQ(utf8::decode("a", 1).size, 0u);
}

}  // namespace
}  // namespace zil
