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

Status list_end_expected(const Cursor& c, char close) {
  std::string message = c.eof() ? "unexpected end of input, expected `" : "expected `";
  message += close;
  message += '`';
  return Error::at(c.here(), std::move(message));
}

Status comma_expected(const Cursor& c) { return Error::at(c.here(), "expected `,`"); }

Error too_deep_error(std::uint32_t token) {
  return Error::at(token, "expression nests too deeply for zil's parser");
}

namespace {

Error too_deep_for_rustc(std::uint32_t token) {
  return Error::at(token, "expression nests too deeply for rustc (more than " +
                              std::to_string(kMaxParentheses) +
                              " levels of parentheses, or fewer of costlier kinds)");
}

Error too_long_for_rustc(std::uint32_t token) {
  return Error::at(token, "expression is too long for rustc (more than " +
                              std::to_string(kMaxLength) +
                              " operators in a row, or fewer inside nesting)");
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
// the bound counts what rustc will read, which the parser steps over.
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

// The scan's state for one delimited group (or the whole input): the costs
// where the current item stands. Items are what `,`, `;` and `=>` separate.
struct Level {
  std::uint32_t open = kCallSite;  // the group's Open token
  std::uint32_t entry = 0;         // the cost where the group opened, not counting the group
  std::uint32_t base = 0;          // the cost of the group's contents
  std::uint32_t loose = 0;         // closures, jumps, ranges, assignments: to the end of the item
  std::uint32_t tight = 0;         // prefix operators: up to the next binary operator
  std::uint32_t ops = 0;           // chain links of the item so far
  std::uint32_t inner = 0;         // the costliest group inside the item, past where it opened
  std::uint32_t peak = 0;          // the highest cost inside the group
  std::uint32_t keyword = 0;       // the cost of a brace group that a keyword or label announced
  // The item's chain where that keyword stood: the chain of a condition (`if
  // a < b {`, `match x.y {`) ends at the brace, which nests no deeper in it.
  // (The levels that last longer, prefix operators, closures, stay.)
  std::uint32_t keyword_ops = 0;
  std::uint32_t keyword_inner = 0;
  bool operand = false;           // the last token ended an operand
  bool member = false;            // after `.name` or `name!`: a group here is no call
  bool params = false;            // inside a closure's `|...|`
  std::uint32_t params_open = 0;  // ... whose first `|` is this token
  bool attribute = false;         // the group is an attribute's `[...]`
  bool binding = false;           // after `let`, before its `=`
  // The cost before any group of the item: where the next one opens.
  std::uint32_t here() const { return base + loose + tight + ops; }
  std::uint32_t cost() const { return here() + inner; }
  // Adds `amount` to one of the costs; false past the budget.
  bool charge(std::uint32_t& field, std::uint32_t amount) {
    field += amount;
    peak = std::max(peak, cost());
    return cost() <= kNestingBudget;
  }
  // A keyword or label that announces a brace group of cost `cost`.
  void announce(std::uint32_t cost) {
    if (keyword == 0) {
      keyword_ops = ops;
      keyword_inner = inner;
    }
    keyword = std::max(keyword, cost);
  }
  // At the brace group a keyword announced: back to the chain of the keyword.
  void end_condition() {
    ops = keyword_ops;
    inner = keyword_inner;
  }
  void end_item() {
    loose = tight = ops = inner = keyword = 0;
    operand = member = params = binding = false;
  }
};

// Words after which an operand starts (`return`, `in`, `match`, `mut` ...):
// the keywords, except those that are an operand themselves.
bool starts_operand_after(std::string_view word) {
  return internal::is_reserved(word) && word != "self" && word != "Self" && word != "super" &&
         word != "crate" && word != "true" && word != "false";
}

// Words whose value nests inside them up to the end of the item.
bool is_jump(std::string_view word) {
  return word == "return" || word == "break" || word == "yield" || word == "become";
}

// The cost of the brace group that `word` announces (`loop {`, `if c {`), or 0.
std::uint32_t brace_cost_after(std::string_view word) {
  if (word == "match") return NestingCost::kMatch;
  if (word == "loop" || word == "while") return NestingCost::kLoop;
  if (word == "if" || word == "else" || word == "for") return NestingCost::kIf;
  if (word == "unsafe" || word == "const" || word == "async" || word == "try" || word == "gen") {
    return NestingCost::kUnsafe;
  }
  return 0;
}

// The cost of a group that is no call's arguments.
std::uint32_t group_cost(Delimiter delimiter, std::uint32_t keyword) {
  switch (delimiter) {
    case Delimiter::Brace:
      return keyword != 0 ? keyword : NestingCost::kBlock;
    case Delimiter::Bracket:
      return NestingCost::kBracket;
    default:
      return NestingCost::kParen;
  }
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
// stack never grows past kNestingBudget / NestingCost::kIndex + 1 entries,
// since a deeper group is an error.
Status check_bounds(const TokenBuffer& buffer, std::uint32_t* peak) {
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
      Level inner;
      inner.open = token;
      inner.attribute = attribute_next && t.delimiter == Delimiter::Bracket;
      attribute_next = false;
      std::uint32_t cost = 0;
      if (call) {
        // A call or an index: one more link of the chain, with the arguments
        // inside it.
        const bool chained = at.ops != 0;
        if (!at.charge(at.ops, NestingCost::kLink)) {
          return chained ? too_long_for_rustc(token) : too_deep_for_rustc(token);
        }
        cost = (t.delimiter == Delimiter::Paren ? NestingCost::kCall : NestingCost::kIndex) -
               NestingCost::kLink;
      } else if (at.member && at.operand && t.delimiter == Delimiter::Paren) {
        cost = NestingCost::kMethodArgs - NestingCost::kLink;  // past the method's link
      } else {
        cost = group_cost(t.delimiter, at.keyword);
        if (t.delimiter == Delimiter::Brace && at.keyword != 0) {
          at.end_condition();
          at.keyword = 0;
        }
      }
      inner.entry = at.here();
      inner.base = inner.peak = inner.entry + cost;
      if (inner.base > kNestingBudget) return too_deep_for_rustc(token);
      stack.push_back(inner);
      c.skip(1);
      continue;
    }
    if (t.kind == TokenKind::Close) {
      Level done = stack.back();
      stack.pop_back();
      Level& outer = stack.back();
      if (done.attribute) {
        // An attribute stands in front of what it applies to.
        outer.operand = outer.member = false;
      } else {
        // Within the budget: the group's peak was, and `here` is no higher
        // than where the group opened.
        outer.inner = std::max(outer.inner, done.peak - done.entry);
        outer.peak = std::max(outer.peak, outer.cost());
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
        const bool cast = word == "as";
        if (!at.charge(at.ops, cast ? NestingCost::kLink : NestingCost::kElseIf)) {
          return too_long_for_rustc(token);
        }
        at.tight = 0;
        at.operand = false;
        if (!cast) at.announce(NestingCost::kIf);
        c.skip(cast ? 1 : 2);
        continue;
      }
      if (at.member) {
        // `.name`: an operand, and a group after it is the method's arguments.
        at.operand = true;
      } else {
        at.operand = !starts_operand_after(word);
        if (word == "let") at.binding = true;
        if (!at.params) {
          if (const std::uint32_t cost = brace_cost_after(word); cost != 0) at.announce(cost);
          if (is_jump(word) && !at.charge(at.loose, NestingCost::kJump)) {
            return too_deep_for_rustc(token);
          }
        }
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
      // Their patterns and types nest too: a borrow or pointer level as a
      // prefix operator, a generic argument list's `<` and `>` as links.
      if (p == '|') {
        at.params = false;
        at.operand = false;
        if (!at.charge(at.loose, NestingCost::kClosure)) return too_deep_for_rustc(at.params_open);
      } else if (p == '&' || p == '*') {
        const std::uint32_t cost = p == '&' ? NestingCost::kBorrow : NestingCost::kPrefix;
        if (!at.charge(at.tight, cost)) return too_deep_for_rustc(token);
      } else if ((p == '<' || p == '>') && !at.charge(at.ops, NestingCost::kLink)) {
        return too_deep_for_rustc(token);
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
      // A lifetime or label: `'` and its name change nothing, but a label's
      // `:` announces a labeled block or loop.
      c.skip(c.advanced().is_kind(TokenKind::Ident) ? 2 : 1);
      if (c.is_punct(':') && !c.is_op(Op::PathSep)) at.announce(NestingCost::kLabeled);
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
        if (!at.charge(at.loose, NestingCost::kClosure)) return too_deep_for_rustc(c.pos());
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
        if (!at.charge(at.loose, NestingCost::kRange)) return too_deep_for_rustc(token);
        c.skip(c.is_op(Op::DotDotEq) || c.is_op(Op::DotDotDot) ? 3 : 2);
        continue;
      }
      if (p == '-' || p == '!' || p == '*' || p == '&') {
        const std::uint32_t cost = p == '&' ? NestingCost::kBorrow : NestingCost::kPrefix;
        if (!at.charge(at.tight, cost)) return too_deep_for_rustc(token);
      }
      // `<` of a qualified path, a stray mark: nothing to count.
      c.skip(1);
      continue;
    }
    // After an operand.
    if (p == '?') {
      if (!at.charge(at.ops, NestingCost::kLink)) return too_long_for_rustc(token);
      at.member = false;
      c.skip(1);
      continue;
    }
    if (p == '.' && !c.is_op(Op::DotDot)) {
      if (!at.charge(at.ops, NestingCost::kLink)) return too_long_for_rustc(token);
      at.operand = false;
      at.member = true;
      c.skip(1);
      continue;
    }
    if (p == '!' && !c.is_op(Op::Ne)) {
      // A macro call: its group is its arguments, costed by its delimiter.
      at.member = true;
      at.operand = false;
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
      if (!at.charge(at.loose, NestingCost::kAssign)) return too_deep_for_rustc(token);
    } else if (!at.charge(at.ops, NestingCost::kLink)) {
      return too_long_for_rustc(token);
    }
  }
  if (peak != nullptr) *peak = stack.front().peak;
  return success();
}

Error reported_parse_error(const TokenBuffer& buffer, Error error) {
  if (!internal::is_too_deep(error)) return error;
  Status bounds = check_bounds(buffer);
  return bounds ? error : bounds.take_error();
}

namespace internal {
namespace {

// Sorted by byte value for the binary search below. Edition 2018 keywords:
// the input of a macro does not say its edition; `async`, `dyn` and `try`
// are still read as names where no keyword form can start
// (is_edition_2015_ident).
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

// A token that may follow an identifier operand: the end of the group, any
// punctuation, `(`, `[` or `{` (a call, an index, a struct literal) or `as`.
bool can_follow_operand(const Cursor& c) {
  if (c.eof()) return true;
  switch (c.token().kind) {
    case TokenKind::Punct:
    case TokenKind::Close:
      return true;
    case TokenKind::Open:
      return c.token().delimiter != Delimiter::None;
    case TokenKind::Ident:
      return c.text() == "as";
    case TokenKind::Literal:
      break;
  }
  return false;
}

// Whether `next`, a token that may follow an operand, can start what follows
// the keyword `word` in its own form: `async {`, `async |x|`; `try {`; `dyn
// Bound`, where a bound that starts with no name starts with a lifetime, `(`
// or a modifier `?`, `!`, `~`, `[`. After `dyn`, `::` and `<` continue the
// path `dyn` as rustc reads it in 2015.
bool starts_keyword_form(std::string_view word, const Cursor& next) {
  if (word == "dyn") {
    return lifetime(next) || next.is_open(Delimiter::Paren) || next.is_open(Delimiter::Bracket) ||
           next.is_punct('?') || next.is_punct('!') || next.is_punct('~');
  }
  return next.is_open(Delimiter::Brace) || (word == "async" && next.is_punct('|'));
}

}  // namespace

bool is_edition_2015_ident(const Cursor& c) {
  if (!c.is_kind(TokenKind::Ident)) return false;
  const std::string_view word = c.text();
  if (word != "async" && word != "dyn" && word != "try") return false;
  const Cursor next = c.next();
  return can_follow_operand(next) && !starts_keyword_form(word, next);
}

Error expected_error(const Cursor& c, std::string_view what) {
  std::string message = c.eof() ? "unexpected end of input, expected " : "expected ";
  message.append(what);
  return Error::at(c.here(), std::move(message));
}

// At the token that opened the level past the bound: each descent is taken
// just past it (the `(`, the prefix operator, the closure's `|`, the `as`).
Error nesting_error(const Cursor& c) {
  return zil::too_deep_error(c.pos() > 0 ? c.pos() - 1 : c.here());
}

bool is_too_deep(const Error& error) { return error.message == too_deep_error(0).message; }

bool is_reserved(std::string_view word) {
  return std::binary_search(std::begin(kReserved), std::end(kReserved), word);
}

bool is_path_ident(const Cursor& c) {
  if (!c.is_kind(TokenKind::Ident)) return false;
  std::string_view word = c.text();
  return is_path_keyword(word) || (word != "_" && !is_reserved(word)) || is_edition_2015_ident(c);
}

bool is_plain_ident(const Cursor& c) {
  if (!c.is_kind(TokenKind::Ident)) return false;
  std::string_view word = c.text();
  return (word != "_" && !is_reserved(word)) || is_edition_2015_ident(c);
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
      return !is_reserved(c.text()) || is_expr_keyword(c.text()) || is_edition_2015_ident(c);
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
