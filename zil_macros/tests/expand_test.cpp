/*
 * Lexes small macro bodies, passes their tokens to expand() for a given macro kind, and checks the
 * rejection or the structure that comes back. A rejection is compared as a message with a token
 * span, and again as the operations decoded from the bytes written for it. A structure is rendered
 * to text and compared whole. The Lexed value has to stay alive while its expansion is rendered,
 * because rendering takes its tokens and may read its source text.
 */
#include "expand.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bridge.h"
#include "lexer.h"
#include "output.h"
#include "render.h"

namespace zil {
namespace {

struct Lexed {
  std::string text;
  LexedSource source;

  // The closure holds a pointer to this object, so it must not be used after the Lexed is moved or
  // destroyed.
  SourceText source_text() const {
    return [this](std::uint32_t first, std::uint32_t last) {
      SourceRange range = source.span(first, last);
      // substr takes a length, not an end. In `"a" => 1`, token 3 covers the bytes from 7 up to 8,
      // which gives `1`.
      return text.substr(range.begin, range.end - range.begin);
    };
  }
};

Lexed lex_body(std::string text) {
  Lexed lexed;
  lexed.text = std::move(text);
  // Lexes the stored copy, since text has been moved from. A failure is recorded but does not stop
  // the caller, which then gets an empty source.
  LexResult result = lex(lexed.text);
  EXPECT_TRUE(result.ok()) << result.error().message;
  if (result.ok()) lexed.source = std::move(*result);
  return lexed;
}

// The expected operations of `::core::compile_error!{"message"}`.
std::vector<OutputToken> compile_error_form(std::string_view message, std::uint32_t start,
                                            std::uint32_t end) {
  // The aux byte holds a spacing for Punct and a delimiter for Open; the other operations here
  // carry 0.
  const auto alone = static_cast<std::uint8_t>(Spacing::Alone);
  const auto joint = static_cast<std::uint8_t>(Spacing::Joint);
  const auto brace = static_cast<std::uint8_t>(Delimiter::Brace);
  // The first colon of a `::` is Joint and the second Alone, since a word follows it. For an error
  // at tokens 3 to 4, the seven operations up to `!` carry 3, Open and String carry 4, and Close
  // carries kCallSite whatever the error's position.
  return {
      {OutputOp::Punct, joint, start, ":"}, {OutputOp::Punct, alone, start, ":"},
      {OutputOp::Ident, 0, start, "core"},  {OutputOp::Punct, joint, start, ":"},
      {OutputOp::Punct, alone, start, ":"}, {OutputOp::Ident, 0, start, "compile_error"},
      {OutputOp::Punct, alone, start, "!"}, {OutputOp::Open, brace, end, ""},
      {OutputOp::String, 0, end, message},  {OutputOp::Close, 0, kCallSite, ""},
  };
}

void expect_same_ops(const std::vector<OutputToken>& got, const std::vector<OutputToken>& want) {
  // The loop indexes got by want's size, so a length mismatch must stop here. The ASSERT leaves
  // this helper, not the calling test.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("operation " + std::to_string(i));
    EXPECT_EQ(got[i].op, want[i].op);
    EXPECT_EQ(got[i].aux, want[i].aux);
    EXPECT_EQ(got[i].span, want[i].span);
    EXPECT_EQ(got[i].text, want[i].text);
  }
}

struct ErrorCase {
  MacroKind kind;
  std::string body;
  std::string_view message;
  // Token indices, both inclusive. `-1i8, -1i8` is five tokens, so its second key is 3 to 4.
  // kCallSite is expected where the whole body ends too early, as after a lone map key.
  std::uint32_t start;
  std::uint32_t end;
};

// Every failure the user can fix is a rejection carrying its diagnostic, which
// the bridge writes as exactly one compile-error invocation: the path and `!`
// on the error's start, the group and its message on its end.
TEST(Expand, ErrorsBecomeTheCompileErrorForm) {
  // Keys clash here when their payload bytes are the same: 255u8 and -1i8 are both the byte ff,
  // and 0u8 and false are both 00. The marker `#![fast]` is five tokens, so the duplicate found at
  // 3 to 4 without it is expected at 8 to 9 with it.
  const ErrorCase cases[] = {
      {MacroKind::Map, "\"a\" 1", "expected `=>`", 1, 1},
      {MacroKind::OrderedMap, "\"a\"", "expected `=>`", kCallSite, kCallSite},
      {MacroKind::Set, "-1i8, -1i8", "duplicate key", 3, 4},
      {MacroKind::OrderedSet, "x", "unsupported key expression", 0, 0},
      {MacroKind::Map, "\"a\" => x[1 2]", "unexpected token", 6, 6},
      // Keys of different kinds with the same hash input cannot be separated
      // by any hash key; the failure sits on the later one.
      {MacroKind::Set, "\"a\", b\"a\"", "failed to solve ZIL", 2, 2},
      {MacroKind::OrderedMap, "\"a\" => 1, \"b\" => 2, b\"a\" => 3", "failed to solve ZIL", 10, 10},
      {MacroKind::OrderedSet, "1u8, 255u8, -1i8", "failed to solve ZIL", 4, 5},
      {MacroKind::Set, "0u8, \"x\", false", "failed to solve ZIL", 4, 4},
      // Parse errors come first: the generator never sees a failed body.
      {MacroKind::Set, "\"a\", b\"a\", x", "unsupported key expression", 4, 4},
      {MacroKind::Set, "\"a\", b\"a\", \"a\"", "duplicate key", 4, 4},
      // The duplicate check belongs to the grammar and precedes the end check.
      {MacroKind::Map, "\"a\" => x[1 2], \"a\" => 2", "duplicate key", 9, 9},
      // A malformed marker, and the marker anywhere but at the start.
      {MacroKind::Map, "#![fsat] \"a\" => 1", "unknown zil option, expected `fast`", 3, 3},
      {MacroKind::OrderedSet, "#![]", "unexpected end of input, expected `fast`", 3, 3},
      {MacroKind::Set, "\"a\", #![fast] \"b\"", "expected `[`", 3, 3},
      {MacroKind::Map, "#![fast] #![fast] \"a\" => 1", "expected `[`", 6, 6},
      // After the marker (tokens 0 to 4), the body's errors as without it.
      {MacroKind::Map, "#![fast] \"a\" 1", "expected `=>`", 6, 6},
      {MacroKind::OrderedMap, "#![fast] \"a\"", "expected `=>`", kCallSite, kCallSite},
      {MacroKind::Set, "#![fast] -1i8, -1i8", "duplicate key", 8, 9},
      {MacroKind::Map, "#![fast] \"a\" => x[1 2]", "unexpected token", 11, 11},
      // The fast generator's identical inputs sit on the later key too.
      {MacroKind::Set, "#![fast] \"a\", b\"a\"", "failed to solve ZIL", 7, 7},
      {MacroKind::OrderedSet, "#![fast] 1u8, 255u8, -1i8", "failed to solve ZIL", 9, 10},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.body);
    Lexed lexed = lex_body(c.body);
    Expansion expansion = expand(c.kind, lexed.source.tokens);
    const Error* error = expansion.rejection();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message, c.message);
    EXPECT_EQ(error->start, c.start);
    EXPECT_EQ(error->end, c.end);
    // Reading the operations back from the bytes checks the encoding as well as the Error's own
    // fields.
    expect_same_ops(read_output(compile_error_tokens(*error).bytes()),
                    compile_error_form(c.message, c.start, c.end));
  }
}

TEST(Expand, CompileErrorFormRendersAsAnAbsolutePath) {
  Lexed lexed = lex_body("1u8, 1u8");
  Expansion expansion = expand(MacroKind::Set, lexed.source.tokens);
  ASSERT_NE(expansion.rejection(), nullptr);
  // No source text is passed to render, because this form is made of created tokens and copies
  // none from the body. The leading `::` keeps a user's own module named `core` from being picked.
  EXPECT_EQ(render(compile_error_tokens(*expansion.rejection()), lexed.source.tokens),
            "::core::compile_error! { \"duplicate key\" }");
}

struct SuccessCase {
  MacroKind kind;
  std::string body;
  std::string expected;
};

TEST(Expand, BuildsAndWrapsTheStructures) {
  // With these values slot 0 holds "b" and slot 1 holds "a". The unordered map lists its entries
  // in that order, while the ordered map keeps source order and reaches slot 0 through idxs[0] =
  // 1, which is "b".
  const std::string one = "key: 12913932095322966823u64, disps: &[(0u32, 0u32)], ";
  // Seed-only (no pilots): the fourth seed of the key stream is the first
  // whose direct slots part "a" and "b".
  const std::string fast = "seed: 7485420634051515786u64, pilots: &[], ";
  // A set is expected as a map whose values are `()`, held in a `map` field.
  const SuccessCase cases[] = {
      {MacroKind::Map, "", "zil::Map { key: 12913932095322966823u64, disps: &[], entries: &[], }"},
      {MacroKind::Set, "",
       "zil::Set { map: zil::Map { key: 12913932095322966823u64, disps: &[], entries: &[], } }"},
      {MacroKind::Map, "\"a\" => 1, \"b\" => 2,",
       "zil::Map { " + one + "entries: &[(\"b\", 2), (\"a\", 1)], }"},
      {MacroKind::OrderedMap, "\"a\" => 1, \"b\" => 2",
       "zil::OrderedMap { " + one +
           "idxs: &[1usize, 0usize], entries: &[(\"a\", 1), (\"b\", 2)], }"},
      {MacroKind::Set, "\"a\", \"b\"",
       "zil::Set { map: zil::Map { " + one + "entries: &[(\"b\", ()), (\"a\", ())], } }"},
      {MacroKind::OrderedSet, "\"a\", \"b\",",
       "zil::OrderedSet { map: zil::OrderedMap { " + one +
           "idxs: &[1usize, 0usize], entries: &[(\"a\", ()), (\"b\", ())], } }"},
      // The fast tables, from a body that starts with `#![fast]`.
      {MacroKind::Map, "#![fast]",
       "zil::FastMap { seed: 12913932095322966823u64, pilots: &[], entries: &[], }"},
      {MacroKind::Map, "#![fast] \"a\" => 1, \"b\" => 2,",
       "zil::FastMap { " + fast + "entries: &[(\"a\", 1), (\"b\", 2)], }"},
      {MacroKind::OrderedMap, "#![fast] \"a\" => 1, \"b\" => 2",
       "zil::FastOrderedMap { " + fast +
           "idxs: &[0usize, 1usize], entries: &[(\"a\", 1), (\"b\", 2)], }"},
      {MacroKind::Set, "#![fast] \"a\", \"b\"",
       "zil::FastSet { map: zil::FastMap { " + fast + "entries: &[(\"a\", ()), (\"b\", ())], } }"},
      {MacroKind::OrderedSet, "#![fast]",
       "zil::FastOrderedSet { map: zil::FastOrderedMap { seed: 12913932095322966823u64, "
       "pilots: &[], idxs: &[], entries: &[], } }"},
      {MacroKind::OrderedSet, "#![fast] \"a\", \"b\",",
       "zil::FastOrderedSet { map: zil::FastOrderedMap { " + fast +
           "idxs: &[0usize, 1usize], entries: &[(\"a\", ()), (\"b\", ())], } }"},
  };
  for (const SuccessCase& c : cases) {
    SCOPED_TRACE(c.body);
    Lexed lexed = lex_body(c.body);
    Expansion expansion = expand(c.kind, lexed.source.tokens);
    ASSERT_NE(expansion.structure(), nullptr);
    const OutputWriter& structure = *expansion.structure();
    EXPECT_EQ(render(structure, lexed.source.tokens, lexed.source_text()), c.expected);
    for (const OutputToken& t : read_output(structure.bytes())) {
      // Copy stands for tokens taken from the body, so its span is not held to the call site;
      // tokens the expansion creates must sit there.
      if (t.op != OutputOp::Copy) {
        EXPECT_EQ(t.span, kCallSite) << "created token " << t.text;
      }
    }
  }
}

// The separator follows the last key too, so a caller can append more text directly: n = 2 with ",
// " gives `0u32, 1u32, `.
std::string keys_body(std::size_t n, std::string_view separator) {
  std::string body;
  for (std::size_t i = 0; i < n; ++i) {
    body += std::to_string(i) + "u32";
    body += separator;
  }
  return body;
}

TEST(Expand, SameInputGivesIdenticalBytes) {
  const std::string body = keys_body(300, ", ");
  for (MacroKind kind : {MacroKind::Set, MacroKind::OrderedSet}) {
    // Separate lexings give separate token buffers, so output that depended on addresses or on
    // state left by the first run could differ.
    Lexed first = lex_body(body);
    Lexed second = lex_body(body);
    Expansion a = expand(kind, first.source.tokens);
    Expansion b = expand(kind, second.source.tokens);
    ASSERT_TRUE(a.structure() != nullptr && b.structure() != nullptr);
    EXPECT_EQ(a.structure()->bytes(), b.structure()->bytes());
  }
}

// A body that fails at its very end is still one compile error, whatever
// came before it.
TEST(Expand, LargeBodyWithAnErrorAtTheEnd) {
  const std::size_t n = 100000;
  const std::string valid = keys_body(n, ", ");
  struct Tail {
    std::string text;
    std::string_view message;
  };
  // `7u32` repeats a key from near the start, so early keys must still be remembered. The last
  // tail repeats key 1 as well, yet the missing comma is what must be reported.
  const Tail tails[] = {
      {"x", "unsupported key expression"},
      {"7u32", "duplicate key"},
      {"1u32 1u32", "expected `,`"},
  };
  for (const Tail& tail : tails) {
    SCOPED_TRACE(tail.text);
    Lexed lexed = lex_body(valid + tail.text);
    Expansion expansion = expand(MacroKind::Set, lexed.source.tokens);
    const Error* error = expansion.rejection();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message, tail.message);
    // Each valid key is two tokens, the literal and its comma, so the tail starts at token 200000
    // and a smaller start would point into the valid part.
    EXPECT_GE(error->start, 2 * n);
  }
}

}  // namespace
}  // namespace zil
