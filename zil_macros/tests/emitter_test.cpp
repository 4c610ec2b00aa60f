#include "emitter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cursor.h"
#include "entries.h"
#include "lexer.h"
#include "parser.h"
#include "render.h"
#include "zil/fast_generator.h"
#include "zil/generator.h"

namespace zil {
namespace {

enum class Grammar { Map, Set };
enum class Emitter { Map, OrderedMap };

// One lexed and parsed body, kept together with its text so that copied
// trees can be printed as written.
struct Body {
  std::string text;
  LexedSource source;
  std::vector<Entry> entries;

  SourceText source_text() const {
    return [this](std::uint32_t first, std::uint32_t last) {
      SourceRange range = source.span(first, last);
      return text.substr(range.begin, range.end - range.begin);
    };
  }
};

// Parses `text` with `grammar`; the caller checks `entries` only when it expects success.
Body parse(Grammar grammar, std::string text) {
  Body body;
  body.text = std::move(text);
  LexResult lexed = lex(body.text);
  EXPECT_TRUE(lexed.ok()) << lexed.error().message;
  if (!lexed.ok()) return body;
  body.source = std::move(*lexed);
  ParseContext ctx(body.source.tokens);
  Cursor c(body.source.tokens);
  if (grammar == Grammar::Set) {
    Result<Set> set = Set::parse(ctx, c);
    EXPECT_TRUE(set.ok()) << set.error().message;
    if (set.ok()) body.entries = std::move(set->entries);
  } else {
    Result<Map> map = Map::parse(ctx, c);
    EXPECT_TRUE(map.ok()) << map.error().message;
    if (map.ok()) body.entries = std::move(map->entries);
  }
  return body;
}

OutputWriter emit(Emitter emitter, const Body& body, HashState state) {
  Result<OutputWriter, Failure> out =
      emitter == Emitter::OrderedMap
          ? build_ordered_map(body.entries, std::move(state), body.source.tokens)
          : build_map(body.entries, std::move(state), body.source.tokens);
  EXPECT_TRUE(out.ok()) << "the emitter refused a generated hash state";
  if (!out.ok()) return OutputWriter();
  return std::move(out).value();
}

HashState generated(const Body& body) {
  GenerateResult result = generate_hash(body.entries);
  EXPECT_TRUE(result.ok());
  return result.state.value_or(HashState());
}

struct Case {
  Grammar grammar;
  Emitter emitter;
  std::string body;
  std::string expected;
};

TEST(Emitter, WritesTheStructureTokenForToken) {
  const std::string first_key = "key: 12913932095322966823u64, ";
  const Case cases[] = {
      {Grammar::Map, Emitter::Map, "", "zil::Map { " + first_key + "disps: &[], entries: &[], }"},
      {Grammar::Map, Emitter::OrderedMap, "",
       "zil::OrderedMap { " + first_key + "disps: &[], idxs: &[], entries: &[], }"},
      {Grammar::Map, Emitter::Map, "\"a\" => 1",
       "zil::Map { " + first_key + "disps: &[(0u32, 0u32)], entries: &[(\"a\", 1)], }"},
      {Grammar::Map, Emitter::OrderedMap, "\"a\" => 1",
       "zil::OrderedMap { " + first_key +
           "disps: &[(0u32, 0u32)], idxs: &[0usize], entries: &[(\"a\", 1)], }"},
      {Grammar::Map, Emitter::Map, "\"a\" => 1, \"b\" => 2",
       "zil::Map { " + first_key + "disps: &[(0u32, 0u32)], entries: &[(\"b\", 2), (\"a\", 1)], }"},
      {Grammar::Map, Emitter::OrderedMap, "\"a\" => 1, \"b\" => 2",
       "zil::OrderedMap { " + first_key +
           "disps: &[(0u32, 0u32)], idxs: &[1usize, 0usize], "
           "entries: &[(\"a\", 1), (\"b\", 2)], }"},
      {Grammar::Set, Emitter::Map, "\"a\"",
       "zil::Map { " + first_key + "disps: &[(0u32, 0u32)], entries: &[(\"a\", ())], }"},
      {Grammar::Set, Emitter::OrderedMap, "\"a\", \"b\"",
       "zil::OrderedMap { " + first_key +
           "disps: &[(0u32, 0u32)], idxs: &[1usize, 0usize], "
           "entries: &[(\"a\", ()), (\"b\", ())], }"},
      // Second hash key, a bucket that needed d1 = 2.
      {Grammar::Map, Emitter::Map, "\"one\" => 1, \"two\" => 2, \"three\" => 3",
       "zil::Map { key: 15467950696543387533u64, disps: &[(2u32, 0u32)], "
       "entries: &[(\"one\", 1), (\"two\", 2), (\"three\", 3)], }"},
      // Seven entries: two buckets, third hash key, slot order differs from input order.
      {Grammar::Set, Emitter::Map, "\"a\", \"b\", \"c\", \"d\", \"e\", \"f\", \"g\"",
       "zil::Map { key: 10121458955350035957u64, disps: &[(0u32, 4u32), (1u32, 0u32)], "
       "entries: &[(\"e\", ()), (\"d\", ()), (\"c\", ()), (\"g\", ()), (\"b\", ()), (\"f\", ()), "
       "(\"a\", ())], }"},
      {Grammar::Map, Emitter::OrderedMap,
       "\"a\" => 0, \"b\" => 1, \"c\" => 2, \"d\" => 3, \"e\" => 4, \"f\" => 5, \"g\" => 6",
       "zil::OrderedMap { key: 10121458955350035957u64, disps: &[(0u32, 4u32), (1u32, 0u32)], "
       "idxs: &[4usize, 3usize, 2usize, 6usize, 1usize, 5usize, 0usize], "
       "entries: &[(\"a\", 0), (\"b\", 1), (\"c\", 2), (\"d\", 3), (\"e\", 4), (\"f\", 5), "
       "(\"g\", 6)], }"},
      // Keys and values with inner structure and attributes come back as written.
      {Grammar::Map, Emitter::Map, "\"a\" => -1, #[doc = \"x\"] \"b\" => f(1, [2u8])",
       "zil::Map { " + first_key +
           "disps: &[(0u32, 0u32)], "
           "entries: &[(#[doc = \"x\"] \"b\", f(1, [2u8])), (\"a\", -1)], }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    Body body = parse(c.grammar, c.body);
    OutputWriter out = emit(c.emitter, body, generated(body));
    EXPECT_EQ(render(out, body.source.tokens, body.source_text()), c.expected);
  }
}

// Created tokens carry the call site; keys and values are copies of the input
// trees, one Copy per tree, so they keep their spans.
TEST(Emitter, CopiesInputTreesAndCreatesTheRestAtTheCallSite) {
  Body body = parse(Grammar::Map, "\"a\" => -1, \"b\" => g(2)");
  OutputWriter out = emit(Emitter::OrderedMap, body, generated(body));
  std::vector<std::uint32_t> copies;
  for (const OutputToken& t : read_output(out.bytes())) {
    if (t.op == OutputOp::Copy) {
      copies.push_back(t.span);
      continue;
    }
    EXPECT_EQ(t.span, kCallSite) << "created token " << t.text;
  }
  EXPECT_EQ(copies, (std::vector<std::uint32_t>{0, 3, 4, 6, 9, 10}));
}

// A hash state written as given: the hash key as an unsigned decimal even at
// 2^63 and above, displacements up to the largest u32.
TEST(Emitter, WritesNumbersAsUnsignedDecimals) {
  Body body = parse(Grammar::Map, "\"a\" => 1, \"b\" => 2");
  struct Numbers {
    std::uint64_t key;
    std::string key_text;
  };
  const Numbers keys[] = {
      {std::uint64_t{1} << 63, "9223372036854775808u64"},
      {std::numeric_limits<std::uint64_t>::max(), "18446744073709551615u64"},
      {0, "0u64"},
  };
  for (const Numbers& k : keys) {
    HashState state;
    state.key = k.key;
    state.disps = {Displacement{7, 4294967295u}};
    state.map = {0, 1};
    Result<OutputWriter, Failure> out = build_map(body.entries, state, body.source.tokens);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(render(*out, body.source.tokens, body.source_text()),
              "zil::Map { key: " + k.key_text +
                  ", disps: &[(7u32, 4294967295u32)], entries: &[(\"a\", 1), (\"b\", 2)], }");
  }
}

// build_map reads entries through the slot map; a map that does not give each
// slot an index below n yields no expansion rather than a read out of range.
// build_ordered_map refuses it too rather than emit indices the lookup would
// follow out of range.
TEST(Emitter, BuildMapRefusesASlotMapOutOfRange) {
  Body body = parse(Grammar::Map, "\"a\" => 1, \"b\" => 2");
  const std::vector<std::size_t> bad_maps[] = {{0, 2}, {0}, {0, 1, 1}, {}};
  for (const std::vector<std::size_t>& map : bad_maps) {
    HashState state;
    state.disps = {Displacement{0, 0}};
    state.map = map;
    EXPECT_FALSE(build_map(body.entries, state, body.source.tokens).ok())
        << "map of size " << map.size();
    EXPECT_FALSE(build_ordered_map(body.entries, state, body.source.tokens).ok())
        << "ordered, map of size " << map.size();
  }
}

// The fast emitters, over the states of the fast generator.
enum class FastEmitter { Map, OrderedMap };

Result<OutputWriter, Failure> emit_fast(FastEmitter emitter, const Body& body,
                                        FastHashState state) {
  return emitter == FastEmitter::OrderedMap
             ? build_fast_ordered_map(body.entries, std::move(state), body.source.tokens)
             : build_fast_map(body.entries, std::move(state), body.source.tokens);
}

FastHashState fast_generated(const Body& body) {
  FastGenerateResult result = generate_fast_hash(body.entries);
  EXPECT_TRUE(result.ok());
  return result.state.value_or(FastHashState());
}

struct FastCase {
  Grammar grammar;
  FastEmitter emitter;
  std::string body;
  std::string expected;
};

// The seed in place of the key, one u32 pilot per bucket of four in place
// of the pairs (none for the seed-only tables of 1 to 12 keys); `idxs` and
// the entries as in the contract's structures.
TEST(FastEmitter, WritesTheStructureTokenForToken) {
  const std::string seed = "seed: 12913932095322966823u64, ";
  // The fourth seed of the key stream, the first whose direct slots part
  // these two- and three-key lists.
  const std::string fourth = "seed: 7485420634051515786u64, ";
  const FastCase cases[] = {
      {Grammar::Map, FastEmitter::Map, "",
       "zil::FastMap { " + seed + "pilots: &[], entries: &[], }"},
      {Grammar::Map, FastEmitter::OrderedMap, "",
       "zil::FastOrderedMap { " + seed + "pilots: &[], idxs: &[], entries: &[], }"},
      {Grammar::Map, FastEmitter::Map, "\"a\" => 1",
       "zil::FastMap { " + seed + "pilots: &[], entries: &[(\"a\", 1)], }"},
      {Grammar::Map, FastEmitter::OrderedMap, "\"a\" => 1, \"b\" => 2",
       "zil::FastOrderedMap { " + fourth +
           "pilots: &[], idxs: &[0usize, 1usize], entries: &[(\"a\", 1), (\"b\", 2)], }"},
      {Grammar::Map, FastEmitter::Map, "\"one\" => 1, \"two\" => 2, \"three\" => 3",
       "zil::FastMap { " + fourth +
           "pilots: &[], entries: &[(\"one\", 1), (\"three\", 3), (\"two\", 2)], }"},
      // The state that FastGenerator.KnownState pins: seed-only, slot order
      // unlike the input order.
      {Grammar::Set, FastEmitter::Map,
       "\"a\", \"b\", \"c\", \"d\", \"e\", \"f\", \"g\", \"hello\", \"zil\"",
       "zil::FastMap { seed: 1937371814602216758u64, pilots: &[], entries: &[(\"e\", ()), "
       "(\"g\", ()), (\"f\", ()), (\"hello\", ()), (\"d\", ()), (\"b\", ()), (\"zil\", ()), "
       "(\"a\", ()), (\"c\", ())], }"},
      {Grammar::Set, FastEmitter::OrderedMap,
       "\"a\", \"b\", \"c\", \"d\", \"e\", \"f\", \"g\", \"hello\", \"zil\"",
       "zil::FastOrderedMap { seed: 1937371814602216758u64, pilots: &[], idxs: &[4usize, "
       "6usize, 5usize, 7usize, 3usize, 1usize, 8usize, 0usize, 2usize], entries: &[(\"a\", ()), "
       "(\"b\", ()), (\"c\", ()), (\"d\", ()), (\"e\", ()), (\"f\", ()), (\"g\", ()), "
       "(\"hello\", ()), (\"zil\", ())], }"},
      // Keys and values with inner structure and attributes come back as written.
      {Grammar::Map, FastEmitter::OrderedMap, "#[doc = \"x\"] \"b\" => f(1, [2u8]), \"a\" => -1",
       "zil::FastOrderedMap { " + fourth +
           "pilots: &[], idxs: &[1usize, 0usize], "
           "entries: &[(#[doc = \"x\"] \"b\", f(1, [2u8])), (\"a\", -1)], }"},
  };
  for (const FastCase& c : cases) {
    SCOPED_TRACE(c.body);
    Body body = parse(c.grammar, c.body);
    Result<OutputWriter, Failure> out = emit_fast(c.emitter, body, fast_generated(body));
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(render(*out, body.source.tokens, body.source_text()), c.expected);
  }
}

// As in the contract's structures: created tokens at the call site, one Copy
// per input tree; the fast map takes its entries in slot order.
TEST(FastEmitter, CopiesInputTreesAndCreatesTheRestAtTheCallSite) {
  Body body = parse(Grammar::Map, "\"a\" => -1, \"b\" => g(2)");
  FastHashState state;
  state.seed = 1;
  state.pilots = {0};
  state.map = {1, 0};
  const std::vector<std::uint32_t> input_order{0, 3, 4, 6, 9, 10};
  const std::vector<std::uint32_t> slot_order{6, 9, 10, 0, 3, 4};
  for (FastEmitter emitter : {FastEmitter::Map, FastEmitter::OrderedMap}) {
    Result<OutputWriter, Failure> out = emit_fast(emitter, body, state);
    ASSERT_TRUE(out.ok());
    std::vector<std::uint32_t> copies;
    for (const OutputToken& t : read_output(out->bytes())) {
      if (t.op == OutputOp::Copy) {
        copies.push_back(t.span);
        continue;
      }
      EXPECT_EQ(t.span, kCallSite) << "created token " << t.text;
    }
    EXPECT_EQ(copies, emitter == FastEmitter::Map ? slot_order : input_order);
  }
}

// The seed as an unsigned decimal at 2^63 and above, pilots up to the
// largest u32, and every pilot written, the last one too.
TEST(FastEmitter, WritesNumbersAsUnsignedDecimals) {
  Body body = parse(Grammar::Map, "\"a\" => 1, \"b\" => 2");
  FastHashState state;
  state.pilots = {7, 0, 4294967295u};
  state.map = {0, 1};
  const std::pair<std::uint64_t, std::string> seeds[] = {
      {std::uint64_t{1} << 63, "9223372036854775808u64"},
      {std::numeric_limits<std::uint64_t>::max(), "18446744073709551615u64"},
      {0, "0u64"},
  };
  for (const auto& [seed, text] : seeds) {
    state.seed = seed;
    Result<OutputWriter, Failure> out = emit_fast(FastEmitter::Map, body, state);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(render(*out, body.source.tokens, body.source_text()),
              "zil::FastMap { seed: " + text +
                  ", pilots: &[7u32, 0u32, 4294967295u32], entries: &[(\"a\", 1), (\"b\", 2)], }");
  }
}

// A slot map that does not give each slot an index below n yields no
// expansion from either fast emitter.
TEST(FastEmitter, RefusesASlotMapOutOfRange) {
  Body body = parse(Grammar::Map, "\"a\" => 1, \"b\" => 2");
  const std::vector<std::size_t> bad_maps[] = {{0, 2}, {0}, {0, 1, 1}, {}};
  for (const std::vector<std::size_t>& map : bad_maps) {
    FastHashState state;
    state.pilots = {0};
    state.map = map;
    EXPECT_FALSE(emit_fast(FastEmitter::Map, body, state).ok()) << "map of size " << map.size();
    EXPECT_FALSE(emit_fast(FastEmitter::OrderedMap, body, state).ok())
        << "ordered, map of size " << map.size();
  }
}

// Without the source text, copied trees print token by token; invisible
// delimiters print as nothing.
TEST(Render, PrintsInputTokensWithoutTheSourceText) {
  Body body = parse(Grammar::Map, "#[doc = \"x\"] ⟦\"a\"⟧ => (f(1, [2u8]), x::y, &z)");
  OutputWriter out = emit(Emitter::OrderedMap, body, generated(body));
  EXPECT_EQ(render(out, body.source.tokens),
            "zil::OrderedMap { key: 12913932095322966823u64, disps: &[(0u32, 0u32)], idxs: "
            "&[0usize], entries: &[(#[doc = \"x\"] \"a\", (f(1, [2u8]), x::y, &z))], }");
}

}  // namespace
}  // namespace zil
