/*
 * Evaluates Rust expressions with from_expr and checks which become hash keys, which have no key
 * value, and which fail because a number does not fit. Tables pair a text with an expected
 * Outcome; evaluate() takes the text through lexer, parser and from_expr, and expect_outcome
 * compares the two. One test builds its token and Expr by hand, for a literal that the lexer would
 * split. The last tests get their keys from the same evaluation and check equality, its agreement
 * with the duplicate-check hash, and the bytes fed to the hasher.
 */
#include "keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cursor.h"
#include "lexer.h"
#include "parser.h"
#include "zil/generator.h"

namespace zil {

// The hash input of a key, which carries its payload, as lowercase hex.
std::string hex_input(const ParsedKey& key) {
  HashInputs inputs;
  zil_hash(key, inputs);
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  // Bytes are printed in the order they were fed, high nibble first, so a little-endian integer
  // shows its low byte first: 258u64 starts with `0201`.
  for (std::uint8_t b : inputs.bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  }
  return out;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in ParsedKey's namespace and
// outside the unnamed one. The kind is printed because keys of different kinds can have the same
// bytes, as `'a'` and `97u32` do.
void PrintTo(const ParsedKey& key, std::ostream* out) {
  *out << "kind " << static_cast<int>(key.kind()) << " [" << hex_input(key) << "]";
}

namespace {

constexpr const char* kTooLarge = "number too large to fit in target type";

// What from_expr gives for one key expression.
struct Outcome {
  // Nothing is a successful evaluation of an expression that has no key value, which is different
  // from an Error.
  enum class Kind { Value, Nothing, Error };
  Kind kind = Kind::Nothing;
  std::optional<ParsedKey> value;
  std::string error_at;  // Error: the source text of the token it is placed on
};

Outcome value(ParsedKey key) { return Outcome{Outcome::Kind::Value, std::move(key), {}}; }
Outcome nothing() { return Outcome{}; }
Outcome too_large(std::string at) {
  return Outcome{Outcome::Kind::Error, std::nullopt, std::move(at)};
}

// T selects the key's kind as well as its payload, so callers name it: of<std::uint8_t>(1) and
// of<std::int8_t>(1) are unequal keys.
template <class T>
Outcome of(T v) {
  return value(ParsedKey::of<T>(std::move(v)));
}
Outcome bytes(std::vector<std::uint8_t> b) { return of(std::move(b)); }

// These build 128-bit values, which are written low half first. -2i128 is {kAllOnes - 1,
// kAllOnes}, and the smallest i128 is {0, kTopBit}.
constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;

struct Case {
  std::string text;
  Outcome expected;
};

// The source text of one token (a whole group for an Open token).
std::string token_text(const LexedSource& source, std::string_view text, std::uint32_t token) {
  SourceRange range = source.span(token, token);
  return std::string(text.substr(range.begin, range.end - range.begin));
}

// Lexes and parses one whole expression and evaluates it.
Outcome evaluate(std::string_view text) {
  LexResult lexed = lex(text);
  EXPECT_TRUE(lexed.ok()) << lexed.error().message;
  // ASSERT cannot be used in a function that returns a value, so failures are recorded with EXPECT
  // and an early return avoids reading a missing result. The recorded failure fails the test even
  // where Nothing was expected.
  if (!lexed.ok()) return nothing();
  const TokenBuffer& tokens = lexed->tokens;
  ParseContext ctx(tokens);
  Cursor c(tokens);
  Result<Expr> expr = parse_expr(ctx, c);
  EXPECT_TRUE(expr.ok()) << expr.error().message;
  if (!expr.ok()) return nothing();
  // parse_expr can stop before the last token; without this check, a case could pass on just the
  // first part of its text.
  EXPECT_TRUE(c.eof()) << "the expression ends early";
  Result<std::optional<ParsedKey>> key = from_expr(*expr, tokens);
  if (!key.ok()) {
    EXPECT_EQ(key.error().message, kTooLarge);
    // The error must sit on a single token, whose text is then returned. For `-256i8` that is
    // `256i8`, without the minus.
    EXPECT_EQ(key.error().start, key.error().end);
    return too_large(token_text(*lexed, text, key.error().start));
  }
  if (!key.value()) return nothing();
  return value(*key.value());
}

void expect_outcome(std::string_view text, const Outcome& expected) {
  SCOPED_TRACE(std::string(text));
  Outcome got = evaluate(text);
  // Must stop on a mismatch, because got.value is empty unless the outcome is a Value.
  ASSERT_EQ(static_cast<int>(got.kind), static_cast<int>(expected.kind));
  if (expected.kind == Outcome::Kind::Value) {
    EXPECT_EQ(*got.value, *expected.value);
  }
  if (expected.kind == Outcome::Kind::Error) {
    EXPECT_EQ(got.error_at, expected.error_at);
  }
}

TEST(FromExpr, LiteralsOfEveryKind) {
  // A signed literal may use the full unsigned range of its width and then wraps: 200i8 becomes
  // 200 - 256 = -56, and 255i8 becomes -1.
  const Case cases[] = {
      {"\"é\"", of<std::string>("\xC3\xA9")},
      {"r#\"a\"b\"#", of<std::string>("a\"b")},
      {"'é'", of<char32_t>(0xE9)},
      {"b\"\\xff\"", bytes({0xFF})},
      {"b\"\"", bytes({})},
      {"b'a'", of<std::uint8_t>(97)},
      {"97u8", of<std::uint8_t>(97)},
      {"0x61u8", of<std::uint8_t>(97)},
      {"true", of<bool>(true)},
      {"false", of<bool>(false)},
      {"255u8", of<std::uint8_t>(255)},
      {"1_000u16", of<std::uint16_t>(1000)},
      {"4294967295u32", of<std::uint32_t>(4294967295u)},
      {"18446744073709551615u64", of<std::uint64_t>(kAllOnes)},
      {"340282366920938463463374607431768211455u128", of<U128>(U128{kAllOnes, kAllOnes})},
      {"127i8", of<std::int8_t>(127)},
      {"128i8", of<std::int8_t>(-128)},
      {"200i8", of<std::int8_t>(-56)},
      {"255i8", of<std::int8_t>(-1)},
      {"0xffffi16", of<std::int16_t>(-1)},
      {"2147483648i32", of<std::int32_t>(INT32_MIN)},
      {"9223372036854775807i64", of<std::int64_t>(INT64_MAX)},
      {"170141183460469231731687303715884105727i128",
       of<I128>(I128{U128{kAllOnes, kAllOnes >> 1}})},
      {"340282366920938463463374607431768211455i128", of<I128>(I128{U128{kAllOnes, kAllOnes}})},
  };
  for (const Case& c : cases) expect_outcome(c.text, c.expected);
}

TEST(FromExpr, FormsWithoutAKeyValue) {
  // An integer without a suffix has no key kind by itself, though it counts as a byte inside an
  // array. Elements are judged in order: `[1, x, 256]` has no value because of `x`, before 256 is
  // looked at, while `[1, 256u8, x]` is an error.
  const char* const texts[] = {
      "1",          "1usize",  "1isize",     "1.5",       "1f32",         "c\"a\"",
      "!true",      "x",       "A::B",       "(\"a\")",   "(\"a\", 1u8)", "&b\"ab\"",
      "1u8 as u16", "f(1u8)",  "m!(1u8)",    "{ 1u8 }",   "1u8..2u8",     "1u8 + 1u8",
      "[1u8; 2]",   "*\"ab\"", "*b'a'",      "**b\"ab\"", "-1u8",         "-'a'",
      "-\"a\"",     "-b\"a\"", "-true",      "-[1u8]",    "-1",           "[1u16]",
      "[-1]",       "[b'a']",  "[1, \"a\"]", "[⟦1⟧]",     "[1, x, 256]",  "[[1]]",
  };
  for (const char* text : texts) expect_outcome(text, nothing());
}

TEST(FromExpr, NumbersTooLargeForTheirWidth) {
  // Two hundred nines go far beyond 128 bits, so a digit loop that silently wrapped would be
  // caught here.
  const std::string digits200(200, '9');
  const std::string huge = digits200 + "u64";
  // Most of these are the first value past the width, such as 256 for eight bits. The limit
  // applies to the literal before its sign, so `-256i8` fails on `256i8`.
  const Case cases[] = {
      {"256u8", too_large("256u8")},
      {"256i8", too_large("256i8")},
      {"65536u16", too_large("65536u16")},
      {"4294967296i32", too_large("4294967296i32")},
      {"18446744073709551616u64", too_large("18446744073709551616u64")},
      {"340282366920938463463374607431768211456u128",
       too_large("340282366920938463463374607431768211456u128")},
      {huge, too_large(huge)},
      {"-256i8", too_large("256i8")},
      {"-⟦65536i16⟧", too_large("65536i16")},
      {"[1, 256]", too_large("256")},
      {"[1, 256u8, x]", too_large("256u8")},
      // The suffix decides first: a literal without a key kind has no value at all.
      {digits200, nothing()},
      {digits200 + "usize", nothing()},
  };
  for (const Case& c : cases) expect_outcome(c.text, c.expected);
}

TEST(FromExpr, Negation) {
  // The literal wraps first and is negated afterwards: `-200i8` goes from 200 to -56 to 56. For `-
  // -128i8`, 128 wraps to -128, and negating that gives -128 both times. Invisible groups are
  // looked through, but visible parentheses leave no key value.
  const Case cases[] = {
      {"-1i8", of<std::int8_t>(-1)},
      {"-0i8", of<std::int8_t>(0)},
      {"-127i8", of<std::int8_t>(-127)},
      {"-128i8", of<std::int8_t>(-128)},
      {"-32768i16", of<std::int16_t>(INT16_MIN)},
      {"-5i32", of<std::int32_t>(-5)},
      {"-9223372036854775808i64", of<std::int64_t>(INT64_MIN)},
      {"-1i128", of<I128>(I128{U128{kAllOnes, kAllOnes}})},
      {"-2i128", of<I128>(I128{U128{kAllOnes - 1, kAllOnes}})},
      {"-170141183460469231731687303715884105728i128", of<I128>(I128{U128{0, kTopBit}})},
      {"-18446744073709551616i128", of<I128>(I128{U128{0, kAllOnes}})},
      // Negation wraps at the width, as the expression does at run time.
      {"- -5i8", of<std::int8_t>(5)},
      {"-(-5i8)", nothing()},
      {"- - -5i8", of<std::int8_t>(-5)},
      {"- -128i8", of<std::int8_t>(-128)},
      {"-200i8", of<std::int8_t>(56)},
      {"-255i8", of<std::int8_t>(1)},
      {"-⟦5i8⟧", of<std::int8_t>(-5)},
      {"-⟦-5i8⟧", of<std::int8_t>(5)},
      {"-⟦⟦5i64⟧⟧", of<std::int64_t>(-5)},
  };
  for (const Case& c : cases) expect_outcome(c.text, c.expected);
}

TEST(FromExpr, ArraysDerefAndInvisibleGroups) {
  // A dereferenced byte string and an array of bytes give the same kind of key as the byte string
  // itself. Attributes on the key or on an element do not change the value.
  const Case cases[] = {
      {"[1, 2u8, 3]", bytes({1, 2, 3})},
      {"[]", bytes({})},
      {"[0xff, 0b1, 0o7,]", bytes({255, 1, 7})},
      {"*b\"ab\"", bytes({97, 98})},
      {"*⟦b\"ab\"⟧", bytes({97, 98})},
      {"*⟦⟦b\"\"⟧⟧", bytes({})},
      {"⟦\"a\"⟧", of<std::string>("a")},
      {"⟦⟦'a'⟧⟧", of<char32_t>('a')},
      {"⟦[1, 2]⟧", bytes({1, 2})},
      {"#[doc = \"x\"] \"a\"", of<std::string>("a")},
      {"[#[cfg(all())] 1, 2]", bytes({1, 2})},
  };
  for (const Case& c : cases) expect_outcome(c.text, c.expected);
}

// A literal token that a macro built with its sign, such as `-1i8`, is the
// negation of the literal without the sign.
TEST(FromExpr, NegativeLiteralToken) {
  const Case cases[] = {
      {"-1i8", of<std::int8_t>(-1)},   {"-128i8", of<std::int8_t>(-128)},
      {"-0i64", of<std::int64_t>(0)},  {"-1u8", nothing()},
      {"-256i8", too_large("-256i8")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    // Built by hand, because lexing `-1i8` from text gives two tokens, `-` and `1i8`, and would
    // never reach this path.
    TokenBuffer tokens;
    tokens.literal(c.text);
    Expr expr;
    expr.form = ExprForm::Literal;
    expr.begin = 0;
    expr.end = 1;
    expr.token = 0;
    Result<std::optional<ParsedKey>> key = from_expr(expr, tokens);
    if (c.expected.kind == Outcome::Kind::Error) {
      ASSERT_FALSE(key.ok());
      EXPECT_EQ(key.error().message, kTooLarge);
      EXPECT_EQ(key.error().start, 0u);
      continue;
    }
    ASSERT_TRUE(key.ok()) << key.error().message;
    // Checks presence before the value, so `-1u8` must come back as a success with an empty
    // optional.
    ASSERT_EQ(key.value().has_value(), c.expected.kind == Outcome::Kind::Value);
    if (key.value()) {
      EXPECT_EQ(*key.value(), *c.expected.value);
    }
  }
}

ParsedKey key_of(std::string_view text) {
  Outcome got = evaluate(text);
  EXPECT_EQ(static_cast<int>(got.kind), static_cast<int>(Outcome::Kind::Value)) << text;
  // The stand-by key lets the caller go on after a recorded failure without reading an empty
  // optional.
  return got.value.value_or(ParsedKey::of<bool>(false));
}

TEST(ParsedKeyEquality, SameKindAndPayloadOnly) {
  struct Pair {
    std::string_view a;
    std::string_view b;
    bool equal;
  };
  // Most unequal pairs have the same payload bytes and differ in kind alone, such as 1u8 and 1i8,
  // both 01. `128i8` equals `-128i8` because 128 wraps to -128, which is its own negation at eight
  // bits.
  const Pair pairs[] = {
      {"1u8", "1i8", false},
      {"\"a\"", "b\"a\"", false},
      {"'a'", "97u32", false},
      {"'a'", "97i32", false},
      {"\"\"", "b\"\"", false},
      {"0u8", "false", false},
      {"1u8", "true", false},
      {"-1i32", "4294967295u32", false},
      {"\"ab\"", "\"abc\"", false},
      {"1u16", "2u16", false},
      {"b\"ab\"", "*b\"ab\"", true},
      {"b\"ab\"", "[97, 98]", true},
      {"[97, 98]", "[97u8, 98u8]", true},
      {"b\"\"", "[]", true},
      {"b'a'", "97u8", true},
      {"0xffu8", "255u8", true},
      {"\"a\"", "#[doc = \"x\"] \"a\"", true},
      {"128i8", "-128i8", true},
      {"'\\u{e9}'", "'é'", true},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(std::string(p.a) + " vs " + std::string(p.b));
    ParsedKey a = key_of(p.a);
    ParsedKey b = key_of(p.b);
    EXPECT_EQ(a == b, p.equal);
    EXPECT_EQ(a != b, !p.equal);
    // The duplicate check's hash must agree with equality.
    if (p.equal) {
      // Checked one way only: unequal keys may share a hash, but equal keys with different hashes
      // could slip past a lookup by hash.
      EXPECT_EQ(duplicate_check_hash(a), duplicate_check_hash(b));
    }
  }
}

// ZilHash feeds the payload only, at the payload's own width.
TEST(ParsedKeyHash, FeedsThePayloadOnly) {
  struct Input {
    std::string_view key;
    std::string_view hex;
  };
  // No kind, length or terminator is fed, so empty strings and arrays give no bytes. Integers are
  // little-endian: -2i128 is `fe` followed by fifteen `ff`. A char is its code point in four
  // bytes, so `'é'` gives `e9000000` while the string gives its UTF-8 bytes `c3a9`.
  const Input inputs[] = {
      {"\"é\"", "c3a9"},
      {"'é'", "e9000000"},
      {"\"\"", ""},
      {"[]", ""},
      {"[1, 2u8, 3]", "010203"},
      {"b'a'", "61"},
      {"true", "01"},
      {"false", "00"},
      {"-1i8", "ff"},
      {"-1i16", "ffff"},
      {"1u16", "0100"},
      {"97i32", "61000000"},
      {"97u32", "61000000"},
      {"-9223372036854775808i64", "0000000000000080"},
      {"258u64", "0201000000000000"},
      {"-2i128", "feffffffffffffffffffffffffffffff"},
      {"1u128", "01000000000000000000000000000000"},
  };
  for (const Input& input : inputs) {
    SCOPED_TRACE(std::string(input.key));
    EXPECT_EQ(hex_input(key_of(input.key)), input.hex);
  }
}

}  // namespace
}  // namespace zil
