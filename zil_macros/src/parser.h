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
// The expansion re-emits every value, and rustc's own parser overflows its
// stack on such an expression at a depth of about 650 nested blocks or 1 100
// nested parentheses; the limit stays well below that, and 256 levels of our
// parser take under half a MiB of the 8 MiB stack rustc runs macros on.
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

// "expression nests too deeply (more than 256 levels)" at `token`.
Error too_deep_error(std::uint32_t token);

// The first Open token that lies more than kMaxNesting groups deep, or
// kCallSite. The parser steps over blocks, macro arguments and attributes
// without reading them, but rustc reads them once they are in the expansion,
// so their nesting needs a bound of its own. A loop, however deep the input.
std::uint32_t first_too_deep_group(const TokenBuffer& buffer);

// Reads one expression, outer attributes included. On success `c` is past it;
// on failure `c` is unspecified.
Result<Expr> parse_expr(ParseContext& ctx, Cursor& c);

}  // namespace zil

#endif  // ZIL_MACROS_PARSER_H
