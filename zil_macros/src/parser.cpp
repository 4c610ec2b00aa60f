#include "parser.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "parser_internal.h"

namespace zil {

Result<Expr> parse_expr(ParseContext& ctx, Cursor& c) {
  return detail::parse_expr_with(ctx, c, detail::Restrictions{});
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
  std::string_view spelling;
  bool assign;
};
constexpr ScanOp kScanOps[] = {
    {"<<=", true}, {">>=", true}, {"..=", false}, {"...", false}, {"..", false}, {"||", false},
    {"&&", false}, {"==", false}, {"!=", false},  {"<=", false},  {">=", false}, {"+=", true},
    {"-=", true},  {"*=", true},  {"/=", true},   {"%=", true},   {"^=", true},  {"&=", true},
    {"|=", true},  {"<<", false}, {">>", false},  {"+", false},   {"-", false},  {"*", false},
    {"/", false},  {"%", false},  {"^", false},   {"&", false},   {"|", false},  {"<", false},
    {">", false},  {"=", true},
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
  return detail::is_reserved(word) && word != "self" && word != "Self" && word != "super" &&
         word != "crate" && word != "true" && word != "false";
}

// The binary operator that starts at `c`; a lone mark of another kind is a
// one-token link.
ScanOp scan_op(const Cursor& c) {
  for (const ScanOp& op : kScanOps) {
    if (c.is_op(op.spelling)) return op;
  }
  return ScanOp{std::string_view(&c.token().punct, 1), false};
}

// After a block-like expression (a block, `if`, `match`, a loop), a word or a
// literal starts the next statement, not a link of the same chain: `fn f()
// {} fn g() {}` is two items.
bool ends_statement(const Cursor& after) {
  if (after.is_kind(TokenKind::Literal)) return true;
  return after.is_kind(TokenKind::Ident) && !after.is_ident("else") && !after.is_ident("as");
}

}  // namespace

// One pass over the tokens with a stack of Level, one per open group; the
// stack never grows past kMaxNesting + 1 entries, since a deeper group is an
// error.
Status check_bounds(const TokenBuffer& buffer) {
  std::vector<Level> stack(1);
  Cursor c(buffer);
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
    if (at.params && !c.is_op("=>") && p != ';') {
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
    if (c.is_op("=>") || p == ',' || p == ';') {
      at.end_item();
      c.skip(c.is_op("=>") ? 2 : 1);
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
    if (c.is_op("::") || c.is_op("->")) {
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
      if (c.is_op("||")) {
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
      if (c.is_op("..")) {
        ++at.loose;
        if (at.level() > kMaxNesting) return too_deep_error(token);
        c.skip(c.is_op("..=") || c.is_op("...") ? 3 : 2);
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
    if (p == '.' && !c.is_op("..")) {
      if (++at.ops + at.inner > kMaxLength) return too_long_error(token);
      at.operand = false;
      at.member = true;
      c.skip(1);
      continue;
    }
    if (p == '!' && !c.is_op("!=")) {
      // A macro call: its group is its arguments.
      at.member = true;
      c.skip(1);
      continue;
    }
    if (at.binding && detail::is_assign(c)) {
      // The `=` of `let pattern = value` binds; the value nests no deeper.
      at.binding = false;
      at.operand = at.member = false;
      c.skip(1);
      continue;
    }
    const ScanOp op = scan_op(c);
    at.tight = 0;
    at.operand = at.member = false;
    c.skip(static_cast<std::uint32_t>(op.spelling.size()));
    if (op.assign) {
      if (++at.loose + at.base > kMaxNesting) return too_deep_error(token);
    } else if (++at.ops + at.inner > kMaxLength) {
      return too_long_error(token);
    }
  }
  return success();
}

namespace detail {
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

// Keywords that start an expression of their own.
constexpr std::string_view kExprKeywords[] = {
    "async", "break", "const",  "continue", "crate", "false", "for",  "if",     "let",   "loop",
    "match", "move",  "return", "self",     "Self",  "super", "true", "unsafe", "while",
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
      return c.is_op("::");
    case '.':
      return c.is_op("..");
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

bool is_lifetime(const Cursor& c) {
  return c.is_punct('\'') && c.advanced().is_kind(TokenKind::Ident);
}

bool is_colon(const Cursor& c) { return c.is_punct(':') && !c.is_op("::"); }

bool is_assign(const Cursor& c) { return c.is_punct('=') && !c.is_op("==") && !c.is_op("=>"); }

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
  while (c.is_punct('#')) {
    Cursor group = c.advanced();
    if (!group.is_open(Delimiter::Bracket)) return expected(group, "`[`");
    group.bump();
    c = group;
  }
  return success();
}

Status skip_block(Cursor& c) {
  if (!c.is_open(Delimiter::Brace)) return expected(c, "`{`");
  c.bump();
  return success();
}

}  // namespace detail
}  // namespace zil
