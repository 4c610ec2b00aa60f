// The byte format between the Rust proc-macro crate and the C++ engine: every
// number both sides must agree on, and the helpers that read and write it. The
// Rust side states the same numbers once, in src/wire.rs; its test compares
// them with the table zil_macros_wire_constants() exports from this header.
//
// Input, Rust to C++: one record per flattened token, in order:
//   kind (u8), aux (u8), size (u32 LE), then `size` bytes of text.
//   Ident    text = the identifier (raw identifiers as `r#name`)
//   Punct    aux = Spacing, text = one punctuation byte
//   Literal  text = the literal's source, as `Literal::to_string()` gives it
//   Open     aux = Delimiter, size 0
//   Close    aux = the Delimiter of the innermost open group, size 0
// Every group opened is closed by the end of the buffer. The kind byte is a
// TokenKind, the token model's own kind.
//
// Output, C++ to Rust: one operation per created or copied token, in order:
//   op (u8), aux (u8), span (u32 LE), size (u32 LE), then `size` bytes of text.
//   Ident   text = identifier
//   Punct   aux = Spacing, text = the one ASCII character
//   Literal text = a literal's Rust source, e.g. `12u64`
//   String  text = the value of a string literal (the bridge escapes it)
//   Open    aux = Delimiter; the group gets the span
//   Close   closes the innermost open group (span and text unused)
//   Copy    span = the input token index of a tree to re-emit unchanged (a
//           whole group for an Open index), keeping its own spans; each
//           input token is copied at most once (the bridge moves a copied
//           group into the expansion rather than clone it)
// A span is kCallSite or the index of an input token whose span the created
// token takes (an Open index is the whole group, a Close index the closing
// delimiter).
#ifndef ZIL_MACROS_WIRE_H
#define ZIL_MACROS_WIRE_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zil {

// The macro of an invocation, numbered in registration order.
enum class MacroKind : std::uint8_t { Map = 0, Set = 1, OrderedMap = 2, OrderedSet = 3 };

// The kind of a flattened input token, and of its input record.
enum class TokenKind : std::uint8_t { Ident = 0, Punct = 1, Literal = 2, Open = 3, Close = 4 };

// `None` is the invisible delimiter a macro substitution leaves around a fragment.
enum class Delimiter : std::uint8_t { Paren = 0, Bracket = 1, Brace = 2, None = 3 };

// A joint punctuation mark is immediately followed by another punctuation mark.
enum class Spacing : std::uint8_t { Alone = 0, Joint = 1 };

// The operation codes of the expansion.
enum class OutputOp : std::uint8_t {
  Ident = 0,
  Punct = 1,
  Literal = 2,
  String = 3,
  Open = 4,
  Close = 5,
  Copy = 6
};

// Marks "no input token": the span of the macro invocation itself.
inline constexpr std::uint32_t kCallSite = 0xFFFFFFFFu;

// Bytes before the text of an input record: kind, aux, size.
inline constexpr std::size_t kRecordHeaderSize = 6;
// Bytes before the text of an operation: op, aux, span, size.
inline constexpr std::size_t kOpHeaderSize = 10;

// Status of zil_macros_expand.
inline constexpr std::uint32_t kExpanded = 0;
inline constexpr std::uint32_t kFailed = 1;

namespace wire {

inline std::uint32_t read_u32(const std::uint8_t* p) {
  std::uint32_t v = 0;
  for (unsigned i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  return v;
}

inline void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (unsigned i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Appends one input record. Any kind and aux byte, so that tests can write
// malformed buffers too.
inline void put_record(std::vector<std::uint8_t>& out, std::uint8_t kind, std::uint8_t aux,
                       std::string_view text = {}) {
  out.push_back(kind);
  out.push_back(aux);
  put_u32(out, static_cast<std::uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

inline void put_record(std::vector<std::uint8_t>& out, TokenKind kind, std::uint8_t aux,
                       std::string_view text = {}) {
  put_record(out, static_cast<std::uint8_t>(kind), aux, text);
}

// One number of the format by name, for the Rust side's agreement test.
struct Constant {
  const char* name;
  std::uint32_t value;
};

}  // namespace wire
}  // namespace zil

extern "C" {

// Every number of the format with its name; `*count` receives their number.
const zil::wire::Constant* zil_macros_wire_constants(std::size_t* count);

}  // extern "C"

#endif  // ZIL_MACROS_WIRE_H
