// The fast generator's search (layout and order in zil/fast_generator.h).
#include "zil/fast_generator.h"

#include <algorithm>

#include "generator_internal.h"
#include "zil/fast_hash.h"
#include "zil/fast_table.h"

namespace zil {
namespace {

// The buckets in placement order: largest first, equal sizes by ascending
// bucket number, the members of each in ascending entry order.
struct FastBuckets {
  std::vector<std::uint32_t> members;  // entry indices, bucket after bucket
  std::vector<std::uint32_t> number;   // rank -> bucket number
  std::vector<std::uint32_t> begin;    // rank -> its first member; b + 1 values
};

// Two counting sorts, as the SipHash generator groups its buckets: one on the
// sizes (largest first, ascending numbers within a size), one that scatters
// the entries, in ascending order, to their bucket's place.
FastBuckets group(const std::vector<std::uint32_t>& bucket_of, std::uint32_t b) {
  std::vector<std::uint32_t> next(b, 0);
  for (std::uint32_t bucket : bucket_of) ++next[bucket];
  std::uint32_t largest = 0;
  for (std::uint32_t size : next) largest = std::max(largest, size);
  std::vector<std::uint32_t> first(std::size_t{largest} + 2, 0);
  for (std::uint32_t size : next) ++first[largest - size + 1];
  for (std::uint32_t k = 0; k <= largest; ++k) first[k + 1] += first[k];

  FastBuckets buckets;
  buckets.number.resize(b);
  buckets.begin.resize(std::size_t{b} + 1);
  for (std::uint32_t number = 0; number < b; ++number) {
    buckets.number[first[largest - next[number]]++] = number;
  }
  std::uint32_t begin = 0;
  for (std::uint32_t rank = 0; rank < b; ++rank) {
    const std::uint32_t number = buckets.number[rank];
    buckets.begin[rank] = begin;
    begin += next[number];
    next[number] = buckets.begin[rank];  // from now on: where its next member goes
  }
  buckets.begin[b] = begin;
  buckets.members.resize(bucket_of.size());
  for (std::uint32_t i = 0; i < bucket_of.size(); ++i) buckets.members[next[bucket_of[i]]++] = i;
  return buckets;
}

// Free slots as bits, one word per 64 slots.
class SlotBits {
 public:
  explicit SlotBits(std::size_t n) : words_((n + 63) / 64, 0) {}
  bool taken(std::uint32_t slot) const { return (words_[slot >> 6] >> (slot & 63)) & 1; }
  void take(std::uint32_t slot) { words_[slot >> 6] |= std::uint64_t{1} << (slot & 63); }

 private:
  std::vector<std::uint64_t> words_;
};

// The index of the lowest set bit of a nonzero word.
unsigned lowest_bit(std::uint64_t word) {
#if defined(__GNUC__) || defined(__clang__)
  return static_cast<unsigned>(__builtin_ctzll(word));
#else
  unsigned bit = 0;
  while ((word & 1) == 0) word >>= 1, ++bit;
  return bit;
#endif
}

// Bit t set when hash word h lands on a free slot under pilot base + t, for
// the 64 pilots from `base`: independent products with no branch, which the
// processor overlaps (pilot * P is kept as a running sum).
std::uint64_t free_under(std::uint64_t h, std::uint32_t base, const SlotBits& bits,
                         std::uint32_t n) {
  std::uint64_t mask = 0;
  std::uint64_t mix = std::uint64_t{base} * kFastPilotMul;
  for (unsigned t = 0; t < 64; ++t, mix += kFastPilotMul) {
    const std::uint64_t x = (h ^ mix) * kFastSlotMul;
    const auto slot = static_cast<std::uint32_t>(((x >> 32) * n) >> 32);
    mask |= std::uint64_t{!bits.taken(slot)} << t;
  }
  return mask;
}

// Whether the k words all land on free slots of their own under `pilot`,
// written to `slots`.
bool fits(const std::uint64_t* h, std::size_t k, const SlotBits& bits, std::uint32_t n,
          std::uint32_t pilot, std::uint32_t* slots) {
  for (std::size_t placed = 0; placed < k; ++placed) {
    const std::uint32_t slot = fast_slot(h[placed], pilot, n);
    if (bits.taken(slot)) return false;
    if (std::find(slots, slots + placed, slot) != slots + placed) return false;
    slots[placed] = slot;
  }
  return true;
}

// The smallest pilot below `bound` under which the hash words `h` (k of
// them) land on free slots of their own, written to `slots`; nothing when
// there is none. Pilots are screened 64 at a time by the first member's slot
// (screening by two members measured slower), and only those that pass are
// checked in full, in ascending order.
std::optional<std::uint32_t> find_pilot(const std::uint64_t* h, std::size_t k,
                                        const SlotBits& bits, std::uint32_t n,
                                        std::uint32_t bound, std::uint32_t* slots) {
  for (std::uint64_t base = 0; base < bound; base += 64) {
    const auto b32 = static_cast<std::uint32_t>(base);
    std::uint64_t mask = free_under(h[0], b32, bits, n);
    if (bound - base < 64) mask &= (std::uint64_t{1} << (bound - base)) - 1;
    for (; mask != 0; mask &= mask - 1) {
      const std::uint32_t pilot = b32 + lowest_bit(mask);
      if (fits(h, k, bits, n, pilot, slots)) return pilot;
    }
  }
  return std::nullopt;
}

// Whether two of the k words are equal: then no pilot separates them.
bool has_equal_words(const std::uint64_t* h, std::size_t k) {
  for (std::size_t j = 1; j < k; ++j) {
    if (std::find(h, h + j, h[j]) != h + j) return true;
  }
  return false;
}

// One attempt under one seed over the entries' fast hash words.
std::optional<FastHashState> try_fast(const std::vector<std::uint64_t>& hashes,
                                      std::uint64_t seed) {
  const auto n = static_cast<std::uint32_t>(hashes.size());
  const auto b = static_cast<std::uint32_t>(fast_bucket_count(n));
  std::vector<std::uint32_t> bucket_of(n);
  for (std::uint32_t i = 0; i < n; ++i) bucket_of[i] = fast_bucket(hashes[i], b);
  const FastBuckets buckets = group(bucket_of, b);

  FastHashState state;
  state.seed = seed;
  state.pilots.assign(b, 0);
  state.map.assign(n, 0);
  SlotBits bits(n);
  const std::uint32_t bound = max_fast_pilot(n);
  std::vector<std::uint64_t> words;
  std::vector<std::uint32_t> slots;
  for (std::uint32_t rank = 0; rank < b; ++rank) {
    const std::uint32_t begin = buckets.begin[rank], end = buckets.begin[rank + 1];
    if (begin == end) break;  // the empty buckets come last
    words.clear();
    for (std::uint32_t m = begin; m < end; ++m) words.push_back(hashes[buckets.members[m]]);
    slots.resize(words.size());
    if (has_equal_words(words.data(), words.size())) return std::nullopt;
    const std::optional<std::uint32_t> pilot =
        find_pilot(words.data(), words.size(), bits, n, bound, slots.data());
    if (!pilot) return std::nullopt;
    state.pilots[buckets.number[rank]] = *pilot;
    for (std::uint32_t m = begin; m < end; ++m) {
      bits.take(slots[m - begin]);
      state.map[slots[m - begin]] = buckets.members[m];
    }
  }
  return state;
}

void hash_all(const HashInputs& inputs, std::uint64_t seed, std::vector<std::uint64_t>& out) {
  out.resize(inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const ByteSpan input = inputs.input(i);
    out[i] = fast_hash_bytes(input.data, input.size, seed);
  }
}

}  // namespace

// The last buckets, of one key each, meet a nearly full table: with f free
// slots a try succeeds with chance f / n, so the last one needs n tries on
// average. 64 n tries fail with chance e^-64 for it; 2^16 more keep small
// tables from ever giving up on a seed by chance.
std::uint32_t max_fast_pilot(std::size_t n) {
  constexpr std::uint64_t kMax = 0xFFFFFFFFULL;
  const std::uint64_t bound = (std::uint64_t{1} << 16) + 64 * std::uint64_t{n};
  return static_cast<std::uint32_t>(std::min(bound, kMax));
}

// An attempt fails only when some bucket's members share a hash word (two
// fast hashes of distinct inputs equal, chance about k^2 / 2^64 a bucket) or
// by the bound of max_fast_pilot: neither is expected twice in a row.
std::size_t max_fast_attempts(std::size_t) { return 16; }

FastGenerateResult generate_fast_hash_from_inputs(const HashInputs& inputs) {
  FastGenerateResult result;
  result.error = GenerateError{GenerateFailure::AttemptsExhausted, 0, 0};
  const std::size_t n = inputs.size();
  if (n > internal::kMaxEntries) return result;
  KeyStream seeds;
  std::vector<std::uint64_t> hashes;
  for (std::size_t attempt = 0; attempt < max_fast_attempts(n); ++attempt) {
    const std::uint64_t seed = seeds.next();
    hash_all(inputs, seed, hashes);
    result.state = try_fast(hashes, seed);
    if (result.state) return result;
    // Identical inputs share every hash word: only a failed attempt can
    // point at them, so the check (a sort) runs only then.
    if (attempt == 0) {
      if (std::optional<GenerateError> identical = internal::find_identical_inputs(inputs)) {
        result.error = *identical;
        return result;
      }
    }
  }
  return result;
}

}  // namespace zil
