// Hostile input end to end: whatever the size or depth of a macro body, the
// pipeline ends in an expansion or one clear error that names the limit hit,
// never in a crash, and no exception leaves the bridge.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bridge.h"
#include "expand.h"
#include "lexer.h"
#include "output.h"
#include "parser.h"
#include "tokens.h"
#include "tool_run.h"

namespace zil {
namespace {

constexpr const char* kTooDeep =
    "expression nests too deeply for rustc (more than 1000 levels of parentheses, or fewer of "
    "costlier kinds)";
constexpr const char* kTooLong =
    "expression is too long for rustc (more than 4347 operators in a row, or fewer inside "
    "nesting)";
constexpr std::size_t kLength = kMaxLength;
static_assert(kLength == 4347 && kMaxParentheses == 1000, "the messages above");

// The most levels of a kind that each cost `cost`, after `fixed`, that the
// budget lets through.
constexpr std::size_t most(std::uint32_t cost, std::uint32_t fixed = 0) {
  return (kNestingBudget - fixed) / cost;
}
using C = NestingCost;
constexpr const char* kTooLarge = "number too large to fit in target type";

std::string repeat(std::string_view piece, std::size_t count) {
  std::string out;
  out.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i) out.append(piece);
  return out;
}

// `open`^levels core `close`^levels
std::string nested(std::string_view open, std::string_view core, std::string_view close,
                   std::size_t levels) {
  return repeat(open, levels) + std::string(core) + repeat(close, levels);
}

// The message and span of an expansion that is a compile error; empty when
// the expansion is something else.
struct Diagnostic {
  std::string message;
  std::uint32_t start = kCallSite;
};

Diagnostic diagnostic_of(const Expansion& expansion) {
  const Error* error = expansion.rejection();
  if (error == nullptr) return {};
  return Diagnostic{error->message, error->start};
}

// Lexes and expands `text` as zil-expand does.
Expansion expand_text(MacroKind kind, const std::string& text, TokenBuffer& tokens) {
  LexResult lexed = lex(text);
  EXPECT_TRUE(lexed.ok()) << lexed.error().message;
  if (!lexed.ok()) return Failure{"the body does not lex"};
  tokens = std::move(lexed->tokens);
  return expand(kind, tokens);
}

struct BoundCase {
  const char* name;
  std::string body;
  // The token the diagnostic starts at, by its index in the lexed body, or
  // kCallSite for "no diagnostic: the body expands".
  std::uint32_t error_at;
  const char* message = kTooDeep;
};

// `"k" => ` is three tokens, so the value starts at token 3.
std::string value(const std::string& text) { return "\"k\" => " + text; }

std::uint32_t at(std::size_t token) { return static_cast<std::uint32_t>(token); }

// Every shape at its own bound (the most levels or links its costs let
// through) expands, and one more is refused at the token that crosses the
// bound: the group or prefix operator that opens the level past it, the
// closure's last `|`, the operator past the chain's bound. The count is the
// same whether our parser reads the tokens or steps over them (blocks, macro
// arguments, attributes), as rustc reads all of them once they are in the
// expansion.
TEST(Limits, BoundsAreExactForEveryShape) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer's frames are several times larger than those of the
  // optimised engine the costs are measured on, so at the deepest shapes the
  // parser's own stack guard fires before the bound; the plain build checks it.
  GTEST_SKIP() << "stack costs are measured on the optimised build";
#endif
  const std::size_t l = kLength;
  static_assert(kLength % 2 == 1, "the chains of two links a step below");
  const std::string chain = "1" + repeat(" + 1", l);
  // Groups, each level its own kind.
  const std::size_t parens = most(C::kParen);
  const std::size_t brackets = most(C::kBracket);
  const std::size_t braces = most(C::kBlock);
  const std::size_t ifs = most(C::kIf);
  const std::size_t labeled = most(C::kLabeled + C::kJump);
  const std::size_t loops = most(C::kLoop + C::kJump);
  const std::size_t whiles = most(C::kLoop);
  const std::size_t matches = most(C::kMatch);
  const std::size_t match_blocks = most(C::kMatch + C::kBlock);
  const std::size_t unsafes = most(C::kUnsafe);
  const std::size_t calls = most(C::kCall);
  const std::size_t methods = most(C::kMethodArgs);
  const std::size_t indexes = most(C::kIndex);
  // `#[a(((...)))]`: the attribute's brackets, then a call's arguments.
  const std::size_t attribute = 1 + most(C::kParen, C::kBracket + C::kCall);
  // Prefix operators, closures, jumps, ranges, assignments.
  const std::size_t prefixes = most(C::kPrefix);
  const std::size_t borrows = most(C::kBorrow);
  const std::size_t closures = most(C::kClosure);
  const std::size_t jumps = most(C::kJump);
  const std::size_t ranges = most(C::kParen + C::kRange);
  const std::size_t assigns = most(C::kAssign);
  const std::size_t generics = most(2 * C::kLink);  // a `<` and a `>` a level
  const std::size_t minus_in_parens = most(C::kParen + C::kPrefix);
  // Chains.
  const std::size_t else_ifs = most(C::kElseIf, C::kIf);
  const std::size_t sums_in_block = most(C::kLink, C::kBlock);
  const std::size_t sums_in_array = most(C::kLink, C::kBracket);
  const std::size_t sums_in_arms = most(C::kLink, C::kMatch);
  const std::size_t around = most(C::kLink, 2 * C::kParen);  // links around and in two groups
  const std::size_t half = l / 2;
  // `1 + ... + 1` after a group of `half` links: the links the group leaves room for, plus one.
  const std::size_t after_group = most(C::kLink, C::kParen) - half + 1;
  const BoundCase cases[] = {
      // Nesting: delimiters.
      {"parentheses", value(nested("(", "1", ")", parens)), kCallSite},
      {"parentheses + 1", value(nested("(", "1", ")", parens + 1)), at(3 + parens)},
      {"brackets", value(nested("[", "1", "]", brackets)), kCallSite},
      {"brackets + 1", value(nested("[", "1", "]", brackets + 1)), at(3 + brackets)},
      {"braces", value(nested("{", "1", "}", braces)), kCallSite},
      {"braces + 1", value(nested("{", "1", "}", braces + 1)), at(3 + braces)},
      {"blocks", value(nested("{ let a = 0; ", "a", " }", braces)), kCallSite},
      {"blocks + 1", value(nested("{ let a = 0; ", "a", " }", braces + 1)), at(3 + 6 * braces)},
      {"if else", value(nested("if c { ", "1", " } else { 0 }", ifs)), kCallSite},
      {"if else + 1", value(nested("if c { ", "1", " } else { 0 }", ifs + 1)), at(3 + 3 * ifs + 2)},
      {"if with a chain in its condition",
       value(nested("if a < b + c.d { ", "1", " } else { 0 }", ifs)), kCallSite},
      {"else blocks + 1", value(nested("if c { 0 } else { ", "1", " }", ifs + 1)),
       at(3 + 7 * ifs + 2)},
      {"for loops + 1", value(nested("for x in y { ", "1", " }", ifs + 1)), at(3 + 5 * ifs + 4)},
      {"while loops", value(nested("while a < b { ", "1", " }", whiles)), kCallSite},
      {"while loops + 1", value(nested("while c { ", "1", " }", whiles + 1)),
       at(3 + 3 * whiles + 2)},
      {"loops", value(nested("loop { break ", "1", " }", loops)), kCallSite},
      {"loops + 1", value(nested("loop { break ", "1", " }", loops + 1)), at(3 + 3 * loops + 1)},
      {"labeled loops", value(nested("'a: loop { break 'a ", "1", " }", labeled)), kCallSite},
      {"labeled loops + 1", value(nested("'a: loop { break 'a ", "1", " }", labeled + 1)),
       at(3 + 8 * labeled + 4)},
      {"matches", value(nested("match x { _ => ", "1", " }", matches)), kCallSite},
      {"matches + 1", value(nested("match x { _ => ", "1", " }", matches + 1)),
       at(3 + 6 * matches + 2)},
      // Kinds add up: the arm's block is a block inside the match.
      {"matches of blocks", value(nested("match x { _ => { ", "1", " } }", match_blocks)),
       kCallSite},
      {"matches of blocks + 1", value(nested("match x { _ => { ", "1", " } }", match_blocks + 1)),
       at(3 + 7 * match_blocks + 6)},
      {"unsafe blocks", value(nested("unsafe { ", "1", " }", unsafes)), kCallSite},
      {"unsafe blocks + 1", value(nested("unsafe { ", "1", " }", unsafes + 1)),
       at(3 + 2 * unsafes + 1)},
      {"const blocks + 1", value(nested("const { ", "1", " }", unsafes + 1)),
       at(3 + 2 * unsafes + 1)},
      {"calls", value(nested("f(", "1", ")", calls)), kCallSite},
      {"calls + 1", value(nested("f(", "1", ")", calls + 1)), at(3 + 2 * calls + 1)},
      {"method calls' arguments", value(nested("x.f(", "1", ")", methods)), kCallSite},
      {"method calls' arguments + 1", value(nested("x.f(", "1", ")", methods + 1)),
       at(3 + 4 * methods + 3)},
      {"indexes", value(nested("a[", "0", "]", indexes)), kCallSite},
      {"indexes + 1", value(nested("a[", "0", "]", indexes + 1)), at(3 + 2 * indexes + 1)},
      {"groups in a macro's arguments + 1", value("m!" + nested("(", "1", ")", parens + 1)),
       at(5 + parens)},
      {"groups in an attribute + 1", "#[a" + nested("(", "", ")", attribute + 1) + "] \"k\" => 1",
       at(3 + attribute)},
      {"braces in a later entry + 1", "\"a\" => 1, " + value(nested("{", "", "}", braces + 1)),
       at(8 + braces)},
      // A key nests the same way; within the bound it has no key value.
      {"key in parentheses", nested("(", "1u8", ")", parens) + " => 1", at(0),
       "unsupported key expression"},
      // ... and that error, at the key's first token, comes first.
      {"key in parentheses + 1", nested("(", "1u8", ")", parens + 1) + " => 1", at(0),
       "unsupported key expression"},
      {"key under minus signs", repeat("-", prefixes) + "1i8 => 1", kCallSite},
      {"key under minus signs + 1", repeat("-", prefixes + 1) + "1i8 => 1", at(prefixes)},
      // Nesting: prefix operators, closures, jumps, ranges, assignments.
      {"minus signs", value(repeat("- ", prefixes) + "1"), kCallSite},
      {"minus signs + 1", value(repeat("- ", prefixes + 1) + "1"), at(3 + prefixes)},
      {"not + 1", value(repeat("!", prefixes + 1) + "x"), at(3 + prefixes)},
      {"derefs + 1", value(repeat("*", prefixes + 1) + "x"), at(3 + prefixes)},
      {"borrows", value(repeat("&", borrows) + "x"), kCallSite},
      {"borrows + 1", value(repeat("&", borrows + 1) + "x"), at(3 + borrows)},
      {"minus signs in a block", value("{" + repeat("-", most(C::kPrefix, C::kBlock)) + "1}"),
       kCallSite},
      {"minus signs in a block + 1",
       value("{" + repeat("-", most(C::kPrefix, C::kBlock) + 1) + "1}"),
       at(4 + most(C::kPrefix, C::kBlock))},
      {"closures", value(repeat("|| ", closures) + "1"), kCallSite},
      {"closures + 1", value(repeat("|| ", closures + 1) + "1"), at(3 + 2 * closures + 1)},
      // A closure's parameters nest as patterns and types.
      {"borrows in a closure's pattern + 1", value("|" + repeat("&", borrows + 1) + "x| 1"),
       at(3 + 1 + borrows)},
      // ... the crossing link being the last `>` of the (l + 1) `<` and `>`.
      {"generic types of a closure's parameter + 1",
       value("|x: " + nested("V<", "u8", ">", generics + 1) + "| 1"),
       at(3 + 3 + 2 * (generics + 1) + (l + 1 - (generics + 1)))},
      {"closures with a parameter + 1", value(repeat("|x| ", closures + 1) + "x"),
       at(3 + 3 * closures)},
      {"closures in a block + 1",
       value("{" + repeat("|x| ", most(C::kClosure, C::kBlock) + 1) + "x}"),
       at(4 + 3 * most(C::kClosure, C::kBlock))},
      {"returns", value(repeat("return ", jumps) + "1"), kCallSite},
      {"returns + 1", value(repeat("return ", jumps + 1) + "1"), at(3 + jumps)},
      {"ranges in parentheses", value(nested("(..", "1", ")", ranges)), kCallSite},
      {"ranges in parentheses + 1", value(nested("(..", "1", ")", ranges + 1)), at(3 + 3 * ranges)},
      {"assignments", value("a" + repeat(" = a", assigns)), kCallSite},
      {"assignments + 1", value("a" + repeat(" = a", assigns + 1)), at(3 + 1 + 2 * assigns)},
      {"comparisons and bindings nest no deeper",
       value(nested("{ let a = b == c; a <= d; ", "1", " }", braces)), kCallSite},
      {"match arms starting with `|`",
       value(nested("match x { | A => ", "1", ", _ => 2 }", matches)), kCallSite},
      {"minus signs in parentheses + 1", value(nested("(-", "1", ")", minus_in_parens + 1)),
       at(3 + 2 * minus_in_parens)},
      // Length: operators in a row.
      {"sums", value(chain), kCallSite, kTooLong},
      {"sums + 1", value(chain + " + 1"), at(3 + 1 + 2 * l), kTooLong},
      {"casts + 1", value("1" + repeat(" as u8", l + 1)), at(3 + 1 + 2 * l), kTooLong},
      {"method calls", value("x" + repeat(".f()", l)), kCallSite, kTooLong},
      {"method calls + 1", value("x" + repeat(".f()", l + 1)), at(3 + 1 + 4 * l), kTooLong},
      {"fields and tries + 1", value("x" + repeat(".a?", half + 1)), at(3 + 1 + 3 * half + 2),
       kTooLong},
      {"calls and indexes + 1", value("f" + repeat("()[0]", half + 1)), at(3 + 1 + 5 * half + 2),
       kTooLong},
      {"logical ands + 1", value("a" + repeat(" && a", l + 1)), at(3 + 1 + 3 * l), kTooLong},
      {"else if", value("if a {}" + repeat(" else if a {}", else_ifs) + " else {}"), kCallSite,
       kTooLong},
      {"else if + 1", value("if a {}" + repeat(" else if a {}", else_ifs + 1)),
       at(3 + 4 + 5 * else_ifs), kTooLong},
      {"sums in a block + 1", value("{1" + repeat(" + 1", sums_in_block + 1) + "}"),
       at(4 + 1 + 2 * sums_in_block), kTooLong},
      // A chain around a group adds the group's costs; a link that takes the
      // item past the bound is where the error goes.
      {"sums around sums",
       value("(" + nested("(", "1" + repeat(" + 1", around / 4), ")", 1) +
             repeat(" + 1", around / 4) + ")" + repeat(" + 1", around - 2 * (around / 4))),
       kCallSite, kTooLong},
      {"sums around sums + 1",
       value("(1" + repeat(" + 1", half) + ")" + repeat(" + 1", after_group)),
       at(3 + 2 + 2 * half + 1 + 2 * (after_group - 1)), kTooLong},
      {"sums then a group + 1",
       value("1" + repeat(" + 1", half) + " + (1" + repeat(" + 1", half) + ")"),
       at(3 + 1 + 2 * half + 3 + 2 * (most(C::kLink, C::kParen) - half - 1)), kTooLong},
      // Separate items do not add up.
      {"sums in array elements",
       value("[1" + repeat(" + 1", sums_in_array) + ", 1" + repeat(" + 1", sums_in_array) + "]"),
       kCallSite, kTooLong},
      {"sums in statements",
       value("{1" + repeat(" + 1", sums_in_block) + "; 1" + repeat(" + 1", sums_in_block) + "}"),
       kCallSite, kTooLong},
      {"calls in items of a block", value("{" + repeat("fn f() {} ", l + 1) + "1}"), kCallSite,
       kTooLong},
      {"sums in match arms",
       value("match x { 0 => 1" + repeat(" + 1", sums_in_arms) + ", _ => 1" +
             repeat(" + 1", sums_in_arms) + " }"),
       kCallSite, kTooLong},
  };
  for (const BoundCase& test : cases) {
    SCOPED_TRACE(test.name);
    TokenBuffer tokens;
    Expansion expansion = expand_text(MacroKind::Map, test.body, tokens);
    ASSERT_EQ(expansion.failure(), nullptr) << expansion.failure()->text;
    Diagnostic got = diagnostic_of(expansion);
    if (test.error_at == kCallSite) {
      EXPECT_EQ(got.message, "") << "the body should expand";
      continue;
    }
    EXPECT_EQ(got.message, test.message);
    EXPECT_EQ(got.start, test.error_at);
  }
}

// An earlier error in source order is reported before the group bound, which
// is checked only once the whole body has been read.
TEST(Limits, AnEarlierErrorWinsOverDeepGroups) {
  TokenBuffer tokens;
  Expansion expansion =
      expand_text(MacroKind::Map, "x => " + nested("{", "", "}", kMaxParentheses), tokens);
  EXPECT_EQ(diagnostic_of(expansion).message, "unsupported key expression");
}

// A million levels or operators through the lexer and the whole pipeline
// (zil-expand's path): nothing recurses per level, and the error is the bound.
TEST(Limits, AMillionLevelsThroughTheLexer) {
  constexpr std::size_t kMillion = 1000000;
  const struct {
    MacroKind kind;
    std::string body;
    const char* message = kTooDeep;
  } cases[] = {
      {MacroKind::Map, "\"k\" => " + nested("(", "1", ")", kMillion)},
      {MacroKind::Map, "\"k\" => " + nested("[", "1", "]", kMillion)},
      {MacroKind::OrderedMap, "\"k\" => " + nested("{", "1", "}", kMillion)},
      {MacroKind::Map, "\"k\" => " + repeat("-", kMillion) + "1"},
      {MacroKind::OrderedMap, "\"k\" => " + repeat("|| ", kMillion) + "1"},
      {MacroKind::Set, nested("(", "1u8", ")", kMillion)},
      {MacroKind::OrderedSet, repeat("-", kMillion) + "1i8"},
      {MacroKind::Map, "\"k\" => 1" + repeat(" + 1", kMillion), kTooLong},
      {MacroKind::Map, "\"k\" => {x" + repeat(".f()?", kMillion) + "}", kTooLong},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.body.substr(0, 12));
    TokenBuffer tokens;
    Expansion expansion = expand_text(test.kind, test.body, tokens);
    ASSERT_EQ(expansion.failure(), nullptr);
    EXPECT_EQ(diagnostic_of(expansion).message, test.message);
  }
}

using Bytes = std::vector<std::uint8_t>;

using wire::put_record;

// What zil_macros_expand answered: its status and its buffer's bytes.
struct Answer {
  std::uint32_t status = kFailed;
  std::string text;
};

Answer call_bridge(MacroKind kind, const Bytes& input, StageHook* hook = nullptr) {
  ZilBuffer out{nullptr, 0};
  Answer answer;
  answer.status =
      expand_with_hook(static_cast<std::uint32_t>(kind), input.data(), input.size(), &out, hook);
  if (out.data != nullptr) answer.text.assign(reinterpret_cast<const char*>(out.data), out.size);
  zil_macros_free(&out);
  EXPECT_EQ(out.data, nullptr);
  return answer;
}

// `"k" => ((...(1)...))` as the Rust bridge would flatten it, `levels` deep;
// the groups are left open when `closed` is false.
Bytes deep_buffer(std::size_t levels, bool closed) {
  Bytes input;
  put_record(input, TokenKind::Literal, 0, "\"k\"");
  put_record(input, TokenKind::Punct, 1, "=");
  put_record(input, TokenKind::Punct, 0, ">");
  for (std::size_t i = 0; i < levels; ++i) put_record(input, TokenKind::Open, 0);
  put_record(input, TokenKind::Literal, 0, "1");
  if (closed) {
    for (std::size_t i = 0; i < levels; ++i) put_record(input, TokenKind::Close, 0);
  }
  return input;
}

// The same million levels arriving through the bridge's decoder.
TEST(Limits, AMillionLevelsThroughTheBridge) {
  Answer deep = call_bridge(MacroKind::Map, deep_buffer(1000000, true));
  EXPECT_EQ(deep.status, kExpanded);
  EXPECT_NE(deep.text.find(kTooDeep), std::string::npos);

  Answer unclosed = call_bridge(MacroKind::Map, deep_buffer(1000000, false));
  EXPECT_EQ(unclosed.status, kFailed);
  EXPECT_EQ(unclosed.text.rfind("zil: malformed token buffer: a group is not closed at byte ", 0),
            0u)
      << unclosed.text;
}

struct LiteralCase {
  const char* name;
  std::string body;
  std::uint32_t literal;  // token index of the literal the error is on
};

// An integer key of a thousand digits is read without overflow and refused
// for its width, the error on the literal itself.
TEST(Limits, AThousandDigitIntegerKey) {
  const std::string digits = repeat("9", 1000);
  const LiteralCase cases[] = {
      {"u8", digits + "u8", 0},
      {"u128", digits + "u128", 0},
      {"i128 under a minus sign", "-" + digits + "i128", 1},
      {"hexadecimal", "0x" + repeat("f", 1000) + "u64", 0},
      {"binary with separators", "0b" + repeat("1_", 1000) + "u128", 0},
      {"array element", "[1, " + digits + "]", 3},
      {"after other keys", "1u8, 2u8, " + digits + "u32", 4},
  };
  for (const LiteralCase& test : cases) {
    SCOPED_TRACE(test.name);
    TokenBuffer tokens;
    Diagnostic got = diagnostic_of(expand_text(MacroKind::Set, test.body, tokens));
    EXPECT_EQ(got.message, kTooLarge);
    EXPECT_EQ(got.start, test.literal);
  }
}

// A million entries expand: the duplicate check, the generator and the
// emitter take them all (time and memory are measured with zil-expand, not
// here).
TEST(Limits, AMillionEntries) {
  constexpr std::size_t kEntries = 1000000;
  std::string body;
  body.reserve(kEntries * 12);
  for (std::size_t i = 0; i < kEntries; ++i) body += std::to_string(i) + "u32,";
  TokenBuffer tokens;
  Expansion expansion = expand_text(MacroKind::Set, body, tokens);
  ASSERT_EQ(expansion.failure(), nullptr) << expansion.failure()->text;
  EXPECT_EQ(diagnostic_of(expansion).message, "");
  ASSERT_NE(expansion.structure(), nullptr);
  // Every key is copied into the expansion once.
  std::size_t copies = 0;
  for (const OutputToken& op : read_output(expansion.structure()->bytes()))
    copies += op.op == OutputOp::Copy;
  EXPECT_EQ(copies, kEntries);
}

// Records every stage it is told of, and throws `fault` at `stage` if given.
class FaultAt final : public StageHook {
 public:
  enum class Fault { OutOfMemory, StdException, Other };

  FaultAt() = default;
  FaultAt(Stage stage, Fault fault) : stage_(stage), fault_(fault) {}

  void at(Stage stage) override {
    reached.push_back(stage);
    if (stage != stage_) return;
    switch (fault_) {
      case Fault::OutOfMemory:
        throw std::bad_alloc();
      case Fault::StdException:
        throw std::runtime_error("injected at a stage");
      case Fault::Other:
        throw 42;
    }
  }

  std::vector<Stage> reached;

 private:
  std::optional<Stage> stage_;
  Fault fault_ = Fault::Other;
};

Bytes body_buffer(std::string_view text) {
  LexResult lexed = lex(text);
  EXPECT_TRUE(lexed.ok());
  if (!lexed.ok()) return {};
  return encode_input(lexed->tokens);
}

// No exception leaves the bridge, wherever it is raised: the invocation fails
// with a text and everything the stages built is released (the sanitizer run
// of this suite reports any leak).
TEST(Limits, ExceptionsBecomeFailedInvocations) {
  const Bytes input = body_buffer("\"a\" => vec![1, 2], \"b\" => { 3 }, \"c\" => 4");
  using Fault = FaultAt::Fault;
  const struct {
    Fault fault;
    const char* text;
  } faults[] = {
      {Fault::OutOfMemory, "zil: out of memory"},
      {Fault::StdException, "zil: internal error: injected at a stage"},
      {Fault::Other, "zil: internal error"},
  };
  for (Stage stage : {Stage::Decoded, Stage::Parsed, Stage::Generated, Stage::Emitted}) {
    for (const auto& fault : faults) {
      SCOPED_TRACE(static_cast<int>(stage));
      SCOPED_TRACE(fault.text);
      for (MacroKind kind : {MacroKind::Map, MacroKind::OrderedMap}) {
        FaultAt hook(stage, fault.fault);
        Answer answer = call_bridge(kind, input, &hook);
        EXPECT_EQ(answer.status, kFailed);
        EXPECT_EQ(answer.text, fault.text);
        ASSERT_FALSE(hook.reached.empty());
        EXPECT_EQ(hook.reached.back(), stage) << "nothing runs after the fault";
      }
    }
  }
}

// Without a fault the hook sees every stage in order, and the answer is the
// one zil_macros_expand gives.
TEST(Limits, TheHookSeesEveryStage) {
  const Bytes input = body_buffer("1u8, 2u8");
  FaultAt quiet;
  Answer hooked = call_bridge(MacroKind::Set, input, &quiet);
  EXPECT_EQ(hooked.status, kExpanded);
  const std::vector<Stage> all = {Stage::Decoded, Stage::Parsed, Stage::Generated, Stage::Emitted};
  EXPECT_EQ(quiet.reached, all);

  ZilBuffer out{nullptr, 0};
  ASSERT_EQ(zil_macros_expand(static_cast<std::uint32_t>(MacroKind::Set), input.data(),
                              input.size(), &out),
            kExpanded);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data), out.size), hooked.text);
  zil_macros_free(&out);
}

#ifdef ZIL_EXPAND

using tool_run::exit_code;
using tool_run::read_file;

// A file name of this run's own in the shared temporary folder, so that two
// runs of the suite at once (plain and sanitized, or two checkouts) do not
// write each other's files.
std::string unique_stem(const char* name) {
  static const std::string run =
      std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  return std::string("zil_limits_") + run + "_" + name;
}

struct ToolCase {
  const char* name;
  std::string input;
  int exit;
  // The first line zil-expand writes to standard error ("" for none).
  std::string first_error_line;
};

// zil-expand itself, on files no macro body should be: one clear message and
// exit status 1, however large or malformed the file.
TEST(Limits, ZilExpandOnHostileFiles) {
  const ToolCase cases[] = {
      {"invalid_utf8", "\"a\xff\" => 1", 1, "error: invalid UTF-8 at byte 2"},
      {"truncated_utf8", "\"a\" => \"\xe2\x82", 1, "error: invalid UTF-8 at byte 8"},
      {"surrogate", "\"\xed\xa0\x80\" => 1", 1, "error: invalid UTF-8 at byte 1"},
      {"nul_byte", std::string("\"a\" => 1", 8) + '\0', 1, "error: unknown start of token: \\u{0}"},
      {"million_levels", "\"k\" => " + nested("(", "1", ")", 1000000), 1,
       std::string("error: ") + kTooDeep},
      {"million_minus_signs", "\"k\" => " + repeat("-", 1000000) + "1", 1,
       std::string("error: ") + kTooDeep},
      {"million_operators", "\"k\" => 1" + repeat(" * 1", 1000000), 1,
       std::string("error: ") + kTooLong},
      {"thousand_digits", repeat("7", 1000) + "u64 => 1", 1, std::string("error: ") + kTooLarge},
      {"empty", "", 0, ""},
  };
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  for (const ToolCase& test : cases) {
    SCOPED_TRACE(test.name);
    const std::string stem = unique_stem(test.name);
    const std::filesystem::path input = dir / (stem + ".txt");
    const std::filesystem::path out = dir / (stem + ".out");
    const std::filesystem::path err = dir / (stem + ".err");
    std::ofstream(input, std::ios::binary) << test.input;
    const std::string command = std::string("\"") + ZIL_EXPAND + "\" map \"" + input.string() +
                                "\" >\"" + out.string() + "\" 2>\"" + err.string() + "\"";
    EXPECT_EQ(exit_code(std::system(command.c_str())), test.exit);
    const std::string errors = read_file(err);
    EXPECT_EQ(errors.substr(0, errors.find('\n')), test.first_error_line);
    if (test.exit != 0) {
      EXPECT_EQ(read_file(out), "");
    }
    std::filesystem::remove(input);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
  }
}

// zil-expand reads a body as rustc reads the file it stands in: the same body
// written with CRLF line breaks and a byte order mark expands to the structure
// of the LF version (a literal spanning a line break holds "\n", so the keys
// and the hash state are the same).
TEST(Limits, ZilExpandReadsCrlfAndByteOrderMarkAsRustc) {
  const std::string lf = "\"a\nb\" => 1,\n/** doc\n */ r\"c\nd\" => 2,\n\"e\\\n  f\" => 3,\n";
  std::string crlf = "\xEF\xBB\xBF";
  for (char ch : lf) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  std::string outputs[2];
  const std::string* inputs[2] = {&lf, &crlf};
  for (int i = 0; i < 2; ++i) {
    const std::string stem = unique_stem(i == 0 ? "source_text_lf" : "source_text_crlf");
    const std::filesystem::path input = dir / (stem + ".txt");
    const std::filesystem::path out = dir / (stem + ".out");
    std::ofstream(input, std::ios::binary) << *inputs[i];
    const std::string command = std::string("\"") + ZIL_EXPAND + "\" map \"" + input.string() +
                                "\" >\"" + out.string() + "\"";
    EXPECT_EQ(exit_code(std::system(command.c_str())), 0) << stem;
    outputs[i] = read_file(out);
    std::filesystem::remove(input);
    std::filesystem::remove(out);
  }
  // Copied tokens are printed as the file has them, so the line breaks differ;
  // the hash state and everything else are the same.
  std::string crlf_output;
  for (std::size_t i = 0; i < outputs[1].size(); ++i) {
    if (outputs[1][i] != '\r' || outputs[1].compare(i, 2, "\r\n") != 0)
      crlf_output += outputs[1][i];
  }
  EXPECT_NE(outputs[0].find("zil::Map { key: "), std::string::npos) << outputs[0];
  EXPECT_EQ(crlf_output, outputs[0]);
}

#endif  // ZIL_EXPAND

}  // namespace
}  // namespace zil
