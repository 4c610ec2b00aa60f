#include "keys.h"

#include <limits>
#include <string_view>
#include <type_traits>

#include "literals.h"

namespace zil {
namespace {

constexpr const char* kTooLarge = "number too large to fit in target type";

using KeyResult = Result<std::optional<ParsedKey>>;

KeyResult nothing() { return std::optional<ParsedKey>(); }
KeyResult found(ParsedKey key) { return std::optional<ParsedKey>(std::move(key)); }

// The signed value with the two's-complement bit pattern `bits`, computed
// without the implementation-defined unsigned-to-signed conversion of C++17.
template <class S, class U>
S as_signed(U bits) {
  constexpr U kSign = static_cast<U>(U{1} << (std::numeric_limits<U>::digits - 1));
  if (bits < kSign) return static_cast<S>(bits);
  return static_cast<S>(static_cast<S>(bits - kSign) + std::numeric_limits<S>::min());
}

// -v with wrap-around at the width: the minimum stays the minimum.
template <class S>
S negate(S v) {
  using U = std::make_unsigned_t<S>;
  return as_signed<S>(static_cast<U>(U{0} - static_cast<U>(v)));
}

I128 negate(I128 v) {
  U128 bits{~v.bits.lo + 1, ~v.bits.hi + (v.bits.lo == 0 ? 1 : 0)};
  return I128{bits};
}

// The key of an integer literal whose value fits the suffix's width.
using IntegerMaker = ParsedKey (*)(U128 value);

struct Suffix {
  std::string_view text;
  unsigned bits;
  IntegerMaker make;
};

// In the order suffixes are compared; the first exact match decides the kind.
// Signed kinds take the unsigned value's bits as two's complement.
constexpr Suffix kSuffixes[] = {
    {"i8", 8,
     [](U128 v) { return ParsedKey::of(as_signed<std::int8_t>(static_cast<std::uint8_t>(v.lo))); }},
    {"i16", 16,
     [](U128 v) {
       return ParsedKey::of(as_signed<std::int16_t>(static_cast<std::uint16_t>(v.lo)));
     }},
    {"i32", 32,
     [](U128 v) {
       return ParsedKey::of(as_signed<std::int32_t>(static_cast<std::uint32_t>(v.lo)));
     }},
    {"i64", 64, [](U128 v) { return ParsedKey::of(as_signed<std::int64_t>(v.lo)); }},
    {"i128", 128, [](U128 v) { return ParsedKey::of(I128{v}); }},
    {"u8", 8, [](U128 v) { return ParsedKey::of(static_cast<std::uint8_t>(v.lo)); }},
    {"u16", 16, [](U128 v) { return ParsedKey::of(static_cast<std::uint16_t>(v.lo)); }},
    {"u32", 32, [](U128 v) { return ParsedKey::of(static_cast<std::uint32_t>(v.lo)); }},
    {"u64", 64, [](U128 v) { return ParsedKey::of(v.lo); }},
    {"u128", 128, [](U128 v) { return ParsedKey::of(v); }},
};

const Suffix* find_suffix(std::string_view text) {
  for (const Suffix& suffix : kSuffixes) {
    if (suffix.text == text) return &suffix;
  }
  return nullptr;
}

bool fits(const LiteralValue& literal, unsigned bits) {
  return literal.fits_u128 && fits_in_bits(literal.integer, bits);
}

// The negation of a signed key; nothing for every other kind.
std::optional<ParsedKey> negated(const ParsedKey& key) {
  switch (key.kind()) {
    case KeyKind::I8:
      return ParsedKey::of(negate(std::get<std::int8_t>(key.payload)));
    case KeyKind::I16:
      return ParsedKey::of(negate(std::get<std::int16_t>(key.payload)));
    case KeyKind::I32:
      return ParsedKey::of(negate(std::get<std::int32_t>(key.payload)));
    case KeyKind::I64:
      return ParsedKey::of(negate(std::get<std::int64_t>(key.payload)));
    case KeyKind::I128:
      return ParsedKey::of(negate(std::get<I128>(key.payload)));
    case KeyKind::Text:
    case KeyKind::Bytes:
    case KeyKind::Char:
    case KeyKind::U8:
    case KeyKind::U16:
    case KeyKind::U32:
    case KeyKind::U64:
    case KeyKind::U128:
    case KeyKind::Bool:
      return std::nullopt;
  }
  return std::nullopt;
}

// Applies `-` to an operand's result: errors pass through, and only the
// signed kinds have a negation.
KeyResult negation(KeyResult operand) {
  if (!operand.ok() || !operand.value()) return operand;
  return negated(*operand.value());
}

std::vector<std::uint8_t> to_bytes(const std::string& s) {
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

// integer literal: digits with one of the ten suffixes; no suffix, `usize`
// and `isize` have no key kind.
KeyResult integer_key(const LiteralValue& literal, std::uint32_t token) {
  const Suffix* suffix = find_suffix(literal.suffix);
  if (suffix == nullptr) return nothing();
  if (!fits(literal, suffix->bits)) return Error::at(token, kTooLarge);
  return found(suffix->make(literal.integer));
}

// The key of a literal read without regard to a leading minus sign.
KeyResult literal_value_key(const LiteralValue& literal, std::uint32_t token) {
  switch (literal.kind) {
    case LiteralKind::Str:
      return found(ParsedKey::of(literal.bytes));
    case LiteralKind::ByteStr:
      return found(ParsedKey::of(to_bytes(literal.bytes)));
    case LiteralKind::Byte:
      return found(ParsedKey::of(static_cast<std::uint8_t>(literal.scalar)));
    case LiteralKind::Char:
      return found(ParsedKey::of(static_cast<char32_t>(literal.scalar)));
    case LiteralKind::Int:
      return integer_key(literal, token);
    case LiteralKind::CStr:
    case LiteralKind::Float:
      return nothing();
  }
  return nothing();
}

// literal: STRING | BYTE_STRING | BYTE | CHAR | INTEGER | `true` | `false`
// A literal token with a leading minus sign (built by a macro) is the
// negation of the literal without it.
KeyResult literal_key(const Expr& expr, const TokenBuffer& buffer) {
  const Token& token = buffer[expr.token];
  std::string_view text = buffer.text(token);
  if (token.kind == TokenKind::Ident) {
    if (text == "true") return found(ParsedKey::of(true));
    if (text == "false") return found(ParsedKey::of(false));
    return nothing();
  }
  if (token.kind != TokenKind::Literal) return nothing();
  std::optional<LiteralValue> literal = read_literal(text);
  if (!literal) return nothing();
  KeyResult key = literal_value_key(*literal, expr.token);
  if (!literal->negative) return key;
  return negation(std::move(key));
}

// An array element that can be a byte: an integer literal written directly,
// without sign, with suffix `u8` or none.
std::optional<LiteralValue> byte_element(const Expr& element, const TokenBuffer& buffer) {
  if (element.form != ExprForm::Literal) return std::nullopt;
  if (buffer[element.token].kind != TokenKind::Literal) return std::nullopt;
  std::optional<LiteralValue> literal = read_literal(buffer.text(element.token));
  if (!literal || literal->kind != LiteralKind::Int || literal->negative) return std::nullopt;
  if (!literal->suffix.empty() && literal->suffix != "u8") return std::nullopt;
  return literal;
}

// array: `[` (byte_element (`,` byte_element)* `,`?)? `]`
// Elements are examined in order: the first unsupported one ends the
// examination before any later element is read.
KeyResult array_key(const Expr& expr, const TokenBuffer& buffer) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(expr.children.size());
  for (const Expr& element : expr.children) {
    std::optional<LiteralValue> literal = byte_element(element, buffer);
    if (!literal) return nothing();
    if (!fits(*literal, 8)) return Error::at(element.token, kTooLarge);
    bytes.push_back(static_cast<std::uint8_t>(literal->integer.lo));
  }
  return found(ParsedKey::of(std::move(bytes)));
}

// deref: `*` invisible_group* BYTE_STRING
KeyResult deref_key(const Expr& expr, const TokenBuffer& buffer) {
  if (expr.children.empty()) return nothing();
  const Expr* operand = &expr.children[0];
  while (operand->form == ExprForm::InvisibleGroup && !operand->children.empty()) {
    operand = &operand->children[0];
  }
  if (operand->form != ExprForm::Literal) return nothing();
  if (buffer[operand->token].kind != TokenKind::Literal) return nothing();
  std::optional<LiteralValue> literal = read_literal(buffer.text(operand->token));
  if (!literal || literal->kind != LiteralKind::ByteStr) return nothing();
  return found(ParsedKey::of(to_bytes(literal->bytes)));
}

// FNV-1a over the bytes written, with a final mix so that hash tables using
// the low bits only still spread; the write interface of ZilHash.
class DuplicateHasher : public LittleEndianWrites<DuplicateHasher> {
 public:
  void write(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
      state_ = (state_ ^ data[i]) * 0x100000001B3u;
    }
  }

  std::uint64_t finish() const {
    std::uint64_t h = state_;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDu;
    h ^= h >> 33;
    return h;
  }

 private:
  std::uint64_t state_ = 0xCBF29CE484222325u;
};

}  // namespace

std::uint64_t duplicate_check_hash(const ParsedKey& key) {
  DuplicateHasher hasher;
  hasher.write_u8(static_cast<std::uint8_t>(key.kind()));
  zil_hash(key, hasher);
  return hasher.finish();
}

Result<std::optional<ParsedKey>> from_expr(const Expr& expr, const TokenBuffer& buffer) {
  switch (expr.form) {
    case ExprForm::InvisibleGroup:
      if (expr.children.empty()) return nothing();
      return from_expr(expr.children[0], buffer);
    case ExprForm::Literal:
      return literal_key(expr, buffer);
    case ExprForm::Array:
      return array_key(expr, buffer);
    case ExprForm::Deref:
      return deref_key(expr, buffer);
    case ExprForm::Neg:
      if (expr.children.empty()) return nothing();
      return negation(from_expr(expr.children[0], buffer));
    case ExprForm::Not:
    case ExprForm::Other:
      return nothing();
  }
  return nothing();
}

}  // namespace zil
