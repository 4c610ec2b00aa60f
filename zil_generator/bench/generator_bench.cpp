// Benchmarks of the hash-state generator (Google Benchmark).
//
//   build/generator-bench [--benchmark_filter=REGEX]
//
// For N random distinct keys of 3 to 14 lowercase letters:
//   HashFloor/N       hashing every key once under the first hash key: the
//                     least any attempt can cost;
//   GenerateHash/N    the whole search, generate_hash over the keys;
//   LiteralSearch/N   the same search with the literal placement that tries
//                     every pair one by one (its attempts hash the keys too);
//   FastGenerate/N    the fast tables' search, generate_fast_hash over the
//                     same keys (zil/fast_generator.h), also for every N of
//                     1 to 12 (the seed-only search's sizes).
// The ratios GenerateHash / HashFloor and LiteralSearch / GenerateHash are the
// generator's figures of merit. The whole macro pipeline over the same keys
// is timed beside the engine, in zil_macros/bench/expand_bench.cpp.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench_keys.h"
#include "literal_search.h"
#include "zil/fast_generator.h"
#include "zil/generator.h"

namespace {

using zil::bench::keys_of;
using zil::bench::set_counters;

void HashFloor(benchmark::State& state) {
  const std::vector<std::string>& keys = keys_of(static_cast<std::size_t>(state.range(0)));
  const std::uint64_t key = zil::KeyStream().next();
  std::vector<zil::Hashes> hashes(keys.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < keys.size(); ++i) hashes[i] = zil::hash(keys[i], key);
    benchmark::DoNotOptimize(hashes.data());
    benchmark::ClobberMemory();
  }
  set_counters(state, keys.size());
}

void GenerateHash(benchmark::State& state) {
  const std::vector<std::string>& keys = keys_of(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    zil::GenerateResult result = zil::generate_hash(keys);
    if (!result.ok()) state.SkipWithError("no hash state");
    benchmark::DoNotOptimize(result);
  }
  set_counters(state, keys.size());
}

// generate_hash's loop with the literal placement: a fresh key stream, every
// key hashed per attempt, attempts until one succeeds.
std::optional<zil::HashState> literal_search(const std::vector<std::string>& keys) {
  zil::KeyStream stream;
  std::vector<zil::Hashes> hashes(keys.size());
  for (std::size_t attempt = 0; attempt < zil::max_attempts(keys.size()); ++attempt) {
    const std::uint64_t key = stream.next();
    for (std::size_t i = 0; i < keys.size(); ++i) hashes[i] = zil::hash(keys[i], key);
    std::optional<zil::HashState> state = zil::try_generate_hash_literal(hashes, key);
    if (state) return state;
  }
  return std::nullopt;
}

void LiteralSearch(benchmark::State& state) {
  const std::vector<std::string>& keys = keys_of(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::optional<zil::HashState> result = literal_search(keys);
    if (!result) state.SkipWithError("no hash state");
    benchmark::DoNotOptimize(result);
  }
  set_counters(state, keys.size());
}

void FastGenerate(benchmark::State& state) {
  const std::vector<std::string>& keys = keys_of(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    zil::FastGenerateResult result = zil::generate_fast_hash(keys);
    if (!result.ok()) state.SkipWithError("no fast hash state");
    benchmark::DoNotOptimize(result);
  }
  set_counters(state, keys.size());
}

}  // namespace

BENCHMARK(HashFloor)->Arg(10)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(GenerateHash)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(LiteralSearch)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);

// 1 to 12 keys: the seed-only tables' sizes.
BENCHMARK(FastGenerate)
    ->DenseRange(1, 12)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
