// The structure emitter: one struct expression of the runtime crate `zil` for
// an entry list and its hash state. Created tokens carry the call-site span;
// key and value expressions are copied from the input tree by tree, so they
// keep their own spans.
//
//   zil::Map { key: K, disps: &[(d1, d2), ...], entries: &[(key, value), ...], }
//   zil::OrderedMap { key: K, disps: &[...], idxs: &[i, ...], entries: &[...], }
//
// `key` is written with suffix u64, displacements with u32, indices with usize.
//
// The fast tables (a body that starts with `#![fast]`) have the same form,
// with a seed and one pilot per bucket in place of the key and the pairs:
//
//   zil::FastMap { seed: S, pilots: &[p, ...], entries: &[(key, value), ...], }
//   zil::FastOrderedMap { seed: S, pilots: &[...], idxs: &[i, ...], entries: &[...], }
//
// `seed` is written with suffix u64, pilots with u32, indices with usize.
#ifndef ZIL_MACROS_EMITTER_H
#define ZIL_MACROS_EMITTER_H

#include <vector>

#include "entries.h"
#include "output.h"
#include "result.h"
#include "tokens.h"
#include "zil/fast_generator.h"
#include "zil/generator.h"

namespace zil {

// All four fail when the hash state does not give each of the n slots an index
// below n, which a hash state of this entry list never does.

// A `zil::Map`, entries in slot order (the entry in slot s is entries[map[s]]).
Result<OutputWriter, Failure> build_map(const std::vector<Entry>& entries, HashState state,
                                        const TokenBuffer& input);

// A `zil::OrderedMap`, entries in input order; `idxs` is the slot map.
Result<OutputWriter, Failure> build_ordered_map(const std::vector<Entry>& entries, HashState state,
                                                const TokenBuffer& input);

// A `zil::FastMap`, entries in slot order (the entry in slot s is entries[map[s]]).
Result<OutputWriter, Failure> build_fast_map(const std::vector<Entry>& entries, FastHashState state,
                                             const TokenBuffer& input);

// A `zil::FastOrderedMap`, entries in input order; `idxs` is the slot map.
Result<OutputWriter, Failure> build_fast_ordered_map(const std::vector<Entry>& entries,
                                                     FastHashState state, const TokenBuffer& input);

}  // namespace zil

#endif  // ZIL_MACROS_EMITTER_H
