// Paths, generic arguments and types, as far as expressions contain them:
// turbofish and cast types, closure parameter and return types, qualified paths.
#include "parser_internal.h"

namespace zil::internal {
namespace {

// In a type, `<` after a segment opens generic arguments, except in `<=` and
// `<<=` (so `x as u8 <= y` compares, as in rustc).
bool opens_type_args(const Cursor& c) {
  return c.is_punct('<') && !c.is_op(Op::Le) && !c.is_op(Op::ShlEq);
}

// fn_args := '(' (fn_arg (',' fn_arg)* ','?)? ')' ('->' type_no_bounds)?   (`Fn(A) -> B`)
// fn_arg := type | '..'   (`T::method(..)`, the return type of a method)
ZIL_NOINLINE Status skip_fn_args(ParseContext& ctx, Cursor& c) {
  Status args = ctx.parse_group(c, [&](Cursor& in) {
    return parse_comma_list(in, kToEnd, [&](Cursor& item) {
      if (advance(item, item.op(Op::DotDot))) return success();
      return skip_type(ctx, item, Plus::Allowed);
    });
  });
  if (!args) return args;
  if (!advance(c, c.op(Op::RArrow))) return success();
  return skip_type(ctx, c, Plus::NotAllowed);
}

// segment_args (type style) := '::'? (generic_args | fn_args)
// segment_args (expr style) := '::' generic_args
Status skip_segment_args(ParseContext& ctx, Cursor& c, PathStyle style) {
  Cursor look = c;
  bool separated = advance(look, look.op(Op::PathSep));
  if (style == PathStyle::Expr && !separated) return success();
  if (style == PathStyle::Expr ? look.is_punct('<') : opens_type_args(look)) {
    c = look;
    return skip_generic_args(ctx, c);
  }
  if (style == PathStyle::Type && look.is_open(Delimiter::Paren)) {
    c = look;
    return skip_fn_args(ctx, c);
  }
  return success();
}

// path_segments := segment ('::' segment)* ; segment := path_ident segment_args?
Status skip_path_segments(ParseContext& ctx, Cursor& c, PathStyle style) {
  for (;;) {
    if (!is_path_ident(c)) return expected(c, "identifier");
    c = c.next();
    Status args = skip_segment_args(ctx, c, style);
    if (!args) return args;
    if (!advance(c, c.op(Op::PathSep))) return success();
  }
}

// const_arg := 'const'? block | '-'? literal | 'true' | 'false'
bool at_const_arg(const Cursor& c) {
  return c.is_kind(TokenKind::Literal) || c.is_punct('-') || c.is_open(Delimiter::Brace) ||
         c.is_ident("true") || c.is_ident("false") ||
         (c.is_ident("const") && c.next().is_open(Delimiter::Brace));
}

ZIL_NOINLINE Status skip_const_arg(Cursor& c) {
  advance(c, c.ident("const"));
  if (advance(c, c.punct('-'))) {
    if (!c.is_kind(TokenKind::Literal)) return expected(c, "a literal");
  }
  c = c.next();
  return success();
}

ZIL_NOINLINE Status skip_type_or_const(ParseContext& ctx, Cursor& c) {
  if (at_const_arg(c)) return skip_const_arg(c);
  return skip_type(ctx, c, Plus::Allowed);
}

ZIL_NOINLINE Status skip_bounds(ParseContext& ctx, Cursor& c, Plus plus);

// generic_arg := lifetime | const_arg | type ('=' (type | const_arg) | ':' bounds)?
// An associated item constraint (`Item = T`, `Item<'a>: Bound`) starts like a
// type path, so it is read as one and told apart by what follows.
Status skip_generic_arg(ParseContext& ctx, Cursor& c) {
  if (advance(c, lifetime(c))) return success();
  if (at_const_arg(c)) return skip_const_arg(c);
  Status type = skip_type(ctx, c, Plus::Allowed);
  if (!type) return type;
  if (advance(c, assign(c))) return skip_type_or_const(ctx, c);
  if (advance(c, colon(c))) return skip_bounds(ctx, c, Plus::Allowed);
  return success();
}

// generic_params := '<' (generic_param (',' generic_param)* ','?)? '>'
// generic_param := outer_attrs (lifetime (':' lifetime ('+' lifetime)*)?
//                 | 'const' ident ':' type ('=' const_arg)? | ident (':' bounds)? ('=' type)?)
ZIL_NOINLINE Status skip_generic_param(ParseContext& ctx, Cursor& c) {
  Status attrs = skip_outer_attributes(c);
  if (!attrs) return attrs;
  if (advance(c, lifetime(c))) {
    if (!advance(c, colon(c))) return success();
    return skip_bounds(ctx, c, Plus::Allowed);
  }
  bool is_const = advance(c, c.ident("const"));
  if (!is_plain_ident(c)) return expected(c, "identifier");
  c = c.next();
  if (advance(c, colon(c))) {
    Status bound =
        is_const ? skip_type(ctx, c, Plus::NotAllowed) : skip_bounds(ctx, c, Plus::Allowed);
    if (!bound) return bound;
  }
  if (!advance(c, assign(c))) return success();
  return skip_type_or_const(ctx, c);
}

// An angle-bracketed list is no delimited group: it ends at its `>`, which
// may be the first half of `>>`, `>=` or `>>=` (each a token of its own).
template <class SkipItem>
Status skip_angle_list(Cursor& c, SkipItem&& skip_item) {
  c = c.next();
  return parse_comma_list(c, ListEnd{'>'}, skip_item);
}

// for_binder := 'for' generic_params
ZIL_NOINLINE Status skip_for_binder(ParseContext& ctx, Cursor& c) {
  c = c.next();
  return skip_generic_params(ctx, c);
}

// bound_modifiers := ('?' | '!' | '~' 'const' | '[' 'const' ']' | 'const' | 'async')*
bool at_bound_modifier(const Cursor& c) {
  return c.is_punct('?') || c.is_punct('!') || c.is_punct('~') || c.is_open(Delimiter::Bracket) ||
         c.is_ident("const") || c.is_ident("async");
}

void skip_bound_modifiers(Cursor& c) {
  while (at_bound_modifier(c)) c = c.next();
}

// bound := lifetime | '(' bound ')' | 'use' generic_args
//        | bound_modifiers for_binder? bound_modifiers type_path
// rustc wants the binder first; either order is read, and rustc reports the other.
Status skip_bound(ParseContext& ctx, Cursor& c) {
  Nesting nesting(ctx);
  if (nesting.too_deep()) return too_deep(c);
  if (advance(c, lifetime(c))) return success();
  if (c.is_open(Delimiter::Paren)) {
    return ctx.parse_group(c, [&](Cursor& in) { return skip_bound(ctx, in); });
  }
  if (c.is_ident("use") && c.next().is_punct('<')) {
    c = c.next();
    return skip_generic_args(ctx, c);
  }
  skip_bound_modifiers(c);
  if (c.is_ident("for")) {
    Status binder = skip_for_binder(ctx, c);
    if (!binder) return binder;
    skip_bound_modifiers(c);
  }
  if (c.is_op(Op::PathSep) || is_path_ident(c)) return skip_path(ctx, c, PathStyle::Type);
  if (c.is_punct('<')) return skip_qualified_path(ctx, c, PathStyle::Type);
  return expected(c, "a trait bound");
}

bool can_begin_bound(const Cursor& c) {
  return lifetime(c) || c.is_open(Delimiter::Paren) || at_bound_modifier(c) || c.is_punct('<') ||
         c.is_op(Op::PathSep) || c.is_ident("for") || c.is_ident("use") || is_path_ident(c);
}

// bounds := bound ('+' bound?)*   (one bound only where `+` is not allowed)
ZIL_NOINLINE Status skip_bounds(ParseContext& ctx, Cursor& c, Plus plus) {
  Status first = skip_bound(ctx, c);
  if (!first) return first;
  while (plus == Plus::Allowed && advance(c, c.punct('+'))) {
    if (!can_begin_bound(c)) break;
    Status next = skip_bound(ctx, c);
    if (!next) return next;
  }
  return success();
}

// fn_ptr_param := outer_attrs ((ident | '_') ':')? type | '...'
Status skip_fn_ptr_param(ParseContext& ctx, Cursor& c) {
  Status attrs = skip_outer_attributes(c);
  if (!attrs) return attrs;
  if (advance(c, c.op(Op::DotDotDot))) return success();
  if (c.is_kind(TokenKind::Ident)) {
    if (std::optional<Match> named = colon(c.next())) c = named->rest;
  }
  return skip_type(ctx, c, Plus::Allowed);
}

// fn_ptr := ('unsafe' | 'safe')? ('extern' abi?)? 'fn' '(' fn_ptr_params ')'
//           ('->' type_no_bounds)?
// rustc reads `safe` there and then refuses it with a message of its own.
ZIL_NOINLINE Status skip_fn_ptr(ParseContext& ctx, Cursor& c) {
  if (!advance(c, c.ident("unsafe"))) advance(c, c.ident("safe"));
  if (advance(c, c.ident("extern"))) advance(c, c.literal());
  if (!advance(c, c.ident("fn"))) return expected(c, "`fn`");
  if (!c.is_open(Delimiter::Paren)) return expected(c, "`(`");
  Status params = ctx.parse_group(c, [&](Cursor& in) {
    return parse_comma_list(in, kToEnd, [&](Cursor& item) { return skip_fn_ptr_param(ctx, item); });
  });
  if (!params) return params;
  if (!advance(c, c.op(Op::RArrow))) return success();
  return skip_type(ctx, c, Plus::NotAllowed);
}

// group_type := '(' (type (',' type)* ','?)? ')' | '[' type (';' expr)? ']' | ⟦ type ⟧
ZIL_NOINLINE Status skip_group_type(ParseContext& ctx, Cursor& c) {
  switch (c.token().delimiter) {
    case Delimiter::Paren:
      return ctx.parse_group(c, [&](Cursor& in) {
        return parse_comma_list(in, kToEnd,
                                [&](Cursor& item) { return skip_type(ctx, item, Plus::Allowed); });
      });
    case Delimiter::Bracket:
      return ctx.parse_group(c, [&](Cursor& in) {
        Status element = skip_type(ctx, in, Plus::Allowed);
        if (!element) return element;
        if (!advance(in, in.punct(';'))) return success();
        return skip_expr(ctx, in);
      });
    case Delimiter::None:
      return ctx.parse_group(c, [&](Cursor& in) { return skip_type(ctx, in, Plus::Allowed); });
    case Delimiter::Brace:
      return expected(c, "a type");
  }
  return expected(c, "a type");
}

// path_type := (path | qualified_path) ('!' delimited_group)? ('+' bounds)?
ZIL_NOINLINE Status skip_path_type(ParseContext& ctx, Cursor& c, Plus plus) {
  Status path = c.is_punct('<') ? skip_qualified_path(ctx, c, PathStyle::Type)
                                : skip_path(ctx, c, PathStyle::Type);
  if (!path) return path;
  if (std::optional<Match> bang = c.punct('!')) {
    if (bang->rest.is_kind(TokenKind::Open)) {
      c = bang->rest.next();
      return success();
    }
  }
  if (plus == Plus::NotAllowed || !advance(c, c.punct('+'))) return success();
  if (!can_begin_bound(c)) return success();
  return skip_bounds(ctx, c, Plus::Allowed);
}

bool at_fn_ptr(const Cursor& c) {
  if (c.is_ident("safe")) return c.next().is_ident("fn") || c.next().is_ident("extern");
  return c.is_ident("fn") || c.is_ident("unsafe") || c.is_ident("extern");
}

// keyword_type := '_' | ('impl' | 'dyn') bounds | fn_ptr | for_binder (fn_ptr | bounds)
//               | 'unsafe' generic_params type | 'typeof' '(' expr ')'
ZIL_NOINLINE Status skip_keyword_type(ParseContext& ctx, Cursor& c, Plus plus) {
  if (advance(c, c.ident("_"))) return success();
  if (c.is_ident("unsafe") && c.next().is_punct('<')) {
    c = c.next();
    Status binder = skip_generic_params(ctx, c);
    if (!binder) return binder;
    return skip_type(ctx, c, plus);
  }
  if (c.is_ident("typeof") && c.next().is_open(Delimiter::Paren)) {
    c = c.next();
    return ctx.parse_group(c, [&](Cursor& in) { return skip_expr(ctx, in); });
  }
  if (advance(c, c.ident("impl")) || advance(c, c.ident("dyn"))) return skip_bounds(ctx, c, plus);
  if (c.is_ident("for")) {
    Status binder = skip_for_binder(ctx, c);
    if (!binder) return binder;
    if (!at_fn_ptr(c)) return skip_bounds(ctx, c, plus);
  }
  if (at_fn_ptr(c)) return skip_fn_ptr(ctx, c);
  if (is_path_ident(c)) return skip_path_type(ctx, c, plus);
  return expected(c, "a type");
}

// pointer_type := '&' lifetime? ('mut' | 'pin' ('const' | 'mut'))? type_no_bounds
//               | '*' ('const' | 'mut') type_no_bounds
// `&&T` arrives as two `&` tokens: two references. Out of line, so that the
// frames of the other types, which nest through skip_type too, do not hold
// what it reads.
ZIL_NOINLINE Status skip_pointer_type(ParseContext& ctx, Cursor& c) {
  if (advance(c, c.punct('&'))) {
    advance(c, lifetime(c));
    if (!advance(c, c.ident("mut"))) skip_pin(c);
    return skip_type(ctx, c, Plus::NotAllowed);
  }
  advance(c, c.punct('*'));
  if (!advance(c, c.ident("const")) && !advance(c, c.ident("mut")))
    return expected(c, "`const` or `mut`");
  return skip_type(ctx, c, Plus::NotAllowed);
}

}  // namespace

Status skip_generic_params(ParseContext& ctx, Cursor& c) {
  if (!c.is_punct('<')) return expected(c, "`<`");
  return skip_angle_list(c, [&](Cursor& item) { return skip_generic_param(ctx, item); });
}

void skip_pin(Cursor& c) {
  if (!c.is_ident("pin")) return;
  const Cursor after = c.next();
  if (after.is_ident("const") || after.is_ident("mut")) c = after.next();
}

// path := '::'? path_segments
Status skip_path(ParseContext& ctx, Cursor& c, PathStyle style) {
  advance(c, c.op(Op::PathSep));
  return skip_path_segments(ctx, c, style);
}

// qualified_path := '<' type ('as' type_path)? '>' '::' path_segments
Status skip_qualified_path(ParseContext& ctx, Cursor& c, PathStyle style) {
  c = c.next();
  Status self_type = skip_type(ctx, c, Plus::Allowed);
  if (!self_type) return self_type;
  if (advance(c, c.ident("as"))) {
    Status trait = skip_path(ctx, c, PathStyle::Type);
    if (!trait) return trait;
  }
  if (!advance(c, c.punct('>'))) return expected(c, "`>`");
  if (!advance(c, c.op(Op::PathSep))) return expected(c, "`::`");
  return skip_path_segments(ctx, c, style);
}

// generic_args := '<' (generic_arg (',' generic_arg)* ','?)? '>'
Status skip_generic_args(ParseContext& ctx, Cursor& c) {
  return skip_angle_list(c, [&](Cursor& item) { return skip_generic_arg(ctx, item); });
}

// type := group_type | '!' | pointer_type | path_type | keyword_type
Status skip_type(ParseContext& ctx, Cursor& c, Plus plus) {
  Nesting nesting(ctx);
  if (nesting.too_deep()) return too_deep(c);
  if (c.eof()) return expected(c, "a type");
  if (c.is_kind(TokenKind::Open)) return skip_group_type(ctx, c);
  if (advance(c, c.punct('!'))) return success();
  if (c.is_punct('&') || c.is_punct('*')) return skip_pointer_type(ctx, c);
  if (c.is_punct('<') || c.is_op(Op::PathSep)) return skip_path_type(ctx, c, plus);
  if (c.is_kind(TokenKind::Ident)) return skip_keyword_type(ctx, c, plus);
  return expected(c, "a type");
}

}  // namespace zil::internal
