#include "lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zil {
namespace {

// One token in a short notation: `id:x` identifier, `lit:x` literal, `p:c`
// lone punctuation, `p:cJ` joint punctuation, and the delimiter itself for
// group open and close. The invisible group's delimiters U+27E6 and U+27E7
// are written as their UTF-8 bytes E2 9F A6 and E2 9F A7 throughout.
std::string describe(const LexedSource& s, std::uint32_t i) {
  const Token& t = s.tokens[i];
  switch (t.kind) {
    case TokenKind::Ident:
      return "id:" + std::string(s.tokens.text(i));
    case TokenKind::Literal:
      return "lit:" + std::string(s.tokens.text(i));
    case TokenKind::Punct:
      return std::string("p:") + t.punct + (t.spacing == Spacing::Joint ? "J" : "");
    case TokenKind::Open: {
      const char* open[] = {"(", "[", "{", "\xE2\x9F\xA6"};
      return open[static_cast<int>(t.delimiter)];
    }
    case TokenKind::Close: {
      const char* close[] = {")", "]", "}", "\xE2\x9F\xA7"};
      return close[static_cast<int>(t.delimiter)];
    }
  }
  return "?";
}

std::vector<std::string> describe_all(const LexedSource& s) {
  std::vector<std::string> out;
  for (std::uint32_t i = 0; i < s.tokens.size(); ++i) out.push_back(describe(s, i));
  return out;
}

LexedSource lex_ok(std::string_view text) {
  LexResult r = lex(text);
  EXPECT_TRUE(r.ok()) << "lex failed: " << r.error().message << " at " << r.error().offset;
  return r.ok() ? std::move(*r) : LexedSource{};
}

struct TokenCase {
  const char* source;
  std::vector<std::string> tokens;
};

// Every source lexes to the tokens rustc hands a macro for it.
TEST(Lexer, TokensAsTheCompilerGivesThem) {
  const std::vector<TokenCase> cases = {
      // Each punctuation character is a token; joint when punctuation follows.
      {"a => b", {"id:a", "p:=J", "p:>", "id:b"}},
      {"::std::x", {"p::J", "p::", "id:std", "p::J", "p::", "id:x"}},
      {"&& ..= ...", {"p:&J", "p:&", "p:.J", "p:.J", "p:=", "p:.J", "p:.J", "p:."}},
      {"$ @ ~ ? ; , # ! % ^ |",
       {"p:$", "p:@", "p:~", "p:?", "p:;", "p:,", "p:#", "p:!", "p:%", "p:^", "p:|"}},
      {"#[x] #![y]", {"p:#", "[", "id:x", "]", "p:#J", "p:!", "[", "id:y", "]"}},
      // A comment between two marks separates them.
      {"+/**/+ +// c\n+", {"p:+", "p:+", "p:+", "p:+"}},
      {"a+/b", {"id:a", "p:+J", "p:/", "id:b"}},
      // Lifetimes and labels: a joint quote and an identifier; the mark
      // before a lifetime stays alone.
      {"'a: loop { break 'a; }",
       {"p:'J", "id:a", "p::", "id:loop", "{", "id:break", "p:'J", "id:a", "p:;", "}"}},
      {"&'static T<'_>", {"p:&", "p:'J", "id:static", "id:T", "p:<", "p:'J", "id:_", "p:>"}},
      {"'r#fn", {"p:'J", "id:r#fn"}},
      // Character literals, told apart from lifetimes.
      {"'a' '\\n' '\\u{1F600}' '\\'' '\xC3\xA9'",
       {"lit:'a'", "lit:'\\n'", "lit:'\\u{1F600}'", "lit:'\\''", "lit:'\xC3\xA9'"}},
      {"-'a'", {"p:-", "lit:'a'"}},
      // Identifiers: keywords, raw identifiers, `_`, Unicode.
      {"r#type fn _ _x x_1", {"id:r#type", "id:fn", "id:_", "id:_x", "id:x_1"}},
      // Cyrillic and CJK identifiers.
      {"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 \xE6\x9D\xB1\xE4\xBA\xAC",
       {"id:\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", "id:\xE6\x9D\xB1\xE4\xBA\xAC"}},
      {"r#let#foo", {"id:r#let", "p:#", "id:foo"}},
      // Numbers: dots and exponents as rustc splits them.
      {"x.0.1", {"id:x", "p:.", "lit:0.1"}},
      {"1..2", {"lit:1", "p:.J", "p:.", "lit:2"}},
      {"1.foo()", {"lit:1", "p:.", "id:foo", "(", ")"}},
      {"1. 1.e3 1._x", {"lit:1.", "lit:1", "p:.", "id:e3", "lit:1", "p:.", "id:_x"}},
      {"1.0.1", {"lit:1.0", "p:.", "lit:1"}},
      {"0x_ff_u8 1_000i64 1.5 1e3 2.5E-3f64 1f32 0x1f32",
       {"lit:0x_ff_u8", "lit:1_000i64", "lit:1.5", "lit:1e3", "lit:2.5E-3f64", "lit:1f32",
        "lit:0x1f32"}},
      {"0o17 0b1010_1010 1.5e-3_f64 1e_3",
       {"lit:0o17", "lit:0b1010_1010", "lit:1.5e-3_f64", "lit:1e_3"}},
      // Strings of every form, suffixes kept.
      {R"("a" "\"q\"" "a"suf)", {R"(lit:"a")", R"(lit:"\"q\"")", R"(lit:"a"suf)"}},
      {R"x(r##"a "# b"## r#"x"y"# r"p")x",
       {R"x(lit:r##"a "# b"##)x", R"x(lit:r#"x"y"#)x", R"x(lit:r"p")x"}},
      // One `#` fewer than opened does not close the string.
      {R"x(r###"a"##"### x)x", {R"x(lit:r###"a"##"###)x", "id:x"}},
      {R"(b'a' b'\xff' b"by" br"raw" br#"r"#)",
       {"lit:b'a'", R"(lit:b'\xff')", R"(lit:b"by")", R"(lit:br"raw")", R"(lit:br#"r"#)"}},
      {R"(c"cs" cr"raw" cr#"x"#)", {R"(lit:c"cs")", R"(lit:cr"raw")", R"(lit:cr#"x"#)"}},
      {"\"multi\nline\" \"cont\\\n   inued\"", {"lit:\"multi\nline\"", "lit:\"cont\\\n   inued\""}},
      // Groups, visible and invisible.
      {"f(a, [b]) {}", {"id:f", "(", "id:a", "p:,", "[", "id:b", "]", ")", "{", "}"}},
      {"-\xE2\x9F\xA6 1i8 \xE2\x9F\xA7", {"p:-", "\xE2\x9F\xA6", "lit:1i8", "\xE2\x9F\xA7"}},
      // All of Rust's whitespace separates tokens.
      {"a\tb\nc\x0B"
       "d\x0C"
       "e\rf\u0085g\u200Eh\u200Fi\u2028j\u2029k",
       {"id:a", "id:b", "id:c", "id:d", "id:e", "id:f", "id:g", "id:h", "id:i", "id:j", "id:k"}},
      // Comments nest; four slashes or three stars make a plain comment.
      {"/* a /* b */ c */ d", {"id:d"}},
      {"//// plain\n/*** plain */ /**/ y", {"id:y"}},
      // Doc comments become doc attributes.
      {"/// doc\nx", {"p:#", "[", "id:doc", "p:=", "lit:\" doc\"", "]", "id:x"}},
      {"//! inner", {"p:#", "p:!", "[", "id:doc", "p:=", "lit:\" inner\"", "]"}},
      {"/** blk */", {"p:#", "[", "id:doc", "p:=", "lit:\" blk \"", "]"}},
      {"/*! i /* n */ */", {"p:#", "p:!", "[", "id:doc", "p:=", "lit:\" i /* n */ \"", "]"}},
      {"///", {"p:#", "[", "id:doc", "p:=", "lit:\"\"", "]"}},
      {"/// a \"q\" 'x' \\ \t.\x01\r\n",
       {"p:#", "[", "id:doc", "p:=", R"(lit:" a \"q\" \'x\' \\ \t.\u{1}")", "]"}},
      {"/** l1\n * l2 */", {"p:#", "[", "id:doc", "p:=", R"(lit:" l1\n * l2 ")", "]"}},
      {"", {}},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(describe_all(lex_ok(c.source)), c.tokens);
  }
}

struct SourceTextCase {
  std::string source;
  std::vector<std::string> tokens;
  // The bytes of the first token: offsets stay those of the file as given.
  std::pair<std::uint32_t, std::uint32_t> first_range;
};

// Source text is read as rustc reads a file: a CRLF pair inside a literal or
// doc comment is the LF alone, and a byte order mark at the start is dropped.
TEST(Lexer, ReadsSourceTextAsTheCompilerDoes) {
  const std::vector<SourceTextCase> cases = {
      {"\"a\r\nb\"", {"lit:\"a\nb\""}, {0, 6}},
      {"r#\"a\r\nb\"#", {"lit:r#\"a\nb\"#"}, {0, 9}},
      {"b\"a\r\nb\" br\"c\r\n\"", {"lit:b\"a\nb\"", "lit:br\"c\n\""}, {0, 7}},
      {"c\"\r\n\"", {"lit:c\"\n\""}, {0, 5}},
      // A line continuation after a CRLF skips the break and the indentation.
      {"\"a\\\r\n   b\"", {"lit:\"a\\\n   b\""}, {0, 10}},
      {"/** l1\r\n l2 */", {"p:#", "[", "id:doc", "p:=", R"(lit:" l1\n l2 ")", "]"}, {0, 14}},
      {"x // plain \r comment\r\ny", {"id:x", "id:y"}, {0, 1}},
      {"\xEF\xBB\xBF\"k\" => 1", {"lit:\"k\"", "p:=J", "p:>", "lit:1"}, {3, 6}},
      {"\xEF\xBB\xBF", {}, {0, 0}},
  };
  for (const SourceTextCase& c : cases) {
    SCOPED_TRACE(c.source);
    LexedSource s = lex_ok(c.source);
    EXPECT_EQ(describe_all(s), c.tokens);
    EXPECT_EQ(s.text_size, c.source.size());
    if (s.ranges.empty()) continue;
    EXPECT_EQ(std::make_pair(s.ranges[0].begin, s.ranges[0].end), c.first_range);
  }
}

struct RangeCase {
  const char* source;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
};

// Each token records its own bytes; a lifetime's two tokens and a doc
// comment's tokens all cover the whole lifetime or comment.
TEST(Lexer, TokenRanges) {
  const std::vector<RangeCase> cases = {
      {"a => (bc)", {{0, 1}, {2, 3}, {3, 4}, {5, 6}, {6, 8}, {8, 9}}},
      {"&'ab x", {{0, 1}, {1, 4}, {1, 4}, {5, 6}}},
      {"x /// d\ny", {{0, 1}, {2, 7}, {2, 7}, {2, 7}, {2, 7}, {2, 7}, {2, 7}, {8, 9}}},
      {"\"\xC3\xA9\" 1u8", {{0, 4}, {5, 8}}},
      // An invisible delimiter has no bytes: the group spans its contents.
      {"\xE2\x9F\xA6 1 \xE2\x9F\xA7", {{3, 3}, {4, 5}, {6, 6}}},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.source);
    LexedSource s = lex_ok(c.source);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> got;
    for (const SourceRange& r : s.ranges) got.emplace_back(r.begin, r.end);
    EXPECT_EQ(got, c.ranges);
  }
}

struct SpanCase {
  std::uint32_t start;
  std::uint32_t end;
  std::uint32_t begin_byte;
  std::uint32_t end_byte;
};

TEST(Lexer, SpanCoversGroupsAndCallSite) {
  // Tokens: 0 f, 1 (, 2 a, 3 ,, 4 [, 5 b, 6 ], 7 ), 8 x, 9 ⟦, 10 y, 11 ⟧
  const std::string text = "f(a, [b]) x \xE2\x9F\xA6y\xE2\x9F\xA7 ";
  LexedSource s = lex_ok(text);
  ASSERT_EQ(s.tokens.size(), 12u);
  const auto size = static_cast<std::uint32_t>(text.size());
  const std::vector<SpanCase> cases = {
      {0, 0, 0, 1},    // one identifier
      {1, 1, 1, 9},    // an Open token covers its whole group
      {0, 1, 0, 9},    // ... also as the end of a run
      {4, 6, 5, 8},    // from an Open to its Close
      {7, 7, 8, 9},    // a Close token is its delimiter
      {2, 3, 2, 4},    // a run of tokens
      {9, 9, 15, 16},  // an invisible group spans its contents
      {8, 2, 10, 11},  // a backwards run keeps its first token
      {kCallSite, kCallSite, 0, size},
      {kCallSite, 3, 0, size},
      {99, 99, 0, size},  // no such token: the call site
  };
  for (const SpanCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
    SourceRange r = s.span(c.start, c.end);
    EXPECT_EQ(r.begin, c.begin_byte);
    EXPECT_EQ(r.end, c.end_byte);
  }
}

TEST(Lexer, GroupsArePaired) {
  LexedSource s = lex_ok(
      "(a [b {c} \xE2\x9F\xA6"
      "d\xE2\x9F\xA7])");
  // ( a [ b { c } ⟦ d ⟧ ] )
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs = {
      {0, 11}, {2, 10}, {4, 6}, {7, 9}};
  for (auto [open, close] : pairs) {
    EXPECT_EQ(s.tokens[open].partner, close);
    EXPECT_EQ(s.tokens[close].partner, open);
    EXPECT_EQ(s.tokens[open].delimiter, s.tokens[close].delimiter);
  }
  EXPECT_EQ(s.tokens[7].delimiter, Delimiter::None);
}

struct ErrorCase {
  std::string source;
  const char* message;  // a part of the message
  std::uint32_t offset;
};

TEST(Lexer, RejectsWhatTheCompilerRejects) {
  const std::vector<ErrorCase> cases = {
      {"(]", "mismatched closing delimiter `]`", 1},
      {"a (b", "unclosed delimiter `(`", 2},
      {"a )", "unexpected closing delimiter `)`", 2},
      {"\xE2\x9F\xA6 x )", "mismatched closing delimiter `)`", 6},
      {"x \xE2\x9F\xA7", "unexpected closing delimiter", 2},
      {"x \"abc", "unterminated double quote string", 2},
      {"r#\"abc\" ", "unterminated raw string", 0},
      {"'\\", "unterminated character literal", 0},
      {"b'a", "unterminated byte constant", 0},
      {"/* a /* b */", "unterminated block comment", 0},
      {std::string("ab\xFF"
                   "c"),
       "invalid UTF-8 at byte 2", 2},
      {std::string("x \xC0\x80"), "invalid UTF-8", 2},        // overlong
      {std::string("\xED\xA0\x80"), "invalid UTF-8", 0},      // surrogate
      {std::string("ok \xE2\x9F"), "invalid UTF-8", 3},       // truncated
      {std::string("\xF4\x90\x80\x80"), "invalid UTF-8", 0},  // past U+10FFFF
      {"a#b", "prefix `a` is unknown", 0},
      {"match\"x\"", "prefix `match` is unknown", 0},
      {"x'a", "prefix `x` is unknown", 0},
      {"'a#", "prefix `'a` is unknown", 0},
      {"'1", "lifetimes cannot start with a number", 0},
      {"r#_", "`_` cannot be a raw identifier", 0},
      {"'r#self", "`self` cannot be a raw lifetime", 0},
      {"r#1", "only `#` is allowed in raw string delimitation", 2},
      {"x \\", "unknown start of token: \\", 2},
      {"\xF0\x9F\x98\x80", "unknown start of token", 0},
      {std::string("a\0b", 3), "unknown start of token: \\u{0}", 1},
      {"/// a\rb", "bare CR not allowed in doc comment", 5},
      {"'ab'", "invalid literal `'ab'`", 0},
      {"x \"\\q\"", "invalid literal", 2},
      {"0b102", "invalid literal `0b102`", 0},
      {"1else", "invalid literal `1else`", 0},
      {"0x1.0", "invalid literal", 0},
      {"b\"\xC3\xA9\"", "invalid literal", 0},
      {"\"a\rb\"", "invalid literal", 0},
      // A CR that is not part of a CRLF pair stays, and rustc refuses it in
      // literals and doc comments; a byte order mark after the start is no token.
      {"r\"a\r\"", "invalid literal", 0},
      {"b\"\r\r\n\"", "invalid literal", 0},
      {"/** a\rb */", "bare CR not allowed in doc comment", 5},
      {"/** a\r\n\rb */", "bare CR not allowed in doc comment", 7},
      {"x \xEF\xBB\xBF", "unknown start of token", 2},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.source);
    LexResult r = lex(c.source);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().message.find(c.message), std::string::npos) << r.error().message;
    EXPECT_EQ(r.error().offset, c.offset);
  }
}

// Hostile nesting is no problem: the lexer keeps its groups on the heap.
TEST(Lexer, DeepNesting) {
  const std::size_t depth = 100000;
  std::string text(depth, '(');
  text.append(depth, ')');
  LexedSource s = lex_ok(text);
  ASSERT_EQ(s.tokens.size(), 2 * depth);
  EXPECT_EQ(s.tokens[0].partner, 2 * depth - 1);
}

}  // namespace
}  // namespace zil
