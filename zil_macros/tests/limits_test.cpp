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

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "bridge.h"
#include "expand.h"
#include "lexer.h"
#include "output.h"
#include "parser.h"
#include "tokens.h"

namespace zil {
namespace {

constexpr const char* kTooDeep = "expression nests too deeply (more than 320 levels)";
constexpr const char* kTooLong = "expression is too long (more than 4096 operators in a row)";
constexpr std::size_t kLevels = kMaxNesting;
constexpr std::size_t kLength = kMaxLength;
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

// Every shape at its bound expands, and one more level or operator is refused
// at the token that crosses the bound: the `(` or prefix operator that opens
// level 321, the closure's last `|`, the 4 097th operator. The count is the
// same whether our parser reads the tokens or steps over them (blocks, macro
// arguments, attributes), as rustc reads all of them once they are in the
// expansion.
TEST(Limits, BoundsAreExactForEveryShape) {
  const std::size_t n = kLevels;
  const std::size_t l = kLength;
  const std::string chain = "1" + repeat(" + 1", l);
  const BoundCase cases[] = {
      // Nesting: delimiters.
      {"parentheses", value(nested("(", "1", ")", n)), kCallSite},
      {"parentheses + 1", value(nested("(", "1", ")", n + 1)), at(3 + n)},
      {"brackets", value(nested("[", "1", "]", n)), kCallSite},
      {"brackets + 1", value(nested("[", "1", "]", n + 1)), at(3 + n)},
      {"braces", value(nested("{", "1", "}", n)), kCallSite},
      {"braces + 1", value(nested("{", "1", "}", n + 1)), at(3 + n)},
      {"blocks", value(nested("{ let a = 0; ", "a", " }", n)), kCallSite},
      {"blocks + 1", value(nested("{ let a = 0; ", "a", " }", n + 1)), at(3 + 6 * n)},
      {"if else", value(nested("if c { ", "1", " } else { 0 }", n)), kCallSite},
      {"if else + 1", value(nested("if c { ", "1", " } else { 0 }", n + 1)), at(3 + 3 * n + 2)},
      {"labeled loops", value(nested("'a: loop { break 'a ", "1", " }", n)), kCallSite},
      {"labeled loops + 1", value(nested("'a: loop { break 'a ", "1", " }", n + 1)),
       at(3 + 8 * n + 4)},
      {"groups in a macro's arguments + 1", value("m!" + nested("(", "1", ")", n + 1)), at(5 + n)},
      {"groups in an attribute + 1", "#[a" + nested("(", "", ")", n) + "] \"k\" => 1", at(2 + n)},
      {"braces in a later entry + 1", "\"a\" => 1, " + value(nested("{", "", "}", n + 1)),
       at(8 + n)},
      // A key nests the same way; within the bound it has no key value.
      {"key in parentheses", nested("(", "1u8", ")", n) + " => 1", at(0),
       "unsupported key expression"},
      {"key in parentheses + 1", nested("(", "1u8", ")", n + 1) + " => 1", at(n)},
      {"key under minus signs + 1", repeat("-", n + 1) + "1i8 => 1", at(n)},
      // Nesting: prefix operators, closures, assignments.
      {"minus signs", value(repeat("- ", n) + "1"), kCallSite},
      {"minus signs + 1", value(repeat("- ", n + 1) + "1"), at(3 + n)},
      {"not + 1", value(repeat("!", n + 1) + "x"), at(3 + n)},
      {"derefs + 1", value(repeat("*", n + 1) + "x"), at(3 + n)},
      {"borrows + 1", value(repeat("&", n + 1) + "x"), at(3 + n)},
      {"minus signs in a block", value("{" + repeat("-", n - 1) + "1}"), kCallSite},
      {"minus signs in a block + 1", value("{" + repeat("-", n) + "1}"), at(3 + n)},
      {"closures", value(repeat("|| ", n) + "1"), kCallSite},
      {"closures + 1", value(repeat("|| ", n + 1) + "1"), at(3 + 2 * n + 1)},
      {"closures with a parameter + 1", value(repeat("|x| ", n + 1) + "x"), at(3 + 3 * n)},
      {"closures in a block + 1", value("{" + repeat("|x| ", n) + "x}"), at(4 + 3 * (n - 1))},
      {"assignments", value("a" + repeat(" = a", n)), kCallSite},
      {"assignments + 1", value("a" + repeat(" = a", n + 1)), at(3 + 1 + 2 * n)},
      {"comparisons and bindings nest no deeper",
       value(nested("{ let a = b == c; a <= d; ", "1", " }", n)), kCallSite},
      {"match arms starting with `|`", value(nested("match x { | A => ", "1", ", _ => 2 }", n)),
       kCallSite},
      {"minus signs in parentheses + 1", value(nested("(-", "1", ")", n / 2 + 1)), at(3 + n)},
      // Length: operators in a row.
      {"sums", value(chain), kCallSite, kTooLong},
      {"sums + 1", value(chain + " + 1"), at(3 + 1 + 2 * l), kTooLong},
      {"casts + 1", value("1" + repeat(" as u8", l + 1)), at(3 + 1 + 2 * l), kTooLong},
      {"method calls", value("x" + repeat(".f()", l)), kCallSite, kTooLong},
      {"method calls + 1", value("x" + repeat(".f()", l + 1)), at(3 + 1 + 4 * l), kTooLong},
      {"fields and tries + 1", value("x" + repeat(".a?", (l + 2) / 2)), at(3 + 1 + 3 * (l / 2)),
       kTooLong},
      {"calls and indexes + 1", value("f" + repeat("()[0]", (l + 2) / 2)), at(3 + 1 + 5 * (l / 2)),
       kTooLong},
      {"logical ands + 1", value("a" + repeat(" && a", l + 1)), at(3 + 1 + 3 * l), kTooLong},
      {"else if", value("if a {}" + repeat(" else if a {}", l) + " else {}"), kCallSite, kTooLong},
      {"else if + 1", value("if a {}" + repeat(" else if a {}", l + 1)), at(3 + 4 + 5 * l),
       kTooLong},
      {"sums in a block + 1", value("{" + chain + " + 1}"), at(4 + 1 + 2 * l), kTooLong},
      // A chain around a group adds the chain inside it; a group that takes
      // the item past the bound is where the error goes.
      {"sums around sums",
       value("(" + nested("(", "1" + repeat(" + 1", l / 4), ")", 1) + repeat(" + 1", l / 4) + ")" +
             repeat(" + 1", l / 2)),
       kCallSite, kTooLong},
      {"sums around sums + 1",
       value("(1" + repeat(" + 1", l / 2) + ")" + repeat(" + 1", l / 2 + 1)),
       at(3 + 2 + l + 1 + 2 * (l / 2)), kTooLong},
      {"sums then a group + 1",
       value("1" + repeat(" + 1", l / 2) + " + (1" + repeat(" + 1", l / 2) + ")"),
       at(3 + 1 + l + 1), kTooLong},
      // Separate items do not add up.
      {"sums in array elements", value("[" + chain + ", " + chain + "]"), kCallSite, kTooLong},
      {"sums in statements", value("{" + chain + "; " + chain + "}"), kCallSite, kTooLong},
      {"calls in items of a block", value("{" + repeat("fn f() {} ", l + 1) + "1}"), kCallSite,
       kTooLong},
      {"sums in match arms", value("match x { 0 => " + chain + ", _ => " + chain + " }"), kCallSite,
       kTooLong},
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
      expand_text(MacroKind::Map, "x => " + nested("{", "", "}", kLevels + 10), tokens);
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

// The exit code of a finished std::system command.
int exit_code(int status) {
#ifdef _WIN32
  return status;
#else
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
