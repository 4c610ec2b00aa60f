// Random lists of distinct entries for the generator tests.
#ifndef ZIL_GENERATOR_TESTS_RANDOM_ENTRIES_H
#define ZIL_GENERATOR_TESTS_RANDOM_ENTRIES_H

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "zil/generator.h"

namespace zil {
namespace testing_support {

// Random distinct entries of one kind (or of mixed kinds): each candidate is
// recorded, and kept only when no earlier entry fed the same bytes.
class EntryMaker {
 public:
  explicit EntryMaker(std::uint64_t seed) : random_(seed) {}

  HashInputs make(const std::string& kind, std::size_t n) {
    HashInputs inputs;
    std::set<std::vector<std::uint8_t>> seen;
    while (inputs.size() < n) {
      HashInputs candidate;
      record(kind, candidate);
      candidate.finish_entry();
      const ByteSpan input = candidate.input(0);
      if (!seen.insert(std::vector<std::uint8_t>(input.data, input.data + input.size)).second) {
        continue;
      }
      inputs.write(candidate.bytes.data(), candidate.bytes.size());
      inputs.finish_entry();
    }
    return inputs;
  }

 private:
  std::uint64_t draw(std::uint64_t bound) { return random_() % bound; }

  template <class T>
  void feed(T value, HashInputs& out) {
    zil_hash(value, out);
  }

  void record(const std::string& kind, HashInputs& out) {
    if (kind == "text") return feed(random_text(), out);
    if (kind == "bytes") return feed(random_bytes(), out);
    if (kind == "u32") return feed(static_cast<std::uint32_t>(random_()), out);
    if (kind == "i64") return feed(static_cast<std::int64_t>(random_()), out);
    if (kind == "char") return feed(static_cast<char32_t>(draw(0xD800)), out);
    record_mixed(out);
  }

  void record_mixed(HashInputs& out) {
    switch (draw(6)) {
      case 0:
        return feed(random_text(), out);
      case 1:
        return feed(static_cast<std::uint8_t>(random_()), out);
      case 2:
        return feed(static_cast<std::int16_t>(random_()), out);
      case 3:
        return feed(static_cast<char32_t>(draw(0xD800)), out);
      case 4:
        return feed(U128{random_(), random_()}, out);
      default:
        return feed(draw(2) == 0, out);
    }
  }

  std::string random_text() {
    std::string text(1 + draw(12), 'a');
    for (char& c : text) c = static_cast<char>('a' + draw(26));
    return text;
  }

  // Short byte strings rich in 00 and FF, the bytes most likely to expose
  // padding or length mistakes.
  std::vector<std::uint8_t> random_bytes() {
    std::vector<std::uint8_t> bytes(draw(20));
    for (std::uint8_t& byte : bytes) {
      const std::uint64_t pick = draw(4);
      byte = pick == 0 ? 0x00 : pick == 1 ? 0xFF : static_cast<std::uint8_t>(random_());
    }
    return bytes;
  }

  std::mt19937_64 random_;
};

}  // namespace testing_support
}  // namespace zil

#endif  // ZIL_GENERATOR_TESTS_RANDOM_ENTRIES_H
