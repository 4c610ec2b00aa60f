#include "literals.h"

#include <cstddef>

#include "zil/utf8.h"

namespace zil {
namespace {

// What a quoted literal may hold and which escapes it knows.
enum class Form : std::uint8_t {
  Text,   // "..." and '...': any character; \x up to 0x7F; \u{...}
  Bytes,  // b"..." and b'...': ASCII only; \x up to 0xFF; no \u{...}
  CText,  // c"...": any character but NUL; \x up to 0xFF; \u{...}; nothing that is zero
};

// A position in the literal's text; every read checks the end first, so a NUL
// byte in the text is never mistaken for the end.
struct Reader {
  std::string_view text;
  std::size_t pos = 0;

  bool eof() const { return pos >= text.size(); }
  char peek() const { return text[pos]; }
  bool at(char c) const { return pos < text.size() && text[pos] == c; }
  bool eat(char c) {
    if (!at(c)) return false;
    ++pos;
    return true;
  }
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_scalar(std::uint32_t v) { return v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF); }

// Decodes the UTF-8 sequence at the reader and moves past it; nothing for an
// overlong, truncated or surrogate sequence or a stray continuation byte.
std::optional<char32_t> decode_utf8(Reader& r) {
  const utf8::Char c = utf8::decode(r.text, r.pos);
  if (c.size == 0) return std::nullopt;
  r.pos += c.size;
  return c.value;
}

// What one escape stands for: a character, a raw byte (\x in the byte forms),
// or nothing at all (a line continuation).
struct Escape {
  enum Kind : std::uint8_t { Char, Byte, Skip } kind = Char;
  std::uint32_t value = 0;
};

// UnicodeEscape ::= 'u{' HEX_DIGIT ( HEX_DIGIT | '_' )* '}'   (1 to 6 hex digits, a scalar value)
std::optional<Escape> read_unicode_escape(Reader& r) {
  if (!r.eat('{') || r.eof() || hex_value(r.peek()) < 0) return std::nullopt;
  std::uint32_t value = 0;
  int digits = 0;
  while (!r.eat('}')) {
    if (r.eof()) return std::nullopt;
    char c = r.peek();
    ++r.pos;
    if (c == '_') continue;
    int d = hex_value(c);
    if (d < 0 || ++digits > 6) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(d);
  }
  if (!is_scalar(value)) return std::nullopt;
  return Escape{Escape::Char, value};
}

// Escape ::= '\' ( [nrt\\0'"] | 'x' HEX_DIGIT HEX_DIGIT | UnicodeEscape | LF [ \t\n\r]* )
// The line continuation exists only in strings.
std::optional<Escape> read_escape(Reader& r, Form form, bool in_string) {
  if (!r.eat('\\') || r.eof()) return std::nullopt;
  char c = r.peek();
  ++r.pos;
  switch (c) {
    case 'n':
      return Escape{Escape::Char, '\n'};
    case 'r':
      return Escape{Escape::Char, '\r'};
    case 't':
      return Escape{Escape::Char, '\t'};
    case '\\':
      return Escape{Escape::Char, '\\'};
    case '0':
      return Escape{Escape::Char, 0};
    case '\'':
      return Escape{Escape::Char, '\''};
    case '"':
      return Escape{Escape::Char, '"'};
    case 'x': {
      if (r.text.size() - r.pos < 2) return std::nullopt;
      int high = hex_value(r.text[r.pos]);
      int low = hex_value(r.text[r.pos + 1]);
      if (high < 0 || low < 0) return std::nullopt;
      r.pos += 2;
      auto value = static_cast<std::uint32_t>(high * 16 + low);
      // Above 0x7F a text escape would be ambiguous between a byte and a code point.
      if (form == Form::Text)
        return value <= 0x7F ? std::optional<Escape>(Escape{Escape::Char, value}) : std::nullopt;
      return Escape{Escape::Byte, value};
    }
    case 'u':
      if (form == Form::Bytes) return std::nullopt;
      return read_unicode_escape(r);
    case '\n': {
      if (!in_string) return std::nullopt;
      while (r.at(' ') || r.at('\t') || r.at('\n') || r.at('\r')) ++r.pos;
      return Escape{Escape::Skip, 0};
    }
    default:
      return std::nullopt;
  }
}

// Appends one escape's meaning; false when the form forbids the result.
bool append_escape(std::string& out, const Escape& e, Form form) {
  if (e.kind == Escape::Skip) return true;
  if (form == Form::CText && e.value == 0) return false;
  if (e.kind == Escape::Byte) {
    out.push_back(static_cast<char>(e.value));
    return true;
  }
  utf8::append(out, static_cast<char32_t>(e.value));
  return true;
}

// Reads one unescaped character of a quoted literal and appends its bytes;
// false for a character the form does not allow (a carriage return never).
bool append_plain_char(Reader& r, std::string& out, Form form) {
  std::size_t start = r.pos;
  std::optional<char32_t> c = decode_utf8(r);
  if (!c || *c == '\r') return false;
  if (form == Form::Bytes && *c >= 0x80) return false;
  if (form == Form::CText && *c == 0) return false;
  out.append(r.text.substr(start, r.pos - start));
  return true;
}

// Suffix ::= ( XID_START | '_' ) XID_CONTINUE*, any identifier but `_`, up to the end of the text.
// The token text comes from a lexer that has checked the identifier, so any
// well-formed non-ASCII character is taken as an identifier character here.
bool read_suffix(Reader& r, std::string& suffix) {
  std::size_t start = r.pos;
  while (!r.eof()) {
    char c = r.peek();
    bool ascii_ident = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || is_digit(c);
    if (ascii_ident) {
      if (r.pos == start && is_digit(c)) return false;
      ++r.pos;
      continue;
    }
    if (static_cast<unsigned char>(c) < 0x80 || !decode_utf8(r)) return false;
  }
  suffix.assign(r.text.substr(start));
  return suffix != "_";
}

// QuotedBody ::= ( CHAR | Escape )* '"'   (after the opening quote)
bool read_quoted_body(Reader& r, std::string& out, Form form) {
  while (!r.eat('"')) {
    if (r.eof()) return false;
    if (r.at('\\')) {
      std::optional<Escape> e = read_escape(r, form, true);
      if (!e || !append_escape(out, *e, form)) return false;
      continue;
    }
    if (!append_plain_char(r, out, form)) return false;
  }
  return true;
}

// RawBody ::= '#'{n} '"' CHAR* '"' '#'{n}   (after the `r`; n at most 255)
bool read_raw_body(Reader& r, std::string& out, Form form) {
  std::size_t hashes = 0;
  while (r.eat('#')) ++hashes;
  if (hashes > 255 || !r.eat('"')) return false;
  for (;;) {
    if (r.eof()) return false;
    if (r.at('"')) {
      std::string_view after = r.text.substr(r.pos + 1);
      std::size_t run = 0;
      while (run < hashes && run < after.size() && after[run] == '#') ++run;
      if (run == hashes) {
        r.pos += 1 + hashes;
        return true;
      }
    }
    if (!append_plain_char(r, out, form)) return false;
  }
}

// Str ::= '"' QuotedBody Suffix? | 'r' RawBody Suffix?   (likewise b"...", br..., c"...", cr...)
std::optional<LiteralValue> read_string(Reader& r, LiteralKind kind, Form form, bool raw) {
  LiteralValue v;
  v.kind = kind;
  bool body =
      raw ? read_raw_body(r, v.bytes, form) : r.eat('"') && read_quoted_body(r, v.bytes, form);
  if (!body || !read_suffix(r, v.suffix)) return std::nullopt;
  return v;
}

// CharLiteral ::= '\'' ( CHAR | Escape ) '\'' Suffix?   (likewise b'...' with ASCII only)
// A tab, a line feed, a carriage return and the quote itself must be escaped.
std::optional<LiteralValue> read_char(Reader& r, LiteralKind kind, Form form) {
  if (!r.eat('\'') || r.eof()) return std::nullopt;
  LiteralValue v;
  v.kind = kind;
  if (r.at('\\')) {
    std::optional<Escape> e = read_escape(r, form, false);
    if (!e) return std::nullopt;
    v.scalar = e->value;
  } else {
    std::optional<char32_t> c = decode_utf8(r);
    if (!c || *c == '\'' || *c == '\t' || *c == '\n' || *c == '\r') return std::nullopt;
    if (form == Form::Bytes && *c >= 0x80) return std::nullopt;
    v.scalar = *c;
  }
  if (!r.eat('\'') || !read_suffix(r, v.suffix)) return std::nullopt;
  return v;
}

// An unsigned 128-bit value built digit by digit; once it overflows it stays
// marked as not fitting, so arbitrarily long digit runs cost linear time.
struct Accumulator {
  U128 value;
  bool fits = true;

  void push(std::uint32_t base, std::uint32_t digit) {
    if (!fits) return;
    std::uint64_t low = (value.lo & 0xFFFFFFFFu) * base + digit;
    std::uint64_t mid = (value.lo >> 32) * base + (low >> 32);
    std::uint64_t carry = mid >> 32;
    if (value.hi > (UINT64_MAX - carry) / base) {
      fits = false;
      return;
    }
    value.hi = value.hi * base + carry;
    value.lo = (mid << 32) | (low & 0xFFFFFFFFu);
  }
};

// DecDigits ::= [0-9] [0-9_]*   (the reader is at the first digit)
void skip_dec_digits(Reader& r) {
  while (!r.eof() && (is_digit(r.peek()) || r.peek() == '_')) ++r.pos;
}

// Exponent ::= [eE] [+-]? '_'* [0-9] [0-9_]*
bool read_exponent(Reader& r) {
  if (!r.eat('e') && !r.eat('E')) return false;
  if (!r.eat('+')) r.eat('-');
  while (r.eat('_')) {
  }
  if (r.eof() || !is_digit(r.peek())) return false;
  skip_dec_digits(r);
  return true;
}

// The tail of a decimal literal after its integer digits.
// DecTail ::= '.'   (the end of the text)
//           | ( '.' DecDigits )? Exponent? Suffix?
// A decimal integer with suffix f32 or f64 is a float.
bool read_decimal_tail(Reader& r, LiteralValue& v) {
  bool is_float = false;
  if (r.eat('.')) {
    is_float = true;
    if (r.eof()) {
      v.kind = LiteralKind::Float;
      return true;
    }
    if (!is_digit(r.peek())) return false;
    skip_dec_digits(r);
  }
  if (r.at('e') || r.at('E')) {
    if (!read_exponent(r)) return false;
    is_float = true;
  }
  if (!read_suffix(r, v.suffix)) return false;
  if (is_float || v.suffix == "f32" || v.suffix == "f64") v.kind = LiteralKind::Float;
  return true;
}

// Number ::= ( '0b' | '0o' | '0x' ) '_'* DIGIT ( DIGIT | '_' )* Suffix?
//          | [0-9] [0-9_]* DecTail
// The suffix of a hexadecimal number starts at its first character that is no
// hex digit, so `0x1f32` is all digits; a binary or octal suffix cannot start
// with `e`, which would make the number a (non-existent) binary or octal float.
std::optional<LiteralValue> read_number(std::string_view text) {
  Reader r{text};
  if (r.eof() || !is_digit(r.peek())) return std::nullopt;
  std::uint32_t base = 10;
  if (text.size() >= 2 && text[0] == '0') {
    char p = text[1];
    base = p == 'b' ? 2 : p == 'o' ? 8 : p == 'x' ? 16 : 10;
    if (base != 10) r.pos = 2;
  }
  Accumulator acc;
  std::size_t digits = 0;
  while (!r.eof()) {
    char c = r.peek();
    int d = base == 16 ? hex_value(c) : (is_digit(c) ? c - '0' : -1);
    if (c != '_' && d < 0) break;
    ++r.pos;
    if (c == '_') continue;
    if (static_cast<std::uint32_t>(d) >= base) return std::nullopt;
    acc.push(base, static_cast<std::uint32_t>(d));
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  LiteralValue v;
  v.kind = LiteralKind::Int;
  v.integer = acc.value;
  v.fits_u128 = acc.fits;
  if (base == 10) {
    if (!read_decimal_tail(r, v)) return std::nullopt;
    return v;
  }
  if (r.at('.') || (base != 16 && (r.at('e') || r.at('E')))) return std::nullopt;
  if (!read_suffix(r, v.suffix)) return std::nullopt;
  return v;
}

}  // namespace

// Literal ::= '-'? Number | Str | CharLiteral | 'b' CharLiteral | 'b' Str | 'c' Str
// A minus sign is part of a literal only when a macro built a negative number.
std::optional<LiteralValue> read_literal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text[0] == '-') {
    std::optional<LiteralValue> v = read_number(text.substr(1));
    if (v) v->negative = true;
    return v;
  }
  if (is_digit(text[0])) return read_number(text);
  Reader r{text};
  if (r.at('"')) return read_string(r, LiteralKind::Str, Form::Text, false);
  if (r.at('\'')) return read_char(r, LiteralKind::Char, Form::Text);
  if (r.eat('r')) return read_string(r, LiteralKind::Str, Form::Text, true);
  if (r.eat('b')) {
    if (r.at('\'')) return read_char(r, LiteralKind::Byte, Form::Bytes);
    bool raw = r.eat('r');
    return read_string(r, LiteralKind::ByteStr, Form::Bytes, raw);
  }
  if (r.eat('c')) {
    bool raw = r.eat('r');
    return read_string(r, LiteralKind::CStr, Form::CText, raw);
  }
  return std::nullopt;
}

bool fits_in_bits(U128 value, unsigned bits) {
  if (bits >= 128) return true;
  if (bits >= 64) return bits == 64 ? value.hi == 0 : (value.hi >> (bits - 64)) == 0;
  return value.hi == 0 && (value.lo >> bits) == 0;
}

}  // namespace zil
