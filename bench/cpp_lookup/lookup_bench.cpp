// Lookups of 1 000 string keys, hits and misses, in a zil table (the
// constexpr header zil_add_table generates, and the same table built at run
// time), std::unordered_map<std::string_view, int> (with std::hash, and with
// zil's hash to show what the hash costs), a sorted array searched by binary
// search, and, when gperf was found, gperf's table of the same keys.
//
// Every probe is a std::string_view into strings of the benchmark's own, not
// into a table. Hits visit the keys in a shuffled order; misses are the keys
// with their last character changed, none of which is a key. Each
// iteration looks up all 1 000 probes; the time per lookup is reported as
// the counter `per_lookup`.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bench_keys.h"
#include "zil/build.h"

#ifdef ZIL_BENCH_GPERF
#include "gperf_keys.h"
#endif

namespace {

struct Probes {
  std::vector<std::string> keys;  // in file order
  std::vector<int> values;
  std::vector<std::string> hit_text, miss_text;
  std::vector<std::string_view> hits, misses;
};

const Probes& probes() {
  static const Probes p = [] {
    Probes p;
    // The map's items lie in slot order; each value is its key's line in
    // keys.tsv, which gives back the file order.
    std::vector<std::pair<int, std::string>> rows;
    for (const auto& entry : bench::keys) rows.emplace_back(entry.value, std::string(entry.key));
    std::sort(rows.begin(), rows.end());
    for (auto& [value, key] : rows) {
      p.values.push_back(value);
      p.keys.push_back(key);
    }
    const std::unordered_set<std::string> all(p.keys.begin(), p.keys.end());
    p.hit_text = p.keys;
    std::mt19937 random(42);
    std::shuffle(p.hit_text.begin(), p.hit_text.end(), random);
    for (std::string key : p.hit_text) {
      for (char c = 'a'; all.count(key); ++c) key.back() = c;
      p.miss_text.push_back(key);
    }
    for (const std::string& s : p.hit_text) p.hits.push_back(s);
    for (const std::string& s : p.miss_text) p.misses.push_back(s);
    return p;
  }();
  return p;
}

// Runs `find` (probe -> value or -1) over every probe of one kind.
template <class Find>
void run(benchmark::State& state, bool hits, Find find) {
  const std::vector<std::string_view>& keys = hits ? probes().hits : probes().misses;
  long found = 0;
  for (auto _ : state) {
    for (const std::string_view key : keys) {
      const int value = find(key);
      found += value >= 0;
      benchmark::DoNotOptimize(value);
    }
  }
  if (found != (hits ? static_cast<long>(keys.size() * state.iterations()) : 0))
    state.SkipWithError("wrong lookup results");
  state.counters["per_lookup"] =
      benchmark::Counter(static_cast<double>(keys.size()) * state.iterations(),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void zil_constexpr(benchmark::State& state) {
  run(state, state.range(0) == 1, [](std::string_view key) {
    const auto e = bench::keys.find(key);
    return e == bench::keys.end() ? -1 : e->value;
  });
}

void zil_built(benchmark::State& state) {
  static const auto table = zil::table::build_map(probes().keys, probes().values);
  run(state, state.range(0) == 1, [](std::string_view key) {
    const auto e = table->find(key);
    return e == table->end() ? -1 : e->value;
  });
}

void unordered_map(benchmark::State& state) {
  static const std::unordered_map<std::string_view, int> table = [] {
    std::unordered_map<std::string_view, int> t;
    for (std::size_t i = 0; i < probes().keys.size(); ++i)
      t.emplace(probes().keys[i], probes().values[i]);
    return t;
  }();
  run(state, state.range(0) == 1, [](std::string_view key) {
    const auto e = table.find(key);
    return e == table.end() ? -1 : e->second;
  });
}

// The same container hashing with zil's hash (SipHash-1-3, 128-bit output):
// how much of a lookup the hash itself costs.
struct ZilHasher {
  std::size_t operator()(std::string_view key) const {
    const zil::Hashes h = zil::hash_bytes(key.data(), key.size(), 0);
    return (std::size_t{h.select} << 32) | h.offset;
  }
};

void unordered_map_zil_hash(benchmark::State& state) {
  static const std::unordered_map<std::string_view, int, ZilHasher> table = [] {
    std::unordered_map<std::string_view, int, ZilHasher> t;
    for (std::size_t i = 0; i < probes().keys.size(); ++i)
      t.emplace(probes().keys[i], probes().values[i]);
    return t;
  }();
  run(state, state.range(0) == 1, [](std::string_view key) {
    const auto e = table.find(key);
    return e == table.end() ? -1 : e->second;
  });
}

void sorted_array(benchmark::State& state) {
  static const std::vector<std::pair<std::string_view, int>> table = [] {
    std::vector<std::pair<std::string_view, int>> t;
    for (std::size_t i = 0; i < probes().keys.size(); ++i)
      t.emplace_back(probes().keys[i], probes().values[i]);
    std::sort(t.begin(), t.end());
    return t;
  }();
  run(state, state.range(0) == 1, [](std::string_view key) {
    const auto e = std::lower_bound(table.begin(), table.end(), key,
                                    [](const auto& a, std::string_view k) { return a.first < k; });
    return e != table.end() && e->first == key ? e->second : -1;
  });
}

#ifdef ZIL_BENCH_GPERF
void gperf(benchmark::State& state) {
  run(state, state.range(0) == 1, [](std::string_view key) {
    const GperfEntry* e = GperfKeys::lookup(key.data(), key.size());
    return e == nullptr ? -1 : e->value;
  });
}
#endif

// Argument 1: hits; 0: misses.
BENCHMARK(zil_constexpr)->ArgName("hits")->Arg(1)->Arg(0);
BENCHMARK(zil_built)->ArgName("hits")->Arg(1)->Arg(0);
BENCHMARK(unordered_map)->ArgName("hits")->Arg(1)->Arg(0);
BENCHMARK(unordered_map_zil_hash)->ArgName("hits")->Arg(1)->Arg(0);
BENCHMARK(sorted_array)->ArgName("hits")->Arg(1)->Arg(0);
#ifdef ZIL_BENCH_GPERF
BENCHMARK(gperf)->ArgName("hits")->Arg(1)->Arg(0);
#endif

}  // namespace

BENCHMARK_MAIN();
