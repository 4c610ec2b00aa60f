// The literal reader: the value of a literal token from its source text.
#ifndef ZIL_MACROS_LITERALS_H
#define ZIL_MACROS_LITERALS_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "zil/hashing.h"

namespace zil {

enum class LiteralKind : std::uint8_t {
  Str,      // "..." and r#"..."#: `bytes` holds the UTF-8 value
  ByteStr,  // b"..." and br#"..."#: `bytes`
  CStr,     // c"..." and cr"...": `bytes` (without the terminating zero)
  Byte,     // b'a': `scalar` holds the byte
  Char,     // 'a': `scalar` holds the Unicode scalar value
  Int,      // `integer` and `fits_u128`; `suffix`
  Float,    // `suffix`
};

struct LiteralValue {
  LiteralKind kind = LiteralKind::Int;
  std::string bytes;
  std::uint32_t scalar = 0;
  // Int: the value, when it fits in 128 bits (fits_u128); otherwise integer is unspecified.
  U128 integer;
  bool fits_u128 = true;
  // A leading minus sign, as in a literal token built by a macro (`-1i8`).
  bool negative = false;
  std::string suffix;
};

// Reads a literal from its token text; nothing when the text is not a
// well-formed Rust literal.
std::optional<LiteralValue> read_literal(std::string_view text);

// True when an integer value fits in `bits` (8, 16, 32, 64 or 128) unsigned bits.
bool fits_in_bits(U128 value, unsigned bits);

}  // namespace zil

#endif  // ZIL_MACROS_LITERALS_H
