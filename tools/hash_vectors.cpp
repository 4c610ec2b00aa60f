// Prints the shared hash vectors: the hash input and hash words of keys of
// every kind under several hash keys. The C++ hashing tests and the Rust
// runtime's tests both check every line, so the two sides hash alike.
//
//   hash-vectors > zil/tests/data/hash_vectors.txt
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "zil/generator.h"
#include "zil/hashing.h"

namespace {

using zil::I128;
using zil::U128;
using Bytes = std::vector<std::uint8_t>;

const std::uint64_t kHashKeys[] = {0, 12913932095322966823ULL, 18446744073709551615ULL};

std::string hex_of(const Bytes& bytes) {
  if (bytes.empty()) return "-";
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t byte : bytes) {
    out += digits[byte >> 4];
    out += digits[byte & 15];
  }
  return out;
}

// Divides by 10 in 32-bit limbs, most significant first; returns the remainder.
unsigned divide_by_ten(U128& v) {
  std::uint32_t limbs[4] = {
      static_cast<std::uint32_t>(v.hi >> 32), static_cast<std::uint32_t>(v.hi),
      static_cast<std::uint32_t>(v.lo >> 32), static_cast<std::uint32_t>(v.lo)};
  std::uint64_t remainder = 0;
  for (std::uint32_t& limb : limbs) {
    const std::uint64_t part = (remainder << 32) | limb;
    limb = static_cast<std::uint32_t>(part / 10);
    remainder = part % 10;
  }
  v.hi = (static_cast<std::uint64_t>(limbs[0]) << 32) | limbs[1];
  v.lo = (static_cast<std::uint64_t>(limbs[2]) << 32) | limbs[3];
  return static_cast<unsigned>(remainder);
}

std::string decimal_of(U128 v) {
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + divide_by_ten(v)));
  } while (v.lo != 0 || v.hi != 0);
  return digits;
}

std::string decimal_of(I128 v) {
  if ((v.bits.hi >> 63) == 0) return decimal_of(v.bits);
  // The magnitude of a negative value is its two's complement.
  U128 magnitude{~v.bits.lo + 1, ~v.bits.hi + (v.bits.lo == 0 ? 1 : 0)};
  return "-" + decimal_of(magnitude);
}

std::string decimal_of(std::uint64_t v) { return decimal_of(U128{v, 0}); }
std::string decimal_of(std::int64_t v) {
  const std::uint64_t bits = static_cast<std::uint64_t>(v);
  return decimal_of(I128{U128{bits, v < 0 ? ~0ULL : 0}});
}

template <class T>
void print_lines(const char* kind, const std::string& value, const T& key_value) {
  zil::HashInputs recorder;
  zil_hash(key_value, recorder);
  const std::string input = hex_of(recorder.bytes);
  for (std::uint64_t key : kHashKeys) {
    const zil::Hashes h = zil::hash(key_value, key);
    std::printf("%s %s %s %s %u %u %u\n", kind, value.c_str(), input.c_str(),
                decimal_of(key).c_str(), static_cast<unsigned>(h.select),
                static_cast<unsigned>(h.scale), static_cast<unsigned>(h.offset));
  }
}

Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

// `length` bytes that start 00 ff 00 and go on in steps of 37, so that longer
// runs hold every byte value.
Bytes patterned_bytes(std::size_t length) {
  Bytes bytes(length);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i * 37);
  if (length > 1) bytes[1] = 0xFF;
  return bytes;
}

std::string patterned_text(std::size_t length) {
  std::string text(length, 'a');
  for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + (i * 7) % 26);
  return text;
}

void print_texts() {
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
  for (const std::string& text : texts) print_lines("text", hex_of(bytes_of(text)), text);
}

void print_byte_strings() {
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
  for (const Bytes& bytes : strings) print_lines("bytes", hex_of(bytes), bytes);
}

void print_chars() {
  const char32_t chars[] = {U'\0', U'a', U'\u00E9', U'\uFFFF', U'\U0001F600', U'\U0010FFFF'};
  for (char32_t c : chars) print_lines("char", decimal_of(std::uint64_t{c}), c);
}

template <class T>
void print_unsigned(const char* kind, std::uint64_t max) {
  for (std::uint64_t v : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{0x5A}, max}) {
    print_lines(kind, decimal_of(v), static_cast<T>(v));
  }
}

template <class T>
void print_signed(const char* kind, std::int64_t min, std::int64_t max) {
  for (std::int64_t v :
       {std::int64_t{0}, std::int64_t{1}, std::int64_t{-1}, std::int64_t{-2}, min, max}) {
    print_lines(kind, decimal_of(v), static_cast<T>(v));
  }
}

void print_integers() {
  print_signed<std::int8_t>("i8", -128, 127);
  print_signed<std::int16_t>("i16", -32768, 32767);
  print_signed<std::int32_t>("i32", -2147483647 - 1, 2147483647);
  print_signed<std::int64_t>("i64", -9223372036854775807 - 1, 9223372036854775807);
  const U128 max128{~0ULL, ~0ULL};
  const I128 signed_values[] = {I128{},
                                I128{U128{1, 0}},
                                I128{max128},
                                I128{U128{~1ULL, ~0ULL}},
                                I128{U128{0, 1ULL << 63}},
                                I128{U128{~0ULL, ~0ULL >> 1}}};
  for (const I128& v : signed_values) print_lines("i128", decimal_of(v), v);
  print_unsigned<std::uint8_t>("u8", 255);
  print_unsigned<std::uint16_t>("u16", 65535);
  print_unsigned<std::uint32_t>("u32", 4294967295u);
  print_unsigned<std::uint64_t>("u64", 18446744073709551615ULL);
  const U128 unsigned_values[] = {U128{}, U128{1, 0}, U128{0, 1}, max128};
  for (const U128& v : unsigned_values) print_lines("u128", decimal_of(v), v);
}

void print_bools() {
  print_lines("bool", "true", true);
  print_lines("bool", "false", false);
}

}  // namespace

int main() {
  std::printf(
      "# zil hash vectors: the hash input and hash words of keys of every kind.\n"
      "# Regenerate from the repository root:\n"
      "#   cmake --build <build dir> --target hash-vectors && <build dir>/hash-vectors > "
      "zil/tests/data/hash_vectors.txt\n"
      "# Each line: KIND VALUE INPUT_HEX HASH_KEY SELECT SCALE OFFSET, separated by single "
      "spaces.\n"
      "# VALUE is lowercase hex for text and bytes, the decimal value for integers, the decimal\n"
      "# scalar for char, true/false for bool; INPUT_HEX is the hash input; '-' marks no bytes.\n");
  print_texts();
  print_byte_strings();
  print_chars();
  print_integers();
  print_bools();
  return 0;
}
