// zil fast-table generator: a minimal perfect hash under the fast hash, with
// one pilot per bucket, for the fast tables (zil/fast_table.h and the Rust
// runtime's fast module) beside the SipHash tables of zil/generator.h.
//
// Layout. A table of n keys (n < 2^32) has a seed (u64), b = ceil(n / 4)
// pilots (u32 each, by bucket number) and n slots. All arithmetic is on
// unsigned integers of the stated width, products exact or modulo 2^64 as
// stated; there is no floating point and nothing depends on the host.
//
//   h      = fast hash (zil/fast_hash.h) of the key's hash input under seed
//   bucket = ((h >> 32) * b) >> 32                       (64-bit product, exact)
//   a      = pilot[bucket] >> 6,  d = pilot[bucket] & 63
//   x      = (h ^ (a * P)) * M                           (mod 2^64)
//   base   = ((x >> 32) * n) >> 32                       (64-bit product, exact)
//   slot   = base + d, less n when that is n or more     (d < n always)
//
// with P = 0x9E3779B97F4A7C15 and M = 0x94D049BB133111EB (fast_bucket,
// fast_base_slot and fast_slot in zil/fast_table.h). Both reductions are
// multiply-shifts of a 32-bit word onto 0 .. count - 1, so a lookup takes no
// division. A key is in the table exactly when it equals the key stored in
// its slot.
//
// Seed-only tables. For 1 <= n <= kFastSeedOnlyMax (12) keys the search
// first tries the seeds of the same stream, at most max_seed_only_seeds(n)
// of them, for one under which the direct reduction
//
//   slot   = ((h >> 32) * n) >> 32                       (fast_direct_slot)
//
// is already a permutation of the keys; the first such seed is the table's,
// with no pilots at all (pilots empty, n > 0). A lookup then takes one hash,
// one multiply-shift and one comparison: at 4 to 16 keys the fastest hash
// path measured for every key kind (zil_codegen's fast_small bench, the
// `seeded` column), at the cost of n^n / n! seeds on average (18 613 at 12
// keys; 881 658 at 16, about 40 ms at the 44 ns a seed measured, hence
// the bound of 12). When no seed within the bound works, the pilot search
// below runs from the start of the stream, as if the seed-only search had
// not been tried. Identical inputs are reported before the seed-only
// search.
//
// Search. For each seed in turn: every entry is hashed; the buckets are
// placed largest first (equal sizes by ascending bucket number), each taking
// the smallest pilot 0, 1, 2, ... whose low part d is below n under which all
// its members land on free slots distinct from each other. A bucket that
// finds none below max_fast_pilot(n), or whose members share a hash word (no
// pilot separates them), ends the attempt, and the next seed is tried. Seeds are the outputs
// of KeyStream(kKeyStreamSeed) in order, so the same entries in the same
// order give the same seed, pilots and slots on every platform.
//
// The low six bits of the pilot move the slot along the table, so the 64
// pilots of one high part a are tested at once: the members' base slots
// under a, and the AND of the 64-slot windows of free bits from each base,
// mark every d that fits (members with equal bases never fit under a).
//
// Why this layout. Measured against the SipHash tables over 1 000 short
// texts and random probe streams, one u32 pilot and two multiply-shifts per
// lookup took half the time of the (d1, d2) displacement and two
// remainders. Trying pilots one by one, the last buckets of a nearly full
// table needed tens of millions of tries for a million keys (2.8 times the
// SipHash generator's time); the 64-slot windows test them 64 at a time, as
// the SipHash generator tests its d2, for an add and a conditional subtract
// more per lookup. Four keys a bucket: one byte of pilots per key.
#ifndef ZIL_FAST_GENERATOR_H
#define ZIL_FAST_GENERATOR_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "zil/generator.h"

namespace zil {

// The fast generator's result. For every entry i with fast hash h under
// `seed`: map[fast_slot(h, pilots[fast_bucket(h, b)], n)] == i, or, when
// pilots is empty (a seed-only table, n > 0), map[fast_direct_slot(h, n)] == i.
struct FastHashState {
  std::uint64_t seed = 0;
  std::vector<std::uint32_t> pilots;  // fast_bucket_count(n), or none (seed-only)
  std::vector<std::size_t> map;       // slot -> entry index; a permutation of 0..n-1
};

// Either a fast hash state or the reason there is none (as for GenerateResult).
struct FastGenerateResult {
  std::optional<FastHashState> state;
  GenerateError error;

  bool ok() const { return state.has_value(); }
};

// The seeds a seed-only search tries for n entries (0: none is tried, for
// n == 0 and n > kFastSeedOnlyMax) before the pilot search takes over.
std::size_t max_seed_only_seeds(std::size_t n);

// The pilots one bucket may try before the attempt gives up on its seed.
std::uint32_t max_fast_pilot(std::size_t n);

// The number of seeds tried before a search gives up.
std::size_t max_fast_attempts(std::size_t n);

// The whole search over recorded hash inputs.
FastGenerateResult generate_fast_hash_from_inputs(const HashInputs& inputs);

// The fast hash state of `entries`, any sequence of ZilHash values.
template <class Seq>
FastGenerateResult generate_fast_hash(const Seq& entries) {
  HashInputs inputs;
  for (const auto& entry : entries) {
    zil_hash(entry, inputs);
    inputs.finish_entry();
  }
  return generate_fast_hash_from_inputs(inputs);
}

}  // namespace zil

#endif  // ZIL_FAST_GENERATOR_H
