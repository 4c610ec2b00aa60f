#include "zil/generator.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace zil {
namespace {

// Five entries per bucket on average: b = ceil(n / 5).
constexpr std::uint32_t kBucketSize = 5;

constexpr std::size_t kEmptySlot = std::numeric_limits<std::size_t>::max();

// Bucket numbers, slots and displacements are 32-bit values.
constexpr std::size_t kMaxEntries = std::numeric_limits<std::uint32_t>::max();

// A bucket of one attempt: its number and its members, which are the run
// members[begin, begin + size) of the attempt's member list, in ascending
// entry order.
struct Bucket {
  std::uint32_t number = 0;
  std::size_t begin = 0;
  std::size_t size = 0;
};

// Groups the entries by bucket number (select mod b) with a counting sort, so
// the member lists are one flat array and each keeps ascending entry order.
std::vector<Bucket> fill_buckets(const std::vector<Hashes>& hashes, std::uint32_t b,
                                 std::vector<std::size_t>& members) {
  std::vector<Bucket> buckets(b);
  for (std::uint32_t number = 0; number < b; ++number) buckets[number].number = number;
  for (const Hashes& h : hashes) ++buckets[h.select % b].size;
  std::size_t begin = 0;
  for (Bucket& bucket : buckets) {
    bucket.begin = begin;
    begin += bucket.size;
  }
  std::vector<std::size_t> fill(b, 0);
  members.assign(hashes.size(), 0);
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    const std::uint32_t number = hashes[i].select % b;
    members[buckets[number].begin + fill[number]++] = i;
  }
  return buckets;
}

// The working state of one attempt, sized once when the attempt starts.
struct Placement {
  const std::vector<Hashes>& hashes;
  std::uint32_t n;
  std::vector<std::size_t> slots;    // slot -> entry, or kEmptySlot
  std::vector<std::uint64_t> marks;  // slot -> generation of its last tentative claim
  std::uint64_t generation = 0;      // raised before every pair; never reset
  std::vector<std::pair<std::uint32_t, std::size_t>> pending;  // (slot, entry) claims

  Placement(const std::vector<Hashes>& h, std::uint32_t size, std::size_t largest_bucket)
      : hashes(h), n(size), slots(size, kEmptySlot), marks(size, 0) {
    pending.reserve(largest_bucket);
  }

  // Claims a slot for every member under (d1, d2) tentatively. A slot fails
  // when an earlier bucket holds it, or when an earlier member of this bucket
  // claimed it under this pair (its mark equals the current generation);
  // marks from earlier pairs never match, so nothing needs clearing.
  bool try_pair(const std::size_t* members, std::size_t size, std::uint32_t d1, std::uint32_t d2) {
    pending.clear();
    ++generation;
    for (std::size_t m = 0; m < size; ++m) {
      const std::size_t i = members[m];
      const std::uint32_t slot = displace(hashes[i].scale, hashes[i].offset, d1, d2) % n;
      if (slots[slot] != kEmptySlot || marks[slot] == generation) return false;
      marks[slot] = generation;
      pending.emplace_back(slot, i);
    }
    return true;
  }

  // The first pair, d1 outer and d2 inner, under which every member lands on
  // a free slot of its own; the claims are then made final.
  std::optional<Displacement> place(const std::size_t* members, std::size_t size) {
    for (std::uint32_t d1 = 0; d1 < n; ++d1) {
      for (std::uint32_t d2 = 0; d2 < n; ++d2) {
        if (!try_pair(members, size, d1, d2)) continue;
        for (const auto& claim : pending) slots[claim.first] = claim.second;
        return Displacement{d1, d2};
      }
    }
    return std::nullopt;
  }
};

// Orders entry indices by their hash input: by the 128-bit digest under hash
// key 0 first (cheap, and almost always decisive), then by the bytes, then by
// position, so equal inputs end up adjacent in ascending position order.
struct InputOrder {
  const HashInputs& inputs;
  const std::vector<Digest128>& digests;

  bool operator()(std::size_t a, std::size_t b) const {
    if (digests[a].h1 != digests[b].h1) return digests[a].h1 < digests[b].h1;
    if (digests[a].h2 != digests[b].h2) return digests[a].h2 < digests[b].h2;
    const int bytes = compare_bytes(inputs.input(a), inputs.input(b));
    if (bytes != 0) return bytes < 0;
    return a < b;
  }

  static int compare_bytes(ByteSpan x, ByteSpan y) {
    const std::size_t common = std::min(x.size, y.size);
    const int prefix = common == 0 ? 0 : std::memcmp(x.data, y.data, common);
    if (prefix != 0) return prefix;
    if (x.size == y.size) return 0;
    return x.size < y.size ? -1 : 1;
  }
};

bool same_input(ByteSpan x, ByteSpan y) { return InputOrder::compare_bytes(x, y) == 0; }

Digest128 digest_of(ByteSpan input) {
  SipHasher13 hasher(0, 0);
  zil_hash(input, hasher);
  return hasher.finish();
}

}  // namespace

namespace internal {

// The literal search: buckets largest first, each trying every pair in (d1, d2)
// order, one by one, until one works. The fast search in placement.cpp must
// give exactly this result; the tests and tools compare the two.
std::optional<HashState> try_generate_hash_literal(const std::vector<Hashes>& hashes,
                                                   std::uint64_t key) {
  if (hashes.size() > kMaxEntries) return std::nullopt;
  const auto n = static_cast<std::uint32_t>(hashes.size());
  const std::uint32_t b = n / kBucketSize + (n % kBucketSize != 0 ? 1 : 0);

  std::vector<std::size_t> members;
  std::vector<Bucket> buckets = fill_buckets(hashes, b, members);
  // Stable: buckets of equal size keep ascending number order; empty ones go last.
  std::stable_sort(buckets.begin(), buckets.end(),
                   [](const Bucket& x, const Bucket& y) { return x.size > y.size; });

  HashState state;
  state.key = key;
  state.disps.assign(b, Displacement{});
  Placement placement(hashes, n, buckets.empty() ? 0 : buckets.front().size);
  for (const Bucket& bucket : buckets) {
    const std::optional<Displacement> pair =
        placement.place(members.data() + bucket.begin, bucket.size);
    if (!pair) return std::nullopt;
    state.disps[bucket.number] = *pair;
  }
  state.map = std::move(placement.slots);
  return state;
}

}  // namespace internal

// A second guard behind the identical-input check, against lists that no key
// separates but that the check missed (none are known: with distinct inputs a
// fresh key gives fresh, independent hash words).
//
// Measured with `generator-stats attempts --scale 10` (millions of random
// lists of distinct keys): the attempts a search needs fall off geometrically.
// The worst are small lists of full buckets (5, 10, 20 entries): the first
// bucket meets an empty table, where d2 only shifts it as a whole, so only the
// n values of d1 give it distinct chances. 10 entries averaged 7 attempts and
// the worst of a million lists took about 100; 100 entries took at most 24,
// 1 000 entries at most 3, 10 000 entries always 1.
//
// A hopeless attempt tries all n * n pairs for some bucket, so its cost grows
// as n * n pair checks, plus a fixed overhead (hashing n entries, allocating
// the working lists) worth some 64 checks. The bound spends a budget of 2^28
// pair checks across the attempts, which measured under 7 seconds for any size
// up to 3 000 entries (`generator-stats hopeless`) with the literal search:
// millions of attempts for tiny lists, 26 672 for 100 entries, 268 for 1 000,
// that is 1 000 times the observed worst and more below 100 entries and about
// 90 times at 1 000. At least 16, so larger lists keep a margin (their
// observed worst is 1). The fast placement tests 64 values of d2 at once and
// rules out a d1 at once when two members share a slot, so the same searches
// (one entry repeated) now take under 1.5 seconds, and the 16 attempts over
// 100 000 entries about 0.1 s.
std::size_t max_attempts(std::size_t n) {
  constexpr std::uint64_t kBudget = std::uint64_t{1} << 28;
  constexpr std::uint64_t kAttemptOverhead = 64;
  constexpr std::uint64_t kMinAttempts = 16;
  // From 2^14 entries on n * n alone exceeds the budget (and would overflow for huge n).
  if (n >= (std::size_t{1} << 14)) return kMinAttempts;
  const std::uint64_t size = n;
  const std::uint64_t attempts = kBudget / (size * size + kAttemptOverhead);
  return static_cast<std::size_t>(std::max(attempts, kMinAttempts));
}

std::optional<GenerateError> find_identical_inputs(const HashInputs& inputs) {
  const std::size_t n = inputs.size();
  std::vector<Digest128> digests(n);
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) {
    digests[i] = digest_of(inputs.input(i));
    order[i] = i;
  }
  std::sort(order.begin(), order.end(), InputOrder{inputs, digests});

  // A run of equal inputs lists its positions in ascending order, so its
  // earliest pair by the later position is its first two members. Runs are
  // disjoint: the answer is the run whose second member comes first.
  std::optional<GenerateError> earliest;
  for (std::size_t begin = 0; begin < n;) {
    std::size_t end = begin + 1;
    while (end < n && same_input(inputs.input(order[begin]), inputs.input(order[end]))) ++end;
    const bool repeated = end - begin >= 2;
    if (repeated && (!earliest || order[begin + 1] < earliest->second)) {
      earliest = GenerateError{GenerateFailure::IdenticalHashInput, order[begin], order[begin + 1]};
    }
    begin = end;
  }
  return earliest;
}

namespace internal {

// Two entries with identical input share a bucket and a slot under every pair,
// so no attempt can succeed for them: a successful first attempt proves there
// are none. The identical-input check (a second hash of every entry and a
// sort, costlier than a whole attempt on large lists) therefore runs only once
// the first attempt has failed, which leaves every result as it would be with
// the check first. The fast search refutes such a list quickly: the two
// entries have equal shifts under every d1.
GenerateResult search_after_first(const HashInputs& inputs, KeyStream& keys) {
  GenerateResult result;
  if (std::optional<GenerateError> identical = find_identical_inputs(inputs)) {
    result.error = *identical;
    return result;
  }
  const std::size_t n = inputs.size();
  result.error = GenerateError{GenerateFailure::AttemptsExhausted, 0, 0};
  if (n > kMaxEntries) return result;

  std::vector<Hashes> hashes(n);
  const std::size_t attempts = max_attempts(n);
  for (std::size_t attempt = 1; attempt < attempts; ++attempt) {
    const std::uint64_t key = keys.next();
    for (std::size_t i = 0; i < n; ++i) hashes[i] = hash(inputs.input(i), key);
    result.state = try_generate_hash(hashes, key);
    if (result.state) return result;
  }
  return result;
}

}  // namespace internal

GenerateResult generate_hash_from_inputs(const HashInputs& inputs) {
  KeyStream keys;
  const std::uint64_t key = keys.next();
  std::vector<Hashes> hashes(inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) hashes[i] = hash(inputs.input(i), key);
  GenerateResult result;
  result.state = try_generate_hash(hashes, key);
  if (result.ok()) return result;
  return internal::search_after_first(inputs, keys);
}

}  // namespace zil
