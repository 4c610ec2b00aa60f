#include "parser.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "parser_internal.h"

namespace zil {

Result<Expr> parse_expr(ParseContext& ctx, Cursor& c) {
  return internal::parse_expr_with(ctx, c, internal::kAnyExpr);
}

Error too_deep_error(std::uint32_t token) {
  return Error::at(
      token, "expression nests too deeply (more than " + std::to_string(kMaxNesting) + " levels)");
}

std::uint32_t first_too_deep_group(const TokenBuffer& buffer) {
  std::uint32_t depth = 0;
  for (std::uint32_t i = 0; i < buffer.size(); ++i) {
    const TokenKind kind = buffer[i].kind;
    if (kind == TokenKind::Close) {
      --depth;
    } else if (kind == TokenKind::Open && ++depth > kMaxNesting) {
      return i;
    }
  }
  return kCallSite;
}

namespace internal {
namespace {

// Sorted by byte value for the binary search below. Edition 2018 keywords:
// the input of a macro does not say its edition, and 2015 code rarely uses
// `async`, `await`, `dyn` or `try` as names.
constexpr std::string_view kReserved[] = {
    "Self",     "abstract", "as",      "async",    "await", "become", "box",    "break",  "const",
    "continue", "crate",    "do",      "dyn",      "else",  "enum",   "extern", "false",  "final",
    "fn",       "for",      "if",      "impl",     "in",    "let",    "loop",   "macro",  "match",
    "mod",      "move",     "mut",     "override", "priv",  "pub",    "ref",    "return", "self",
    "static",   "struct",   "super",   "trait",    "true",  "try",    "type",   "typeof", "unsafe",
    "unsized",  "use",      "virtual", "where",    "while", "yield",
};

constexpr bool sorted(const std::string_view* words, std::size_t count) {
  for (std::size_t i = 1; i < count; ++i) {
    if (!(words[i - 1] < words[i])) return false;
  }
  return true;
}
static_assert(sorted(kReserved, std::size(kReserved)),
              "kReserved must stay sorted for binary search");

// Keywords that start an expression of their own, where any expression may
// follow (after `return`, or as the end of a range), as in rustc: `become` and
// `use` start one only where an expression is required.
constexpr std::string_view kExprKeywords[] = {
    "async",  "break", "const", "continue", "crate",  "do",     "false", "for",
    "if",     "let",   "loop",  "match",    "move",   "return", "self",  "Self",
    "static", "super", "true",  "try",      "unsafe", "while",  "yield",
};

bool is_expr_keyword(std::string_view word) {
  return std::find(std::begin(kExprKeywords), std::end(kExprKeywords), word) !=
         std::end(kExprKeywords);
}

bool is_path_keyword(std::string_view word) {
  return word == "self" || word == "Self" || word == "super" || word == "crate";
}

bool can_begin_expr_punct(const Cursor& c) {
  switch (c.token().punct) {
    case '-':
    case '!':
    case '*':
    case '&':
    case '|':
    case '<':
    case '#':
    case '\'':
      return true;
    case ':':
      return c.is_op(Op::PathSep);
    case '.':
      return c.is_op(Op::DotDot);
    default:
      return false;
  }
}

}  // namespace

Error expected(const Cursor& c, std::string_view what) {
  std::string message = c.eof() ? "unexpected end of input, expected " : "expected ";
  message.append(what);
  return Error::at(c.here(), std::move(message));
}

Error too_deep(const Cursor& c) { return too_deep_error(c.here()); }

bool is_too_deep(const Error& error) { return error.message == too_deep_error(0).message; }

bool is_reserved(std::string_view word) {
  return std::binary_search(std::begin(kReserved), std::end(kReserved), word);
}

bool is_path_ident(const Cursor& c) {
  if (!c.is_kind(TokenKind::Ident)) return false;
  std::string_view word = c.text();
  return is_path_keyword(word) || (word != "_" && !is_reserved(word));
}

bool is_plain_ident(const Cursor& c) {
  if (!c.is_kind(TokenKind::Ident)) return false;
  std::string_view word = c.text();
  return word != "_" && !is_reserved(word);
}

std::optional<Match> lifetime(const Cursor& c) {
  std::optional<Match> quote = c.punct('\'');
  if (!quote || !quote->rest.is_kind(TokenKind::Ident)) return std::nullopt;
  return Match{quote->first, quote->rest.pos(), quote->rest.next()};
}

std::optional<Match> colon(const Cursor& c) {
  if (c.is_op(Op::PathSep)) return std::nullopt;
  return c.punct(':');
}

std::optional<Match> assign(const Cursor& c) {
  if (c.is_op(Op::EqEq) || c.is_op(Op::FatArrow)) return std::nullopt;
  return c.punct('=');
}

bool can_begin_expr(const Cursor& c) {
  if (c.eof()) return false;
  switch (c.token().kind) {
    case TokenKind::Literal:
    case TokenKind::Open:
      return true;
    case TokenKind::Close:
      return false;
    case TokenKind::Ident:
      return !is_reserved(c.text()) || is_expr_keyword(c.text());
    case TokenKind::Punct:
      return can_begin_expr_punct(c);
  }
  return false;
}

Status skip_outer_attributes(Cursor& c) {
  while (std::optional<Match> hash = c.punct('#')) {
    const Cursor group = hash->rest;
    if (!group.is_open(Delimiter::Bracket)) return expected(group, "`[`");
    c = group.next();
  }
  return success();
}

Status skip_block(Cursor& c) {
  if (!c.is_open(Delimiter::Brace)) return expected(c, "`{`");
  c = c.next();
  return success();
}

}  // namespace internal
}  // namespace zil
