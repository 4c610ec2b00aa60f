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

// Bits `bit` .. `bit` + 63 of a bitmap held in 64-bit words (bit j is bit
// j % 64 of words[j / 64]) as one word: the unaligned read behind both
// searches' windows of 64 slots. Needs words[bit / 64 + 1].
inline std::uint64_t bit_window(const std::vector<std::uint64_t>& words, std::uint64_t bit) {
  const std::size_t word = bit / 64;
  const unsigned shift = bit % 64;
  // (x << 1) << (63 - shift) is x << (64 - shift), and 0 for shift 0, without
  // shifting by 64.
  return (words[word] >> shift) | ((words[word + 1] << 1) << (63 - shift));
}

// The order in which both searches place their buckets: largest first, equal
// sizes by ascending bucket number, found by a counting sort on the sizes in
// linear time. number[rank] is the bucket placed rank-th; begin[rank] is where
// its members start when the members are laid out bucket after bucket in that
// order (b + 1 values, the last one the member count).
struct BucketOrder {
  std::vector<std::uint32_t> number;
  std::vector<std::uint32_t> begin;
};

// `next` holds each bucket's size on entry and its begin on return: where a
// scatter of the entries, in ascending order, puts the bucket's next member.
inline BucketOrder order_buckets(std::vector<std::uint32_t>& next) {
  const auto b = static_cast<std::uint32_t>(next.size());
  std::uint32_t largest = 0;
  for (std::uint32_t size : next) largest = largest < size ? size : largest;
  // first[largest - size]: the rank of the first bucket of that size.
  std::vector<std::uint32_t> first(std::size_t{largest} + 2, 0);
  for (std::uint32_t size : next) ++first[largest - size + 1];
  for (std::uint32_t k = 0; k <= largest; ++k) first[k + 1] += first[k];
  BucketOrder order;
  order.number.resize(b);
  order.begin.resize(std::size_t{b} + 1);
  for (std::uint32_t number = 0; number < b; ++number) {
    order.number[first[largest - next[number]]++] = number;
  }
  std::uint32_t begin = 0;
  for (std::uint32_t rank = 0; rank < b; ++rank) {
    const std::uint32_t number = order.number[rank];
    order.begin[rank] = begin;
    begin += next[number];
    next[number] = order.begin[rank];
  }
  order.begin[b] = begin;
  return order;
}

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
