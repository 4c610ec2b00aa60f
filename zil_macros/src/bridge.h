// The C side of the host bridge. The Rust proc-macro crate flattens the macro
// input into a byte buffer, calls zil_macros_expand, and rebuilds a TokenStream
// from the operations it gets back. Both buffers are in the format of wire.h.
#ifndef ZIL_MACROS_BRIDGE_H
#define ZIL_MACROS_BRIDGE_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "output.h"
#include "result.h"
#include "tokens.h"
#include "wire.h"

namespace zil {

struct DecodeError {
  std::string message;
  // Byte offset of the record that is malformed.
  std::size_t offset = 0;
};

using DecodeResult = Result<TokenBuffer, DecodeError>;

// Decodes and validates an input buffer. Any malformed or truncated buffer is
// an error value; no byte outside [data, data + size) is read.
DecodeResult decode_input(const std::uint8_t* data, std::size_t size);

// The input buffer the Rust bridge writes for these tokens: the inverse of
// decode_input, for tests, fuzz seeds and tools.
std::vector<std::uint8_t> encode_input(const TokenBuffer& tokens);

// `::core::compile_error!{"message"}`, the expansion of a rejected body: the
// path and `!` on the error's start, the brace group and its string on its
// end, so the diagnostic covers the run. Only the bridge writes it.
OutputWriter compile_error_tokens(const Error& error);

}  // namespace zil

extern "C" {

// A byte buffer handed from C++ to Rust; released with zil_macros_free.
struct ZilBuffer {
  std::uint8_t* data;
  std::size_t size;
};

}  // extern "C"

namespace zil {

class StageHook;

// zil_macros_expand with a hook that is told every stage reached (expand.h)
// and may throw there; zil_macros_expand passes none. For tests.
std::uint32_t expand_with_hook(std::uint32_t macro_kind, const std::uint8_t* input,
                               std::size_t input_size, ZilBuffer* out, StageHook* hook);

}  // namespace zil

extern "C" {

// Expands one macro invocation. `macro_kind` is a MacroKind (expand.h);
// `input` holds `input_size` bytes of input records (wire.h). Returns zil::kExpanded
// with the expansion's operations in `out`, or zil::kFailed with a UTF-8 text in
// `out` that the caller must report as the reason the invocation failed. No
// exception leaves this function.
std::uint32_t zil_macros_expand(std::uint32_t macro_kind, const std::uint8_t* input,
                                std::size_t input_size, ZilBuffer* out);

// Releases a buffer filled by zil_macros_expand and empties it.
void zil_macros_free(ZilBuffer* buffer);

}  // extern "C"

#endif  // ZIL_MACROS_BRIDGE_H
