// The key model: the value a key expression has at run time, computed at
// compile time from the expression's form. The value is what the duplicate
// check compares and what the perfect hash is built from; the expression
// itself is kept beside it (entries.h) and re-emitted unchanged.
#ifndef ZIL_MACROS_KEYS_H
#define ZIL_MACROS_KEYS_H

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "expr.h"
#include "result.h"
#include "tokens.h"
#include "zil/hashing.h"

namespace zil {

// The fourteen key kinds, numbered as the alternatives of ParsedKey::Payload.
enum class KeyKind : std::uint8_t {
  Text = 0,
  Bytes = 1,
  Char = 2,
  I8 = 3,
  I16 = 4,
  I32 = 5,
  I64 = 6,
  I128 = 7,
  U8 = 8,
  U16 = 9,
  U32 = 10,
  U64 = 11,
  U128 = 12,
  Bool = 13,
};

// One key value: exactly one kind with its payload. Two keys are equal when
// kind and payload are equal; keys of different kinds never are, even when
// they feed the same bytes to the hash.
struct ParsedKey {
  // Text holds UTF-8; every type appears once, so the type names the kind.
  using Payload = std::variant<std::string, std::vector<std::uint8_t>, char32_t, std::int8_t,
                               std::int16_t, std::int32_t, std::int64_t, I128, std::uint8_t,
                               std::uint16_t, std::uint32_t, std::uint64_t, U128, bool>;

  Payload payload;

  // A key of the kind whose payload type is T: ParsedKey::of<std::int8_t>(-1).
  template <class T>
  static ParsedKey of(T value) {
    return ParsedKey{Payload(std::in_place_type<T>, std::move(value))};
  }

  KeyKind kind() const { return static_cast<KeyKind>(payload.index()); }
  bool is_signed_integer() const { return kind() >= KeyKind::I8 && kind() <= KeyKind::I128; }

  friend bool operator==(const ParsedKey& a, const ParsedKey& b) { return a.payload == b.payload; }
  friend bool operator!=(const ParsedKey& a, const ParsedKey& b) { return !(a == b); }
};

// A hash for the duplicate check that agrees with ParsedKey's equality: the
// kind number followed by the payload. Unlike zil_hash it sees the kind.
std::uint64_t duplicate_check_hash(const ParsedKey& key);

// ZilHash: the payload only, through the plain overloads (Text and Bytes as
// their bytes, Char as its scalar value, integers at their own width, Bool as
// one byte). Exactly one write per key.
template <class H>
void zil_hash(const ParsedKey& key, H& hasher) {
  std::visit([&hasher](const auto& value) { zil_hash(value, hasher); }, key.payload);
}

// The value of a key expression: a ParsedKey, nothing when the expression is
// not a supported key, or the error "number too large to fit in target type"
// on an integer literal that does not fit its width. Only the form of the
// expression is looked at; attributes in front of it are ignored.
Result<std::optional<ParsedKey>> from_expr(const Expr& expr, const TokenBuffer& buffer);

}  // namespace zil

#endif  // ZIL_MACROS_KEYS_H
