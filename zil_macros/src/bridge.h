// The C side of the host bridge. The Rust proc-macro crate flattens the macro
// input into a byte buffer, calls zil_macros_expand, and rebuilds a TokenStream
// from the operations it gets back (output.h).
//
// Input buffer: one record per flattened token, in order:
//   kind (u8), aux (u8), size (u32 LE), then `size` bytes of text.
//   0 Ident    text = the identifier (raw identifiers as `r#name`)
//   1 Punct    aux = Spacing (0 alone, 1 joint), text = one punctuation byte
//   2 Literal  text = the literal's source, as `Literal::to_string()` gives it
//   3 Open     aux = Delimiter (0 paren, 1 bracket, 2 brace, 3 none), size 0
//   4 Close    aux = the Delimiter of the innermost open group, size 0
// Every group opened is closed by the end of the buffer.
#ifndef ZIL_MACROS_BRIDGE_H
#define ZIL_MACROS_BRIDGE_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "tokens.h"

namespace zil {

struct DecodeError {
  std::string message;
  // Byte offset of the record that is malformed.
  std::size_t offset = 0;
};

struct DecodeResult {
  std::optional<TokenBuffer> tokens;
  DecodeError error;

  bool ok() const { return tokens.has_value(); }
};

// Status of zil_macros_expand.
inline constexpr std::uint32_t kExpanded = 0;
inline constexpr std::uint32_t kFailed = 1;

// Decodes and validates an input buffer. Any malformed or truncated buffer is
// an error value; no byte outside [data, data + size) is read.
DecodeResult decode_input(const std::uint8_t* data, std::size_t size);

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
// `input` holds `input_size` bytes in the format above. Returns zil::kExpanded
// with the expansion's operations in `out`, or zil::kFailed with a UTF-8 text in
// `out` that the caller must report as the reason the invocation failed. No
// exception leaves this function.
std::uint32_t zil_macros_expand(std::uint32_t macro_kind, const std::uint8_t* input,
                                std::size_t input_size, ZilBuffer* out);

// Releases a buffer filled by zil_macros_expand and empties it.
void zil_macros_free(ZilBuffer* buffer);

}  // extern "C"

#endif  // ZIL_MACROS_BRIDGE_H
