// The expansion pipeline of the four macros: parse the body (entries and the
// duplicate check), generate the hash state, emit the structure, wrap sets.
#ifndef ZIL_MACROS_EXPAND_H
#define ZIL_MACROS_EXPAND_H

#include <cstdint>
#include <string>

#include "output.h"
#include "tokens.h"

namespace zil {

// In registration order.
enum class MacroKind : std::uint8_t { Map = 0, Set = 1, OrderedMap = 2, OrderedSet = 3 };

struct Expansion {
  // True when `tokens` is the expansion (a structure or one compile-error
  // invocation); false when the invocation must stop with `failure` as its text.
  bool ok = false;
  OutputWriter tokens;
  std::string failure;
};

Expansion expand(MacroKind kind, const TokenBuffer& input);

}  // namespace zil

#endif  // ZIL_MACROS_EXPAND_H
