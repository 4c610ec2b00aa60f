// Paths, generic arguments and types, as far as expressions contain them:
// turbofish and cast types, closure parameter and return types, qualified paths.
#include "parser_internal.h"

namespace zil::detail {
namespace {

// In a type, `<` after a segment opens generic arguments, except in `<=` and
// `<<=` (so `x as u8 <= y` compares, as in rustc).
bool opens_type_args(const Cursor& c) {
  return c.is_punct('<') && !c.is_op("<=") && !c.is_op("<<=");
}

// fn_args := '(' (type (',' type)* ','?)? ')' ('->' type_no_bounds)?   (`Fn(A) -> B`)
Status parse_fn_args(ParseContext& ctx, Cursor& c) {
  Cursor in = c.enter();
  Status args = parse_group_list(
      in, [&](Cursor& item) { return parse_type(ctx, item, /*allow_plus=*/true); });
  if (!args) return args;
  c.bump();
  if (!c.is_op("->")) return success();
  c.skip(2);
  return parse_type(ctx, c, /*allow_plus=*/false);
}

// segment_args (type style) := '::'? (generic_args | fn_args)
// segment_args (expr style) := '::' generic_args
Status parse_segment_args(ParseContext& ctx, Cursor& c, PathStyle style) {
  Cursor look = c;
  bool separated = look.is_op("::");
  if (separated) look.skip(2);
  if (style == PathStyle::Expr && !separated) return success();
  if (style == PathStyle::Expr ? look.is_punct('<') : opens_type_args(look)) {
    c = look;
    return parse_generic_args(ctx, c);
  }
  if (style == PathStyle::Type && look.is_open(Delimiter::Paren)) {
    c = look;
    return parse_fn_args(ctx, c);
  }
  return success();
}

// path_segments := segment ('::' segment)* ; segment := path_ident segment_args?
Status parse_path_segments(ParseContext& ctx, Cursor& c, PathStyle style) {
  for (;;) {
    if (!is_path_ident(c)) return expected(c, "identifier");
    c.skip(1);
    Status args = parse_segment_args(ctx, c, style);
    if (!args) return args;
    if (!c.is_op("::")) return success();
    c.skip(2);
  }
}

// const_arg := block | '-'? literal | 'true' | 'false'
bool at_const_arg(const Cursor& c) {
  return c.is_kind(TokenKind::Literal) || c.is_punct('-') || c.is_open(Delimiter::Brace) ||
         c.is_ident("true") || c.is_ident("false");
}

Status parse_const_arg(Cursor& c) {
  if (c.is_punct('-')) {
    c.skip(1);
    if (!c.is_kind(TokenKind::Literal)) return expected(c, "a literal");
  }
  c.bump();
  return success();
}

Status parse_type_or_const(ParseContext& ctx, Cursor& c) {
  if (at_const_arg(c)) return parse_const_arg(c);
  return parse_type(ctx, c, /*allow_plus=*/true);
}

Status parse_bounds(ParseContext& ctx, Cursor& c, bool allow_plus);

// generic_arg := lifetime | const_arg | type ('=' (type | const_arg) | ':' bounds)?
// An associated item constraint (`Item = T`, `Item<'a>: Bound`) starts like a
// type path, so it is read as one and told apart by what follows.
Status parse_generic_arg(ParseContext& ctx, Cursor& c) {
  if (is_lifetime(c)) {
    c.skip(2);
    return success();
  }
  if (at_const_arg(c)) return parse_const_arg(c);
  Status type = parse_type(ctx, c, /*allow_plus=*/true);
  if (!type) return type;
  if (is_assign(c)) {
    c.skip(1);
    return parse_type_or_const(ctx, c);
  }
  if (is_colon(c)) {
    c.skip(1);
    return parse_bounds(ctx, c, /*allow_plus=*/true);
  }
  return success();
}

// generic_params := '<' (generic_param (',' generic_param)* ','?)? '>'
// generic_param := outer_attrs (lifetime (':' lifetime ('+' lifetime)*)?
//                 | 'const' ident ':' type ('=' const_arg)? | ident (':' bounds)? ('=' type)?)
Status parse_generic_param(ParseContext& ctx, Cursor& c) {
  Status attrs = skip_outer_attributes(c);
  if (!attrs) return attrs;
  if (is_lifetime(c)) {
    c.skip(2);
    if (!is_colon(c)) return success();
    c.skip(1);
    return parse_bounds(ctx, c, /*allow_plus=*/true);
  }
  bool is_const = c.is_ident("const");
  if (is_const) c.skip(1);
  if (!is_plain_ident(c)) return expected(c, "identifier");
  c.skip(1);
  if (is_colon(c)) {
    c.skip(1);
    Status bound = is_const ? parse_type(ctx, c, /*allow_plus=*/false)
                            : parse_bounds(ctx, c, /*allow_plus=*/true);
    if (!bound) return bound;
  }
  if (!is_assign(c)) return success();
  c.skip(1);
  return parse_type_or_const(ctx, c);
}

// An angle-bracketed list that is not a delimited group: it ends at its `>`,
// which may be the first half of `>>`, `>=` or `>>=` (each a token of its own).
template <class ParseItem>
Status parse_angle_list(Cursor& c, ParseItem&& parse_item) {
  c.skip(1);
  for (;;) {
    if (c.is_punct('>')) {
      c.skip(1);
      return success();
    }
    if (c.eof()) return expected(c, "`>`");
    Status item = parse_item(c);
    if (!item) return item;
    if (c.is_punct(',')) {
      c.skip(1);
      continue;
    }
    if (c.is_punct('>')) continue;
    if (c.eof()) return expected(c, "`>`");
    return Error::at(c.here(), "expected `,`");
  }
}

Status parse_generic_params(ParseContext& ctx, Cursor& c) {
  if (!c.is_punct('<')) return expected(c, "`<`");
  return parse_angle_list(c, [&](Cursor& item) { return parse_generic_param(ctx, item); });
}

// for_binder := 'for' generic_params
Status parse_for_binder(ParseContext& ctx, Cursor& c) {
  c.skip(1);
  return parse_generic_params(ctx, c);
}

// bound := lifetime | '(' bound ')' | 'use' generic_args
//        | ('?' | '~' 'const' | 'const' | 'async')* for_binder? type_path
Status parse_bound(ParseContext& ctx, Cursor& c) {
  Nesting nesting(ctx);
  if (nesting.too_deep()) return too_deep(c);
  if (is_lifetime(c)) {
    c.skip(2);
    return success();
  }
  if (c.is_open(Delimiter::Paren)) {
    Cursor in = c.enter();
    Status inner = parse_bound(ctx, in);
    if (!inner) return inner;
    ctx.note_leftover(in);
    c.bump();
    return success();
  }
  if (c.is_ident("use") && c.advanced().is_punct('<')) {
    c.skip(1);
    return parse_generic_args(ctx, c);
  }
  while (c.is_punct('?') || c.is_punct('~') || c.is_ident("const") || c.is_ident("async"))
    c.skip(1);
  if (c.is_ident("for")) {
    Status binder = parse_for_binder(ctx, c);
    if (!binder) return binder;
  }
  if (c.is_op("::") || is_path_ident(c)) return parse_path(ctx, c, PathStyle::Type);
  if (c.is_punct('<')) return parse_qualified_path(ctx, c, PathStyle::Type);
  return expected(c, "a trait bound");
}

bool can_begin_bound(const Cursor& c) {
  return is_lifetime(c) || c.is_open(Delimiter::Paren) || c.is_punct('?') || c.is_punct('~') ||
         c.is_punct('<') || c.is_op("::") || c.is_ident("for") || c.is_ident("const") ||
         c.is_ident("async") || c.is_ident("use") || is_path_ident(c);
}

// bounds := bound ('+' bound?)*   (one bound only where `+` is not allowed)
Status parse_bounds(ParseContext& ctx, Cursor& c, bool allow_plus) {
  Status first = parse_bound(ctx, c);
  if (!first) return first;
  while (allow_plus && c.is_punct('+')) {
    c.skip(1);
    if (!can_begin_bound(c)) break;
    Status next = parse_bound(ctx, c);
    if (!next) return next;
  }
  return success();
}

// fn_ptr_param := outer_attrs ((ident | '_') ':')? type | '...'
Status parse_fn_ptr_param(ParseContext& ctx, Cursor& c) {
  Status attrs = skip_outer_attributes(c);
  if (!attrs) return attrs;
  if (c.is_op("...")) {
    c.skip(3);
    return success();
  }
  if (c.is_kind(TokenKind::Ident) && is_colon(c.advanced())) c.skip(2);
  return parse_type(ctx, c, /*allow_plus=*/true);
}

// fn_ptr := 'unsafe'? ('extern' abi?)? 'fn' '(' fn_ptr_params ')' ('->' type_no_bounds)?
Status parse_fn_ptr(ParseContext& ctx, Cursor& c) {
  if (c.is_ident("unsafe")) c.skip(1);
  if (c.is_ident("extern")) {
    c.skip(1);
    if (c.is_kind(TokenKind::Literal)) c.skip(1);
  }
  if (!c.is_ident("fn")) return expected(c, "`fn`");
  c.skip(1);
  if (!c.is_open(Delimiter::Paren)) return expected(c, "`(`");
  Cursor in = c.enter();
  Status params = parse_group_list(in, [&](Cursor& item) { return parse_fn_ptr_param(ctx, item); });
  if (!params) return params;
  c.bump();
  if (!c.is_op("->")) return success();
  c.skip(2);
  return parse_type(ctx, c, /*allow_plus=*/false);
}

// group_type := '(' (type (',' type)* ','?)? ')' | '[' type (';' expr)? ']' | ⟦ type ⟧
Status parse_group_type(ParseContext& ctx, Cursor& c) {
  Cursor in = c.enter();
  switch (c.token().delimiter) {
    case Delimiter::Paren: {
      Status items = parse_group_list(
          in, [&](Cursor& item) { return parse_type(ctx, item, /*allow_plus=*/true); });
      if (!items) return items;
      break;
    }
    case Delimiter::Bracket: {
      Status element = parse_type(ctx, in, /*allow_plus=*/true);
      if (!element) return element;
      if (in.is_punct(';')) {
        in.skip(1);
        Status length = skip_expr(ctx, in);
        if (!length) return length;
      }
      ctx.note_leftover(in);
      break;
    }
    case Delimiter::None: {
      Status content = parse_type(ctx, in, /*allow_plus=*/true);
      if (!content) return content;
      ctx.note_leftover(in);
      break;
    }
    case Delimiter::Brace:
      return expected(c, "a type");
  }
  c.bump();
  return success();
}

// path_type := (path | qualified_path) ('!' delimited_group)? ('+' bounds)?
Status parse_path_type(ParseContext& ctx, Cursor& c, bool allow_plus) {
  Status path = c.is_punct('<') ? parse_qualified_path(ctx, c, PathStyle::Type)
                                : parse_path(ctx, c, PathStyle::Type);
  if (!path) return path;
  if (c.is_punct('!') && c.advanced().is_kind(TokenKind::Open)) {
    c.skip(1);
    c.bump();
    return success();
  }
  if (!allow_plus || !c.is_punct('+')) return success();
  c.skip(1);
  if (!can_begin_bound(c)) return success();
  return parse_bounds(ctx, c, /*allow_plus=*/true);
}

// keyword_type := '_' | ('impl' | 'dyn') bounds | fn_ptr | for_binder (fn_ptr | bounds)
Status parse_keyword_type(ParseContext& ctx, Cursor& c, bool allow_plus) {
  if (c.is_ident("_")) {
    c.skip(1);
    return success();
  }
  if (c.is_ident("impl") || c.is_ident("dyn")) {
    c.skip(1);
    return parse_bounds(ctx, c, allow_plus);
  }
  if (c.is_ident("for")) {
    Status binder = parse_for_binder(ctx, c);
    if (!binder) return binder;
    if (!c.is_ident("fn") && !c.is_ident("unsafe") && !c.is_ident("extern"))
      return parse_bounds(ctx, c, allow_plus);
  }
  if (c.is_ident("fn") || c.is_ident("unsafe") || c.is_ident("extern")) return parse_fn_ptr(ctx, c);
  if (is_path_ident(c)) return parse_path_type(ctx, c, allow_plus);
  return expected(c, "a type");
}

}  // namespace

// path := '::'? path_segments
Status parse_path(ParseContext& ctx, Cursor& c, PathStyle style) {
  if (c.is_op("::")) c.skip(2);
  return parse_path_segments(ctx, c, style);
}

// qualified_path := '<' type ('as' type_path)? '>' '::' path_segments
Status parse_qualified_path(ParseContext& ctx, Cursor& c, PathStyle style) {
  c.skip(1);
  Status self_type = parse_type(ctx, c, /*allow_plus=*/true);
  if (!self_type) return self_type;
  if (c.is_ident("as")) {
    c.skip(1);
    Status trait = parse_path(ctx, c, PathStyle::Type);
    if (!trait) return trait;
  }
  if (!c.is_punct('>')) return expected(c, "`>`");
  c.skip(1);
  if (!c.is_op("::")) return expected(c, "`::`");
  c.skip(2);
  return parse_path_segments(ctx, c, style);
}

// generic_args := '<' (generic_arg (',' generic_arg)* ','?)? '>'
Status parse_generic_args(ParseContext& ctx, Cursor& c) {
  return parse_angle_list(c, [&](Cursor& item) { return parse_generic_arg(ctx, item); });
}

// type := group_type | '!' | '&' lifetime? 'mut'? type_no_bounds
//       | '*' ('const' | 'mut') type_no_bounds | path_type | keyword_type
// `&&T` arrives as two `&` tokens: two references.
Status parse_type(ParseContext& ctx, Cursor& c, bool allow_plus) {
  Nesting nesting(ctx);
  if (nesting.too_deep()) return too_deep(c);
  if (c.eof()) return expected(c, "a type");
  if (c.is_kind(TokenKind::Open)) return parse_group_type(ctx, c);
  if (c.is_punct('!')) {
    c.skip(1);
    return success();
  }
  if (c.is_punct('&')) {
    c.skip(1);
    if (is_lifetime(c)) c.skip(2);
    if (c.is_ident("mut")) c.skip(1);
    return parse_type(ctx, c, /*allow_plus=*/false);
  }
  if (c.is_punct('*')) {
    c.skip(1);
    if (!c.is_ident("const") && !c.is_ident("mut")) return expected(c, "`const` or `mut`");
    c.skip(1);
    return parse_type(ctx, c, /*allow_plus=*/false);
  }
  if (c.is_punct('<') || c.is_op("::")) return parse_path_type(ctx, c, allow_plus);
  if (c.is_kind(TokenKind::Ident)) return parse_keyword_type(ctx, c, allow_plus);
  return expected(c, "a type");
}

}  // namespace zil::detail
