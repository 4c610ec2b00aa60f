// The one entry point that zil_codegen's Rust calls: the generator's whole
// search over hash inputs that Rust has already laid out back to back, as the
// macros would feed them. The hash state is written into buffers the caller
// sized, so no memory crosses the boundary.
#include <cstddef>
#include <cstdint>

#include "zil/generator.h"

namespace {

// Status codes, shared with src/generate.rs.
constexpr std::uint32_t kSolved = 0;
constexpr std::uint32_t kIdenticalInput = 1;
constexpr std::uint32_t kUnsolved = 2;
constexpr std::uint32_t kFailed = 3;

zil::HashInputs copy_inputs(const std::uint8_t* bytes, std::size_t bytes_size,
                            const std::size_t* ends, std::size_t n) {
  zil::HashInputs inputs;
  if (bytes_size > 0) inputs.bytes.assign(bytes, bytes + bytes_size);
  if (n > 0) inputs.ends.assign(ends, ends + n);
  return inputs;
}

// True when every end lies within the byte buffer and none goes backwards,
// so each input(i) is a valid range.
bool valid_ends(const std::size_t* ends, std::size_t n, std::size_t bytes_size) {
  std::size_t previous = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (ends[i] < previous || ends[i] > bytes_size) return false;
    previous = ends[i];
  }
  return true;
}

std::uint32_t run(const std::uint8_t* bytes, std::size_t bytes_size, const std::size_t* ends,
                  std::size_t n, std::uint64_t* key, std::uint32_t* disps, std::size_t* map,
                  std::size_t* pair) {
  if (!valid_ends(ends, n, bytes_size)) return kFailed;
  const zil::GenerateResult result =
      zil::generate_hash_from_inputs(copy_inputs(bytes, bytes_size, ends, n));
  if (!result.ok()) {
    if (result.error.failure != zil::GenerateFailure::IdenticalHashInput) return kUnsolved;
    pair[0] = result.error.first;
    pair[1] = result.error.second;
    return kIdenticalInput;
  }
  const zil::HashState& state = *result.state;
  if (state.disps.size() != zil::bucket_count(n) || state.map.size() != n) return kFailed;
  *key = state.key;
  for (std::size_t b = 0; b < state.disps.size(); ++b) {
    disps[2 * b] = state.disps[b].d1;
    disps[2 * b + 1] = state.disps[b].d2;
  }
  for (std::size_t s = 0; s < n; ++s) map[s] = state.map[s];
  return kSolved;
}

}  // namespace

// The number of buckets of n entries, as the generator sizes `disps`; the
// caller sizes its buffer with it.
extern "C" std::size_t zil_codegen_bucket_count(std::size_t n) { return zil::bucket_count(n); }

// Entry i's hash input is bytes[ends[i-1], ends[i]) (ends[-1] taken as 0).
// On kSolved: `key`, `disps` (d1, d2 of each bucket, 2 * zil_codegen_bucket_count(n) words)
// and `map` (n slots) hold the hash state. On kIdenticalInput: `pair` holds
// the earliest pair, by the later position, of entries with equal input.
extern "C" std::uint32_t zil_codegen_generate(const std::uint8_t* bytes, std::size_t bytes_size,
                                              const std::size_t* ends, std::size_t n,
                                              std::uint64_t* key, std::uint32_t* disps,
                                              std::size_t* map, std::size_t* pair) {
  // Nothing may unwind into the Rust caller: every exception becomes kFailed.
  try {
    return run(bytes, bytes_size, ends, n, key, disps, map, pair);
  } catch (...) {
    return kFailed;
  }
}
