// The token model of the front end: the macro input as rustc hands it over,
// flattened into one vector. A delimited group is an Open token, its contents,
// and a Close token; `partner` links the two. Token i of the flattening is input
// token index i on both sides of the bridge; C++ never sees a span.
#ifndef ZIL_MACROS_TOKENS_H
#define ZIL_MACROS_TOKENS_H

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "wire.h"

namespace zil {

// TokenKind, Delimiter, Spacing and kCallSite are numbered by the bridge's
// byte format (wire.h).

// The opening and closing characters of a delimiter; 0 for the invisible one,
// which has none.
struct DelimiterChars {
  char open = 0;
  char close = 0;
};

constexpr DelimiterChars delimiter_chars(Delimiter d) {
  switch (d) {
    case Delimiter::Paren:
      return {'(', ')'};
    case Delimiter::Bracket:
      return {'[', ']'};
    case Delimiter::Brace:
      return {'{', '}'};
    case Delimiter::None:
      return {};
  }
  return {};
}

constexpr char open_char(Delimiter d) { return delimiter_chars(d).open; }
constexpr char close_char(Delimiter d) { return delimiter_chars(d).close; }

// The punctuation of Rust's token model: one table that the lexer, the
// renderer and the parser read.
//
// ZIL_PUNCT_MARKS(X) calls X(c) for every character a punctuation token can
// hold (those rustc's proc_macro::Punct accepts). The quote is one only as the
// joint first half of a lifetime or label (`'a`).
// clang-format off
#define ZIL_PUNCT_MARKS(X) \
  X('=') X('<') X('>') X('!') X('~') X('+') X('-') X('*') X('/') X('%') X('^') \
  X('&') X('|') X('@') X('.') X(',') X(';') X(':') X('#') X('$') X('?') X('\'')
// clang-format on

constexpr bool is_punct_mark(char c) {
  switch (c) {
#define ZIL_PUNCT_CASE(mark) case mark:
    ZIL_PUNCT_MARKS(ZIL_PUNCT_CASE)
#undef ZIL_PUNCT_CASE
    return true;
    default:
      return false;
  }
}

// ZIL_OPERATORS(X) calls X(Name, "spelling") for every operator and separator
// the parser reads. One of more than one character arrives as one punctuation
// token per character, each but the last joint to the next (`::` is a joint
// `:` and an alone or joint `:`). Longest spellings first within a first
// character, so that a search in this order finds `<<=` before `<<` and `<`.
// clang-format off
#define ZIL_OPERATORS(X) \
  X(ShlEq, "<<=")       \
  X(ShrEq, ">>=")       \
  X(DotDotEq, "..=")    \
  X(DotDotDot, "...")   \
  X(DotDot, "..")       \
  X(PathSep, "::")      \
  X(FatArrow, "=>")     \
  X(RArrow, "->")       \
  X(OrOr, "||")         \
  X(AndAnd, "&&")       \
  X(EqEq, "==")         \
  X(Ne, "!=")           \
  X(Le, "<=")           \
  X(Ge, ">=")           \
  X(PlusEq, "+=")       \
  X(MinusEq, "-=")      \
  X(StarEq, "*=")       \
  X(SlashEq, "/=")      \
  X(PercentEq, "%=")    \
  X(CaretEq, "^=")      \
  X(AndEq, "&=")        \
  X(OrEq, "|=")         \
  X(Shl, "<<")          \
  X(Shr, ">>")          \
  X(Plus, "+")          \
  X(Minus, "-")         \
  X(Star, "*")          \
  X(Slash, "/")         \
  X(Percent, "%")       \
  X(Caret, "^")         \
  X(And, "&")           \
  X(Or, "|")            \
  X(Lt, "<")            \
  X(Gt, ">")            \
  X(Eq, "=")
// clang-format on

enum class Op : std::uint8_t {
#define ZIL_OP_NAME(name, spelling) name,
  ZIL_OPERATORS(ZIL_OP_NAME)
#undef ZIL_OP_NAME
};

constexpr std::string_view spelling(Op op);

// Every operator is spelt with punctuation marks only.
constexpr bool spelt_with_marks(std::initializer_list<Op> ops) {
  for (Op op : ops) {
    for (char c : spelling(op)) {
      if (!is_punct_mark(c)) return false;
    }
  }
  return true;
}

constexpr std::string_view spelling(Op op) {
  switch (op) {
#define ZIL_OP_SPELLING(name, text) \
  case Op::name:                    \
    return text;
    ZIL_OPERATORS(ZIL_OP_SPELLING)
#undef ZIL_OP_SPELLING
  }
  return {};
}

#define ZIL_OP_LIST(name, spelling) Op::name,
static_assert(spelt_with_marks({ZIL_OPERATORS(ZIL_OP_LIST)}),
              "an operator spelling holds a character that is no punctuation mark");
#undef ZIL_OP_LIST

struct Token {
  TokenKind kind = TokenKind::Ident;
  Delimiter delimiter = Delimiter::None;  // Open and Close
  Spacing spacing = Spacing::Alone;       // Punct
  char punct = 0;                         // Punct: the ASCII character
  std::uint32_t partner = 0;              // Open: index of its Close; Close: index of its Open
  std::uint32_t text_begin = 0;           // Ident and Literal: text in TokenBuffer::text
  std::uint32_t text_size = 0;
};

class TokenBuffer {
 public:
  const std::vector<Token>& tokens() const { return tokens_; }
  std::uint32_t size() const { return static_cast<std::uint32_t>(tokens_.size()); }
  const Token& operator[](std::uint32_t i) const { return tokens_[i]; }
  std::string_view text(const Token& t) const {
    return std::string_view(text_).substr(t.text_begin, t.text_size);
  }
  std::string_view text(std::uint32_t i) const { return text(tokens_[i]); }

  // Builders; open/close must nest (close() matches the innermost open()).
  void ident(std::string_view text);
  void literal(std::string_view text);
  void punct(char c, Spacing spacing);
  void open(Delimiter d);
  void close();
  // True when every open() has been closed.
  bool balanced() const { return open_stack_.empty(); }

  // The index one past the token tree that starts at i (a group counts whole).
  std::uint32_t tree_end(std::uint32_t i) const {
    return tokens_[i].kind == TokenKind::Open ? tokens_[i].partner + 1 : i + 1;
  }

 private:
  void add_text(Token& t, std::string_view text);

  std::vector<Token> tokens_;
  std::string text_;
  std::vector<std::uint32_t> open_stack_;
};

}  // namespace zil

#endif  // ZIL_MACROS_TOKENS_H
