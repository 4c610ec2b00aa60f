// The expansion pipeline of the four macros: parse the body (entries and the
// duplicate check), generate the hash state, emit the structure, wrap sets.
#ifndef ZIL_MACROS_EXPAND_H
#define ZIL_MACROS_EXPAND_H

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "output.h"
#include "result.h"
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

// What one invocation expands to: exactly one of
// - the structure (a set's wrapped in its set type),
// - a rejection of the body: the diagnostic the user can fix, which the
//   bridge writes as a `compile_error!` invocation on its tokens,
// - a failure: no diagnostic on the input, the invocation stops with a text.
class Expansion {
 public:
  Expansion(OutputWriter structure) : value_(std::move(structure)) {}  // NOLINT: implicit
  Expansion(Error rejection) : value_(std::move(rejection)) {}         // NOLINT
  Expansion(Failure failure) : value_(std::move(failure)) {}           // NOLINT

  const OutputWriter* structure() const { return std::get_if<OutputWriter>(&value_); }
  const Error* rejection() const { return std::get_if<Error>(&value_); }
  const Failure* failure() const { return std::get_if<Failure>(&value_); }

 private:
  std::variant<OutputWriter, Error, Failure> value_;
};

Expansion expand(MacroKind kind, const TokenBuffer& input, StageHook* hook = nullptr);

}  // namespace zil

#endif  // ZIL_MACROS_EXPAND_H
