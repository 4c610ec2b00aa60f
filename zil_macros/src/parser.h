// The Rust expression parser: finds exactly where an expression ends, for every
// expression form of stable Rust, and keeps the structure key evaluation needs.
#ifndef ZIL_MACROS_PARSER_H
#define ZIL_MACROS_PARSER_H

#include <cstdint>

#include "cursor.h"
#include "expr.h"
#include "result.h"

namespace zil {

// The bounds on what the expansion may hand back to rustc. rustc 1.95 runs a
// macro's expansion through its parser and later passes on a thread of its
// own with an 8 MiB stack, whatever `ulimit -s` says (RUST_MIN_STACK raises
// it). Each of them recurses once per level of nesting and once per operator
// of a left-nested chain, and past its stack rustc dies with SIGSEGV
// ("rustc unexpectedly overflowed its stack"), not with an error. Measured
// with x86-64 Linux, the first length that crashes rustc in a zil_map! value
// (* in a plain `let`):
//
//   nested `'a: loop { break 'a ... }`         *450   (the costliest level found)
//   nested `loop { break ... }`                 465
//   nested `unsafe { ... }`, `if .. else`       713, 725
//   nested blocks `{ ... }`                     780
//   nested `match 0 { _ => { ... } }`          *820   (two groups a level)
//   nested brackets, parentheses, closures      1 035, 1 184, 1 184
//   chained assignments (`a = a = ...`)         2 731
//   prefix operators in a row (`& & 1`, `- - 1`) 2 932, 5 438
//   binary operators, casts or method calls     5 332 to 5 336 (4 511 inside 500 blocks)
//   in a row (`1 + 1 + ...`, `1 as i32 as ...`)
//   `else if` in a row                          12 813
//
// Plain code (a `let` or `static` initializer) crashes within 1% of the same
// figures, except nested calls of a `const fn` (`id(id(...))`: 4 187 in a
// value, 5 223 in a plain static). A level is one delimited group, prefix operator, closure, range or
// assignment that the rest of the expression sits inside; the expression a
// key or value starts with is level 0. 320 levels stay 29% below the
// costliest level measured, and the mixes tried at the bound compile (320
// levels of labeled loops around 4 096 operators, chains inside chains, and
// random mixes of 17 kinds of level). Our own parser takes 1.9 KiB of stack a
// level (measured at -O2 in a 1 MiB stack), about 600 KiB at the bound.
inline constexpr std::uint32_t kMaxNesting = 320;

// Operators in a row: the binary operators, casts, method calls, fields, `?`,
// calls and indexes of a chain, and `else if`, counted along the operand they
// nest in, so a chain inside parentheses adds to the chain around them. 4 096
// stay 23% below rustc's 5 332.
inline constexpr std::uint32_t kMaxLength = 4096;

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

// "expression nests too deeply (more than 320 levels)" at `token`.
Error too_deep_error(std::uint32_t token);

// The bounds over the whole input, read as tokens: the first token at which
// the nesting passes kMaxNesting or a chain passes kMaxLength. The parser steps
// over blocks, macro arguments and attributes without reading them, and reads
// chains in loops, but rustc reads all of it once it is in the expansion; so
// the count is taken from the tokens, with the operators told apart from
// their neighbours (a `-` after an operand is binary, at the start of an
// operand a prefix). A loop, however deep the input.
Status check_bounds(const TokenBuffer& buffer);

// Reads one expression, outer attributes included. On success `c` is past it;
// on failure `c` is unspecified.
Result<Expr> parse_expr(ParseContext& ctx, Cursor& c);

}  // namespace zil

#endif  // ZIL_MACROS_PARSER_H
