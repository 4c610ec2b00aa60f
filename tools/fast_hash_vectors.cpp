// Prints the shared vectors of the fast hash (the format:
// hash_vector_file.h): the hash input of keys of every kind and their fast
// hash under several seeds. The C++ tests and the Rust
// runtime's tests both check every line, so the two sides hash alike.
//
//   fast-hash-vectors > zil/tests/data/fast_hash_vectors.txt
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "hash_vector_file.h"
#include "zil/fast_hash.h"
#include "zil/generator.h"
#include "zil/hashing.h"

namespace {

using zil::I128;
using zil::U128;
using zil::hash_vectors::hex_of;
using zil::hash_vectors::patterned_bytes;
using zil::hash_vectors::patterned_text;
using Bytes = std::vector<std::uint8_t>;

// The kinds the file holds, in the order of its kinds line.
const std::vector<std::string> kKinds = {"text", "bytes", "char", "bool", "i8",  "i16", "i32",
                                         "i64",  "i128",  "u8",   "u16",  "u32", "u64", "u128"};

// 0, the generator's first hash key, all ones, and P1, which makes the seed
// word m zero.
const std::uint64_t kSeeds[] = {0, 12913932095322966823ULL, 18446744073709551615ULL,
                                0x13198A2E03707344ULL};

template <class T>
void print_lines(const char* kind, const T& value) {
  zil::HashInputs recorder;
  zil_hash(value, recorder);
  const std::string input = hex_of(recorder.bytes);
  for (std::uint64_t seed : kSeeds) {
    std::printf("%s %s %llu %016llx\n", kind, input.c_str(), static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(zil::fast_hash(value, seed)));
  }
}

// Every length 0 to 64 (each branch of the reads and the first four block
// counts), then long inputs.
const std::size_t kLongLengths[] = {65, 100, 255, 256, 300, 1000};

void print_byte_strings() {
  for (std::size_t n = 0; n <= 64; ++n) print_lines("bytes", patterned_bytes(n));
  for (std::size_t n : kLongLengths) print_lines("bytes", patterned_bytes(n));
  print_lines("bytes", Bytes(16, 0x00));
  print_lines("bytes", Bytes(17, 0xFF));
}

void print_texts() {
  for (std::size_t n = 0; n <= 64; ++n) print_lines("text", patterned_text(n));
  for (std::size_t n : kLongLengths) print_lines("text", patterned_text(n));
  const char* const texts[] = {"\xC3\xA9",                  // e acute
                               "\xE6\x97\xA5\xE6\x9C\xAC",  // two CJK ideographs
                               "\xF0\x9F\x98\x80",          // U+1F600
                               "caf\xC3\xA9 cr\xC3\xA8me"};
  for (const char* text : texts) print_lines("text", std::string(text));
}

void print_chars() {
  const char32_t chars[] = {U'\0', U'a', U'\u00E9', U'\uFFFF', U'\U0001F600', U'\U0010FFFF'};
  for (char32_t c : chars) print_lines("char", c);
}

template <class T>
void print_unsigned(const char* kind, std::uint64_t max) {
  for (std::uint64_t v : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{0x5A}, max}) {
    print_lines(kind, static_cast<T>(v));
  }
}

template <class T>
void print_signed(const char* kind, std::int64_t min, std::int64_t max) {
  for (std::int64_t v :
       {std::int64_t{0}, std::int64_t{1}, std::int64_t{-1}, std::int64_t{-2}, min, max}) {
    print_lines(kind, static_cast<T>(v));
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
  for (const I128& v : signed_values) print_lines("i128", v);
  print_unsigned<std::uint8_t>("u8", 255);
  print_unsigned<std::uint16_t>("u16", 65535);
  print_unsigned<std::uint32_t>("u32", 4294967295u);
  print_unsigned<std::uint64_t>("u64", 18446744073709551615ULL);
  const U128 unsigned_values[] = {U128{}, U128{1, 0}, U128{0, 1}, U128{0x0123456789ABCDEFULL, 1},
                                  max128};
  for (const U128& v : unsigned_values) print_lines("u128", v);
}

void print_bools() {
  print_lines("bool", true);
  print_lines("bool", false);
}

}  // namespace

int main() {
  std::printf(
      "# zil fast hash vectors: the hash input of keys of every kind and their fast hash.\n"
      "# Regenerate from the repository root:\n"
      "#   cmake --build <build dir> --target fast-hash-vectors && "
      "<build dir>/fast-hash-vectors > zil/tests/data/fast_hash_vectors.txt\n"
      "# The kinds line lists every kind of key the file holds. Each other line:\n"
      "# KIND INPUT_HEX SEED HASH, separated by single spaces. INPUT_HEX is the hash input\n"
      "# ('-' for none), from which the key's value is read: the UTF-8 bytes of a text, the\n"
      "# bytes of a byte string, and least significant byte first the scalar value of a char,\n"
      "# the two's complement of an integer, 1 or 0 for a bool. SEED is decimal, HASH the\n"
      "# 64-bit fast hash in 16 lowercase hex digits.\n"
      "%s\n",
      zil::hash_vectors::kinds_line(kKinds).c_str());
  print_texts();
  print_byte_strings();
  print_chars();
  print_integers();
  print_bools();
  return 0;
}
