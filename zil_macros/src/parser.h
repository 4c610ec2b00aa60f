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

// "expression nests too deeply (more than 256 levels)" at `token`.
Error too_deep_error(std::uint32_t token);

// The first Open token that lies more than kMaxNesting groups deep, or
// kCallSite. The parser steps over blocks, macro arguments and attributes
// without reading them, but rustc reads them once they are in the expansion,
// so their nesting needs a bound of its own. A loop, however deep the input.
std::uint32_t first_too_deep_group(const TokenBuffer& buffer);

// Reads one expression, outer attributes included. On success `c` is past it;
// on failure `c` means nothing.
Result<Expr> parse_expr(ParseContext& ctx, Cursor& c);

}  // namespace zil

#endif  // ZIL_MACROS_PARSER_H
