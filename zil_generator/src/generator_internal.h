// The generator's internals: the pieces of the search behind generate_hash,
// declared for the generator's own sources, its tests and its measuring tools.
// Not part of the generator's interface (zil/generator.h), and not installed.
#ifndef ZIL_GENERATOR_INTERNAL_H
#define ZIL_GENERATOR_INTERNAL_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "zil/fast_table.h"
#include "zil/generator.h"

namespace zil {
namespace internal {

// Bucket numbers, slots and displacements are 32-bit values: larger lists are
// never solved.
inline constexpr std::size_t kMaxEntries = std::numeric_limits<std::uint32_t>::max();

// lowest_bit, the lowest set bit of a word, comes from zil/fast_table.h.

// One PCG32 step of the key stream's seeding: advances `state`, then returns
// the 32-bit output formed from the advanced state.
std::uint32_t pcg32_step(std::uint64_t& state);

// The xoshiro256++ words s0..s3 that eight PCG32 steps from `seed` give.
std::array<std::uint64_t, 4> key_stream_state(std::uint64_t seed);

// One attempt with one hash key over precomputed hash words: the hash state, or
// nothing when some bucket finds no pair. Each bucket's pair is the first in
// (d1, d2) order that fits, found with a bitmap of free slots that tests 64
// values of d2 at once (placement.cpp).
std::optional<HashState> try_generate_hash(const std::vector<Hashes>& hashes, std::uint64_t key);

// Finds the earliest pair, by the later position, of entries with identical hash input.
std::optional<GenerateError> find_identical_inputs(const HashInputs& inputs);

// The search once the attempt with the first key of `keys` has failed:
// identical-input check, then the attempts from the second key on.
GenerateResult search_after_first(const HashInputs& inputs, KeyStream& keys);

}  // namespace internal
}  // namespace zil

#endif  // ZIL_GENERATOR_INTERNAL_H
