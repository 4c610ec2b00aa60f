// The fast tables' generator for zil_codegen's Rust (src/generate.rs):
// the search of zil/fast_generator.h over hash inputs laid out back to back,
// as zil_codegen_generate takes them (src/generate.cpp). The state is written
// into buffers the caller sized, so no memory crosses the boundary.
#include <cstddef>
#include <cstdint>

#include "zil/fast_generator.h"
#include "zil/fast_table.h"

// A named namespace, not an anonymous one: the build scripts compile this
// file in one unit with generate.cpp, whose names it would clash with.
namespace fast_entry {

// Status codes, shared with src/generate.rs.
constexpr std::uint32_t kSolved = 0;
constexpr std::uint32_t kIdenticalInput = 1;
constexpr std::uint32_t kUnsolved = 2;
constexpr std::uint32_t kFailed = 3;

std::uint32_t run(const std::uint8_t* bytes, std::size_t bytes_size, const std::size_t* ends,
                  std::size_t n, std::uint64_t* seed, std::uint32_t* pilots,
                  std::size_t* pilot_count, std::size_t* map, std::size_t* pair) {
  zil::HashInputs inputs;
  std::size_t previous = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (ends[i] < previous || ends[i] > bytes_size) return kFailed;
    previous = ends[i];
  }
  if (bytes_size > 0) inputs.bytes.assign(bytes, bytes + bytes_size);
  if (n > 0) inputs.ends.assign(ends, ends + n);
  const zil::FastGenerateResult result = zil::generate_fast_hash_from_inputs(inputs);
  if (!result.ok()) {
    if (result.error.failure != zil::GenerateFailure::IdenticalHashInput) return kUnsolved;
    pair[0] = result.error.first;
    pair[1] = result.error.second;
    return kIdenticalInput;
  }
  const zil::FastHashState& state = *result.state;
  // A seed-only state has no pilots; any other has fast_bucket_count(n).
  const bool seed_only = n > 0 && state.pilots.empty();
  if ((!seed_only && state.pilots.size() != zil::fast_bucket_count(n)) || state.map.size() != n) {
    return kFailed;
  }
  *seed = state.seed;
  *pilot_count = state.pilots.size();
  for (std::size_t b = 0; b < state.pilots.size(); ++b) pilots[b] = state.pilots[b];
  for (std::size_t s = 0; s < n; ++s) map[s] = state.map[s];
  return kSolved;
}

}  // namespace fast_entry

// The most pilots n entries have; the caller sizes its buffer with it.
extern "C" std::size_t zil_codegen_fast_bucket_count(std::size_t n) {
  return zil::fast_bucket_count(n);
}

// Entry i's hash input is bytes[ends[i-1], ends[i]) (ends[-1] taken as 0).
// On kSolved: `seed`, `pilots` (`pilot_count` words: none for a seed-only
// state, zil_codegen_fast_bucket_count(n) otherwise) and `map` (n slots)
// hold the fast hash state. On kIdenticalInput: `pair` holds
// the earliest pair, by the later position, of entries with equal input.
extern "C" std::uint32_t zil_codegen_fast_generate(const std::uint8_t* bytes,
                                                   std::size_t bytes_size, const std::size_t* ends,
                                                   std::size_t n, std::uint64_t* seed,
                                                   std::uint32_t* pilots, std::size_t* pilot_count,
                                                   std::size_t* map, std::size_t* pair) {
  // Nothing may unwind into the Rust caller: every exception becomes kFailed.
  try {
    return fast_entry::run(bytes, bytes_size, ends, n, seed, pilots, pilot_count, map, pair);
  } catch (...) {
    return fast_entry::kFailed;
  }
}
