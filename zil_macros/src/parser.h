// The Rust expression parser: finds exactly where an expression ends, for every
// expression form rustc's parser reads, unstable ones included (so that rustc's
// own feature gate speaks on stable Rust, and the expansion builds where the
// feature is on), and keeps the structure key evaluation needs.
#ifndef ZIL_MACROS_PARSER_H
#define ZIL_MACROS_PARSER_H

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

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
// value, 5 223 in a plain static). A level is one delimited group, prefix operator, closure, range
// or assignment that the rest of the expression sits inside; the expression a key or value starts
// with is level 0. 320 levels stay 29% below the costliest level measured, and the mixes tried at
// the bound compile (320 levels of labeled loops around 4 096 operators, chains inside chains, and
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

  // group := OPEN contents CLOSE
  // The only way into a delimited group: runs `parse_contents` on a cursor
  // over the contents of the group that opens at `c`, records the first token
  // it leaves unread there as the leftover, and moves `c` past the group. A
  // grammar that stops before the end of a group, such as `[x; N]` or a
  // struct literal's `..base`, needs nothing more for its leftovers.
  template <class ParseContents>
  Status parse_group(Cursor& c, ParseContents&& parse_contents) {
    Cursor in = c.contents();
    Status contents = parse_contents(in);
    if (!contents) return contents;
    if (leftover == kCallSite && !in.eof()) leftover = in.pos();
    c = c.next();
    return success();
  }
};

// What ends a comma-separated list: the end of the cursor's range (a group's
// contents, the whole input), or a closing mark that the list consumes (the
// `|` of closure parameters, the `>` of generic arguments).
struct ListEnd {
  char close = 0;
};
inline constexpr ListEnd kToEnd{};

// Whether a list goes on after an item: an item such as a struct literal's
// `..base` or the `; N` of an array's length ends it.
enum class ListItem : std::uint8_t { More, Last };

// list := (item (',' item)* ','?)? end
// Exactly one comma between items, at most one after the last; a second comma
// in a row is where the next item is expected, so the item parser reports it.
// `parse_item(c)` reads one item and returns a Status, or a Result<ListItem>
// when an item can end the list.
template <class ParseItem>
Status parse_comma_list(Cursor& c, ListEnd end, ParseItem&& parse_item) {
  auto at_end = [&] { return end.close == 0 ? c.eof() : c.is_punct(end.close); };
  auto expected_end = [&] {
    std::string message = c.eof() ? "unexpected end of input, expected `" : "expected `";
    message += end.close;
    message += '`';
    return Error::at(c.here(), std::move(message));
  };
  for (;;) {
    if (at_end()) break;
    if (c.eof()) return expected_end();
    auto item = parse_item(c);
    if (!item) return item.take_error();
    if constexpr (std::is_same_v<decltype(item), Result<ListItem>>) {
      if (*item == ListItem::Last) return success();
    }
    if (advance(c, c.punct(','))) continue;
    if (at_end()) break;
    if (c.eof()) return expected_end();
    return Error::at(c.here(), "expected `,`");
  }
  if (end.close != 0) c = c.next();
  return success();
}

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
// on failure `c` means nothing.
Result<Expr> parse_expr(ParseContext& ctx, Cursor& c);

}  // namespace zil

#endif  // ZIL_MACROS_PARSER_H
