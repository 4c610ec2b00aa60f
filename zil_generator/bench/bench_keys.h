// The keys of the generator's and the expansion's benchmarks: for each N,
// one list of N random distinct keys of 3 to 14 lowercase letters, the same
// in every run, so that figures of the two benchmarks can be set side by side.
#ifndef ZIL_GENERATOR_BENCH_BENCH_KEYS_H
#define ZIL_GENERATOR_BENCH_BENCH_KEYS_H

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace zil::bench {

inline constexpr std::uint64_t kSeed = 20240601;

inline std::vector<std::string> make_keys(std::size_t n) {
  std::mt19937_64 random(kSeed);
  std::unordered_set<std::string> seen;
  std::vector<std::string> keys;
  keys.reserve(n);
  while (keys.size() < n) {
    std::string key(3 + random() % 12, 'a');
    for (char& c : key) c = static_cast<char>('a' + random() % 26);
    if (seen.insert(key).second) keys.push_back(std::move(key));
  }
  return keys;
}

// One list per size, made once: the benchmarks of one size share it.
inline const std::vector<std::string>& keys_of(std::size_t n) {
  static std::map<std::size_t, std::vector<std::string>> lists;
  auto found = lists.find(n);
  if (found == lists.end()) found = lists.emplace(n, make_keys(n)).first;
  return found->second;
}

inline void set_counters(benchmark::State& state, std::size_t n) {
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

}  // namespace zil::bench

#endif  // ZIL_GENERATOR_BENCH_BENCH_KEYS_H
