#include "entries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cursor.h"
#include "lexer.h"
#include "parser.h"
#include "zil/generator.h"

namespace zil {
namespace {

enum class Grammar { Map, Set };

// The entries of a body, or the error that ends its parse.
Result<std::vector<Entry>> parse_body(Grammar grammar, const TokenBuffer& tokens) {
  ParseContext ctx(tokens);
  Cursor c(tokens);
  if (grammar == Grammar::Set) {
    Result<Set> set = Set::parse(ctx, c);
    if (!set) return set.take_error();
    return std::move(set->entries);
  }
  Result<Map> map = Map::parse(ctx, c);
  if (!map) return map.take_error();
  return std::move(map->entries);
}

TokenBuffer lex_tokens(std::string_view text) {
  LexResult lexed = lex(text);
  EXPECT_TRUE(lexed.ok()) << text << ": " << lexed.error().message;
  return lexed.ok() ? lexed->tokens : TokenBuffer();
}

ParsedKey text_key(std::string s) { return ParsedKey::of(std::move(s)); }

struct ErrorCase {
  Grammar grammar;
  std::string_view body;
  std::string_view message;
  std::uint32_t start;
  std::uint32_t end;
};

constexpr std::string_view kCfg =
    "`cfg` and `cfg_attr` cannot select a table's entries; build conditional tables with "
    "zil_codegen in a build script";

// Token indices count a group's open and close tokens; an error on a group
// names its open token.
TEST(BodyParse, ReportsTheFirstErrorWithItsSpan) {
  const std::uint32_t call = kCallSite;
  const ErrorCase cases[] = {
      // Separators.
      {Grammar::Map, "\"a\" => 1,,", "expected an expression", 5, 5},
      {Grammar::Map, ", \"a\" => 1", "expected an expression", 0, 0},
      {Grammar::Set, ",", "expected an expression", 0, 0},
      {Grammar::Map, "\"a\" => , \"b\" => 1", "expected an expression", 3, 3},
      {Grammar::Map, "\"a\" => 1 \"b\" => 2", "expected `,`", 4, 4},
      {Grammar::Map, "\"a\" => 1; \"b\" => 2", "expected `,`", 4, 4},
      {Grammar::Set, "\"a\" \"b\"", "expected `,`", 1, 1},
      {Grammar::Set, "\"a\" {1}", "expected `,`", 1, 1},
      // The arrow.
      {Grammar::Map, "\"a\" 1", "expected `=>`", 1, 1},
      {Grammar::Map, "\"a\"", "expected `=>`", call, call},
      {Grammar::Map, "\"a\" =>", "unexpected end of input, expected an expression", call, call},
      {Grammar::Map, "\"a\" => 1, \"b\"", "expected `=>`", call, call},
      // A body written for the other grammar.
      {Grammar::Set, "\"a\" => 1", "expected `,`", 1, 1},
      {Grammar::Map, "\"a\", \"b\"", "expected `=>`", 1, 1},
      // Unsupported keys, on the whole expression, found while reading.
      {Grammar::Map, "x => 1", "unsupported key expression", 0, 0},
      {Grammar::Map, "-1u8 => 1", "unsupported key expression", 0, 1},
      {Grammar::Map, "#[doc = \"x\"] x => 1", "unsupported key expression", 0, 6},
      {Grammar::Set, "[1, \"a\"]", "unsupported key expression", 0, 0},
      {Grammar::Set, "1u8, (\"a\")", "unsupported key expression", 2, 2},
      {Grammar::Map, "\"a\" => 1, \"a\" => 2, x => 3", "unsupported key expression", 10, 10},
      {Grammar::Map, "x 1", "unsupported key expression", 0, 0},
      // Numbers too large, on the literal.
      {Grammar::Set, "1u8, 256u8", "number too large to fit in target type", 2, 2},
      {Grammar::Set, "[1, 256]", "number too large to fit in target type", 3, 3},
      {Grammar::Map, "\"a\" => 1, \"a\" => 2, 256u8 => 3", "number too large to fit in target type",
       10, 10},
      // Duplicates: the later key, after the whole body has been read.
      {Grammar::Map, "\"a\" => 1, \"b\" => 2, \"a\" => 3", "duplicate key", 10, 10},
      {Grammar::Map, "\"a\" => 1, \"a\" => 2 \"b\"", "expected `,`", 9, 9},
      {Grammar::Set, "b\"ab\", [97, 98]", "duplicate key", 2, 2},
      {Grammar::Set, "b'a', 97u8", "duplicate key", 2, 2},
      {Grammar::Set, "[97u8, 98u8], *b\"ab\"", "duplicate key", 6, 7},
      {Grammar::Set, "-1i8, 255i8", "duplicate key", 3, 3},
      {Grammar::Set, "255i8, -1i8", "duplicate key", 2, 3},
      {Grammar::Set, "0xffu8, 255u8", "duplicate key", 2, 2},
      {Grammar::Map, "\"a\" => 1, #[doc = \"x\"] \"a\" => 2", "duplicate key", 5, 11},
      {Grammar::Map, "\"a\" => 1, ⟦\"a\"⟧ => 2", "duplicate key", 5, 5},
      {Grammar::Set, "1u8, 2u8, 3u8, 2u8, 1u8", "duplicate key", 6, 6},
      // `cfg` and `cfg_attr` in front of a key or a value, on the attribute.
      {Grammar::Map, "#[cfg(any())] \"a\" => 1, \"b\" => 2", kCfg, 0, 1},
      {Grammar::Map, "\"a\" => #[cfg(x)] 1", kCfg, 3, 4},
      {Grammar::Map, "\"a\" => 1, \"b\" => #[allow(unused)] #[cfg_attr(x, doc = \"y\")] 2", kCfg,
       15, 16},
      {Grammar::Set, "\"a\", #[doc = \"d\"] #[cfg_attr(x, doc = \"y\")] \"b\"", kCfg, 8, 9},
      {Grammar::Map, "x => 1, #[cfg(a)] \"b\" => 2", "unsupported key expression", 0, 0},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(std::string(c.body));
    TokenBuffer tokens = lex_tokens(c.body);
    Result<std::vector<Entry>> entries = parse_body(c.grammar, tokens);
    ASSERT_FALSE(entries.ok());
    EXPECT_EQ(entries.error().message, c.message);
    EXPECT_EQ(entries.error().start, c.start);
    EXPECT_EQ(entries.error().end, c.end);
  }
}

struct OptionsCase {
  std::string_view body;
  bool fast;
  // Where the cursor stands after the options: the first token of the entries.
  std::uint32_t rest;
};

// `#![fast]` at the start is read and stepped over; anything else is left to
// the grammar, an outer attribute on the first key included.
TEST(BodyOptions, ReadsTheFastMarkerAtTheStart) {
  const OptionsCase cases[] = {
      {"#![fast] \"a\" => 1", true, 5},
      {"# ! [ fast ] \"a\"", true, 5},
      {"#![fast]", true, 5},
      {"\"a\" => 1, #![fast] \"b\" => 2", false, 0},
      {"#[doc = \"x\"] \"a\" => 1", false, 0},
      {"#[fast] \"a\"", false, 0},
      {"#", false, 0},
      {"", false, 0},
  };
  for (const OptionsCase& c : cases) {
    SCOPED_TRACE(c.body);
    TokenBuffer tokens = lex_tokens(c.body);
    Cursor cursor(tokens);
    Result<Options> options = Options::parse(cursor);
    ASSERT_TRUE(options.ok()) << options.error().message;
    EXPECT_EQ(options->fast, c.fast);
    EXPECT_EQ(cursor.pos(), c.rest);
  }
}

// A marker that starts `#` `!` but is not `#![fast]` fails on the token at
// fault: the token after `!` (the call site at the end of the input), the
// word in the brackets, the token after `fast`, or the close of an empty group.
TEST(BodyOptions, MalformedMarkersFailOnTheTokenAtFault) {
  const std::uint32_t call = kCallSite;
  const std::string_view unknown = "unknown zil option, expected `fast`";
  const ErrorCase cases[] = {
      {Grammar::Map, "#! \"a\" => 1", "expected `[`", 2, 2},
      {Grammar::Map, "#!(fast) \"a\" => 1", "expected `[`", 2, 2},
      {Grammar::Map, "#!", "expected `[`", call, call},
      {Grammar::Map, "#![fsat] \"a\" => 1", unknown, 3, 3},
      {Grammar::Map, "#![Fast]", unknown, 3, 3},
      {Grammar::Map, "#![r#fast]", unknown, 3, 3},
      {Grammar::Map, "#![\"fast\"]", unknown, 3, 3},
      {Grammar::Map, "#![(fast)]", unknown, 3, 3},
      {Grammar::Map, "#![doc = \"x\"]", unknown, 3, 3},
      {Grammar::Map, "#![fast x] \"a\" => 1", "unexpected token", 4, 4},
      {Grammar::Map, "#![fast, fast]", "unexpected token", 4, 4},
      {Grammar::Map, "#![fast(x)]", "unexpected token", 4, 4},
      {Grammar::Map, "#![] \"a\" => 1", "unexpected end of input, expected `fast`", 3, 3},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.body);
    TokenBuffer tokens = lex_tokens(c.body);
    Cursor cursor(tokens);
    Result<Options> options = Options::parse(cursor);
    ASSERT_FALSE(options.ok());
    EXPECT_EQ(options.error().message, c.message);
    EXPECT_EQ(options.error().start, c.start);
    EXPECT_EQ(options.error().end, c.end);
  }
}

TEST(BodyParse, EmptyBodiesHaveNoEntries) {
  for (Grammar grammar : {Grammar::Map, Grammar::Set}) {
    TokenBuffer tokens = lex_tokens("");
    Result<std::vector<Entry>> entries = parse_body(grammar, tokens);
    ASSERT_TRUE(entries.ok()) << entries.error().message;
    EXPECT_TRUE(entries->empty());
  }
}

TEST(BodyParse, MapEntriesKeepTheirExpressions) {
  TokenBuffer tokens = lex_tokens("\"a\" => 1, #[doc = \"x\"] \"b\" => -2,");
  Result<std::vector<Entry>> entries = parse_body(Grammar::Map, tokens);
  ASSERT_TRUE(entries.ok()) << entries.error().message;
  ASSERT_EQ(entries->size(), 2u);
  const Entry& a = (*entries)[0];
  EXPECT_EQ(a.key.parsed, text_key("a"));
  EXPECT_EQ(a.key.source.begin, 0u);
  EXPECT_EQ(a.key.source.end, 1u);
  ASSERT_FALSE(a.value.empty());
  EXPECT_EQ(a.value.begin, 3u);
  EXPECT_EQ(a.value.end, 4u);
  // The attribute stays in the key's source; the value is that of "b" alone.
  const Entry& b = (*entries)[1];
  EXPECT_EQ(b.key.parsed, text_key("b"));
  EXPECT_EQ(b.key.source.begin, 5u);
  EXPECT_EQ(b.key.source.end, 12u);
  ASSERT_FALSE(b.value.empty());
  EXPECT_EQ(b.value.begin, 14u);
  EXPECT_EQ(b.value.end, 16u);
}

// Only `cfg` and `cfg_attr` directly in front of a key or a value are refused:
// other attributes, and `cfg` inside a value's own parts, reach rustc.
TEST(BodyParse, OtherAttributesAndInnerCfgStay) {
  for (std::string_view body : {
           "#[allow(unused)] \"a\" => #[rustfmt::skip] 1",
           "\"a\" => (#[cfg(x)] 1, 2)",
           "\"a\" => [#[cfg(x)] 1]",
           "#[cfgx] \"a\" => #[my::cfg] 1",
       }) {
    SCOPED_TRACE(std::string(body));
    TokenBuffer tokens = lex_tokens(body);
    Result<std::vector<Entry>> entries = parse_body(Grammar::Map, tokens);
    ASSERT_TRUE(entries.ok()) << entries.error().message;
    EXPECT_EQ(entries->size(), 1u);
  }
}

// Keys of different kinds are never duplicates, even when they feed the same
// bytes to the hash.
TEST(BodyParse, SetsKeepKeyOrderWithUnitValues) {
  struct Accepted {
    std::string_view body;
    std::vector<KeyKind> kinds;
  };
  const Accepted cases[] = {
      {"1u8, 1i8", {KeyKind::U8, KeyKind::I8}},
      {"\"a\", b\"a\"", {KeyKind::Text, KeyKind::Bytes}},
      {"\"\", b\"\"", {KeyKind::Text, KeyKind::Bytes}},
      {"1u8, 1i8, true, b\"\\x01\"", {KeyKind::U8, KeyKind::I8, KeyKind::Bool, KeyKind::Bytes}},
      {"0u8, false,", {KeyKind::U8, KeyKind::Bool}},
      {"'a', 97u32, 97i32, b\"a\\0\\0\\0\"",
       {KeyKind::Char, KeyKind::U32, KeyKind::I32, KeyKind::Bytes}},
      {"1i16, 1u16, 1i64, 1u64, 1i128, 1u128",
       {KeyKind::I16, KeyKind::U16, KeyKind::I64, KeyKind::U64, KeyKind::I128, KeyKind::U128}},
  };
  for (const Accepted& c : cases) {
    SCOPED_TRACE(std::string(c.body));
    TokenBuffer tokens = lex_tokens(c.body);
    Result<std::vector<Entry>> entries = parse_body(Grammar::Set, tokens);
    ASSERT_TRUE(entries.ok()) << entries.error().message;
    ASSERT_EQ(entries->size(), c.kinds.size());
    for (std::size_t i = 0; i < c.kinds.size(); ++i) {
      EXPECT_EQ((*entries)[i].key.parsed.kind(), c.kinds[i]) << "entry " << i;
      EXPECT_TRUE((*entries)[i].value.empty()) << "entry " << i;
    }
  }
}

// An entry feeds its key's value to the hash; the value expression never.
TEST(EntryHash, IsTheHashOfTheKeyValue) {
  TokenBuffer tokens = lex_tokens("\"ab\" => 1, [97, 99] => \"zz\"");
  Result<std::vector<Entry>> entries = parse_body(Grammar::Map, tokens);
  ASSERT_TRUE(entries.ok()) << entries.error().message;
  HashInputs inputs;
  for (const Entry& entry : *entries) {
    zil_hash(entry, inputs);
    inputs.finish_entry();
  }
  const std::vector<std::uint8_t> expected = {'a', 'b', 97, 99};
  EXPECT_EQ(inputs.bytes, expected);
  EXPECT_EQ(inputs.ends, (std::vector<std::size_t>{2, 4}));
}

// The check looks at every entry: the only duplicate, at the very end of a long
// list, is found, and the same list with a new last key passes.
TEST(CheckDuplicates, LongListWithOneLateDuplicate) {
  const std::uint32_t n = 200000;
  TokenBuffer tokens;
  std::vector<Entry> entries;
  entries.reserve(n + 1);
  for (std::uint32_t i = 0; i <= n; ++i) {
    tokens.literal("0u64");
    Entry entry;
    // Even keys, and an odd last one.
    entry.key.parsed = ParsedKey::of<std::uint64_t>(i == n ? 1 : 2 * std::uint64_t{i});
    entry.key.source.begin = i;
    entry.key.source.end = i + 1;
    entries.push_back(std::move(entry));
  }
  EXPECT_TRUE(check_duplicates(entries, tokens).ok());
  entries.back().key.parsed = ParsedKey::of<std::uint64_t>(2 * 1234);
  Status duplicate = check_duplicates(entries, tokens);
  ASSERT_FALSE(duplicate.ok());
  EXPECT_EQ(duplicate.error().message, "duplicate key");
  EXPECT_EQ(duplicate.error().start, n);
  EXPECT_EQ(duplicate.error().end, n);
}

}  // namespace
}  // namespace zil
