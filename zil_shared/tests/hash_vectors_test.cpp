// Checks the shared vectors file (tools/hash_vector_file.h reads it), which
// the Rust runtime's tests read too, against the C++ hashing: each line's
// value, rebuilt from its kind and text, must feed the stated input and give
// the stated hash words.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hash_vector_file.h"
#include "zil/generator.h"
#include "zil/hashing.h"

namespace zil {
namespace {

using hash_vectors::bytes_of_hex;
using hash_vectors::hex_of;
using hash_vectors::Line;
using hash_vectors::parse_decimal;
using Bytes = std::vector<std::uint8_t>;

// The fields a checked line must produce: its input in hex and its words.
struct Outcome {
  std::string input_hex;
  Hashes words;
};

template <class T>
Outcome outcome_of(const T& value, std::uint64_t key) {
  HashInputs recorder;
  zil_hash(value, recorder);
  return Outcome{hex_of(recorder.bytes), hash(value, key)};
}

// The outcome of the line's value, rebuilt from its kind and text; nothing
// for a kind this test does not know.
std::optional<Outcome> check_value(const Line& line) {
  const std::string& k = line.kind;
  const U128 bits = parse_decimal(k == "text" || k == "bytes" ? "0" : line.value);
  if (k == "text") return outcome_of(bytes_of_hex(line.value), line.key);
  if (k == "bytes") {
    const std::string b = bytes_of_hex(line.value);
    return outcome_of(Bytes(b.begin(), b.end()), line.key);
  }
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
  return std::nullopt;
}

TEST(HashVectors, EveryLineMatchesTheHashing) {
  const hash_vectors::File file =
      hash_vectors::read_file(ZIL_SOURCE_DIR "/zil/tests/data/hash_vectors.txt");
  for (const std::string& error : file.errors) ADD_FAILURE() << error;
  std::set<std::string> kinds;
  std::set<std::uint64_t> keys;
  for (const Line& line : file.lines) {
    SCOPED_TRACE(line.kind + " " + line.value + " under " + std::to_string(line.key));
    kinds.insert(line.kind);
    keys.insert(line.key);
    // A kind the file lists and this test does not know fails here.
    const std::optional<Outcome> outcome = check_value(line);
    if (!outcome) {
      ADD_FAILURE() << "unknown kind " << line.kind;
      continue;
    }
    EXPECT_EQ(outcome->input_hex, line.input_hex);
    EXPECT_EQ(outcome->words.select, line.words.select);
    EXPECT_EQ(outcome->words.scale, line.words.scale);
    EXPECT_EQ(outcome->words.offset, line.words.offset);
  }
  const std::set<std::string> all_kinds = {"text", "bytes", "char", "i8",  "i16", "i32",  "i64",
                                           "i128", "u8",    "u16",  "u32", "u64", "u128", "bool"};
  EXPECT_EQ(kinds, all_kinds);
  EXPECT_EQ(std::set<std::string>(file.kinds.begin(), file.kinds.end()), kinds);
  for (std::uint64_t key : {0ULL, 12913932095322966823ULL, 18446744073709551615ULL}) {
    EXPECT_EQ(keys.count(key), 1u) << "no vectors under hash key " << key;
  }
}

}  // namespace
}  // namespace zil
