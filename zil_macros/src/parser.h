// The Rust expression parser: finds exactly where an expression ends, for every
// expression form of stable Rust, and keeps the structure key evaluation needs.
#ifndef ZIL_MACROS_PARSER_H
#define ZIL_MACROS_PARSER_H

#include <cstdint>

#include "cursor.h"
#include "expr.h"
#include "result.h"

namespace zil {

// Nesting deeper than this is refused with an error instead of recursing on.
inline constexpr std::uint32_t kMaxNesting = 256;

// State shared by all parse operations of one macro invocation.
struct ParseContext {
  explicit ParseContext(const TokenBuffer& b) : buffer(b) {}

  const TokenBuffer& buffer;
  std::uint32_t depth = 0;
  // The first token left unread inside a delimited group that a parse entered
  // (reported as "unexpected token" once the whole parse has succeeded), or
  // kCallSite when there is none.
  std::uint32_t leftover = kCallSite;

  void note_leftover(const Cursor& c) {
    if (leftover == kCallSite && !c.eof()) leftover = c.pos();
  }
};

// Reads one expression, outer attributes included. On success `c` is past it;
// on failure `c` is unspecified.
Result<Expr> parse_expr(ParseContext& ctx, Cursor& c);

}  // namespace zil

#endif  // ZIL_MACROS_PARSER_H
