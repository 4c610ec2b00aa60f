// The literal search: one attempt of the generator done exactly as the search
// is defined, every displacement pair tried one by one in (d1, d2) order with
// generation marks. It is the oracle that the fast placement (src/placement.cpp)
// must match bit for bit; the C++ tests, the fuzz targets, generator-bench and
// generator-stats compare the two. Built by CMake only, never into the crates.
#ifndef ZIL_GENERATOR_LITERAL_SEARCH_H
#define ZIL_GENERATOR_LITERAL_SEARCH_H

#include <cstdint>
#include <optional>
#include <vector>

#include "zil/generator.h"

namespace zil {

// One attempt with one hash key over precomputed hash words: buckets largest
// first (equal sizes by ascending number), each taking the first pair under
// which all its members land on free slots of their own; nothing when some
// bucket finds none.
std::optional<HashState> try_generate_hash_literal(const std::vector<Hashes>& hashes,
                                                   std::uint64_t key);

}  // namespace zil

#endif  // ZIL_GENERATOR_LITERAL_SEARCH_H
