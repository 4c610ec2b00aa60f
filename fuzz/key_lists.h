// The key lists that the generator targets (generator_fuzz.cpp,
// fast_generator_fuzz.cpp) read from their input, and the check both make
// when a list holds identical keys.
//
// Input: records of one length byte (taken modulo 17) and that many key bytes;
// up to 64 keys of up to 16 bytes.
#ifndef ZIL_FUZZ_KEY_LISTS_H
#define ZIL_FUZZ_KEY_LISTS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "check.h"
#include "zil/generator.h"

namespace zil::fuzz {

using Key = std::vector<std::uint8_t>;

inline constexpr std::size_t kMaxKeys = 64;
inline constexpr std::size_t kMaxKeyBytes = 16;

inline std::vector<Key> read_keys(const std::uint8_t* data, std::size_t size) {
  std::vector<Key> keys;
  std::size_t pos = 0;
  while (pos < size && keys.size() < kMaxKeys) {
    const std::size_t length =
        std::min<std::size_t>(data[pos] % (kMaxKeyBytes + 1), size - pos - 1);
    ++pos;
    keys.emplace_back(data + pos, data + pos + length);
    pos += length;
  }
  return keys;
}

// The earliest pair (by the later position) of identical keys, if any.
inline std::optional<std::pair<std::size_t, std::size_t>> identical_pair(
    const std::vector<Key>& keys) {
  for (std::size_t second = 1; second < keys.size(); ++second) {
    for (std::size_t first = 0; first < second; ++first) {
      if (keys[first] == keys[second]) return std::make_pair(first, second);
    }
  }
  return std::nullopt;
}

// Whether `keys` holds identical keys; if so, a search result (`ok`, `error`)
// must be a failure that names the earliest such pair.
inline bool identical_keys_reported(const std::vector<Key>& keys, bool ok,
                                    const GenerateError& error) {
  const auto identical = identical_pair(keys);
  if (!identical) return false;
  require(!ok, "identical inputs were given slots of their own");
  require(error.failure == GenerateFailure::IdenticalHashInput, "identical inputs not recognised");
  require(error.second == identical->second, "not the earliest pair of identical inputs");
  require(error.first < error.second && keys[error.first] == keys[error.second],
          "the pair named is not identical");
  return true;
}

}  // namespace zil::fuzz

#endif  // ZIL_FUZZ_KEY_LISTS_H
