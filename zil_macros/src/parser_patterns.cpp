// Patterns, as far as expressions contain them: closure parameters, `let`
// conditions, `for` loops and match arms.
#include "parser_internal.h"

namespace zil::internal {
namespace {

Status skip_pattern_no_alt(ParseContext& ctx, Cursor& c);

// range_end := '-'? literal | path | qualified_path | ⟦ ... ⟧
bool can_begin_range_end(const Cursor& c) {
  return c.is_kind(TokenKind::Literal) || c.is_punct('-') || c.is_punct('<') ||
         c.is_op(Op::PathSep) || c.is_open(Delimiter::None) || is_path_ident(c);
}

ZIL_NOINLINE Status skip_range_end(ParseContext& ctx, Cursor& c) {
  if (!can_begin_range_end(c)) return expected(c, "a pattern");
  if (advance(c, c.punct('-'))) {
    if (!c.is_kind(TokenKind::Literal)) return expected(c, "a literal");
  }
  if (advance(c, c.literal())) return success();
  if (c.is_open(Delimiter::None)) return skip_pattern_no_alt(ctx, c);
  if (c.is_punct('<')) return skip_qualified_path(ctx, c, PathStyle::Expr);
  return skip_path(ctx, c, PathStyle::Expr);
}

// range_tail := (('..=' | '...') range_end | '..' range_end?)?
ZIL_NOINLINE Status skip_range_tail(ParseContext& ctx, Cursor& c) {
  if (advance(c, c.op(Op::DotDotEq)) || advance(c, c.op(Op::DotDotDot)))
    return skip_range_end(ctx, c);
  if (!advance(c, c.op(Op::DotDot))) return success();
  if (!can_begin_range_end(c)) return success();
  return skip_range_end(ctx, c);
}

// guarded_pattern := pattern ('if' expr)?
// A guard inside a pattern (`Some(x if x > 0)`) stands where a list holds its
// patterns: in tuple, slice and tuple-struct patterns and struct fields.
Status skip_guarded_pattern(ParseContext& ctx, Cursor& c) {
  Status pattern = skip_pattern(ctx, c, Alternatives::Allowed);
  if (!pattern) return pattern;
  if (!advance(c, c.ident("if"))) return success();
  return skip_expr(ctx, c);
}

// A list of patterns filling a group: tuple, slice and tuple-struct patterns.
Status skip_pattern_list(ParseContext& ctx, Cursor& c) {
  return ctx.parse_group(c, [&](Cursor& in) {
    return parse_comma_list(in, kToEnd,
                            [&](Cursor& item) { return skip_guarded_pattern(ctx, item); });
  });
}

// binding_mode := 'mut'? 'ref' ('mut' | 'pin' ('const' | 'mut'))? | 'mut'
// Says whether there was one.
bool skip_binding_mode(Cursor& c) {
  const bool mutable_binding = advance(c, c.ident("mut"));
  if (!advance(c, c.ident("ref"))) return mutable_binding;
  if (!advance(c, c.ident("mut"))) skip_pin(c);
  return true;
}

// field_pattern := outer_attrs ('..' | 'box'? binding_mode? ident
//                  | (ident | tuple_index) ':' guarded_pattern)
Status skip_field_pattern(ParseContext& ctx, Cursor& c) {
  Status attrs = skip_outer_attributes(c);
  if (!attrs) return attrs;
  if (advance(c, c.op(Op::DotDot))) return success();
  bool boxed = advance(c, c.ident("box"));
  bool binding = skip_binding_mode(c) || boxed;
  bool named = is_plain_ident(c);
  if (!named && (binding || !c.is_kind(TokenKind::Literal))) return expected(c, "identifier");
  c = c.next();
  if (binding || !advance(c, colon(c))) {
    if (!named) return expected(c, "`:`");
    return success();
  }
  return skip_guarded_pattern(ctx, c);
}

// struct_pattern_body := '{' (field_pattern (',' field_pattern)* ','?)? '}'
ZIL_NOINLINE Status skip_struct_pattern_body(ParseContext& ctx, Cursor& c) {
  return ctx.parse_group(c, [&](Cursor& in) {
    return parse_comma_list(in, kToEnd,
                            [&](Cursor& item) { return skip_field_pattern(ctx, item); });
  });
}

// The cursor past a macro invocation's `!` and its group, if one starts here.
std::optional<Cursor> after_macro_call(const Cursor& c) {
  std::optional<Match> bang = c.punct('!');
  if (!bang || !bang->rest.is_kind(TokenKind::Open)) return std::nullopt;
  return bang->rest.next();
}

// path_pattern := (path | qualified_path)
//                 ('!' delimited_group | '(' patterns ')' | struct_pattern_body | range_tail)
ZIL_NOINLINE Status skip_path_pattern(ParseContext& ctx, Cursor& c) {
  Status path = c.is_punct('<') ? skip_qualified_path(ctx, c, PathStyle::Expr)
                                : skip_path(ctx, c, PathStyle::Expr);
  if (!path) return path;
  if (std::optional<Cursor> after = after_macro_call(c)) {
    c = *after;
    return success();
  }
  if (c.is_open(Delimiter::Paren)) return skip_pattern_list(ctx, c);
  if (c.is_open(Delimiter::Brace)) return skip_struct_pattern_body(ctx, c);
  return skip_range_tail(ctx, c);
}

// A lone identifier is a binding, unless a path, a call-like or struct-like
// pattern or a macro continues it.
bool is_binding_ident(const Cursor& c) {
  if (!is_plain_ident(c)) return false;
  Cursor next = c.next();
  return !next.is_op(Op::PathSep) && !next.is_open(Delimiter::Paren) &&
         !next.is_open(Delimiter::Brace) && !after_macro_call(next);
}

// binding := binding_mode? ident ('@' pattern_no_top_alt | range_tail)
ZIL_NOINLINE Status skip_binding(ParseContext& ctx, Cursor& c) {
  bool annotated = skip_binding_mode(c);
  if (!is_plain_ident(c)) return expected(c, "identifier");
  c = c.next();
  if (advance(c, c.punct('@'))) return skip_pattern_no_alt(ctx, c);
  if (annotated) return success();
  return skip_range_tail(ctx, c);
}

// group_pattern := '(' patterns ')' | '[' patterns ']' | ⟦ pattern ⟧ range_tail
ZIL_NOINLINE Status skip_group_pattern(ParseContext& ctx, Cursor& c) {
  if (!c.is_open(Delimiter::None)) return skip_pattern_list(ctx, c);
  Status content =
      ctx.parse_group(c, [&](Cursor& in) { return skip_pattern(ctx, in, Alternatives::Allowed); });
  if (!content) return content;
  return skip_range_tail(ctx, c);
}

// punct_pattern := '-' literal range_tail | '&' ('mut' | 'pin' ('const' | 'mut'))?
//                  pattern_no_top_alt | '..=' range_end | '..' | '!'
//                | qualified_path ... | '::' path ...
// `!` is the never pattern.
// `&&p` arrives as two `&` tokens: two reference patterns.
ZIL_NOINLINE Status skip_punct_pattern(ParseContext& ctx, Cursor& c) {
  if (advance(c, c.punct('-'))) {
    if (!advance(c, c.literal())) return expected(c, "a literal");
    return skip_range_tail(ctx, c);
  }
  if (advance(c, c.punct('&'))) {
    if (!advance(c, c.ident("mut"))) skip_pin(c);
    return skip_pattern_no_alt(ctx, c);
  }
  if (advance(c, c.punct('!'))) return success();
  if (advance(c, c.op(Op::DotDotEq))) return skip_range_end(ctx, c);
  if (advance(c, c.op(Op::DotDot))) return success();
  if (c.is_punct('<') || c.is_op(Op::PathSep)) return skip_path_pattern(ctx, c);
  return expected(c, "a pattern");
}

// pattern_no_top_alt := literal range_tail | 'true' | 'false' | '_' | binding
//                     | 'box' pattern_no_top_alt | 'const' block range_tail
//                     | path_pattern | group_pattern | punct_pattern
// rustc parses an inline `const` block as a pattern and then refuses it with a
// message of its own, which it gives once the block is in the expansion.
Status skip_pattern_no_alt(ParseContext& ctx, Cursor& c) {
  Nesting nesting(ctx);
  if (nesting.too_deep()) return too_deep(c);
  if (c.eof()) return expected(c, "a pattern");
  switch (c.token().kind) {
    case TokenKind::Literal:
      c = c.next();
      return skip_range_tail(ctx, c);
    case TokenKind::Open:
      if (c.is_open(Delimiter::Brace)) break;
      return skip_group_pattern(ctx, c);
    case TokenKind::Punct:
      return skip_punct_pattern(ctx, c);
    case TokenKind::Ident:
      if (advance(c, c.ident("_")) || advance(c, c.ident("true")) || advance(c, c.ident("false"))) {
        return success();
      }
      if (advance(c, c.ident("box"))) return skip_pattern_no_alt(ctx, c);
      if (c.is_ident("const") && c.next().is_open(Delimiter::Brace)) {
        c = c.next().next();
        return skip_range_tail(ctx, c);
      }
      if (c.is_ident("ref") || c.is_ident("mut") || is_binding_ident(c))
        return skip_binding(ctx, c);
      if (is_path_ident(c)) return skip_path_pattern(ctx, c);
      break;
    case TokenKind::Close:
      break;
  }
  return expected(c, "a pattern");
}

}  // namespace

// pattern := '|'? pattern_no_top_alt ('|' pattern_no_top_alt)*   (alternatives only at the top)
Status skip_pattern(ParseContext& ctx, Cursor& c, Alternatives alternatives) {
  if (alternatives == Alternatives::NotAllowed) return skip_pattern_no_alt(ctx, c);
  advance(c, c.punct('|'));
  for (;;) {
    Status alternative = skip_pattern_no_alt(ctx, c);
    if (!alternative) return alternative;
    if (!advance(c, c.punct('|'))) return success();
  }
}

}  // namespace zil::internal
