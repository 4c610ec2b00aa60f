// zil hash-state generator: finds a minimal perfect hash for a list of keys.
//
// The scheme is hash and displace. Every entry gets its three hash words under
// a hash key; `select` mod b picks its bucket (b = ceil(n / 5)), and each bucket,
// largest first, takes the first displacement pair (d1, d2) in (d1, d2) order
// under which all its members land on free, distinct slots
// displace(scale, offset, d1, d2) mod n. Hash keys come from a fixed-seed key
// stream, so the same entry list always yields the same hash state.
#ifndef ZIL_GENERATOR_H
#define ZIL_GENERATOR_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "zil/hashing.h"

namespace zil {

struct Displacement {
  std::uint32_t d1 = 0;
  std::uint32_t d2 = 0;

  friend bool operator==(const Displacement& a, const Displacement& b) {
    return a.d1 == b.d1 && a.d2 == b.d2;
  }
};

// The generator's result. For every entry i with hash words h under `key`:
// map[displace(h.scale, h.offset, disps[h.select % b]) % n] == i.
struct HashState {
  std::uint64_t key = 0;
  std::vector<Displacement> disps;  // one pair per bucket, by bucket number
  std::vector<std::size_t> map;     // slot -> entry index; a permutation of 0..n-1
};

// The seed every key stream starts from.
inline constexpr std::uint64_t kKeyStreamSeed = 1234567890;

namespace internal {

// One PCG32 step of the key stream's seeding: advances `state`, then returns
// the 32-bit output formed from the advanced state.
std::uint32_t pcg32_step(std::uint64_t& state);

// The xoshiro256++ words s0..s3 that eight PCG32 steps from `seed` give.
std::array<std::uint64_t, 4> key_stream_state(std::uint64_t seed);

}  // namespace internal

// xoshiro256++ seeded by eight PCG32 steps from a 64-bit seed.
class KeyStream {
 public:
  explicit KeyStream(std::uint64_t seed = kKeyStreamSeed);
  std::uint64_t next();

 private:
  std::uint64_t s_[4];
};

// Why a search ended without a hash state.
enum class GenerateFailure {
  // Two entries feed identical bytes to the hash, so no hash key separates them.
  IdenticalHashInput,
  // The bound on attempts was reached (not expected for any list of distinct inputs).
  AttemptsExhausted,
};

struct GenerateError {
  GenerateFailure failure = GenerateFailure::AttemptsExhausted;
  // For IdenticalHashInput: the earliest pair, by the later position, of entries with
  // equal hash input; `first` < `second`.
  std::size_t first = 0;
  std::size_t second = 0;
};

// Either a hash state or the reason there is none.
struct GenerateResult {
  std::optional<HashState> state;
  GenerateError error;

  bool ok() const { return state.has_value(); }
};

// One attempt with one hash key over precomputed hash words: the hash state, or
// nothing when some bucket finds no pair. Each bucket's pair is the first in
// (d1, d2) order that fits, found with a bitmap of free slots that tests 64
// values of d2 at once.
std::optional<HashState> try_generate_hash(const std::vector<Hashes>& hashes, std::uint64_t key);

namespace internal {

// The same attempt searched literally, every pair tried one by one with
// generation marks: the reference that try_generate_hash must match exactly.
std::optional<HashState> try_generate_hash_literal(const std::vector<Hashes>& hashes,
                                                   std::uint64_t key);

}  // namespace internal

// Maximum number of hash keys tried before a search gives up.
std::size_t max_attempts(std::size_t n);

// The hash inputs of all entries, back to back in one buffer: entry i fed the
// bytes [ends[i-1], ends[i]) (ends[-1] taken as 0). Every attempt hashes these
// bytes, which gives the same words as hashing the entries themselves.
struct HashInputs {
  std::vector<std::uint8_t> bytes;
  std::vector<std::size_t> ends;

  std::size_t size() const { return ends.size(); }
  ByteSpan input(std::size_t i) const {
    std::size_t begin = i == 0 ? 0 : ends[i - 1];
    return ByteSpan{bytes.data() + begin, ends[i] - begin};
  }

  // Hasher interface: appends to the entry being recorded; finish_entry() closes it.
  void write(const std::uint8_t* data, std::size_t size) {
    bytes.insert(bytes.end(), data, data + size);
  }
  void write_u8(std::uint8_t v) { bytes.push_back(v); }
  void write_u16(std::uint16_t v) { write_le(v, 2); }
  void write_u32(std::uint32_t v) { write_le(v, 4); }
  void write_u64(std::uint64_t v) { write_le(v, 8); }
  void write_u128(U128 v) {
    write_le(v.lo, 8);
    write_le(v.hi, 8);
  }
  void finish_entry() { ends.push_back(bytes.size()); }

 private:
  void write_le(std::uint64_t v, unsigned size) {
    for (unsigned i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
};

// Finds the earliest pair, by the later position, of entries with identical hash input.
std::optional<GenerateError> find_identical_inputs(const HashInputs& inputs);

// The whole search over recorded inputs: attempts with keys drawn from a fresh
// key stream until one succeeds or the bound is hit; once the first attempt
// has failed, the identical-input check ends hopeless searches.
GenerateResult generate_hash_from_inputs(const HashInputs& inputs);

namespace internal {

// The search once the attempt with the first key of `keys` has failed:
// identical-input check, then the attempts from the second key on.
GenerateResult search_after_first(const HashInputs& inputs, KeyStream& keys);

// The number of entries when the sequence has size(), else 0: lets the hash
// list be sized once.
template <class Seq>
auto size_hint(const Seq& entries, int) -> decltype(entries.size()) {
  return entries.size();
}
template <class Seq>
std::size_t size_hint(const Seq&, long) {
  return 0;
}

}  // namespace internal

// The hash state of `entries`, any iterable sequence of ZilHash values. Same
// result as recording the entries and calling generate_hash_from_inputs, but
// the first attempt (which succeeds for nearly every list of a thousand
// entries or more) hashes the entries directly; their inputs are recorded only
// when it fails.
template <class Seq>
GenerateResult generate_hash(const Seq& entries) {
  KeyStream keys;
  const std::uint64_t key = keys.next();
  GenerateResult result;
  {
    std::vector<Hashes> hashes;
    hashes.reserve(internal::size_hint(entries, 0));
    for (const auto& entry : entries) hashes.push_back(hash(entry, key));
    result.state = try_generate_hash(hashes, key);
  }
  if (result.ok()) return result;
  HashInputs inputs;
  for (const auto& entry : entries) {
    zil_hash(entry, inputs);
    inputs.finish_entry();
  }
  return internal::search_after_first(inputs, keys);
}

}  // namespace zil

#endif  // ZIL_GENERATOR_H
