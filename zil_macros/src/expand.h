// The expansion pipeline of the four macros: parse the body (entries and the
// duplicate check), generate the hash state, emit the structure, wrap sets.
#ifndef ZIL_MACROS_EXPAND_H
#define ZIL_MACROS_EXPAND_H

#include <cstdint>
#include <string>

#include "output.h"
#include "tokens.h"
#include "wire.h"

namespace zil {

// The points between the stages of one invocation, in order. Decoded is
// reached in the bridge, the others in expand().
enum class Stage : std::uint8_t { Decoded, Parsed, Generated, Emitted };

// Told each Stage as it is reached; its at() may throw, so that tests can make
// any stage fail as an allocation failure or a fault would and check that the
// bridge still answers with a text and frees everything. The macro entry
// point passes none.
class StageHook {
 public:
  virtual void at(Stage stage) = 0;

 protected:
  ~StageHook() = default;
};

struct Expansion {
  // True when `tokens` is the expansion (a structure or one compile-error
  // invocation); false when the invocation must stop with `failure` as its text.
  bool ok = false;
  OutputWriter tokens;
  std::string failure;
};

Expansion expand(MacroKind kind, const TokenBuffer& input, StageHook* hook = nullptr);

}  // namespace zil

#endif  // ZIL_MACROS_EXPAND_H
