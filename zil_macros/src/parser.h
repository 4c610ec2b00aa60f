// The Rust expression parser: finds exactly where an expression ends, for every
// expression form rustc's parser reads, unstable ones included (so that rustc's
// own feature gate speaks on stable Rust, and the expansion builds where the
// feature is on), and keeps the structure key evaluation needs.
#ifndef ZIL_MACROS_PARSER_H
#define ZIL_MACROS_PARSER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "cursor.h"
#include "expr.h"
#include "result.h"

// Keeps a function out of line in its callers. The parser recurses through a
// few functions once per level of nesting; what they call only on some paths
// (the less common forms, errors and their messages) stays in frames of its
// own, which the recursion holds only where it goes through them.
#if defined(_MSC_VER)
#define ZIL_NOINLINE __declspec(noinline)
#elif defined(__GNUC__) || defined(__clang__)
#define ZIL_NOINLINE __attribute__((noinline))
#else
#define ZIL_NOINLINE
#endif

namespace zil {

// The bound on what the expansion may hand back to rustc. rustc 1.95 runs a
// macro's expansion through its parser and later passes on a thread of its
// own with an 8 MiB stack, whatever `ulimit -s` says (RUST_MIN_STACK raises
// it). Each of them recurses once per level of nesting and once per link of a
// left-nested chain, and past its stack rustc dies with SIGSEGV ("rustc
// unexpectedly overflowed its stack"), not with an error. How much stack a
// level takes depends on its kind, so each level and link is charged a cost
// in units proportional to rustc's stack per level, 100 units for a
// parenthesis, and the costs along the way from the start of a key or value
// to a token add up. Measured with x86-64 Linux: the first length at which
// rustc crashes (the lower of a plain `let` and a zil_map! value), the cost
// charged (118 400 / that length, rounded up), and the most the bound lets
// through:
//
//   shape                                   rustc crashes at  cost  allowed
//   `( ... )`, tuple `(1, ...)`                      1 184     100    1 000
//   closure `|| ...`, `|x| ...`                      1 184     100    1 000
//   `break break ... 1`, `return ...`                1 187     100    1 000
//   `(..(..1))`: a prefix range, past its `(`          740      61      621
//   `[ ... ]`                                        1 035     115      869
//   `match 0 { _ => ... }`                             856     139      719
//   block `{ ... }`, struct literal                    780     152      657
//   `loop { break ... }` (a loop and a jump)           465     155      392
//   `while c { ... }`                                  764     155      645
//   `if c { ... } else { ... }`, `for`            725, 730     164      609
//   `unsafe`, `const`, `async` blocks        713, 743, 772     167      598
//   labeled `'a: { ... }`, `'a: loop`                  673     176      568
//   call `f( ... )`, with its link                   4 187     34*    2 941
//   method arguments `x.f( ... )`, with the link 5 222 (let)    36*    2 777
//   index `a[ ... ]`, with its link                  4 857     30*    3 333
//   assignment `a = a = ...`, `a += ...`             2 731      44    2 272
//   prefix `&`, `&mut`                               2 932      41    2 439
//   prefix `-`, `!`, `*`                             5 438      22    4 545
//   binary operator, `as`, `.f()`, `.x`, `?`  5 332 to 5 336    23    4 347
//   `else if`                                       12 813      10    9 983
//
// The costs add up as rustc's stack does: `match 0 { _ => { ... } }` is 139 +
// 152 a level and crashes rustc at 410 levels (118 400 / 291 = 407); `|| {
// return 'a: loop { break 'a ... } }` is 100 + 152 + 100 + 176 + 100 and
// crashes at 192 (118 400 / 628 = 188); 500 blocks leave room for 1 950 prefix
// minus signs (118 400 - 500 * 152 = 1 927 * 22). Chains crash rustc in a later
// pass than nesting does, so that nesting and chains together cost it less than
// their sum (500 blocks leave room for 4 511 additions): the sum errs on the
// safe side. The bound, 100 000 units, is 1 000 levels of parentheses, 16%
// below rustc's 1 184; the other kinds stay 15% to 23% below their own limit,
// and random mixes of all the kinds at the bound compile. * Calls, method
// arguments and indexes cost our own parser more than they cost rustc (at most
// 1.3, 1.5 and 1.2 KiB of stack a level, GCC or clang, -O1 or -O2): they cost
// enough that the deepest of them stay within 4 MiB of its stack.
inline constexpr std::uint32_t kNestingBudget = 100000;

// The costs in the table above. A level lasts to the end of its group (the
// groups), to the next binary operator (prefix operators), or to the end of
// the item (closures, jumps, ranges, assignments); a link of a chain lasts to
// the end of the item, and the costs of a group's contents add to the chain
// around the group. A condition (`if a < b {`) ends at its brace.
struct NestingCost {
  static constexpr std::uint32_t kParen = 100;
  static constexpr std::uint32_t kClosure = 100;
  static constexpr std::uint32_t kJump = 100;  // `return`, `break`, `yield`, `become`
  static constexpr std::uint32_t kRange = 61;  // a prefix range `..b`
  static constexpr std::uint32_t kBracket = 115;
  static constexpr std::uint32_t kMatch = 139;
  static constexpr std::uint32_t kBlock = 152;
  static constexpr std::uint32_t kLoop = 155;    // `loop`, `while`
  static constexpr std::uint32_t kIf = 164;      // `if`, `else`, `for`
  static constexpr std::uint32_t kUnsafe = 167;  // `unsafe`, `const`, `async`, `try`, `gen`
  static constexpr std::uint32_t kLabeled = 176;
  static constexpr std::uint32_t kCall = 34;        // with its link
  static constexpr std::uint32_t kMethodArgs = 36;  // with the method's link
  static constexpr std::uint32_t kIndex = 30;       // with its link
  static constexpr std::uint32_t kAssign = 44;
  static constexpr std::uint32_t kBorrow = 41;
  static constexpr std::uint32_t kPrefix = 22;  // `-`, `!`, `*`
  static constexpr std::uint32_t kLink = 23;
  static constexpr std::uint32_t kElseIf = 10;
};

// The bound in the words of its messages: levels of parentheses, operators
// in a row.
inline constexpr std::uint32_t kMaxParentheses = kNestingBudget / NestingCost::kParen;
inline constexpr std::uint32_t kMaxLength = kNestingBudget / NestingCost::kLink;

// The bound on our own parser's stack. The parser recurses once per level of
// an operand (a group, a prefix operator, a closure, a type or a pattern):
// with GCC and with clang, at -O1 (the macros' build) and -O2 (the CMake
// build), the deepest nesting the budget lets through takes at most 3.9 MiB
// of stack (2 777 method calls' arguments, or 4 345 generic argument lists in
// a cast type), and macros run on rustc's 8 MiB thread. The recursive
// functions keep their frames small for that: what they call only on some
// paths stays out of line (ZIL_NOINLINE), and their errors are made in place
// (parser_internal.h). Past this many bytes of its own stack the parser stops
// with an error instead of going deeper, whatever the build (a sanitizer's
// frames are larger): for what the budget counts, input passes the budget
// first, and that error is the one reported.
inline constexpr std::size_t kMaxParserStack = std::size_t{6} << 20;

// How deep the stack of the calling frame is, as an address.
// (The frame's own address, not a local's: a sanitizer may keep locals on a
// stack of its own.)
inline std::uintptr_t stack_position() {
#if defined(__GNUC__) || defined(__clang__)
  return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
#else
  volatile char probe = 0;
  return reinterpret_cast<std::uintptr_t>(&probe);
#endif
}

// State shared by all parse operations of one macro invocation.
struct ParseContext {
  explicit ParseContext(const TokenBuffer& b) : buffer(b) {}

  const TokenBuffer& buffer;
  // Where the parse's stack starts.
  std::uintptr_t stack_base = stack_position();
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

// "expected `<close>`" (or "unexpected end of input, expected `<close>`") and
// "expected `,`" at the next token of a list, for parse_comma_list.
ZIL_NOINLINE Status list_end_expected(const Cursor& c, char close);
ZIL_NOINLINE Status comma_expected(const Cursor& c);

// list := (item (',' item)* ','?)? end
// Exactly one comma between items, at most one after the last; a second comma
// in a row is where the next item is expected, so the item parser reports it.
// `parse_item(c)` reads one item and returns a Status, or a Result<ListItem>
// when an item can end the list.
template <class ParseItem>
Status parse_comma_list(Cursor& c, ListEnd end, ParseItem&& parse_item) {
  auto at_end = [&] { return end.close == 0 ? c.eof() : c.is_punct(end.close); };
  for (;;) {
    if (at_end()) break;
    if (c.eof()) return list_end_expected(c, end.close);
    auto item = parse_item(c);
    if (!item) return item.take_error();
    if constexpr (std::is_same_v<decltype(item), Result<ListItem>>) {
      if (*item == ListItem::Last) return success();
    }
    if (advance(c, c.punct(','))) continue;
    if (at_end()) break;
    if (c.eof()) return list_end_expected(c, end.close);
    return comma_expected(c);
  }
  if (end.close != 0) c = c.next();
  return success();
}

// "expression nests too deeply for zil's parser" at `token`: the parser's own
// stack bound (kMaxParserStack), which only input past
// kNestingBudget reaches.
ZIL_NOINLINE Error too_deep_error(std::uint32_t token);

// The bound over the whole input, read as tokens: the first token at which the
// costs (NestingCost) along the way pass kNestingBudget, as "expression nests
// too deeply for rustc" or, when a chain's link crosses it, "expression is too
// long for rustc". The parser steps
// over blocks, macro arguments and attributes without reading them, and reads
// chains in loops, but rustc reads all of it once it is in the expansion; so
// the count is taken from the tokens, with the operators told apart from
// their neighbours (a `-` after an operand is binary, at the start of an
// operand a prefix). A loop, however deep the input. Within the bound,
// `peak` (when given) receives the highest cost along the way.
Status check_bounds(const TokenBuffer& buffer, std::uint32_t* peak = nullptr);

// The error to report for a parse of `buffer` that failed with `error`: when
// the parser stopped at its own stack bound, the budget's error, if the input
// passes the budget (it always does before the parser's bound, for what the
// budget counts).
Error reported_parse_error(const TokenBuffer& buffer, Error error);

// Reads one expression, outer attributes included. On success `c` is past it;
// on failure `c` means nothing.
Result<Expr> parse_expr(ParseContext& ctx, Cursor& c);

}  // namespace zil

#endif  // ZIL_MACROS_PARSER_H
