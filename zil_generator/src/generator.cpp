#include "zil/generator.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "generator_internal.h"

namespace zil {
namespace {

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

namespace internal {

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
  result.state = internal::try_generate_hash(hashes, key);
  if (result.ok()) return result;
  return internal::search_after_first(inputs, keys);
}

GenerateResult generate_hash_from_source(const EntrySource& entries) {
  KeyStream keys;
  const std::uint64_t key = keys.next();
  GenerateResult result;
  {
    std::vector<Hashes> hashes;
    entries.hash_all(key, hashes);
    result.state = internal::try_generate_hash(hashes, key);
  }
  if (result.ok()) return result;
  HashInputs inputs;
  entries.record(inputs);
  return internal::search_after_first(inputs, keys);
}

}  // namespace zil
