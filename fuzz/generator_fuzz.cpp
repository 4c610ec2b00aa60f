// Fuzz target: random key lists (up to 64 keys of up to 16 bytes) ->
// generate_hash. Every hash state must place each entry in a slot of its own
// by the lookup arithmetic (bucket = select % b, slot = displace(...) % n,
// map[slot] == i, map a permutation), and must equal the state of the search
// done literally: every pair tried one by one in (d1, d2) order. A search may
// fail only when two inputs really are identical, and then it names the
// earliest such pair.
//
// Input: the key lists of key_lists.h.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <optional>
#include <vector>

#include "check.h"
#include "key_lists.h"
#include "zil/generator.h"
#include "zil/hashing.h"

namespace {

using zil::fuzz::Key;
using zil::fuzz::read_keys;
using zil::fuzz::require;

std::uint32_t slot_of(const zil::Hashes& h, const zil::HashState& state, std::size_t n) {
  const std::size_t b = state.disps.size();
  const zil::Displacement d = state.disps[h.select % static_cast<std::uint32_t>(b)];
  return zil::displace(h.scale, h.offset, d.d1, d.d2) % static_cast<std::uint32_t>(n);
}

void check_invariant(const std::vector<Key>& keys, const zil::HashState& state) {
  const std::size_t n = keys.size();
  require(state.disps.size() == (n + 4) / 5, "disps does not hold one pair per bucket");
  require(state.map.size() == n, "map does not hold one index per slot");
  std::vector<bool> seen(n, false);
  for (std::size_t index : state.map) {
    require(index < n && !seen[index], "map is not a permutation");
    seen[index] = true;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t slot = slot_of(zil::hash(keys[i], state.key), state, n);
    require(state.map[slot] == i, "an entry's slot does not map back to it");
  }
}

// One attempt exactly as the search is defined: buckets by select % b, placed
// largest first (equal sizes by bucket number), each taking the first pair in
// (d1, d2) order that puts all its members on free, distinct slots.
std::optional<zil::HashState> literal_attempt(const std::vector<zil::Hashes>& hashes,
                                              std::uint64_t key) {
  const auto n = static_cast<std::uint32_t>(hashes.size());
  const std::uint32_t b = (n + 4) / 5;
  std::vector<std::vector<std::size_t>> members(b);
  for (std::size_t i = 0; i < n; ++i) members[hashes[i].select % b].push_back(i);
  std::vector<std::uint32_t> order(b);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
    return members[x].size() > members[y].size();
  });
  constexpr std::size_t kEmpty = ~std::size_t{0};
  zil::HashState state;
  state.key = key;
  state.disps.assign(b, zil::Displacement{});
  state.map.assign(n, kEmpty);
  for (std::uint32_t bucket : order) {
    bool placed = members[bucket].empty();
    for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
      for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
        std::vector<std::uint32_t> claimed;
        bool fits = true;
        for (std::size_t i : members[bucket]) {
          const std::uint32_t slot = zil::displace(hashes[i].scale, hashes[i].offset, d1, d2) % n;
          if (state.map[slot] != kEmpty ||
              std::find(claimed.begin(), claimed.end(), slot) != claimed.end()) {
            fits = false;
            break;
          }
          claimed.push_back(slot);
        }
        if (!fits) continue;
        for (std::size_t m = 0; m < claimed.size(); ++m) state.map[claimed[m]] = members[bucket][m];
        state.disps[bucket] = zil::Displacement{d1, d2};
        placed = true;
      }
    }
    if (!placed) return std::nullopt;
  }
  return state;
}

std::optional<zil::HashState> literal_search(const std::vector<Key>& keys) {
  zil::KeyStream stream;
  const std::size_t attempts = zil::max_attempts(keys.size());
  std::vector<zil::Hashes> hashes(keys.size());
  for (std::size_t attempt = 0; attempt < attempts; ++attempt) {
    const std::uint64_t key = stream.next();
    for (std::size_t i = 0; i < keys.size(); ++i) hashes[i] = zil::hash(keys[i], key);
    if (std::optional<zil::HashState> state = literal_attempt(hashes, key)) return state;
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<Key> keys = read_keys(data, size);
  const zil::GenerateResult result = zil::generate_hash(keys);
  if (zil::fuzz::identical_keys_reported(keys, result.ok(), result.error)) return 0;
  require(result.ok(), "distinct inputs found no hash state");
  check_invariant(keys, *result.state);
  const std::optional<zil::HashState> literal = literal_search(keys);
  require(literal.has_value(), "the literal search found no hash state");
  require(literal->key == result.state->key, "hash key differs from the literal search");
  require(literal->disps == result.state->disps, "displacements differ from the literal search");
  require(literal->map == result.state->map, "slot map differs from the literal search");
  return 0;
}
