// Checks the shared vectors file, which the Rust runtime's tests read too,
// against the C++ hashing: each line's value, rebuilt from its kind and
// text, must feed the stated input and give the stated hash words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "zil/generator.h"
#include "zil/hashing.h"

namespace zil {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct VectorLine {
  std::string kind, value, input_hex;
  std::uint64_t key = 0;
  std::uint32_t select = 0, scale = 0, offset = 0;
};

// The fields a checked line must produce: its input in hex and its words.
struct Outcome {
  std::string input_hex;
  Hashes words;
};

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

Bytes bytes_of_hex(const std::string& hex) {
  Bytes bytes;
  if (hex == "-") return bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// Reads a decimal magnitude of up to 128 bits: v = v * 10 + digit, in
// 32-bit limbs so no wider type is needed.
U128 parse_u128(const std::string& digits) {
  std::uint32_t limbs[4] = {0, 0, 0, 0};  // least significant first
  for (char c : digits) {
    std::uint64_t carry = static_cast<std::uint64_t>(c - '0');
    for (std::uint32_t& limb : limbs) {
      const std::uint64_t part = static_cast<std::uint64_t>(limb) * 10 + carry;
      limb = static_cast<std::uint32_t>(part);
      carry = part >> 32;
    }
  }
  return U128{(static_cast<std::uint64_t>(limbs[1]) << 32) | limbs[0],
              (static_cast<std::uint64_t>(limbs[3]) << 32) | limbs[2]};
}

// A signed decimal as its two's-complement bit pattern.
U128 parse_i128_bits(const std::string& text) {
  if (text.empty() || text[0] != '-') return parse_u128(text);
  const U128 m = parse_u128(text.substr(1));
  return U128{~m.lo + 1, ~m.hi + (m.lo == 0 ? 1 : 0)};
}

template <class T>
Outcome outcome_of(const T& value, std::uint64_t key) {
  HashInputs recorder;
  zil_hash(value, recorder);
  return Outcome{hex_of(recorder.bytes), hash(value, key)};
}

Outcome check_value(const VectorLine& line) {
  const std::string& k = line.kind;
  const U128 bits = parse_i128_bits(line.value);
  if (k == "text") {
    const Bytes b = bytes_of_hex(line.value);
    return outcome_of(std::string(b.begin(), b.end()), line.key);
  }
  if (k == "bytes") return outcome_of(bytes_of_hex(line.value), line.key);
  if (k == "char") return outcome_of(static_cast<char32_t>(bits.lo), line.key);
  if (k == "bool") return outcome_of(line.value == "true", line.key);
  if (k == "i8") return outcome_of(static_cast<std::int8_t>(bits.lo), line.key);
  if (k == "i16") return outcome_of(static_cast<std::int16_t>(bits.lo), line.key);
  if (k == "i32") return outcome_of(static_cast<std::int32_t>(bits.lo), line.key);
  if (k == "i64") return outcome_of(static_cast<std::int64_t>(bits.lo), line.key);
  if (k == "i128") return outcome_of(I128{bits}, line.key);
  if (k == "u8") return outcome_of(static_cast<std::uint8_t>(bits.lo), line.key);
  if (k == "u16") return outcome_of(static_cast<std::uint16_t>(bits.lo), line.key);
  if (k == "u32") return outcome_of(static_cast<std::uint32_t>(bits.lo), line.key);
  if (k == "u64") return outcome_of(bits.lo, line.key);
  if (k == "u128") return outcome_of(bits, line.key);
  ADD_FAILURE() << "unknown kind " << k;
  return Outcome{};
}

std::vector<VectorLine> read_vectors(const std::string& path) {
  std::ifstream file(path);
  EXPECT_TRUE(file.good()) << "cannot open " << path;
  std::vector<VectorLine> lines;
  std::string text;
  while (std::getline(file, text)) {
    if (text.empty() || text[0] == '#') continue;
    std::istringstream fields(text);
    VectorLine line;
    std::string key;
    fields >> line.kind >> line.value >> line.input_hex >> key >> line.select >> line.scale >>
        line.offset;
    std::string extra;
    EXPECT_FALSE(fields.fail()) << "malformed line: " << text;
    EXPECT_FALSE(fields >> extra) << "more than seven fields: " << text;
    // The Rust side splits on single spaces.
    EXPECT_EQ(std::count(text.begin(), text.end(), ' '), 6)
        << "not seven single-spaced fields: " << text;
    line.key = parse_u128(key).lo;
    lines.push_back(line);
  }
  return lines;
}

TEST(HashVectors, EveryLineMatchesTheHashing) {
  const std::vector<VectorLine> lines =
      read_vectors(ZIL_SOURCE_DIR "/zil/tests/data/hash_vectors.txt");
  std::set<std::string> kinds;
  std::set<std::uint64_t> keys;
  for (const VectorLine& line : lines) {
    SCOPED_TRACE(line.kind + " " + line.value + " under " + std::to_string(line.key));
    kinds.insert(line.kind);
    keys.insert(line.key);
    const Outcome outcome = check_value(line);
    EXPECT_EQ(outcome.input_hex, line.input_hex);
    EXPECT_EQ(outcome.words.select, line.select);
    EXPECT_EQ(outcome.words.scale, line.scale);
    EXPECT_EQ(outcome.words.offset, line.offset);
  }
  const std::set<std::string> all_kinds = {"text", "bytes", "char", "i8",  "i16", "i32",  "i64",
                                           "i128", "u8",    "u16",  "u32", "u64", "u128", "bool"};
  EXPECT_EQ(kinds, all_kinds);
  for (std::uint64_t key : {0ULL, 12913932095322966823ULL, 18446744073709551615ULL}) {
    EXPECT_EQ(keys.count(key), 1u) << "no vectors under hash key " << key;
  }
}

}  // namespace
}  // namespace zil
