// Fuzz target: random key lists (up to 64 keys of up to 16 bytes) ->
// generate_fast_hash, the fast tables' generator. Every fast hash state must
// place each entry in a slot of its own by the lookup arithmetic (fast_bucket,
// fast_slot, map[slot] == i, map a permutation, every pilot's low part below
// n), and must equal the state of the search done pilot by pilot. A search may
// fail only when two inputs really are identical, and then it names the
// earliest such pair.
//
// Input: the generator target's key lists (key_lists.h), so its corpus serves.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "check.h"
#include "key_lists.h"
#include "zil/fast_generator.h"
#include "zil/fast_hash.h"
#include "zil/fast_table.h"

namespace {

using zil::fuzz::Key;
using zil::fuzz::read_keys;
using zil::fuzz::require;

std::uint64_t fast_hash_of(const Key& key, std::uint64_t seed) {
  return zil::fast_hash_bytes(key.data(), key.size(), seed);
}

void check_invariant(const std::vector<Key>& keys, const zil::FastHashState& state) {
  const auto n = static_cast<std::uint32_t>(keys.size());
  const bool seed_only = n > 0 && state.pilots.empty();
  require(seed_only || state.pilots.size() == zil::fast_bucket_count(n),
          "pilots: not one per bucket");
  require(!seed_only || n <= zil::kFastSeedOnlyMax, "seed-only above its bound");
  require(state.map.size() == n, "map does not hold one index per slot");
  std::vector<bool> seen(n, false);
  for (std::size_t index : state.map) {
    require(index < n && !seen[index], "map is not a permutation");
    seen[index] = true;
  }
  for (std::uint32_t pilot : state.pilots) require((pilot & 63) < n, "a pilot's low part is n");
  const auto b = static_cast<std::uint32_t>(state.pilots.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t h = fast_hash_of(keys[i], state.seed);
    const std::uint32_t slot = seed_only
                                   ? zil::fast_direct_slot(h, n)
                                   : zil::fast_slot(h, state.pilots[zil::fast_bucket(h, b)], n);
    require(slot < n && state.map[slot] == i, "an entry's slot does not map back to it");
  }
}

// One attempt as the search is defined: buckets by fast_bucket, largest first
// (equal sizes by bucket number), each taking the smallest pilot with a low
// part below n that puts all its members on free, distinct slots.
std::optional<zil::FastHashState> literal_attempt(const std::vector<Key>& keys,
                                                  std::uint64_t seed) {
  const auto n = static_cast<std::uint32_t>(keys.size());
  const auto b = static_cast<std::uint32_t>(zil::fast_bucket_count(n));
  std::vector<std::uint64_t> h(n);
  std::vector<std::vector<std::uint32_t>> members(b);
  for (std::uint32_t i = 0; i < n; ++i) {
    h[i] = fast_hash_of(keys[i], seed);
    members[zil::fast_bucket(h[i], b)].push_back(i);
  }
  std::vector<std::uint32_t> order(b);
  for (std::uint32_t i = 0; i < b; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
    return members[x].size() > members[y].size();
  });
  zil::FastHashState state;
  state.seed = seed;
  state.pilots.assign(b, 0);
  state.map.assign(n, 0);
  std::vector<bool> taken(n, false);
  for (std::uint32_t bucket : order) {
    bool placed = members[bucket].empty();
    for (std::uint32_t pilot = 0; !placed && pilot < zil::max_fast_pilot(n); ++pilot) {
      if ((pilot & 63) >= n) continue;
      std::vector<std::uint32_t> slots;
      for (std::uint32_t i : members[bucket]) {
        const std::uint32_t slot = zil::fast_slot(h[i], pilot, n);
        if (taken[slot] || std::find(slots.begin(), slots.end(), slot) != slots.end()) break;
        slots.push_back(slot);
      }
      if (slots.size() != members[bucket].size()) continue;
      for (std::size_t m = 0; m < slots.size(); ++m) {
        taken[slots[m]] = true;
        state.map[slots[m]] = members[bucket][m];
      }
      state.pilots[bucket] = pilot;
      placed = true;
    }
    if (!placed) return std::nullopt;
  }
  return state;
}

// The seed-only search as defined: the first of max_seed_only_seeds(n) seeds
// under which the direct slots of the keys are all distinct.
std::optional<zil::FastHashState> literal_seed_only(const std::vector<Key>& keys) {
  const auto n = static_cast<std::uint32_t>(keys.size());
  zil::KeyStream seeds;
  for (std::size_t attempt = 0; attempt < zil::max_seed_only_seeds(n); ++attempt) {
    zil::FastHashState state;
    state.seed = seeds.next();
    state.map.assign(n, 0);
    std::vector<bool> taken(n, false);
    bool distinct = true;
    for (std::uint32_t i = 0; i < n && distinct; ++i) {
      const std::uint32_t slot = zil::fast_direct_slot(fast_hash_of(keys[i], state.seed), n);
      distinct = !taken[slot];
      taken[slot] = true;
      state.map[slot] = i;
    }
    if (distinct) return state;
  }
  return std::nullopt;
}

std::optional<zil::FastHashState> literal_search(const std::vector<Key>& keys) {
  if (std::optional<zil::FastHashState> state = literal_seed_only(keys)) return state;
  zil::KeyStream seeds;
  for (std::size_t attempt = 0; attempt < zil::max_fast_attempts(keys.size()); ++attempt) {
    if (std::optional<zil::FastHashState> state = literal_attempt(keys, seeds.next())) {
      return state;
    }
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<Key> keys = read_keys(data, size);
  const zil::FastGenerateResult result = zil::generate_fast_hash(keys);
  if (zil::fuzz::identical_keys_reported(keys, result.ok(), result.error)) return 0;
  require(result.ok(), "distinct inputs found no fast hash state");
  check_invariant(keys, *result.state);
  const std::optional<zil::FastHashState> literal = literal_search(keys);
  require(literal.has_value(), "the pilot-by-pilot search found no state");
  require(literal->seed == result.state->seed, "seed differs from the pilot-by-pilot search");
  require(literal->pilots == result.state->pilots, "pilots differ from the pilot-by-pilot search");
  require(literal->map == result.state->map, "slot map differs from the pilot-by-pilot search");
  return 0;
}
