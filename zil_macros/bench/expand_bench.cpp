// Benchmark of the whole zil_map! pipeline (Google Benchmark), outside rustc:
//
//   build/expand-bench [--benchmark_filter=REGEX]
//
//   ExpandMap/N   a body of N entries "key" => index, over the generator
//                 benchmark's N random keys (zil_generator/bench/bench_keys.h):
//                 lex, parse, duplicate check, generate, emit.
// Set beside generator-bench's GenerateHash/N, it shows what the front end
// and the emitter add to the search.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "bench_keys.h"
#include "expand.h"
#include "lexer.h"

namespace {

using zil::bench::keys_of;
using zil::bench::set_counters;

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

BENCHMARK(ExpandMap)->Arg(10)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
