/*
 * Feeds raw byte buffers to the bridge and checks what comes back. The DecodeInput tests decode
 * buffers mostly built from Record values and compare the described tokens, or the error's message
 * and offset. The ZilMacrosExpand tests use the C entry point and compare status, text and bytes.
 * Expected expansions come from running lex and expand directly on the same body, so they need no
 * copy here.
 */
#include "bridge.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "expand.h"
#include "lexer.h"
#include "output.h"
#include "tokens.h"

namespace zil {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A record as the Rust side writes it, named for readable tables.
struct Record {
  // Raw bytes rather than the enums, so that a case can hold values no enumerator has, such as
  // kind 255 or delimiter 9.
  std::uint8_t kind;
  std::uint8_t aux;
  std::string text;
};

constexpr std::uint8_t code(TokenKind kind) { return static_cast<std::uint8_t>(kind); }

Record ident(std::string text) { return {code(TokenKind::Ident), 0, std::move(text)}; }
// A string and a plain byte let a case go out of range: punct("=>") has two characters, punct("")
// none, and spacing 2 is neither alone nor joint.
Record punct(std::string text, std::uint8_t spacing = 0) {
  return {code(TokenKind::Punct), spacing, std::move(text)};
}
Record literal(std::string text) { return {code(TokenKind::Literal), 0, std::move(text)}; }
Record open(std::uint8_t delimiter) { return {code(TokenKind::Open), delimiter, ""}; }
Record close(std::uint8_t delimiter) { return {code(TokenKind::Close), delimiter, ""}; }

// Writes the records back to back with no check of kind, nesting or text. Each takes 6 bytes plus
// its text, so {open(0), ident("x")} gives 6 + 7 = 13 bytes, which is how the expected offsets
// below are counted.
Bytes encode(const std::vector<Record>& records) {
  Bytes out;
  for (const Record& r : records) wire::put_record(out, r.kind, r.aux, r.text);
  return out;
}

Bytes encode(const TokenBuffer& tokens) { return encode_input(tokens); }

// The tokens as words, e.g. `ident:r#x punct:=j open:(@3 close:(@2`; a
// group delimiter shows its partner's index.
std::string describe(const TokenBuffer& tokens) {
  // Indexed by the Delimiter's number, so the order must stay Paren, Bracket, Brace, None.
  static constexpr const char* kDelimiters[] = {"(", "[", "{", "none"};
  std::string out;
  for (std::uint32_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (!out.empty()) out += ' ';
    switch (t.kind) {
      case TokenKind::Ident:
        out += "ident:" + std::string(tokens.text(t));
        break;
      case TokenKind::Literal:
        out += "literal:" + std::string(tokens.text(t));
        break;
      case TokenKind::Punct:
        out += std::string("punct:") + t.punct + (t.spacing == Spacing::Joint ? "j" : "a");
        break;
      case TokenKind::Open:
      case TokenKind::Close:
        // Each side prints its own partner field, so a link that is wrong in one direction only
        // still shows. A pair at tokens 5 and 6 reads `open:(@6 close:(@5`.
        out += std::string(t.kind == TokenKind::Open ? "open:" : "close:") +
               kDelimiters[static_cast<int>(t.delimiter)] + "@" + std::to_string(t.partner);
        break;
    }
  }
  return out;
}

struct ValidCase {
  const char* name;
  std::vector<Record> records;
  const char* tokens;
};

// The nesting case shows how indices count: the outer `(` is token 0 and its close is token 9, so
// they read `@9` and `@0`.
TEST(DecodeInput, AcceptsWellFormedBuffers) {
  const ValidCase cases[] = {
      {"empty", {}, ""},
      {"every kind",
       {ident("r#x"), punct("=", 1), punct(">"), literal("\"a\\\"b\""), literal("0xffu8"), open(0),
        close(0)},
       "ident:r#x punct:=j punct:>a literal:\"a\\\"b\" literal:0xffu8 open:(@6 close:(@5"},
      {"non-ASCII text",
       {ident("é"), literal("'\xF0\x9F\x98\x80'")},
       "ident:é literal:'\xF0\x9F\x98\x80'"},
      {"lifetime punctuation", {punct("'", 1), ident("a")}, "punct:'j ident:a"},
      {"nesting",
       {open(0), open(1), open(2), ident("x"), close(2), close(1), punct(","), open(0), close(0),
        close(0)},
       "open:(@9 open:[@5 open:{@4 ident:x close:{@2 close:[@1 punct:,a open:(@8 close:(@7 "
       "close:(@0"},
      {"invisible groups",
       {open(3), literal("1"), close(3), open(3), open(3), ident("y"), close(3), close(3)},
       "open:none@2 literal:1 close:none@0 open:none@7 open:none@6 ident:y close:none@4 "
       "close:none@3"},
  };
  for (const ValidCase& c : cases) {
    const Bytes bytes = encode(c.records);
    DecodeResult result = decode_input(bytes.data(), bytes.size());
    ASSERT_TRUE(result.ok()) << c.name << ": " << result.error().message;
    EXPECT_EQ(describe(*result), c.tokens) << c.name;
  }
}

// Compares the same tokens before and after the trip through bytes. A mistake of the lexer would
// show on both sides alike, so this test does not detect it.
TEST(DecodeInput, LexedSourceRoundTrips) {
  const std::string_view source = "#[doc = \"x\"] r#type => ⟦-1i8⟧, 'a' => [b\"ab\", (c, {d})]";
  LexResult lexed = lex(source);
  ASSERT_TRUE(lexed.ok()) << lexed.error().message;
  const Bytes bytes = encode(lexed->tokens);
  DecodeResult result = decode_input(bytes.data(), bytes.size());
  ASSERT_TRUE(result.ok()) << result.error().message;
  EXPECT_EQ(describe(*result), describe(lexed->tokens));
}

// `offset` is where the offending record begins, not the bad byte inside it. For a group left open
// it is the end of the buffer, as only there is the missing close certain.
struct MalformedCase {
  const char* name;
  Bytes bytes;
  const char* message;
  std::size_t offset;
};

Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// In the case near 2^32, adding the 6 header bytes to 0xFFFFFFFF in 32 bits would wrap to 5, which
// fits in the 7 bytes given, so a bounds check done that way would accept it. Cases that start
// with `x` show that offsets count from the buffer's start.
TEST(DecodeInput, RejectsMalformedBuffers) {
  const Bytes x = encode({ident("x")});  // 7 bytes
  const MalformedCase cases[] = {
      {"truncated header", {0, 0, 1}, "truncated record header", 0},
      {"header without size", {0, 0}, "truncated record header", 0},
      {"truncated header after a record", concat(x, {1, 0, 1, 0, 0}), "truncated record header", 7},
      {"truncated text", {0, 0, 5, 0, 0, 0, 'a', 'b'}, "truncated token text", 0},
      {"size near 2^32", {2, 0, 0xFF, 0xFF, 0xFF, 0xFF, '1'}, "truncated token text", 0},
      {"truncated text after a record", concat(x, {2, 0, 2, 0, 0, 0, '1'}), "truncated token text",
       7},
      {"unknown kind", encode({{5, 0, ""}}), "unknown token kind", 0},
      {"unknown kind 255", concat(x, encode({{255, 0, "x"}})), "unknown token kind", 7},
      {"open with a bad delimiter", encode({open(4), close(4)}), "group with an unknown delimiter",
       0},
      {"close with a bad delimiter", encode({open(0), close(9)}), "group with an unknown delimiter",
       6},
      {"open with text", encode({{3, 0, "("}, close(0)}), "group delimiter with text", 0},
      {"close with text", encode({open(0), {4, 0, ")"}}), "group delimiter with text", 6},
      {"unclosed group", encode({open(0), ident("x")}), "a group is not closed", 13},
      {"unclosed inner group", encode({open(1), open(0), close(0)}), "a group is not closed", 18},
      {"close without open", encode({ident("x"), close(0)}), "close without an open group", 7},
      {"extra close", encode({open(2), close(2), close(2)}), "close without an open group", 12},
      {"mismatched close", encode({open(0), close(1)}),
       "close does not match the innermost open group", 6},
      {"close of the outer group first", encode({open(0), open(1), close(0), close(1)}),
       "close does not match the innermost open group", 12},
      {"invisible closed as paren", encode({open(3), close(0)}),
       "close does not match the innermost open group", 6},
      {"punct without text", encode({punct("")}), "punctuation must be exactly one character", 0},
      {"punct of two characters", encode({punct("=>")}),
       "punctuation must be exactly one character", 0},
      {"punct of a multibyte character", encode({punct("é")}),
       "punctuation must be exactly one character", 0},
      {"punct letter", encode({punct("a")}), "not a punctuation character", 0},
      {"punct delimiter", encode({punct("(")}), "not a punctuation character", 0},
      {"punct NUL", encode({{1, 0, std::string(1, '\0')}}), "not a punctuation character", 0},
      {"punct bad spacing", encode({punct("=", 2)}), "punctuation with an unknown spacing", 0},
      {"empty identifier", encode({ident("")}), "identifier or literal without text", 0},
      {"empty literal", encode({literal("")}), "identifier or literal without text", 0},
      {"identifier with aux", encode({{0, 1, "x"}}),
       "identifier or literal with a nonzero aux byte", 0},
      {"invalid UTF-8 byte", encode({ident("a\xFF")}), "token text is not valid UTF-8", 0},
      {"overlong encoding", encode({literal("\"\xC0\x80\"")}), "token text is not valid UTF-8", 0},
      {"overlong three-byte encoding", encode({literal("\"\xE0\x80\xAF\"")}),
       "token text is not valid UTF-8", 0},
      {"surrogate", encode({literal("\"\xED\xA0\x80\"")}), "token text is not valid UTF-8", 0},
      {"above U+10FFFF", encode({literal("\"\xF4\x90\x80\x80\"")}), "token text is not valid UTF-8",
       0},
      {"cut sequence", encode({ident("\xE2\x82")}), "token text is not valid UTF-8", 0},
      {"stray continuation byte", encode({ident("\x80")}), "token text is not valid UTF-8", 0},
  };
  for (const MalformedCase& c : cases) {
    DecodeResult result = decode_input(c.bytes.data(), c.bytes.size());
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error().message, c.message) << c.name;
    EXPECT_EQ(result.error().offset, c.offset) << c.name;
  }
}

// The last record closes the brace that the first one opens, so a cut on a record boundary is an
// error too: the first 6 bytes are a complete record, yet its group stays open. The loop starts at
// 1 because an empty buffer is valid, and stops before the full size.
TEST(DecodeInput, EveryTruncationOfAValidBufferIsAnError) {
  const Bytes bytes =
      encode({open(2), ident("key"), punct("=", 1), punct(">"), literal("12u8"), close(2)});
  for (std::size_t size = 1; size < bytes.size(); ++size) {
    // A copy of exactly `size` bytes, so that a read past the end is caught by
    // the sanitizers and valgrind rather than reading the rest of the buffer.
    const Bytes prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_FALSE(decode_input(prefix.data(), prefix.size()).ok()) << "size " << size;
  }
}

// Six bytes are enough for one header, so the refusal must come from the null pointer, before a
// byte is read.
TEST(DecodeInput, NullDataIsOnlyValidWhenEmpty) {
  EXPECT_TRUE(decode_input(nullptr, 0).ok());
  DecodeResult result = decode_input(nullptr, 6);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message, "no input bytes");
}

// The answer of zil_macros_expand, copied out and released.
struct Answer {
  std::uint32_t status;
  std::string text;
  Bytes bytes;
};

Answer call_expand(std::uint32_t kind, const Bytes& input) {
  ZilBuffer out{nullptr, 0};
  Answer answer;
  answer.status = zil_macros_expand(kind, input.data(), input.size(), &out);
  // The copy has to be made before zil_macros_free, which ends the buffer's life. With size 0 it
  // is skipped and the answer's text and bytes stay empty.
  if (out.size != 0) {
    answer.bytes.assign(out.data, out.data + out.size);
    answer.text.assign(reinterpret_cast<const char*>(out.data), out.size);
  }
  zil_macros_free(&out);
  // The release must also clear both fields. These are EXPECT checks since ASSERT returns without
  // a value, which a function returning an Answer does not allow.
  EXPECT_EQ(out.data, nullptr);
  EXPECT_EQ(out.size, 0u);
  return answer;
}

// Bad arguments and malformed bytes give kFailed with a plain message, unlike a rejected macro
// body, which still counts as expanded. Kind 4 comes with an empty but valid input, so only the
// kind can be at fault. The largest kind must be printed unsigned and at full width.
TEST(ZilMacrosExpand, FailsWithATextOnBadArguments) {
  struct Case {
    const char* name;
    std::uint32_t kind;
    Bytes input;
    const char* text;
  };
  const Case cases[] = {
      {"kind one past the last", 4, {}, "zil: unknown macro kind 4"},
      {"kind far out of range", 0xFFFFFFFFu, encode({literal("1u8")}),
       "zil: unknown macro kind 4294967295"},
      {"truncated input",
       0,
       {0, 0, 1},
       "zil: malformed token buffer: truncated record header at byte 0"},
      {"mismatched group", 1, encode({open(0), close(2)}),
       "zil: malformed token buffer: close does not match the innermost open group at byte 6"},
  };
  for (const Case& c : cases) {
    Answer answer = call_expand(c.kind, c.input);
    EXPECT_EQ(answer.status, kFailed) << c.name;
    EXPECT_EQ(answer.text, c.text) << c.name;
  }
}

// Kind 0 with empty input is otherwise a valid call, so the failure comes from the missing output
// buffer alone. Releasing null or an empty buffer must have no effect.
TEST(ZilMacrosExpand, ToleratesNullPointers) {
  EXPECT_EQ(zil_macros_expand(0, nullptr, 0, nullptr), kFailed);
  zil_macros_free(nullptr);
  ZilBuffer empty{nullptr, 0};
  zil_macros_free(&empty);
  EXPECT_EQ(empty.data, nullptr);
}

// The bridge numbers the macros 0 to 3 in registration order and hands over
// exactly what the pipeline produced: the structure, or for a rejected body
// the compile error that reports it.
TEST(ZilMacrosExpand, ReturnsThePipelineOutput) {
  struct Case {
    // `number` goes to the C entry point and `kind` to expand(), so a bridge that maps a number to
    // the wrong macro gives different bytes. A null `structure` marks a body meant to yield a
    // compile error, with no type name to check.
    std::uint32_t number;
    MacroKind kind;
    const char* structure;  // the type the expansion names: zil::<structure>
    const char* body;
  };
  const Case cases[] = {
      {0, MacroKind::Map, "Map", "\"a\" => 1, \"b\" => (2, 3)"},
      {1, MacroKind::Set, "Set", "1u8, 2u8, [3, 4]"},
      {2, MacroKind::OrderedMap, "OrderedMap", "\"a\" => 1"},
      {3, MacroKind::OrderedSet, "OrderedSet", "'x', 'y'"},
      {0, MacroKind::Map, "Map", ""},
      {3, MacroKind::OrderedSet, "OrderedSet", ""},
      {0, MacroKind::Map, nullptr, "\"a\" => 1, \"a\" => 2"},
      {2, MacroKind::OrderedMap, nullptr, "\"a\" => 1 2"},
      {1, MacroKind::Set, nullptr, "'x', 'x'"},
      {3, MacroKind::OrderedSet, nullptr, "1u8 => 2"},
  };
  for (const Case& c : cases) {
    LexResult lexed = lex(c.body);
    ASSERT_TRUE(lexed.ok()) << c.body;
    const TokenBuffer& tokens = lexed->tokens;
    Expansion expanded = expand(c.kind, tokens);
    // An engine failure leaves no tokens to compare, so it is ruled out before the structure or
    // the rejection is dereferenced.
    ASSERT_EQ(expanded.failure(), nullptr) << c.body;
    const OutputWriter expected = expanded.structure() != nullptr
                                      ? *expanded.structure()
                                      : compile_error_tokens(*expanded.rejection());
    Answer answer = call_expand(c.number, encode(tokens));
    EXPECT_EQ(answer.status, kExpanded) << c.body;
    EXPECT_EQ(answer.bytes, expected.bytes()) << "kind " << c.number << ": " << c.body;
    if (c.structure == nullptr) continue;
    // `zil` `:` `:` <structure> ...
    const std::vector<OutputToken> ops = read_output(answer.bytes);
    ASSERT_GT(ops.size(), 3u) << c.body;
    EXPECT_EQ(ops[3].text, c.structure) << "kind " << c.number;
  }
}

// The check for non-empty bytes keeps two empty answers from counting as agreement. encode()
// returns its own vector, so the input outlives the temporary lex result.
TEST(ZilMacrosExpand, SameInputGivesSameBytes) {
  const Bytes input = encode(lex("\"x\" => 1, \"y\" => 2, \"z\" => 3")->tokens);
  const Answer first = call_expand(0, input);
  ASSERT_EQ(first.status, kExpanded);
  EXPECT_FALSE(first.bytes.empty());
  EXPECT_EQ(call_expand(0, input).bytes, first.bytes);
}

}  // namespace
}  // namespace zil
