#include "parser.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "parser_internal.h"

namespace zil {

Result<Expr> parse_expr(ParseContext& ctx, Cursor& c) {
  return internal::parse_expr_with(ctx, c, internal::kAnyExpr);
}

Error too_deep_error(std::uint32_t token) {
  return Error::at(
      token, "expression nests too deeply (more than " + std::to_string(kMaxNesting) + " levels)");
}

namespace {

Error too_long_error(std::uint32_t token) {
  return Error::at(token, "expression is too long (more than " + std::to_string(kMaxLength) +
                              " operators in a row)");
}

// The binary operators, longest first as the expression parser reads them.
// The assignments nest to the right (`a = (b = c)`), so each one is a level
// of nesting; the others make one more link of a chain.
struct ScanOp {
  Op op;
  bool assign;
};
constexpr ScanOp kScanOps[] = {
    {Op::ShlEq, true},   {Op::ShrEq, true},    {Op::DotDotEq, false}, {Op::DotDotDot, false},
    {Op::DotDot, false}, {Op::OrOr, false},    {Op::AndAnd, false},   {Op::EqEq, false},
    {Op::Ne, false},     {Op::Le, false},      {Op::Ge, false},       {Op::PlusEq, true},
    {Op::MinusEq, true}, {Op::StarEq, true},   {Op::SlashEq, true},   {Op::PercentEq, true},
    {Op::CaretEq, true}, {Op::AndEq, true},    {Op::OrEq, true},      {Op::Shl, false},
    {Op::Shr, false},    {Op::Plus, false},    {Op::Minus, false},    {Op::Star, false},
    {Op::Slash, false},  {Op::Percent, false}, {Op::Caret, false},    {Op::And, false},
    {Op::Or, false},     {Op::Lt, false},      {Op::Gt, false},       {Op::Eq, true},
};

// A walk over every token of the input, into groups rather than over them:
// the bounds count what rustc will read, which the parser steps over.
class FlatScan {
 public:
  explicit FlatScan(const TokenBuffer& buffer) : buffer_(&buffer) {}
  bool eof() const { return pos_ >= buffer_->size(); }
  std::uint32_t pos() const { return pos_; }
  const Token& token() const { return (*buffer_)[pos_]; }
  std::string_view text() const { return buffer_->text(pos_); }
  void skip(std::uint32_t n) { pos_ += n; }
  FlatScan advanced() const {
    FlatScan next = *this;
    next.skip(1);
    return next;
  }
  bool is_kind(TokenKind k) const { return !eof() && token().kind == k; }
  bool is_punct(char c) const { return is_kind(TokenKind::Punct) && token().punct == c; }
  bool is_ident(std::string_view s) const { return is_kind(TokenKind::Ident) && text() == s; }
  bool is_op(Op op) const { return op_length(*buffer_, pos_, buffer_->size(), op) != 0; }
  // A single `=`, not `==` or `=>`.
  bool is_assign() const { return is_punct('=') && !is_op(Op::EqEq) && !is_op(Op::FatArrow); }

 private:
  const TokenBuffer* buffer_;
  std::uint32_t pos_ = 0;
};

// The scan's state for one delimited group (or the whole input): where the
// current item stands. Items are what `,`, `;` and `=>` separate.
struct Level {
  std::uint32_t open = kCallSite;  // the group's Open token
  std::uint32_t base = 0;          // the level of the group's contents
  std::uint32_t loose = 0;         // closures, ranges, assignments: to the end of the item
  std::uint32_t tight = 0;         // prefix operators: up to the next binary operator
  std::uint32_t ops = 0;           // chain links of the item so far
  std::uint32_t inner = 0;         // the longest chain of a group inside the item
  std::uint32_t longest = 0;       // the longest chain of the group's items
  bool operand = false;            // the last token ended an operand
  bool member = false;             // after `.name` or `name!`: a group here is no call
  bool params = false;             // inside a closure's `|...|`
  std::uint32_t params_open = 0;   // ... whose first `|` is this token
  bool attribute = false;          // the group is an attribute's `[...]`
  bool binding = false;            // after `let`, before its `=`
  std::uint32_t level() const { return base + loose + tight; }
  std::uint32_t chain() const { return ops + inner; }
  void end_item() {
    longest = std::max(longest, chain());
    loose = tight = ops = inner = 0;
    operand = member = params = binding = false;
  }
};

// Words after which an operand starts (`return`, `in`, `match`, `mut` ...):
// the keywords, except those that are an operand themselves.
bool starts_operand_after(std::string_view word) {
  return internal::is_reserved(word) && word != "self" && word != "Self" && word != "super" &&
         word != "crate" && word != "true" && word != "false";
}

// The binary operator that starts at `c`; a lone mark of another kind is a
// one-token link.
// The number of tokens it takes, with whether it assigns.
std::pair<std::uint32_t, bool> scan_op(const FlatScan& c) {
  for (const ScanOp& op : kScanOps) {
    if (c.is_op(op.op)) return {static_cast<std::uint32_t>(spelling(op.op).size()), op.assign};
  }
  return {1, false};
}

// After a block-like expression (a block, `if`, `match`, a loop), a word or a
// literal starts the next statement, not a link of the same chain: `fn f()
// {} fn g() {}` is two items.
bool ends_statement(const FlatScan& after) {
  if (after.is_kind(TokenKind::Literal)) return true;
  return after.is_kind(TokenKind::Ident) && !after.is_ident("else") && !after.is_ident("as");
}

}  // namespace

// One pass over the tokens with a stack of Level, one per open group; the
// stack never grows past kMaxNesting + 1 entries, since a deeper group is an
// error.
Status check_bounds(const TokenBuffer& buffer) {
  std::vector<Level> stack(1);
  FlatScan c(buffer);
  bool attribute_next = false;
  while (!c.eof()) {
    Level& at = stack.back();
    const std::uint32_t token = c.pos();
    const Token& t = c.token();
    if (t.kind == TokenKind::Open) {
      const bool call = at.operand && !at.member && t.delimiter != Delimiter::Brace &&
                        t.delimiter != Delimiter::None && !at.params;
      if (call && ++at.ops + at.inner > kMaxLength) return too_long_error(token);
      Level inner;
      inner.open = token;
      inner.base = at.level() + 1;
      inner.attribute = attribute_next && t.delimiter == Delimiter::Bracket;
      attribute_next = false;
      if (inner.base > kMaxNesting) return too_deep_error(token);
      stack.push_back(inner);
      c.skip(1);
      continue;
    }
    if (t.kind == TokenKind::Close) {
      Level done = stack.back();
      done.end_item();
      stack.pop_back();
      Level& outer = stack.back();
      if (done.attribute) {
        // An attribute stands in front of what it applies to.
        outer.operand = outer.member = false;
      } else {
        outer.inner = std::max(outer.inner, done.longest);
        if (outer.chain() > kMaxLength) return too_long_error(done.open);
        outer.operand = true;
        outer.member = false;
      }
      c.skip(1);
      if (t.delimiter == Delimiter::Brace && !done.attribute && ends_statement(c)) {
        outer.end_item();
      }
      continue;
    }
    attribute_next = false;
    if (t.kind == TokenKind::Literal) {
      at.operand = true;
      at.member = false;
      c.skip(1);
      continue;
    }
    if (t.kind == TokenKind::Ident) {
      const std::string_view word = c.text();
      const bool binary = at.operand && !at.params;
      if (binary && (word == "as" || (word == "else" && c.advanced().is_ident("if")))) {
        if (++at.ops + at.inner > kMaxLength) return too_long_error(token);
        at.tight = 0;
        at.operand = false;
        c.skip(word == "as" ? 1 : 2);
        continue;
      }
      if (at.member) {
        // `.name`: an operand, and a group after it is the method's arguments.
        at.operand = true;
      } else {
        at.operand = !starts_operand_after(word);
        if (word == "let") at.binding = true;
      }
      c.skip(1);
      continue;
    }
    // Punctuation.
    const char p = t.punct;
    if (at.params && !c.is_op(Op::FatArrow) && p != ';') {
      // A closure's parameters end at the next `|` of this group; they and
      // the body are one level deeper, up to the end of the item. (A `|` that
      // starts a match arm's pattern ends at its `=>`.)
      if (p == '|') {
        at.params = false;
        at.operand = false;
        ++at.loose;
        if (at.level() > kMaxNesting) return too_deep_error(at.params_open);
      }
      c.skip(1);
      continue;
    }
    if (c.is_op(Op::FatArrow) || p == ',' || p == ';') {
      at.end_item();
      c.skip(c.is_op(Op::FatArrow) ? 2 : 1);
      continue;
    }
    if (p == '\'') {
      // A lifetime or label: `'` and its name change nothing.
      c.skip(c.advanced().is_kind(TokenKind::Ident) ? 2 : 1);
      continue;
    }
    if (p == '#') {
      c.skip(1);
      if (c.is_punct('!')) c.skip(1);
      attribute_next = true;
      continue;
    }
    if (c.is_op(Op::PathSep) || c.is_op(Op::RArrow)) {
      at.operand = at.member = false;
      c.skip(2);
      continue;
    }
    if (p == ':' || p == '$' || p == '@' || p == '~') {
      at.operand = at.member = false;
      c.skip(1);
      continue;
    }
    if (!at.operand) {
      // At the start of an operand.
      if (c.is_op(Op::OrOr)) {
        c.skip(1);
        ++at.loose;
        if (at.level() > kMaxNesting) return too_deep_error(c.pos());
        c.skip(1);
        continue;
      }
      if (p == '|') {
        at.params = true;
        at.params_open = token;
        c.skip(1);
        continue;
      }
      if (c.is_op(Op::DotDot)) {
        ++at.loose;
        if (at.level() > kMaxNesting) return too_deep_error(token);
        c.skip(c.is_op(Op::DotDotEq) || c.is_op(Op::DotDotDot) ? 3 : 2);
        continue;
      }
      if (p == '-' || p == '!' || p == '*' || p == '&') {
        ++at.tight;
        if (at.level() > kMaxNesting) return too_deep_error(token);
      }
      // `<` of a qualified path, a stray mark: nothing to count.
      c.skip(1);
      continue;
    }
    // After an operand.
    if (p == '?') {
      if (++at.ops + at.inner > kMaxLength) return too_long_error(token);
      at.member = false;
      c.skip(1);
      continue;
    }
    if (p == '.' && !c.is_op(Op::DotDot)) {
      if (++at.ops + at.inner > kMaxLength) return too_long_error(token);
      at.operand = false;
      at.member = true;
      c.skip(1);
      continue;
    }
    if (p == '!' && !c.is_op(Op::Ne)) {
      // A macro call: its group is its arguments.
      at.member = true;
      c.skip(1);
      continue;
    }
    if (at.binding && c.is_assign()) {
      // The `=` of `let pattern = value` binds; the value nests no deeper.
      at.binding = false;
      at.operand = at.member = false;
      c.skip(1);
      continue;
    }
    const auto [length, assign] = scan_op(c);
    at.tight = 0;
    at.operand = at.member = false;
    c.skip(length);
    if (assign) {
      if (++at.loose + at.base > kMaxNesting) return too_deep_error(token);
    } else if (++at.ops + at.inner > kMaxLength) {
      return too_long_error(token);
    }
  }
  return success();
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

// At the token that opened the level past the bound: each descent is taken
// just past it (the `(`, the prefix operator, the closure's `|`, the `as`).
Error too_deep(const Cursor& c) { return too_deep_error(c.pos() > 0 ? c.pos() - 1 : c.here()); }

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
