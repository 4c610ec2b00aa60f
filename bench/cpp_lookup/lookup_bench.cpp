// Lookups of random text keys, 1 000 and 100 000 of them, in a zil table
// (the constexpr header zil_add_table generates, and the same table built at
// run time), a fast zil table (zil/fast_table.h: the constexpr header of
// zil_add_table's FAST, and the same table built at run time with
// zil::fast), std::unordered_map<std::string_view, int> (with std::hash, and
// with zil's hash to show what the hash costs), a sorted array searched by
// binary search, and, for the 1 000 keys when gperf was found, gperf's table
// (gperf takes minutes for tens of thousands of keys, so it has no table of
// 100 000).
//
// Every probe is a std::string_view into strings of the benchmark's own, not
// into a table. The headline streams are 1 048 576 probes drawn at random
// with replacement: `hits` from the keys, `misses` from one miss per key
// (the key with its last character changed, none of them a key), `mixed`
// from both, each probe a hit or a miss with even odds. The second figure,
// `repeated`, walks the keys in one shuffled order again and again, as the
// earlier version of this benchmark did: there the branch predictor learns
// the sequence of a small table. Each iteration looks up a whole stream; the
// time per lookup is the counter `per_lookup`. The benchmarks run key set by
// key set and stream by stream, every contender side by side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>  // gperf's table calls memcmp
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bench_fast_keys.h"
#include "bench_fast_keys_100000.h"
#include "bench_keys.h"
#include "bench_keys_100000.h"
#include "zil/build.h"

#ifdef ZIL_BENCH_GPERF
#include "gperf_keys.h"
#endif

namespace {

constexpr std::size_t kStreamLength = std::size_t{1} << 20;

enum class Stream { Hits, Misses, Mixed, Repeated };
constexpr Stream kStreams[] = {Stream::Hits, Stream::Misses, Stream::Mixed, Stream::Repeated};

const char* name_of(Stream s) {
  switch (s) {
    case Stream::Hits:
      return "hits";
    case Stream::Misses:
      return "misses";
    case Stream::Mixed:
      return "mixed";
    case Stream::Repeated:
      return "repeated";
  }
  return "";
}

// SplitMix64: the same streams with every compiler and standard library.
struct SplitMix64 {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
};

// One key set with its probe streams and every contender's table.
struct KeySet {
  std::vector<std::string> keys;  // in file order
  std::vector<int> values;
  std::vector<std::string> hit_text, miss_text;  // the probes' own bytes
  std::vector<std::string_view> streams[4];
  std::size_t expected_hits[4] = {};

  std::unique_ptr<const zil::table::OwnedMap<std::string_view, int>> built;
  std::unique_ptr<const zil::table::OwnedFastMap<std::string_view, int>> fast_built;
  std::unordered_map<std::string_view, int> unordered;
  std::vector<std::pair<std::string_view, int>> sorted;
};

// The same container hashing with zil's hash (SipHash-1-3, 128-bit output):
// how much of a lookup the hash itself costs.
struct ZilHasher {
  std::size_t operator()(std::string_view key) const {
    const zil::Hashes h = zil::hash_bytes(key.data(), key.size(), 0);
    return (std::size_t{h.select} << 32) | h.offset;
  }
};

template <class Table>
std::unique_ptr<KeySet> make_key_set(const Table& table, std::uint64_t seed) {
  auto set = std::make_unique<KeySet>();
  // The map's items lie in slot order; each value is its key's line in the
  // data file, which gives back the file order.
  std::vector<std::pair<int, std::string>> rows;
  for (const auto& entry : table) rows.emplace_back(entry.value, std::string(entry.key));
  std::sort(rows.begin(), rows.end());
  for (auto& [value, key] : rows) {
    set->values.push_back(value);
    set->keys.push_back(std::move(key));
  }
  const std::unordered_set<std::string> all(set->keys.begin(), set->keys.end());
  set->hit_text = set->keys;
  for (std::string key : set->keys) {
    for (char c = 'a'; all.count(key); ++c) key.back() = c;
    set->miss_text.push_back(key);
  }

  SplitMix64 random{seed};
  const std::size_t n = set->keys.size();
  for (std::size_t i = 0; i < kStreamLength; ++i) {
    set->streams[0].push_back(set->hit_text[random.below(n)]);
    set->streams[1].push_back(set->miss_text[random.below(n)]);
    const bool hit = (random.next() & 1) != 0;
    set->streams[2].push_back(hit ? set->hit_text[random.below(n)]
                                  : set->miss_text[random.below(n)]);
    set->expected_hits[2] += hit;
  }
  set->expected_hits[0] = kStreamLength;
  std::vector<std::string_view> shuffled(set->hit_text.begin(), set->hit_text.end());
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(42));
  while (set->streams[3].size() < kStreamLength)
    set->streams[3].insert(set->streams[3].end(), shuffled.begin(), shuffled.end());
  set->expected_hits[3] = set->streams[3].size();

  auto built = zil::table::build_map(set->keys, set->values);
  set->built =
      std::make_unique<const zil::table::OwnedMap<std::string_view, int>>(std::move(*built.table));
  auto fast = zil::table::build_map(set->keys, set->values, zil::fast);
  set->fast_built = std::make_unique<const zil::table::OwnedFastMap<std::string_view, int>>(
      std::move(*fast.table));
  for (std::size_t i = 0; i < n; ++i) {
    set->unordered.emplace(set->keys[i], set->values[i]);
    set->sorted.emplace_back(set->keys[i], set->values[i]);
  }
  std::sort(set->sorted.begin(), set->sorted.end());
  return set;
}

const KeySet& key_set(std::size_t size) {
  static const std::unique_ptr<KeySet> small = make_key_set(bench::keys, 1);
  static const std::unique_ptr<KeySet> large = make_key_set(bench::keys_100000, 2);
  return size == 1000 ? *small : *large;
}

// Runs `find` (probe -> value or -1) over one stream.
template <class Find>
void run(benchmark::State& state, const KeySet& set, Stream stream, Find find) {
  const std::vector<std::string_view>& probes = set.streams[static_cast<int>(stream)];
  std::size_t found = 0;
  for (auto _ : state) {
    for (const std::string_view key : probes) {
      const int value = find(key);
      found += value >= 0;
      benchmark::DoNotOptimize(value);
    }
  }
  if (found != set.expected_hits[static_cast<int>(stream)] * state.iterations())
    state.SkipWithError("wrong lookup results");
  state.counters["per_lookup"] =
      benchmark::Counter(static_cast<double>(probes.size()) * state.iterations(),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <class Table>
int zil_find(const Table& table, std::string_view key) {
  const auto e = table.find(key);
  return e == table.end() ? -1 : e->value;
}

// A contender: its name and its lookup in one key set.
using Find = std::function<void(benchmark::State&, const KeySet&, Stream)>;
struct Contender {
  const char* name;
  std::size_t only_size;  // 0: every key set
  Find find;
};

std::vector<Contender> contenders() {
  std::vector<Contender> all;
  all.push_back(
      {"zil_constexpr", 0, [](benchmark::State& state, const KeySet& set, Stream s) {
         if (set.keys.size() == 1000)
           run(state, set, s, [](std::string_view k) { return zil_find(bench::keys, k); });
         else
           run(state, set, s, [](std::string_view k) { return zil_find(bench::keys_100000, k); });
       }});
  all.push_back({"zil_built", 0, [](benchmark::State& state, const KeySet& set, Stream s) {
                   const auto& table = *set.built;
                   run(state, set, s, [&](std::string_view k) { return zil_find(table, k); });
                 }});
  all.push_back({"zil_fast_constexpr", 0, [](benchmark::State& state, const KeySet& set, Stream s) {
                   if (set.keys.size() == 1000)
                     run(state, set, s,
                         [](std::string_view k) { return zil_find(bench::fast_keys, k); });
                   else
                     run(state, set, s,
                         [](std::string_view k) { return zil_find(bench::fast_keys_100000, k); });
                 }});
  all.push_back({"zil_fast_built", 0, [](benchmark::State& state, const KeySet& set, Stream s) {
                   const auto& table = *set.fast_built;
                   run(state, set, s, [&](std::string_view k) { return zil_find(table, k); });
                 }});
  all.push_back({"unordered_map", 0, [](benchmark::State& state, const KeySet& set, Stream s) {
                   const auto& table = set.unordered;
                   run(state, set, s, [&](std::string_view k) {
                     const auto e = table.find(k);
                     return e == table.end() ? -1 : e->second;
                   });
                 }});
  all.push_back(
      {"unordered_map_zil_hash", 0, [](benchmark::State& state, const KeySet& set, Stream s) {
         static std::unordered_map<std::size_t,
                                   std::unordered_map<std::string_view, int, ZilHasher>>
             tables;
         auto& table = tables[set.keys.size()];
         if (table.empty())
           for (const auto& [key, value] : set.unordered) table.emplace(key, value);
         run(state, set, s, [&](std::string_view k) {
           const auto e = table.find(k);
           return e == table.end() ? -1 : e->second;
         });
       }});
  all.push_back({"sorted_array", 0, [](benchmark::State& state, const KeySet& set, Stream s) {
                   const auto& table = set.sorted;
                   run(state, set, s, [&](std::string_view k) {
                     const auto e = std::lower_bound(
                         table.begin(), table.end(), k,
                         [](const auto& a, std::string_view key) { return a.first < key; });
                     return e != table.end() && e->first == k ? e->second : -1;
                   });
                 }});
#ifdef ZIL_BENCH_GPERF
  all.push_back({"gperf", 1000, [](benchmark::State& state, const KeySet& set, Stream s) {
                   run(state, set, s, [](std::string_view k) {
                     const GperfEntry* e = GperfKeys::lookup(k.data(), k.size());
                     return e == nullptr ? -1 : e->value;
                   });
                 }});
#endif
  return all;
}

// Registers every contender for every key set and stream; names read
// keys/stream/contender, e.g. 1000/mixed/zil_constexpr.
bool register_all() {
  static const std::vector<Contender> all = contenders();
  for (const std::size_t size : {std::size_t{1000}, std::size_t{100000}}) {
    for (const Stream stream : kStreams) {
      for (const Contender& c : all) {
        if (c.only_size != 0 && c.only_size != size) continue;
        const std::string name =
            std::to_string(size) + "/" + name_of(stream) + "/" + std::string(c.name);
        benchmark::RegisterBenchmark(name.c_str(), [&c, size, stream](benchmark::State& state) {
          c.find(state, key_set(size), stream);
        });
      }
    }
  }
  return true;
}

[[maybe_unused]] const bool kRegistered = register_all();

}  // namespace

BENCHMARK_MAIN();
