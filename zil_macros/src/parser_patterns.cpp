// Patterns, as far as expressions contain them: closure parameters, `let`
// conditions, `for` loops and match arms.
#include "parser_internal.h"

namespace zil::detail {
namespace {

Status parse_pattern_no_alt(ParseContext& ctx, Cursor& c);

// range_end := '-'? literal | path | qualified_path | ⟦ ... ⟧
bool can_begin_range_end(const Cursor& c) {
  return c.is_kind(TokenKind::Literal) || c.is_punct('-') || c.is_punct('<') || c.is_op("::") ||
         c.is_open(Delimiter::None) || is_path_ident(c);
}

Status parse_range_end(ParseContext& ctx, Cursor& c) {
  if (!can_begin_range_end(c)) return expected(c, "a pattern");
  if (c.is_punct('-')) {
    c.skip(1);
    if (!c.is_kind(TokenKind::Literal)) return expected(c, "a literal");
  }
  if (c.is_kind(TokenKind::Literal)) {
    c.skip(1);
    return success();
  }
  if (c.is_open(Delimiter::None)) return parse_pattern_no_alt(ctx, c);
  if (c.is_punct('<')) return parse_qualified_path(ctx, c, PathStyle::Expr);
  return parse_path(ctx, c, PathStyle::Expr);
}

// range_tail := (('..=' | '...') range_end | '..' range_end?)?
Status parse_range_tail(ParseContext& ctx, Cursor& c) {
  if (c.is_op("..=") || c.is_op("...")) {
    c.skip(3);
    return parse_range_end(ctx, c);
  }
  if (!c.is_op("..")) return success();
  c.skip(2);
  if (!can_begin_range_end(c)) return success();
  return parse_range_end(ctx, c);
}

// A list of patterns filling a group: tuple, slice and tuple-struct patterns.
Status parse_pattern_list(ParseContext& ctx, Cursor& c) {
  Cursor in = c.enter();
  Status items = parse_group_list(
      in, [&](Cursor& item) { return parse_pattern(ctx, item, /*top_alt=*/true); });
  if (!items) return items;
  c.bump();
  return success();
}

// field_pattern := outer_attrs ('..' | 'ref'? 'mut'? ident | (ident | tuple_index) ':' pattern)
Status parse_field_pattern(ParseContext& ctx, Cursor& c) {
  Status attrs = skip_outer_attributes(c);
  if (!attrs) return attrs;
  if (c.is_op("..")) {
    c.skip(2);
    return success();
  }
  bool binding = c.is_ident("ref") || c.is_ident("mut");
  if (c.is_ident("ref")) c.skip(1);
  if (c.is_ident("mut")) c.skip(1);
  bool named = is_plain_ident(c);
  if (!named && (binding || !c.is_kind(TokenKind::Literal))) return expected(c, "identifier");
  c.skip(1);
  if (binding || !is_colon(c)) {
    if (!named) return expected(c, "`:`");
    return success();
  }
  c.skip(1);
  return parse_pattern(ctx, c, /*top_alt=*/true);
}

// struct_pattern_body := '{' (field_pattern (',' field_pattern)* ','?)? '}'
Status parse_struct_pattern_body(ParseContext& ctx, Cursor& c) {
  Cursor in = c.enter();
  Status fields =
      parse_group_list(in, [&](Cursor& item) { return parse_field_pattern(ctx, item); });
  if (!fields) return fields;
  c.bump();
  return success();
}

// path_pattern := (path | qualified_path)
//                 ('!' delimited_group | '(' patterns ')' | struct_pattern_body | range_tail)
Status parse_path_pattern(ParseContext& ctx, Cursor& c) {
  Status path = c.is_punct('<') ? parse_qualified_path(ctx, c, PathStyle::Expr)
                                : parse_path(ctx, c, PathStyle::Expr);
  if (!path) return path;
  if (c.is_punct('!') && c.advanced().is_kind(TokenKind::Open)) {
    c.skip(1);
    c.bump();
    return success();
  }
  if (c.is_open(Delimiter::Paren)) return parse_pattern_list(ctx, c);
  if (c.is_open(Delimiter::Brace)) return parse_struct_pattern_body(ctx, c);
  return parse_range_tail(ctx, c);
}

// A lone identifier is a binding, unless a path, a call-like or struct-like
// pattern or a macro continues it.
bool is_binding_ident(const Cursor& c) {
  if (!is_plain_ident(c)) return false;
  Cursor next = c.advanced();
  return !next.is_op("::") && !next.is_open(Delimiter::Paren) && !next.is_open(Delimiter::Brace) &&
         !(next.is_punct('!') && next.advanced().is_kind(TokenKind::Open));
}

// binding := 'ref'? 'mut'? ident ('@' pattern_no_top_alt | range_tail)
Status parse_binding(ParseContext& ctx, Cursor& c) {
  bool annotated = c.is_ident("ref") || c.is_ident("mut");
  if (c.is_ident("ref")) c.skip(1);
  if (c.is_ident("mut")) c.skip(1);
  if (!is_plain_ident(c)) return expected(c, "identifier");
  c.skip(1);
  if (c.is_punct('@')) {
    c.skip(1);
    return parse_pattern_no_alt(ctx, c);
  }
  if (annotated) return success();
  return parse_range_tail(ctx, c);
}

// group_pattern := '(' patterns ')' | '[' patterns ']' | ⟦ pattern ⟧ range_tail
Status parse_group_pattern(ParseContext& ctx, Cursor& c) {
  if (!c.is_open(Delimiter::None)) return parse_pattern_list(ctx, c);
  Cursor in = c.enter();
  Status content = parse_pattern(ctx, in, /*top_alt=*/true);
  if (!content) return content;
  ctx.note_leftover(in);
  c.bump();
  return parse_range_tail(ctx, c);
}

// punct_pattern := '-' literal range_tail | '&' 'mut'? pattern_no_top_alt
//                | '..=' range_end | '..' | qualified_path ... | '::' path ...
// `&&p` arrives as two `&` tokens: two reference patterns.
Status parse_punct_pattern(ParseContext& ctx, Cursor& c) {
  if (c.is_punct('-')) {
    c.skip(1);
    if (!c.is_kind(TokenKind::Literal)) return expected(c, "a literal");
    c.skip(1);
    return parse_range_tail(ctx, c);
  }
  if (c.is_punct('&')) {
    c.skip(1);
    if (c.is_ident("mut")) c.skip(1);
    return parse_pattern_no_alt(ctx, c);
  }
  if (c.is_op("..=")) {
    c.skip(3);
    return parse_range_end(ctx, c);
  }
  if (c.is_op("..")) {
    c.skip(2);
    return success();
  }
  if (c.is_punct('<') || c.is_op("::")) return parse_path_pattern(ctx, c);
  return expected(c, "a pattern");
}

// pattern_no_top_alt := literal range_tail | 'true' | 'false' | '_' | binding
//                     | path_pattern | group_pattern | punct_pattern
Status parse_pattern_no_alt(ParseContext& ctx, Cursor& c) {
  Nesting nesting(ctx);
  if (nesting.too_deep()) return too_deep(c);
  if (c.eof()) return expected(c, "a pattern");
  switch (c.token().kind) {
    case TokenKind::Literal:
      c.skip(1);
      return parse_range_tail(ctx, c);
    case TokenKind::Open:
      if (c.is_open(Delimiter::Brace)) break;
      return parse_group_pattern(ctx, c);
    case TokenKind::Punct:
      return parse_punct_pattern(ctx, c);
    case TokenKind::Ident:
      if (c.is_ident("_") || c.is_ident("true") || c.is_ident("false")) {
        c.skip(1);
        return success();
      }
      if (c.is_ident("ref") || c.is_ident("mut") || is_binding_ident(c))
        return parse_binding(ctx, c);
      if (is_path_ident(c)) return parse_path_pattern(ctx, c);
      break;
    case TokenKind::Close:
      break;
  }
  return expected(c, "a pattern");
}

}  // namespace

// pattern := '|'? pattern_no_top_alt ('|' pattern_no_top_alt)*   (alternatives only at the top)
Status parse_pattern(ParseContext& ctx, Cursor& c, bool top_alt) {
  if (!top_alt) return parse_pattern_no_alt(ctx, c);
  if (c.is_punct('|')) c.skip(1);
  for (;;) {
    Status alternative = parse_pattern_no_alt(ctx, c);
    if (!alternative) return alternative;
    if (!c.is_punct('|')) return success();
    c.skip(1);
  }
}

}  // namespace zil::detail
