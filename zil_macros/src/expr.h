// The parsed form of one expression: where it lies in the input, and as much of
// its structure as key evaluation needs. Everything the key model does not
// look into is kept as `Other` with no children. Once a key has its value,
// only the expression's place in the input, an ExprRange, is kept.
#ifndef ZIL_MACROS_EXPR_H
#define ZIL_MACROS_EXPR_H

#include <cstdint>
#include <vector>

#include "tokens.h"

namespace zil {

enum class ExprForm : std::uint8_t {
  Literal,         // `token` is a literal, or the identifier `true` / `false`
  InvisibleGroup,  // children[0] is the content of a Delimiter::None group
  Array,           // `[e1, e2, ...]`: children are the elements (not `[x; N]`)
  Neg,             // `-e`: children[0] is e
  Deref,           // `*e`
  Not,             // `!e`
  Other,           // anything else
};

// The first token of the last token tree before `end` (a group's Open token).
inline std::uint32_t last_tree_before(const TokenBuffer& buffer, std::uint32_t end) {
  const Token& t = buffer[end - 1];
  return t.kind == TokenKind::Close ? t.partner : end - 1;
}

// Where an expression lies: the token trees [begin, end) at one nesting level,
// outer attributes included. All that the entry list keeps of an expression
// once its key value is known, since the emitter copies the trees and
// diagnostics run from its first tree to its last.
struct ExprRange {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;

  // No tokens: no expression read from the input.
  bool empty() const { return begin == end; }
  // The first token of the last token tree; requires !empty().
  std::uint32_t last_tree(const TokenBuffer& buffer) const { return last_tree_before(buffer, end); }
};

struct Expr {
  ExprForm form = ExprForm::Other;
  // The token trees [begin, end) at one nesting level, outer attributes included.
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  // ExprForm::Literal: the token index of the literal.
  std::uint32_t token = 0;
  std::vector<Expr> children;

  ExprRange range() const { return ExprRange{begin, end}; }
  // The first token of the last token tree (a group's Open token).
  std::uint32_t last_tree(const TokenBuffer& buffer) const { return last_tree_before(buffer, end); }
};

}  // namespace zil

#endif  // ZIL_MACROS_EXPR_H
