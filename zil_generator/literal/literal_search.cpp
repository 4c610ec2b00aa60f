#include "literal_search.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>

#include "generator_internal.h"

namespace zil {
namespace {

constexpr std::size_t kEmptySlot = std::numeric_limits<std::size_t>::max();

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
struct PairByPair {
  const std::vector<Hashes>& hashes;
  std::uint32_t n;
  std::vector<std::size_t> slots;    // slot -> entry, or kEmptySlot
  std::vector<std::uint64_t> marks;  // slot -> generation of its last tentative claim
  std::uint64_t generation = 0;      // raised before every pair; never reset
  std::vector<std::pair<std::uint32_t, std::size_t>> pending;  // (slot, entry) claims

  PairByPair(const std::vector<Hashes>& h, std::uint32_t size, std::size_t largest_bucket)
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

}  // namespace

std::optional<HashState> try_generate_hash_literal(const std::vector<Hashes>& hashes,
                                                   std::uint64_t key) {
  if (hashes.size() > internal::kMaxEntries) return std::nullopt;
  const auto n = static_cast<std::uint32_t>(hashes.size());
  const auto b = static_cast<std::uint32_t>(bucket_count(n));

  std::vector<std::size_t> members;
  std::vector<Bucket> buckets = fill_buckets(hashes, b, members);
  // Stable: buckets of equal size keep ascending number order; empty ones go last.
  std::stable_sort(buckets.begin(), buckets.end(),
                   [](const Bucket& x, const Bucket& y) { return x.size > y.size; });

  HashState state;
  state.key = key;
  state.disps.assign(b, Displacement{});
  PairByPair placement(hashes, n, buckets.empty() ? 0 : buckets.front().size);
  for (const Bucket& bucket : buckets) {
    const std::optional<Displacement> pair =
        placement.place(members.data() + bucket.begin, bucket.size);
    if (!pair) return std::nullopt;
    state.disps[bucket.number] = *pair;
  }
  state.map = std::move(placement.slots);
  return state;
}

}  // namespace zil
