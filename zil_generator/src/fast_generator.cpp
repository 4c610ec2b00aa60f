// The fast generator's search (layout and order in zil/fast_generator.h).
#include "zil/fast_generator.h"

#include <algorithm>
#include <utility>

#include "generator_internal.h"
#include "zil/fast_hash.h"
#include "zil/fast_table.h"

namespace zil {
namespace {

// A bucket member: its hash word and its entry index.
struct FastMember {
  std::uint64_t h;
  std::uint32_t entry;
};

// The buckets in placement order: largest first, equal sizes by ascending
// bucket number, the members of each in ascending entry order, laid out in
// that order so that the search reads them front to back (reading the hash
// words at random, by entry, was a third of the time for a million keys).
struct FastBuckets {
  std::vector<FastMember> members;    // bucket after bucket
  std::vector<std::uint32_t> number;  // rank -> bucket number
  std::vector<std::uint32_t> begin;   // rank -> its first member; b + 1 values
};

// The placement order (order_buckets), then a scatter of the entries, in
// ascending order, to their bucket's place in it.
FastBuckets group(const std::vector<std::uint64_t>& hashes,
                  const std::vector<std::uint32_t>& bucket_of, std::uint32_t b) {
  std::vector<std::uint32_t> next(b, 0);
  for (std::uint32_t bucket : bucket_of) ++next[bucket];
  internal::BucketOrder order = internal::order_buckets(next);
  FastBuckets buckets;
  buckets.number = std::move(order.number);
  buckets.begin = std::move(order.begin);
  buckets.members.resize(bucket_of.size());
  for (std::uint32_t i = 0; i < bucket_of.size(); ++i) {
    buckets.members[next[bucket_of[i]]++] = FastMember{hashes[i], i};
  }
  return buckets;
}

// Taken slots as bits, one word per 64 slots, with the first 64 slots
// repeated after the last (as often as needed when n < 64), so that the 64
// slots from any base, round the end of the table, are one unaligned read.
class SlotBits {
 public:
  explicit SlotBits(std::uint32_t n) : n_(n), words_((std::size_t{n} + 64) / 64 + 2, 0) {}

  void take(std::uint32_t slot) {
    for (std::uint64_t bit = slot; bit < std::uint64_t{n_} + 64; bit += n_) {
      words_[bit >> 6] |= std::uint64_t{1} << (bit & 63);
    }
  }

  // Bit d set when slot (base + d) mod n is taken, for d = 0 .. 63.
  std::uint64_t window(std::uint32_t base) const { return internal::bit_window(words_, base); }

 private:
  std::uint32_t n_;
  std::vector<std::uint64_t> words_;
};

// The smallest pilot below `bound` under which the hash words `h` (k of
// them) land on free slots of their own, their slots written to `slots`;
// nothing when there is none. For each high part a in turn: the members'
// base slots (equal bases share every slot under a), then the AND of their
// free windows marks every low part d that fits, the lowest first.
std::optional<std::uint32_t> find_pilot(const std::uint64_t* h, std::size_t k, const SlotBits& bits,
                                        std::uint32_t n, std::uint32_t bound,
                                        std::uint32_t* slots) {
  // d must stay below n, so that one subtraction wraps the slot.
  const std::uint64_t d_mask = n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
  for (std::uint64_t base = 0; base < bound; base += 64) {
    const auto a = static_cast<std::uint32_t>(base >> 6);
    std::uint64_t free = d_mask;
    if (bound - base < 64) free &= (std::uint64_t{1} << (bound - base)) - 1;
    for (std::size_t j = 0; j < k && free != 0; ++j) {
      slots[j] = fast_base_slot(h[j], a, n);
      free &= ~bits.window(slots[j]);
      if (std::find(slots, slots + j, slots[j]) != slots + j) free = 0;
    }
    if (free == 0) continue;
    // The slots through the lookups' own arithmetic: base + d round the end.
    const auto pilot = static_cast<std::uint32_t>(base + internal::lowest_bit(free));
    for (std::size_t j = 0; j < k; ++j) slots[j] = fast_slot(h[j], pilot, n);
    return pilot;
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
  const FastBuckets buckets = group(hashes, bucket_of, b);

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
    for (std::uint32_t m = begin; m < end; ++m) words.push_back(buckets.members[m].h);
    slots.resize(words.size());
    if (has_equal_words(words.data(), words.size())) return std::nullopt;
    const std::optional<std::uint32_t> pilot =
        find_pilot(words.data(), words.size(), bits, n, bound, slots.data());
    if (!pilot) return std::nullopt;
    state.pilots[buckets.number[rank]] = *pilot;
    for (std::uint32_t m = begin; m < end; ++m) {
      bits.take(slots[m - begin]);
      state.map[slots[m - begin]] = buckets.members[m].entry;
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

// The seed-only search: the first seed of the stream, among at most
// max_seed_only_seeds(n), under which the direct slots of the n entries are
// all distinct. A seed stops at its first repeated slot; with the n slots
// taken as bits (n <= 64), each entry costs one hash and one bit test.
std::optional<FastHashState> try_seed_only(const HashInputs& inputs) {
  const auto n = static_cast<std::uint32_t>(inputs.size());
  std::vector<std::uint32_t> slots(n);
  KeyStream seeds;
  for (std::size_t attempt = 0; attempt < max_seed_only_seeds(n); ++attempt) {
    const std::uint64_t seed = seeds.next();
    std::uint64_t taken = 0;
    std::uint32_t i = 0;
    for (; i < n; ++i) {
      const ByteSpan input = inputs.input(i);
      slots[i] = fast_direct_slot(fast_hash_bytes(input.data, input.size, seed), n);
      const std::uint64_t bit = std::uint64_t{1} << slots[i];
      if ((taken & bit) != 0) break;
      taken |= bit;
    }
    if (i < n) continue;
    FastHashState state;
    state.seed = seed;
    state.map.assign(n, 0);
    for (std::uint32_t e = 0; e < n; ++e) state.map[slots[e]] = e;
    return state;
  }
  return std::nullopt;
}

}  // namespace

// n entries fall on distinct direct slots under a seed with chance n! / n^n,
// so a search tries n^n / n! seeds on average: 18 613 for 12 keys, and 2^18
// seeds miss with chance e^-14 there. Measured over 200 random lists of 12
// short texts on a loaded machine (load average 14): 19 338 seeds and
// 0.86 ms a search on average, 44 ns a seed, the slowest 4.8 ms; so the
// bound costs at most about 12 ms at that rate before the pilot search
// takes over.
std::size_t max_seed_only_seeds(std::size_t n) {
  return n >= 1 && n <= kFastSeedOnlyMax ? std::size_t{1} << 18 : 0;
}

// The last buckets, of one key each, meet a nearly full table: with f free
// slots a pilot fits with chance about f / n, so the last one needs about n
// pilots. 64 n pilots miss with chance near e^-64 for it; 2^16 more keep
// small tables from ever giving up on a seed by chance. Pilots are u32.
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
  if (max_seed_only_seeds(n) != 0) {
    // A seed-only search can never succeed over identical inputs; the
    // check (a sort of at most kFastSeedOnlyMax inputs) reports them first,
    // as the pilot search would.
    if (std::optional<GenerateError> identical = internal::find_identical_inputs(inputs)) {
      result.error = *identical;
      return result;
    }
    result.state = try_seed_only(inputs);
    if (result.state) return result;
  }
  // The pilot search, from the start of the key stream.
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
