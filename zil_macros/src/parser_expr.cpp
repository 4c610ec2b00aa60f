// Expressions: one precedence table and one precedence-climbing loop for the
// binary operators, prefix operators, postfix chains (loops, not recursion) and
// the atoms, with the block-like and keyword forms.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "parser_internal.h"

namespace zil::internal {
namespace {

// Binding strength of the binary operators, weakest first.
enum Precedence : std::uint8_t {
  kPrecAssign = 1,  // = += -= ... (right to left)
  kPrecRange,       // .. ..=      (no chaining)
  kPrecOr,          // ||
  kPrecAnd,         // &&
  kPrecCompare,     // == != < > <= >=  (no chaining)
  kPrecBitOr,       // |
  kPrecBitXor,      // ^
  kPrecBitAnd,      // &
  kPrecShift,       // << >>
  kPrecAdd,         // + -
  kPrecMul,         // * / %
  kPrecCast,        // as
};

enum class OpKind : std::uint8_t { Plain, Compare, Range, InclusiveRange, Cast };

struct BinaryOp {
  Op op;  // unused for the cast
  Precedence prec;
  OpKind kind;
};

// Longest spellings first, so that `<<=` is not read as `<<` or `<`. Right
// associativity of the assignments needs no entry: the loop only finds where
// an expression ends, and `a = b = c` ends in the same place either way.
constexpr BinaryOp kBinaryOps[] = {
    {Op::ShlEq, kPrecAssign, OpKind::Plain},
    {Op::ShrEq, kPrecAssign, OpKind::Plain},
    {Op::DotDotEq, kPrecRange, OpKind::InclusiveRange},
    {Op::DotDot, kPrecRange, OpKind::Range},
    {Op::OrOr, kPrecOr, OpKind::Plain},
    {Op::AndAnd, kPrecAnd, OpKind::Plain},
    {Op::EqEq, kPrecCompare, OpKind::Compare},
    {Op::Ne, kPrecCompare, OpKind::Compare},
    {Op::Le, kPrecCompare, OpKind::Compare},
    {Op::Ge, kPrecCompare, OpKind::Compare},
    {Op::PlusEq, kPrecAssign, OpKind::Plain},
    {Op::MinusEq, kPrecAssign, OpKind::Plain},
    {Op::StarEq, kPrecAssign, OpKind::Plain},
    {Op::SlashEq, kPrecAssign, OpKind::Plain},
    {Op::PercentEq, kPrecAssign, OpKind::Plain},
    {Op::CaretEq, kPrecAssign, OpKind::Plain},
    {Op::AndEq, kPrecAssign, OpKind::Plain},
    {Op::OrEq, kPrecAssign, OpKind::Plain},
    {Op::Shl, kPrecShift, OpKind::Plain},
    {Op::Shr, kPrecShift, OpKind::Plain},
    {Op::Plus, kPrecAdd, OpKind::Plain},
    {Op::Minus, kPrecAdd, OpKind::Plain},
    {Op::Star, kPrecMul, OpKind::Plain},
    {Op::Slash, kPrecMul, OpKind::Plain},
    {Op::Percent, kPrecMul, OpKind::Plain},
    {Op::Caret, kPrecBitXor, OpKind::Plain},
    {Op::And, kPrecBitAnd, OpKind::Plain},
    {Op::Or, kPrecBitOr, OpKind::Plain},
    {Op::Lt, kPrecCompare, OpKind::Compare},
    {Op::Gt, kPrecCompare, OpKind::Compare},
    {Op::Eq, kPrecAssign, OpKind::Plain},
};

constexpr BinaryOp kCast = {Op::Eq, kPrecCast, OpKind::Cast};

// A binary operator found at a cursor, with its tokens.
struct FoundOp {
  BinaryOp op;
  Match match;
};

// The binary operator that starts here, if any. `=>` (a match arm, and the map
// body's own separator) and `->` are arrows, not operators.
std::optional<FoundOp> peek_binary_op(const Cursor& c) {
  if (std::optional<Match> as = c.ident("as")) return FoundOp{kCast, *as};
  if (!c.is_kind(TokenKind::Punct) || c.is_op(Op::FatArrow) || c.is_op(Op::RArrow))
    return std::nullopt;
  char first = c.token().punct;
  for (const BinaryOp& op : kBinaryOps) {
    if (spelling(op.op).front() != first) continue;
    if (std::optional<Match> found = c.op(op.op)) return FoundOp{op, *found};
  }
  return std::nullopt;
}

bool can_begin_range_end(const Cursor& c, Restrictions r) {
  return can_begin_expr(c) && !(r.no_struct && c.is_open(Delimiter::Brace));
}

Restrictions without_stmt(Restrictions r) {
  r.stmt = false;
  return r;
}

Status discard(Result<Operand> result) {
  if (!result) return result.take_error();
  return success();
}

Result<Operand> parse_assoc(ParseContext& ctx, Cursor& c, Restrictions r, std::uint8_t min_prec);
Result<Operand> parse_unary(ParseContext& ctx, Cursor& c, Restrictions r);
ZIL_NOINLINE Result<Operand> parse_prefix_range(ParseContext& ctx, Cursor& c, Restrictions r,
                                                std::uint32_t begin);
ZIL_NOINLINE Status skip_match_arms(ParseContext& ctx, Cursor& c);

ZIL_NOINLINE Error no_range_end(const Match& op) {
  return Error::between(op.first, op.last, "inclusive range with no end");
}

// The text of a path as a message names it: `u8`, `std::vec::Vec`.
std::string path_text(const TokenBuffer& buffer, std::uint32_t begin, std::uint32_t end) {
  std::string text;
  for (std::uint32_t i = begin; i < end; ++i) {
    const Token& token = buffer[i];
    if (token.kind == TokenKind::Punct) {
      text += token.punct;
      if (token.punct == ',') text += ' ';
    } else {
      text += buffer.text(i);
    }
  }
  return text;
}

// cast_type := type_no_bounds
// A `<` after the path of a cast type opens generic arguments, in rustc as
// here, so `a as u8 < b` reads `u8<b` as a type. When that type fails, rustc
// reads the path alone again and, if a `<` or `<<` follows it, reports that
// instead of the type's error, on the `<`; so does this parser.
ZIL_NOINLINE Status skip_cast_type(ParseContext& ctx, Cursor& c) {
  const Cursor start = c;
  Status type = skip_type(ctx, c, Plus::NotAllowed);
  if (type || is_too_deep(type.error())) return type;
  if (!is_path_ident(start) && !start.is_op(Op::PathSep)) return type;
  Cursor after_path = start;
  if (!skip_path(ctx, after_path, PathStyle::Expr)) return type;
  const std::string path = path_text(ctx.buffer, start.pos(), after_path.pos());
  if (std::optional<Match> shift = after_path.op(Op::Shl)) {
    if (after_path.is_op(Op::ShlEq)) return type;
    return Error::between(
        shift->first, shift->last,
        "`<<` is interpreted as a start of generic arguments for `" + path + "`, not a shift");
  }
  if (after_path.is_punct('<') && !after_path.is_op(Op::Le)) {
    return Error::at(after_path.pos(), "`<` is interpreted as a start of generic arguments for `" +
                                           path + "`, not a comparison");
  }
  return type;
}

// The right operand of `found`, which the cursor has just passed.
Status skip_binary_operand(ParseContext& ctx, Cursor& c, Restrictions r, const FoundOp& found) {
  switch (found.op.kind) {
    case OpKind::Cast:
      return skip_cast_type(ctx, c);
    case OpKind::Range:
      if (!can_begin_range_end(c, r)) return success();
      return discard(parse_assoc(ctx, c, r, kPrecRange + 1));
    case OpKind::InclusiveRange:
      if (!can_begin_range_end(c, r)) return no_range_end(found.match);
      return discard(parse_assoc(ctx, c, r, kPrecRange + 1));
    case OpKind::Plain:
    case OpKind::Compare:
      return discard(parse_assoc(ctx, c, r, static_cast<std::uint8_t>(found.op.prec + 1)));
  }
  return success();
}

// binary_rhs := (binary_op assoc_expr | 'as' type_no_bounds)* (range_op assoc_expr?)?
// Each right operand takes only operators that bind tighter than its own, so
// the recursion is at most as deep as the table, and a chain of equal
// operators (`1 + 1 + ...`) stays in this loop. As in rustc, nothing follows a
// range at its level, and comparisons do not chain.
ZIL_NOINLINE Result<Operand> parse_binary_rhs(ParseContext& ctx, Cursor& c, Restrictions r,
                                              Operand lhs, std::uint8_t min_prec) {
  r = without_stmt(r);
  bool after_compare = false;
  bool extended = false;
  for (;;) {
    std::optional<FoundOp> found = peek_binary_op(c);
    if (!found || found->op.prec < min_prec) break;
    bool compare = found->op.kind == OpKind::Compare;
    if (compare && after_compare) {
      return Error::at(c.pos(), "comparison operators cannot be chained");
    }
    after_compare = compare;
    c = found->match.rest;
    Status rhs = skip_binary_operand(ctx, c, r, *found);
    if (!rhs) return rhs.take_error();
    extended = true;
    if (found->op.kind == OpKind::Range || found->op.kind == OpKind::InclusiveRange) break;
  }
  if (!extended) return Result<Operand>(std::move(lhs));
  return other(lhs.expr.begin, c.pos());
}

// assoc_expr := outer_attrs prefix_range | unary_expr binary_rhs
Result<Operand> parse_assoc(ParseContext& ctx, Cursor& c, Restrictions r, std::uint8_t min_prec) {
  std::uint32_t begin = c.pos();
  Cursor after_attrs = c;
  if (skip_outer_attributes(after_attrs) && after_attrs.is_op(Op::DotDot)) {
    c = after_attrs;
    return parse_prefix_range(ctx, c, without_stmt(r), begin);
  }
  Result<Operand> lhs = parse_unary(ctx, c, r);
  if (!lhs) return lhs;
  if (r.stmt && lhs->block_like) return lhs;
  return parse_binary_rhs(ctx, c, r, std::move(*lhs), min_prec);
}

// prefix_range := ('..' | '..=') assoc_expr?   (the end binds tighter than `..`;
// `..=` needs one)
ZIL_NOINLINE Result<Operand> parse_prefix_range(ParseContext& ctx, Cursor& c, Restrictions r,
                                                std::uint32_t begin) {
  Nesting nesting(ctx);
  if (nesting.too_deep()) return too_deep(c);
  std::optional<Match> inclusive = c.op(Op::DotDotEq);
  c = inclusive ? inclusive->rest : c.op(Op::DotDot)->rest;
  if (can_begin_range_end(c, r)) {
    Result<Operand> end = parse_assoc(ctx, c, r, kPrecRange + 1);
    if (!end) return end;
  } else if (inclusive) {
    return no_range_end(*inclusive);
  }
  return other(begin, c.pos());
}

// A list of expressions filling a group.
Status skip_expr_list(ParseContext& ctx, Cursor& c) {
  return ctx.parse_group(c, [&](Cursor& in) {
    return parse_comma_list(in, kToEnd, [&](Cursor& item) { return skip_expr(ctx, item); });
  });
}

// call_args := '(' (expr (',' expr)* ','?)? ')'
Status skip_call_args(ParseContext& ctx, Cursor& c) { return skip_expr_list(ctx, c); }

// index := '[' expr ']'
Status skip_index(ParseContext& ctx, Cursor& c) {
  return ctx.parse_group(c, [&](Cursor& in) { return skip_expr(ctx, in); });
}

// A tuple index: `0`, or `0.1` for `x.0.1`, which arrives as one float literal.
bool is_tuple_index(const Cursor& c) {
  if (!c.is_kind(TokenKind::Literal)) return false;
  char first = c.text().front();
  return first >= '0' && first <= '9';
}

// dot_suffix := 'await' | 'use' | 'yield' | 'match' match_arms | tuple_index
//             | ident ('::' generic_args)? call_args?
ZIL_NOINLINE Status skip_dot_suffix(ParseContext& ctx, Cursor& c) {
  if (c.is_ident("await") || c.is_ident("use") || c.is_ident("yield") || is_tuple_index(c)) {
    c = c.next();
    return success();
  }
  if (c.is_ident("match") && c.next().is_open(Delimiter::Brace)) {
    c = c.next();
    return skip_match_arms(ctx, c);
  }
  if (!is_plain_ident(c)) return expected(c, "identifier");
  c = c.next();
  if (advance(c, c.op(Op::PathSep))) {
    if (!c.is_punct('<')) return expected(c, "`<`");
    Status args = skip_generic_args(ctx, c);
    if (!args) return args;
  }
  if (!c.is_open(Delimiter::Paren)) return success();
  return skip_call_args(ctx, c);
}

// paren_expr := '(' (expr (',' expr)* ','?)? ')'   (grouping, unit or tuple)
ZIL_NOINLINE Result<Operand> parse_paren(ParseContext& ctx, Cursor& c, std::uint32_t begin) {
  Status items = skip_expr_list(ctx, c);
  if (!items) return items.take_error();
  return other(begin, c.pos());
}

// array_expr := '[' (expr (',' expr)* ','?)? ']' | '[' expr ';' expr ']'
ZIL_NOINLINE Result<Operand> parse_array(ParseContext& ctx, Cursor& c, std::uint32_t begin) {
  Expr array;
  array.form = ExprForm::Array;
  bool repeat = false;
  Status elements = ctx.parse_group(c, [&](Cursor& in) {
    return parse_comma_list(in, kToEnd, [&](Cursor& item) -> Result<ListItem> {
      Result<Expr> element = parse_expr_with(ctx, item, kAnyExpr);
      if (!element) return element.take_error();
      if (array.children.empty() && advance(item, item.punct(';'))) {
        repeat = true;
        Status length = skip_expr(ctx, item);
        if (!length) return length.take_error();
        return ListItem::Last;
      }
      array.children.push_back(std::move(*element));
      return ListItem::More;
    });
  });
  if (!elements) return elements.take_error();
  if (repeat) return other(begin, c.pos());
  array.begin = begin;
  array.end = c.pos();
  return Operand{std::move(array), false};
}

// invisible_group := ⟦ expr ⟧ | ⟦ type ⟧ '::' path
// The second form is a type fragment from a macro used as a path prefix.
ZIL_NOINLINE Result<Operand> parse_invisible_group(ParseContext& ctx, Cursor& c,
                                                   std::uint32_t begin) {
  if (c.next().is_op(Op::PathSep)) {
    Status type = ctx.parse_group(c, [&](Cursor& in) { return skip_type(ctx, in, Plus::Allowed); });
    if (!type) return type.take_error();
    c = c.op(Op::PathSep)->rest;
    Status rest = skip_path(ctx, c, PathStyle::Expr);
    if (!rest) return rest.take_error();
    return other(begin, c.pos());
  }
  Expr group;
  group.form = ExprForm::InvisibleGroup;
  Status content = ctx.parse_group(c, [&](Cursor& in) {
    Result<Expr> inner = parse_expr_with(ctx, in, kAnyExpr);
    if (!inner) return Status(inner.take_error());
    group.children.push_back(std::move(*inner));
    return success();
  });
  if (!content) return content.take_error();
  group.begin = begin;
  group.end = c.pos();
  return Operand{std::move(group), false};
}

// group_atom := paren_expr | array_expr | block | invisible_group
Result<Operand> parse_group_atom(ParseContext& ctx, Cursor& c, std::uint32_t begin) {
  switch (c.token().delimiter) {
    case Delimiter::Paren:
      return parse_paren(ctx, c, begin);
    case Delimiter::Bracket:
      return parse_array(ctx, c, begin);
    case Delimiter::Brace:
      c = c.next();
      return other(begin, c.pos(), /*block_like=*/true);
    case Delimiter::None:
      return parse_invisible_group(ctx, c, begin);
  }
  return expected(c, "an expression");
}

// struct_field := outer_attrs (ident | tuple_index) (':' expr)?
Status skip_struct_field(ParseContext& ctx, Cursor& c) {
  Status attrs = skip_outer_attributes(c);
  if (!attrs) return attrs;
  bool named = is_plain_ident(c);
  if (!named && !is_tuple_index(c)) return expected(c, "identifier");
  c = c.next();
  if (advance(c, colon(c))) return skip_expr(ctx, c);
  if (!named) return expected(c, "`:`");
  return success();
}

// struct_body := '{' (struct_field (',' struct_field)* ','?)? ('..' expr?)? '}'
ZIL_NOINLINE Status skip_struct_body(ParseContext& ctx, Cursor& c) {
  return ctx.parse_group(c, [&](Cursor& in) {
    return parse_comma_list(in, kToEnd, [&](Cursor& item) -> Result<ListItem> {
      if (advance(item, item.op(Op::DotDot))) {
        if (item.eof()) return ListItem::Last;
        Status base = skip_expr(ctx, item);
        if (!base) return base.take_error();
        return ListItem::Last;
      }
      Status field = skip_struct_field(ctx, item);
      if (!field) return field.take_error();
      return ListItem::More;
    });
  });
}

// The tail of a path in an expression:
// path_tail := ('!' delimited_group | struct_body)?
// A macro invocation in braces is block-like, as it is in statement position.
ZIL_NOINLINE Result<Operand> parse_path_tail(ParseContext& ctx, Cursor& c, Restrictions r,
                                             std::uint32_t begin) {
  if (!c.is_op(Op::Ne) && advance(c, c.punct('!'))) {
    if (!c.is_kind(TokenKind::Open) || c.token().delimiter == Delimiter::None) {
      return expected(c, "`(`, `[` or `{`");
    }
    bool braces = c.token().delimiter == Delimiter::Brace;
    c = c.next();
    return other(begin, c.pos(), braces);
  }
  if (!r.no_struct && c.is_open(Delimiter::Brace)) {
    Status body = skip_struct_body(ctx, c);
    if (!body) return body.take_error();
  }
  return other(begin, c.pos());
}

// path_expr := path path_tail | qualified_path path_tail
ZIL_NOINLINE Result<Operand> parse_path_expr(ParseContext& ctx, Cursor& c, Restrictions r,
                                             std::uint32_t begin) {
  Status path = c.is_punct('<') ? skip_qualified_path(ctx, c, PathStyle::Expr)
                                : skip_path(ctx, c, PathStyle::Expr);
  if (!path) return path.take_error();
  return parse_path_tail(ctx, c, r, begin);
}

// closure_param := outer_attrs pattern_no_top_alt (':' type)?
Status skip_closure_param(ParseContext& ctx, Cursor& c) {
  Status attrs = skip_outer_attributes(c);
  if (!attrs) return attrs;
  Status pattern = skip_pattern(ctx, c, Alternatives::NotAllowed);
  if (!pattern) return pattern;
  if (!advance(c, colon(c))) return success();
  return skip_type(ctx, c, Plus::Allowed);
}

// closure_params := '|' (closure_param (',' closure_param)* ','?)? '|'
// `||` arrives as two `|` tokens, so the empty list needs no case of its own.
Status skip_closure_params(ParseContext& ctx, Cursor& c) {
  c = c.next();
  return parse_comma_list(c, ListEnd{'|'},
                          [&](Cursor& item) { return skip_closure_param(ctx, item); });
}

// The cursor past the capture clause (`move` or `use`) at `c`, if there is one.
Cursor past_capture(Cursor c) {
  if (!advance(c, c.ident("move"))) advance(c, c.ident("use"));
  return c;
}

// closure := closure_binder? 'const'? 'static'? ('async' 'gen'? | 'gen')? ('move' | 'use')?
//            closure_params ('->' type block | expr)
// closure_binder := 'for' generic_params
// Only `|` (or `async`, `move`) starts a closure on stable Rust; the other
// prefixes are unstable, and rustc's feature gate reports them.
ZIL_NOINLINE Result<Operand> parse_closure(ParseContext& ctx, Cursor& c, Restrictions r,
                                           std::uint32_t begin) {
  if (c.is_ident("for")) {
    c = c.next();
    Status binder = skip_generic_params(ctx, c);
    if (!binder) return binder.take_error();
  }
  advance(c, c.ident("const"));
  advance(c, c.ident("static"));
  advance(c, c.ident("async"));
  advance(c, c.ident("gen"));
  c = past_capture(c);
  if (!c.is_punct('|')) return expected(c, "`|`");
  Status params = skip_closure_params(ctx, c);
  if (!params) return params.take_error();
  if (advance(c, c.op(Op::RArrow))) {
    Status type = skip_type(ctx, c, Plus::Allowed);
    if (!type) return type.take_error();
    Status body = skip_block(c);
    if (!body) return body.take_error();
    return other(begin, c.pos());
  }
  Status body = skip_expr(ctx, c, without_stmt(r));
  if (!body) return body.take_error();
  return other(begin, c.pos());
}

// `for` starts a closure binder rather than a loop when generic parameters
// follow it, told apart as rustc does: `for<>`, `for<'a`, `for<const`,
// `for<#`, or `for<T` followed by `>`, `,`, `:` or `=`.
bool at_closure_binder(const Cursor& c) {
  if (!c.is_ident("for")) return false;
  std::optional<Match> open = c.next().punct('<');
  if (!open) return false;
  const Cursor param = open->rest;
  if (param.is_punct('>') || param.is_punct('#') || param.is_ident("const") || lifetime(param))
    return true;
  if (!param.is_kind(TokenKind::Ident)) return false;
  const Cursor after = param.next();
  return after.is_punct('>') || after.is_punct(',') || after.is_punct('=') || colon(after);
}

// async_expr := 'async' 'gen'? ('move' | 'use')? block | closure
// gen_block := 'gen' ('move' | 'use')? block
ZIL_NOINLINE Result<Operand> parse_async(ParseContext& ctx, Cursor& c, Restrictions r,
                                         std::uint32_t begin) {
  Cursor look = c.next();
  advance(look, look.ident("gen"));
  look = past_capture(look);
  if (look.is_punct('|')) return parse_closure(ctx, c, r, begin);
  if (!look.is_open(Delimiter::Brace)) return expected(look, "`{` or `|`");
  c = look.next();
  return other(begin, c.pos());
}

// A `gen` block; `gen` is an identifier before the 2024 edition, where
// `gen { ... }` reads as a struct literal that ends in the same place.
bool at_gen_block(const Cursor& c) {
  return c.is_ident("gen") && past_capture(c.next()).is_open(Delimiter::Brace);
}

// if_expr := 'if' expr_no_struct block ('else' (block | if_expr))?
// An `else if` chain is a loop, however long.
ZIL_NOINLINE Result<Operand> parse_if(ParseContext& ctx, Cursor& c, std::uint32_t begin) {
  for (;;) {
    c = c.next();
    Status condition = skip_expr(ctx, c, kNoStructLiteral);
    if (!condition) return condition.take_error();
    Status then = skip_block(c);
    if (!then) return then.take_error();
    if (!advance(c, c.ident("else"))) break;
    if (c.is_ident("if")) continue;
    Status otherwise = skip_block(c);
    if (!otherwise) return otherwise.take_error();
    break;
  }
  return other(begin, c.pos(), /*block_like=*/true);
}

// match_arm := outer_attrs pattern ('if' expr)? ('=>' expr (',' | <end> | <after a block-like
// body>)
//              | ',' | <end>)
Status skip_match_arm(ParseContext& ctx, Cursor& c) {
  Status attrs = skip_outer_attributes(c);
  if (!attrs) return attrs;
  Status pattern = skip_pattern(ctx, c, Alternatives::Allowed);
  if (!pattern) return pattern;
  if (advance(c, c.ident("if"))) {
    Status guard = skip_expr(ctx, c);
    if (!guard) return guard;
  }
  if (!advance(c, c.op(Op::FatArrow))) {
    // An arm without a body: rustc reads one and accepts it after a never
    // pattern (`Some(!),`), and reports it after any other pattern itself.
    if (advance(c, c.punct(',')) || c.eof()) return success();
    return expected(c, "`=>`");
  }
  Result<Operand> body = parse_operand_expr(ctx, c, kArmBody);
  if (!body) return body.take_error();
  if (advance(c, c.punct(','))) return success();
  if (c.eof() || body->block_like) return success();
  return Error::at(c.here(), "expected `,`");
}

// match_arms := '{' match_arm* '}'
ZIL_NOINLINE Status skip_match_arms(ParseContext& ctx, Cursor& c) {
  if (!c.is_open(Delimiter::Brace)) return expected(c, "`{`");
  return ctx.parse_group(c, [&](Cursor& in) {
    while (!in.eof()) {
      Status arm = skip_match_arm(ctx, in);
      if (!arm) return arm;
    }
    return success();
  });
}

// match_expr := 'match' expr_no_struct match_arms
ZIL_NOINLINE Result<Operand> parse_match(ParseContext& ctx, Cursor& c, std::uint32_t begin) {
  c = c.next();
  Status scrutinee = skip_expr(ctx, c, kNoStructLiteral);
  if (!scrutinee) return scrutinee.take_error();
  Status arms = skip_match_arms(ctx, c);
  if (!arms) return arms.take_error();
  return other(begin, c.pos(), /*block_like=*/true);
}

// loop_expr := 'loop' block
// while_expr := 'while' expr_no_struct block
// for_expr := 'for' pattern 'in' expr_no_struct block
ZIL_NOINLINE Result<Operand> parse_loop(ParseContext& ctx, Cursor& c, std::uint32_t begin) {
  std::string_view keyword = c.text();
  c = c.next();
  if (keyword == "for") {
    Status pattern = skip_pattern(ctx, c, Alternatives::Allowed);
    if (!pattern) return pattern.take_error();
    if (!advance(c, c.ident("in"))) return expected(c, "`in`");
  }
  if (keyword != "loop") {
    Status head = skip_expr(ctx, c, kNoStructLiteral);
    if (!head) return head.take_error();
  }
  Status body = skip_block(c);
  if (!body) return body.take_error();
  return other(begin, c.pos(), /*block_like=*/true);
}

// labeled_expr := lifetime ':' (loop_expr | while_expr | for_expr | block)
ZIL_NOINLINE Result<Operand> parse_labeled(ParseContext& ctx, Cursor& c, std::uint32_t begin) {
  c = lifetime(c)->rest;
  if (!advance(c, colon(c))) return expected(c, "`:`");
  if (c.is_ident("loop") || c.is_ident("while") || c.is_ident("for"))
    return parse_loop(ctx, c, begin);
  if (!c.is_open(Delimiter::Brace)) return expected(c, "a loop or block after a label");
  c = c.next();
  return other(begin, c.pos(), /*block_like=*/true);
}

// jump_expr := ('return' | 'yield' | 'do' 'yeet') expr? | 'break' lifetime? expr?
//            | 'continue' lifetime? | 'become' expr
// Their values are full expressions, as in rustc, without the context's
// restrictions; only a `{` after `break` in a condition starts the block.
ZIL_NOINLINE Result<Operand> parse_jump(ParseContext& ctx, Cursor& c, Restrictions r,
                                        std::uint32_t begin) {
  std::string_view keyword = c.text();
  c = c.next();
  if (keyword == "do") c = c.next();
  if (keyword == "break" || keyword == "continue") advance(c, lifetime(c));
  if (keyword == "become") {
    Status call = skip_expr(ctx, c);
    if (!call) return call.take_error();
    return other(begin, c.pos());
  }
  if (keyword == "continue" || !can_begin_expr(c)) return other(begin, c.pos());
  if (keyword == "break" && r.no_struct && c.is_open(Delimiter::Brace))
    return other(begin, c.pos());
  Status value = skip_expr(ctx, c);
  if (!value) return value.take_error();
  return other(begin, c.pos());
}

// try_block := 'try' ('bikeshed' type_no_bounds)? block
ZIL_NOINLINE Result<Operand> parse_try(ParseContext& ctx, Cursor& c, std::uint32_t begin) {
  c = c.next();
  if (advance(c, c.ident("bikeshed"))) {
    Status type = skip_type(ctx, c, Plus::NotAllowed);
    if (!type) return type.take_error();
  }
  Status block = skip_block(c);
  if (!block) return block.take_error();
  return other(begin, c.pos(), /*block_like=*/true);
}

// builtin_expr := 'builtin' '#' ident '(' ... ')'   (`builtin # offset_of(S, f)`)
// The arguments are a type, an expression or a field path by construct, and
// rustc reads them once they are in the expansion.
std::optional<Cursor> after_builtin(const Cursor& c) {
  if (!c.is_ident("builtin")) return std::nullopt;
  std::optional<Match> hash = c.next().punct('#');
  if (!hash || !hash->rest.is_kind(TokenKind::Ident)) return std::nullopt;
  const Cursor args = hash->rest.next();
  if (!args.is_open(Delimiter::Paren)) return std::nullopt;
  return args.next();
}

// let_expr := 'let' pattern '=' assoc_expr   (the scrutinee binds tighter than `&&`,
// so `if let Some(x) = y && z` chains)
ZIL_NOINLINE Result<Operand> parse_let(ParseContext& ctx, Cursor& c, Restrictions r,
                                       std::uint32_t begin) {
  c = c.next();
  Status pattern = skip_pattern(ctx, c, Alternatives::Allowed);
  if (!pattern) return pattern.take_error();
  if (!advance(c, assign(c))) return expected(c, "`=`");
  Result<Operand> scrutinee = parse_assoc(ctx, c, without_stmt(r), kPrecCompare);
  if (!scrutinee) return scrutinee;
  return other(begin, c.pos());
}

// A literal token, or the identifier `true` or `false`, as the key model reads it.
Operand literal_operand(Cursor& c, std::uint32_t begin) {
  Operand literal{other_expr(begin, c.pos() + 1), false};
  literal.expr.form = ExprForm::Literal;
  literal.expr.token = c.pos();
  c = c.next();
  return literal;
}

// Where `const` starts a closure rather than a block, and `static` one at all.
bool at_const_closure(const Cursor& c) {
  const Cursor next = c.next();
  return next.is_punct('|') || next.is_ident("move") || next.is_ident("static") ||
         next.is_ident("use");
}

bool at_static_closure(const Cursor& c) {
  const Cursor next = c.next();
  return next.is_punct('|') || next.is_ident("move") || next.is_ident("async") ||
         next.is_ident("gen") || next.is_ident("use");
}

// keyword_atom := 'true' | 'false' | if_expr | match_expr | loop_expr | while_expr
//   | for_expr | 'unsafe' block | 'const' block | async_expr | gen_block | try_block
//   | closure | jump_expr | let_expr | builtin_expr | '_' | path_expr
ZIL_NOINLINE Result<Operand> parse_ident_atom(ParseContext& ctx, Cursor& c, Restrictions r,
                                              std::uint32_t begin) {
  std::string_view word = c.text();
  if (word == "true" || word == "false") return literal_operand(c, begin);
  if (word == "if") return parse_if(ctx, c, begin);
  if (word == "match") return parse_match(ctx, c, begin);
  if (at_closure_binder(c) || (word == "static" && at_static_closure(c)) ||
      (word == "const" && at_const_closure(c)) || (word == "use" && c.next().is_punct('|'))) {
    return parse_closure(ctx, c, r, begin);
  }
  if (word == "loop" || word == "while" || word == "for") return parse_loop(ctx, c, begin);
  if (word == "try" && (c.next().is_open(Delimiter::Brace) || c.next().is_ident("bikeshed")))
    return parse_try(ctx, c, begin);
  if (at_gen_block(c)) {
    c = past_capture(c.next()).next();
    return other(begin, c.pos());
  }
  if (std::optional<Cursor> after = after_builtin(c)) {
    c = *after;
    return other(begin, c.pos());
  }
  if (word == "unsafe" || word == "const") {
    c = c.next();
    Status block = skip_block(c);
    if (!block) return block.take_error();
    return other(begin, c.pos(), /*block_like=*/true);
  }
  if (word == "async" && !is_edition_2015_ident(c)) return parse_async(ctx, c, r, begin);
  if (word == "move") return parse_closure(ctx, c, r, begin);
  if (word == "return" || word == "break" || word == "continue" || word == "yield" ||
      word == "become" || (word == "do" && c.next().is_ident("yeet")))
    return parse_jump(ctx, c, r, begin);
  if (word == "let") return parse_let(ctx, c, r, begin);
  if (word == "_") {
    c = c.next();
    return other(begin, c.pos());
  }
  if (is_path_ident(c)) return parse_path_expr(ctx, c, r, begin);
  return expected(c, "an expression");
}

// punct_atom := closure | qualified_path path_tail | '::' path path_tail | labeled_expr
ZIL_NOINLINE Result<Operand> parse_punct_atom(ParseContext& ctx, Cursor& c, Restrictions r,
                                              std::uint32_t begin) {
  if (c.is_punct('|')) return parse_closure(ctx, c, r, begin);
  if (c.is_punct('<') || c.is_op(Op::PathSep)) return parse_path_expr(ctx, c, r, begin);
  if (lifetime(c)) return parse_labeled(ctx, c, begin);
  return expected(c, "an expression");
}

// atom := literal | keyword_atom | punct_atom | group_atom
ZIL_NOINLINE Result<Operand> parse_atom(ParseContext& ctx, Cursor& c, Restrictions r,
                                        std::uint32_t begin) {
  if (c.eof()) return expected(c, "an expression");
  switch (c.token().kind) {
    case TokenKind::Literal:
      return literal_operand(c, begin);
    case TokenKind::Open:
      return parse_group_atom(ctx, c, begin);
    case TokenKind::Ident:
      return parse_ident_atom(ctx, c, r, begin);
    case TokenKind::Punct:
      return parse_punct_atom(ctx, c, r, begin);
    case TokenKind::Close:
      break;
  }
  return expected(c, "an expression");
}

// postfix_expr := atom ('?' | '.' dot_suffix | call_args | index)*
// After a bare block-like atom in a match arm only `.` and `?` continue it;
// a postfix `.match { ... }` is block-like too, as the `match` it stands for.
ZIL_NOINLINE Result<Operand> parse_postfix(ParseContext& ctx, Cursor& c, Restrictions r,
                                           std::uint32_t begin) {
  Result<Operand> atom = parse_atom(ctx, c, r, begin);
  if (!atom) return atom;
  bool extended = false;
  bool block_like = atom->block_like;
  for (;;) {
    if (advance(c, c.punct('?'))) {
      extended = true;
      block_like = false;
      continue;
    }
    if (!c.is_op(Op::DotDot) && advance(c, c.punct('.'))) {
      const bool postfix_match = c.is_ident("match") && c.next().is_open(Delimiter::Brace);
      Status suffix = skip_dot_suffix(ctx, c);
      if (!suffix) return suffix.take_error();
      block_like = postfix_match;
    } else if (r.stmt && block_like) {
      break;
    } else if (c.is_open(Delimiter::Paren)) {
      Status args = skip_call_args(ctx, c);
      if (!args) return args.take_error();
    } else if (c.is_open(Delimiter::Bracket)) {
      Status index = skip_index(ctx, c);
      if (!index) return index.take_error();
    } else {
      break;
    }
    extended = true;
  }
  if (!extended) return atom;
  return other(begin, c.pos(), block_like);
}

ExprForm prefix_form(char op) {
  switch (op) {
    case '-':
      return ExprForm::Neg;
    case '!':
      return ExprForm::Not;
    default:
      return ExprForm::Deref;
  }
}

// borrow := '&' ('mut' | ('raw' | 'pin') ('const' | 'mut'))? (prefix_range | unary_expr)
// `&&x` arrives as two `&` tokens: two borrows.
ZIL_NOINLINE Result<Operand> parse_borrow(ParseContext& ctx, Cursor& c, Restrictions r,
                                          std::uint32_t begin) {
  c = c.next();
  if (!advance(c, c.ident("mut")) && (c.is_ident("raw") || c.is_ident("pin"))) {
    Cursor after = c.next();
    if (advance(after, after.ident("const")) || advance(after, after.ident("mut"))) c = after;
  }
  Result<Operand> operand =
      c.is_op(Op::DotDot) ? parse_prefix_range(ctx, c, r, c.pos()) : parse_unary(ctx, c, r);
  if (!operand) return operand;
  return other(begin, c.pos());
}

// unary_expr := outer_attrs (('-' | '!' | '*') unary_expr | borrow | postfix_expr)
// Prefix operators bind looser than postfix ones: `-x.len()` negates the call.
Result<Operand> parse_unary(ParseContext& ctx, Cursor& c, Restrictions r) {
  Nesting nesting(ctx);
  if (nesting.too_deep()) return too_deep(c);
  std::uint32_t begin = c.pos();
  Status attrs = skip_outer_attributes(c);
  if (!attrs) return attrs.take_error();
  if (c.is_punct('-') || c.is_punct('!') || c.is_punct('*')) {
    ExprForm form = prefix_form(c.token().punct);
    c = c.next();
    Result<Operand> operand = parse_unary(ctx, c, without_stmt(r));
    if (!operand) return operand;
    Operand prefixed{other_expr(begin, c.pos()), false};
    prefixed.expr.form = form;
    prefixed.expr.children.push_back(std::move(operand->expr));
    return Result<Operand>(std::move(prefixed));
  }
  if (c.is_punct('&')) return parse_borrow(ctx, c, without_stmt(r), begin);
  return parse_postfix(ctx, c, r, begin);
}

}  // namespace

// expr := assoc_expr   (every operator, down to assignment)
Result<Operand> parse_operand_expr(ParseContext& ctx, Cursor& c, Restrictions r) {
  return parse_assoc(ctx, c, r, kPrecAssign);
}

Result<Expr> parse_expr_with(ParseContext& ctx, Cursor& c, Restrictions r) {
  Result<Operand> operand = parse_operand_expr(ctx, c, r);
  if (!operand) return operand.take_error();
  return std::move(operand->expr);
}

Status skip_expr(ParseContext& ctx, Cursor& c, Restrictions r) {
  return discard(parse_operand_expr(ctx, c, r));
}

}  // namespace zil::internal
