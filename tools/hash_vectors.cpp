// Prints the shared hash vectors (the format: hash_vector_file.h): the hash
// input and hash words of keys of every kind of the key model under several
// hash keys. The C++ hashing tests and the Rust runtime's tests both check
// every line, so the two sides hash alike. Every key is hashed as the key
// model's ParsedKey, whose kind names its lines; a kind of the key model
// without vectors is an error (exit status 1, nothing printed).
//
//   hash-vectors > zil/tests/data/hash_vectors.txt
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "hash_vector_file.h"
#include "keys.h"
#include "zil/generator.h"
#include "zil/hashing.h"

namespace {

using zil::I128;
using zil::KeyKind;
using zil::ParsedKey;
using zil::U128;
using zil::hash_vectors::hex_of;
using zil::hash_vectors::patterned_bytes;
using zil::hash_vectors::patterned_text;
using Bytes = std::vector<std::uint8_t>;

// Each key produces three consecutive lines, one per hash key in this order. The first and last
// are the smallest and largest 64-bit values, so changing the list changes the output for every
// key.
const std::uint64_t kHashKeys[] = {0, 12913932095322966823ULL, 18446744073709551615ULL};

// The number of kinds of the key model: one per alternative of its payload.
constexpr std::size_t kKinds = std::variant_size_v<ParsedKey::Payload>;

// The name of a kind in the file.
const char* name_of(KeyKind kind) {
  // The names become space-separated fields that readers match against the kinds line, so a name
  // must hold no space. A kind without a case here falls through to "?".
  switch (kind) {
    case KeyKind::Text:
      return "text";
    case KeyKind::Bytes:
      return "bytes";
    case KeyKind::Char:
      return "char";
    case KeyKind::I8:
      return "i8";
    case KeyKind::I16:
      return "i16";
    case KeyKind::I32:
      return "i32";
    case KeyKind::I64:
      return "i64";
    case KeyKind::I128:
      return "i128";
    case KeyKind::U8:
      return "u8";
    case KeyKind::U16:
      return "u16";
    case KeyKind::U32:
      return "u32";
    case KeyKind::U64:
      return "u64";
    case KeyKind::U128:
      return "u128";
    case KeyKind::Bool:
      return "bool";
  }
  return "?";
}

// The vector lines so far, and the kinds they cover.
struct Vectors {
  // Buffered rather than printed at once, because main prints nothing until it knows that every
  // kind is covered.
  std::string text;
  // Filled by print_lines from the kind the key itself reports, then checked by main.
  std::set<KeyKind> kinds;
};

// Divides by 10 in 32-bit limbs, most significant first; returns the remainder.
unsigned divide_by_ten(U128& v) {
  std::uint32_t limbs[4] = {
      static_cast<std::uint32_t>(v.hi >> 32), static_cast<std::uint32_t>(v.hi),
      static_cast<std::uint32_t>(v.lo >> 32), static_cast<std::uint32_t>(v.lo)};
  std::uint64_t remainder = 0;
  for (std::uint32_t& limb : limbs) {
    // The remainder is at most 9, so the quotient of each step fits in 32 bits. For 2^32 the limbs
    // are 0, 0, 1, 0: the third gives 0 remainder 1, the fourth divides 4294967296 into 429496729
    // remainder 6, and 6 is returned.
    const std::uint64_t part = (remainder << 32) | limb;
    limb = static_cast<std::uint32_t>(part / 10);
    remainder = part % 10;
  }
  // The quotient replaces the caller's value, which is what lets decimal_of call this repeatedly
  // until nothing is left.
  v.hi = (static_cast<std::uint64_t>(limbs[0]) << 32) | limbs[1];
  v.lo = (static_cast<std::uint64_t>(limbs[2]) << 32) | limbs[3];
  return static_cast<unsigned>(remainder);
}

std::string decimal_of(U128 v) {
  std::string digits;
  // The body runs once even for zero, giving "0" instead of an empty field. Digits arrive least
  // significant first, so each goes in front: 90 yields '0', then '9'.
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + divide_by_ten(v)));
  } while (v.lo != 0 || v.hi != 0);
  return digits;
}

std::string decimal_of(I128 v) {
  // The top bit of the high word is the sign, and a non-negative value prints as its unsigned
  // bits.
  if ((v.bits.hi >> 63) == 0) return decimal_of(v.bits);
  // The magnitude of a negative value is its two's complement.
  U128 magnitude{~v.bits.lo + 1, ~v.bits.hi + (v.bits.lo == 0 ? 1 : 0)};
  // The lowest value, -2^127, negates to the same bits, which the unsigned overload reads
  // correctly as 2^127. For -2 the low word becomes 2 and the high word 0, giving "-2".
  return "-" + decimal_of(magnitude);
}

std::string decimal_of(std::uint64_t v) { return decimal_of(U128{v, 0}); }
std::string decimal_of(std::int64_t v) {
  const std::uint64_t bits = static_cast<std::uint64_t>(v);
  // Sign extension to 128 bits: a negative value needs a high word of all ones, so -1 becomes two
  // words of ones and prints as "-1".
  return decimal_of(I128{U128{bits, v < 0 ? ~0ULL : 0}});
}

// The lines of one key, whose kind is that of the payload type T, under
// every hash key.
template <class T>
void print_lines(Vectors& out, const std::string& value, const T& payload) {
  const ParsedKey key_value = ParsedKey::of<T>(payload);
  zil::HashInputs recorder;
  // The recorded input does not depend on the hash key, so it is taken once and repeated on each
  // of the key's lines.
  zil_hash(key_value, recorder);
  const std::string input = hex_of(recorder.bytes);
  out.kinds.insert(key_value.kind());
  for (std::uint64_t key : kHashKeys) {
    const zil::Hashes h = zil::hash(key_value, key);
    // These seven fields must keep the order and single spaces that read_file expects. `value`
    // must therefore contain no space and should be "-" rather than empty, which is what hex_of
    // returns for no bytes.
    out.text += std::string(name_of(key_value.kind())) + " " + value + " " + input + " " +
                decimal_of(key) + " " + std::to_string(h.select) + " " + std::to_string(h.scale) +
                " " + std::to_string(h.offset) + "\n";
  }
}

Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

void print_texts(Vectors& out) {
  // The one-byte NUL text needs its explicit length, since a plain literal would end at the NUL
  // and repeat the empty text. Lengths 7, 8, 9 and 16 lie around multiples of SipHash's eight-byte
  // word.
  const std::vector<std::string> texts = {"",
                                          "a",
                                          "abc",
                                          "\xC3\xA9",                  // e acute
                                          "\xE6\x97\xA5\xE6\x9C\xAC",  // two CJK ideographs
                                          "\xF0\x9F\x98\x80",          // U+1F600
                                          std::string("\0", 1),
                                          "\x01",
                                          "caf\xC3\xA9 cr\xC3\xA8me",
                                          patterned_text(7),
                                          patterned_text(8),
                                          patterned_text(9),
                                          patterned_text(16),
                                          patterned_text(300)};
  // The value goes out as hex because a raw text may hold a space or a NUL; the one with a space
  // would split into eight fields and be rejected.
  for (const std::string& text : texts) print_lines(out, hex_of(bytes_of(text)), text);
}

void print_byte_strings(Vectors& out) {
  const std::vector<Bytes> strings = {{},
                                      {0x00},
                                      {0xFF},
                                      {0x61, 0x62},
                                      patterned_bytes(7),
                                      patterned_bytes(8),
                                      patterned_bytes(9),
                                      patterned_bytes(16),
                                      Bytes(16, 0x00),
                                      Bytes(16, 0xFF),
                                      patterned_bytes(300)};
  for (const Bytes& bytes : strings) print_lines(out, hex_of(bytes), bytes);
}

void print_chars(Vectors& out) {
  // The scalars cover every UTF-8 length from one to four bytes and end at the highest code point.
  const char32_t chars[] = {U'\0', U'a', U'\u00E9', U'\uFFFF', U'\U0001F600', U'\U0010FFFF'};
  // Widened explicitly, because a char32_t converts equally well to either 64-bit overload of
  // decimal_of and the call would be ambiguous.
  for (char32_t c : chars) print_lines(out, decimal_of(std::uint64_t{c}), c);
}

template <class T>
void print_unsigned(Vectors& out, std::uint64_t max) {
  // The decimal comes from v and the payload from the cast, so `max` must fit T or the two would
  // disagree. 0x5A (90) fits even eight bits.
  for (std::uint64_t v : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{0x5A}, max}) {
    print_lines(out, decimal_of(v), static_cast<T>(v));
  }
}

template <class T>
void print_signed(Vectors& out, std::int64_t min, std::int64_t max) {
  for (std::int64_t v :
       {std::int64_t{0}, std::int64_t{1}, std::int64_t{-1}, std::int64_t{-2}, min, max}) {
    print_lines(out, decimal_of(v), static_cast<T>(v));
  }
}

void print_integers(Vectors& out) {
  print_signed<std::int8_t>(out, -128, 127);
  print_signed<std::int16_t>(out, -32768, 32767);
  print_signed<std::int32_t>(out, -2147483647 - 1, 2147483647);
  // Written as a subtraction because 9223372036854775808 does not fit a signed 64-bit literal.
  print_signed<std::int64_t>(out, -9223372036854775807 - 1, 9223372036854775807);
  const U128 max128{~0ULL, ~0ULL};
  // Words are given low first. In order these are 0, 1, -1, -2, the minimum and the maximum, the
  // same cases as print_signed.
  const I128 signed_values[] = {I128{},
                                I128{U128{1, 0}},
                                I128{max128},
                                I128{U128{~1ULL, ~0ULL}},
                                I128{U128{0, 1ULL << 63}},
                                I128{U128{~0ULL, ~0ULL >> 1}}};
  for (const I128& v : signed_values) print_lines(out, decimal_of(v), v);
  print_unsigned<std::uint8_t>(out, 255);
  print_unsigned<std::uint16_t>(out, 65535);
  print_unsigned<std::uint32_t>(out, 4294967295u);
  print_unsigned<std::uint64_t>(out, 18446744073709551615ULL);
  // U128{0, 1} is 2^64, the smallest value that needs the high word.
  const U128 unsigned_values[] = {U128{}, U128{1, 0}, U128{0, 1}, max128};
  for (const U128& v : unsigned_values) print_lines(out, decimal_of(v), v);
}

void print_bools(Vectors& out) {
  print_lines(out, "true", true);
  print_lines(out, "false", false);
}

}  // namespace

int main() {
  Vectors vectors;
  print_texts(vectors);
  print_byte_strings(vectors);
  print_chars(vectors);
  print_integers(vectors);
  print_bools(vectors);
  std::string kinds = zil::hash_vectors::kKindsWord;
  bool complete = true;
  for (std::size_t k = 0; k < kKinds; ++k) {
    // Relies on the KeyKind values running from 0 in step with the payload's alternatives.
    const KeyKind kind = static_cast<KeyKind>(k);
    kinds += std::string(" ") + name_of(kind);
    // The loop goes on after a gap, so one run reports every uncovered kind.
    if (vectors.kinds.count(kind) != 0) continue;
    std::fprintf(stderr, "hash-vectors: no vectors of the key kind %s\n", name_of(kind));
    complete = false;
  }
  if (!complete) return 1;
  std::printf(
      "# zil hash vectors: the hash input and hash words of keys of every kind.\n"
      "# Regenerate from the repository root:\n"
      "#   cmake --build <build dir> --target hash-vectors && <build dir>/hash-vectors > "
      "zil/tests/data/hash_vectors.txt\n"
      "# The kinds line lists every kind of key the file holds. Each other line:\n"
      "# KIND VALUE INPUT_HEX HASH_KEY SELECT SCALE OFFSET, separated by single spaces.\n"
      "# VALUE is lowercase hex for text and bytes, the decimal value for integers, the decimal\n"
      "# scalar for char, true/false for bool; INPUT_HEX is the hash input; '-' marks no bytes.\n"
      "%s\n%s",
      kinds.c_str(), vectors.text.c_str());
  return 0;
}
