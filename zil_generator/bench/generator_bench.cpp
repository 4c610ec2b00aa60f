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
//   ExpandMap/N       the whole zil_map! pipeline on a body of N entries
//                     "key" => index: lex, parse, duplicate check, generate,
//                     emit.
// The ratios GenerateHash / HashFloor and LiteralSearch / GenerateHash are the
// generator's figures of merit.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "expand.h"
#include "lexer.h"
#include "literal_search.h"
#include "zil/generator.h"

namespace {

constexpr std::uint64_t kSeed = 20240601;

std::vector<std::string> make_keys(std::size_t n) {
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
const std::vector<std::string>& keys_of(std::size_t n) {
  static std::map<std::size_t, std::vector<std::string>> lists;
  auto found = lists.find(n);
  if (found == lists.end()) found = lists.emplace(n, make_keys(n)).first;
  return found->second;
}

void set_counters(benchmark::State& state, std::size_t n) {
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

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

std::string map_body(const std::vector<std::string>& keys) {
  std::string body;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    body += '"';
    body += keys[i];
    body += "\" => ";
    body += std::to_string(i);
    body += ",\n";
  }
  return body;
}

void ExpandMap(benchmark::State& state) {
  const std::string body = map_body(keys_of(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    zil::LexResult lexed = zil::lex(body);
    if (!lexed.ok()) {
      state.SkipWithError("the body does not lex");
      break;
    }
    zil::Expansion expansion = zil::expand(zil::MacroKind::Map, lexed->tokens);
    if (expansion.failure() != nullptr) state.SkipWithError("the expansion failed");
    benchmark::DoNotOptimize(expansion);
  }
  set_counters(state, static_cast<std::size_t>(state.range(0)));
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
BENCHMARK(ExpandMap)->Arg(10)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
