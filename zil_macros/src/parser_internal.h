// The machinery of the expression parser, shared by its files: expressions
// (parser_expr.cpp), paths, generic arguments and types (parser_types.cpp),
// patterns (parser_patterns.cpp) and the token helpers (parser.cpp).
//
// Every parse function keeps its position in the cursor it is given by
// reference: on success the cursor is past what it read, after a failure its
// position means nothing (a caller that wants to try a parse gives it a copy).
// Only the structure the key model looks into is built: `parse_*` functions
// return it, and the `skip_*` ones step over what the key model never looks
// into (types, patterns, most expressions) and return only a Status.
#ifndef ZIL_MACROS_PARSER_INTERNAL_H
#define ZIL_MACROS_PARSER_INTERNAL_H

#include <cstdint>
#include <optional>
#include <string_view>

#include "cursor.h"
#include "expr.h"
#include "parser.h"
#include "result.h"

namespace zil::internal {

// What an expression may contain where it stands.
struct Restrictions {
  // The condition of `if`/`while`, a `match` scrutinee, a `for` iterable: there
  // `x {` starts the block, so a path followed by `{` is no struct literal.
  bool no_struct = false;
  // A match arm body: a block-like expression (a block, `if`, `match`, a loop)
  // ends the arm as it would end a statement, without call, index or binary
  // operators after it.
  bool stmt = false;
};

// Anywhere no rule below applies.
inline constexpr Restrictions kAnyExpr{};
// The condition of `if`/`while`, a `match` scrutinee, a `for` iterable.
inline constexpr Restrictions kNoStructLiteral{/*no_struct=*/true, /*stmt=*/false};
// The body of a match arm.
inline constexpr Restrictions kArmBody{/*no_struct=*/false, /*stmt=*/true};

// An expression plus whether it is a bare block-like expression.
struct Operand {
  Expr expr;
  bool block_like = false;
};

// The bound on the parser's own stack. Every descent that can repeat without
// bound (an operand, a prefix range, a type, a bound, a pattern) holds one
// and asks it before going deeper, so hostile input meets an error instead of
// the end of the stack.
class Nesting {
 public:
  explicit Nesting(ParseContext& ctx) : ctx_(ctx) {}
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;

  // Whether this descent took the parse past its bound on the stack
  // (stacks grow down on every target zil builds for; either way is measured).
  bool too_deep() const {
    const std::uintptr_t here = stack_position();
    const std::uintptr_t base = ctx_.stack_base;
    return (base > here ? base - here : here - base) > kMaxParserStack;
  }

 private:
  ParseContext& ctx_;
};

// "expected <what>" at the next token; at the end of the input or of a group
// "unexpected end of input, expected <what>" at Cursor::here().
Error expected_error(const Cursor& c, std::string_view what);
// The nesting limit, at the token that opened the level past it.
Error nesting_error(const Cursor& c);

// What `return expected(c, what);` and `return too_deep(c);` return: the
// failed Result of the returning function, made in place by a function of its
// own, so that the Error and its message take no room in the frames of the
// parser's recursive functions (each error path there would hold one).
struct Expected {
  const Cursor& c;
  std::string_view what;
  template <class T>
  ZIL_NOINLINE operator Result<T>() const {  // NOLINT: implicit by design
    return expected_error(c, what);
  }
};
struct TooDeep {
  const Cursor& c;
  template <class T>
  ZIL_NOINLINE operator Result<T>() const {  // NOLINT: implicit by design
    return nesting_error(c);
  }
};
inline Expected expected(const Cursor& c, std::string_view what) { return Expected{c, what}; }
inline TooDeep too_deep(const Cursor& c) { return TooDeep{c}; }
// True for an error made by too_deep: a parse that tries one reading and then
// another must give this one up at once.
bool is_too_deep(const Error& error);

inline Expr other_expr(std::uint32_t begin, std::uint32_t end) {
  Expr e;
  e.begin = begin;
  e.end = end;
  return e;
}

inline Operand other(std::uint32_t begin, std::uint32_t end, bool block_like = false) {
  return Operand{other_expr(begin, end), block_like};
}

// Strict and reserved keywords of Rust 2018 and later.
bool is_reserved(std::string_view word);
// `async`, `dyn` or `try` where it can only be a name, as in a 2015 crate
// (`try!(x)`, `dyn + 1`, `x.async`): the next token may follow an identifier
// and cannot start the keyword's own form. Elsewhere they stay keywords, so
// `try x` or `dyn Trait` keep their errors; in a later edition rustc reports
// the name itself once it is in the expansion.
bool is_edition_2015_ident(const Cursor& c);
// An identifier that can be a path segment: not a keyword, except `self`,
// `Self`, `super` and `crate`; not `_`.
bool is_path_ident(const Cursor& c);
// An identifier that names a field or binding: not a keyword, not `_`.
bool is_plain_ident(const Cursor& c);
// A lifetime or label: a `'` followed by an identifier (two tokens).
std::optional<Match> lifetime(const Cursor& c);
// A single `:`, not the first half of `::`.
std::optional<Match> colon(const Cursor& c);
// A single `=`, not `==` or `=>`.
std::optional<Match> assign(const Cursor& c);
// True when the next token can begin an expression.
bool can_begin_expr(const Cursor& c);

// outer_attrs := ('#' '[' ... ']')*
ZIL_NOINLINE Status skip_outer_attributes(Cursor& c);
// block := '{' ... '}'   (the statements are left to rustc)
ZIL_NOINLINE Status skip_block(Cursor& c);

// Expressions (parser_expr.cpp).
Result<Operand> parse_operand_expr(ParseContext& ctx, Cursor& c, Restrictions r);
Result<Expr> parse_expr_with(ParseContext& ctx, Cursor& c, Restrictions r);
Status skip_expr(ParseContext& ctx, Cursor& c, Restrictions r = kAnyExpr);

// Paths, generic arguments and types (parser_types.cpp).
// In expressions and patterns generic arguments need `::<`; in types `<` alone.
enum class PathStyle : std::uint8_t { Expr, Type };
Status skip_path(ParseContext& ctx, Cursor& c, PathStyle style);
Status skip_qualified_path(ParseContext& ctx, Cursor& c, PathStyle style);
Status skip_generic_args(ParseContext& ctx, Cursor& c);
// generic_params := '<' (generic_param (',' generic_param)* ','?)? '>'
Status skip_generic_params(ParseContext& ctx, Cursor& c);
// Steps over `pin const` or `pin mut` after a `&` (pinned references).
void skip_pin(Cursor& c);
// Where a type may be followed by `+ Bound` (`dyn A + B`), and where not
// (after `as`, `&` or `->`).
enum class Plus : std::uint8_t { Allowed, NotAllowed };
Status skip_type(ParseContext& ctx, Cursor& c, Plus plus);

// Patterns (parser_patterns.cpp).
// Where alternatives `A | B` may stand without parentheses: at the top of a
// `let`, `for` or match arm pattern, but not in a closure parameter.
enum class Alternatives : std::uint8_t { Allowed, NotAllowed };
Status skip_pattern(ParseContext& ctx, Cursor& c, Alternatives alternatives);

}  // namespace zil::internal

#endif  // ZIL_MACROS_PARSER_INTERNAL_H
