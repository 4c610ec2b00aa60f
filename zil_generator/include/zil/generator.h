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

// The number of buckets of n entries, the length of `disps`: five entries per
// bucket on average, so ceil(n / 5); no entries give no buckets.
constexpr std::size_t bucket_count(std::size_t n) { return n / 5 + (n % 5 != 0 ? 1 : 0); }

// The seed every key stream starts from.
inline constexpr std::uint64_t kKeyStreamSeed = 1234567890;

// xoshiro256++ seeded by eight PCG32 steps from a 64-bit seed: the hash keys
// that the attempts of a search use, in order.
class KeyStream {
 public:
  explicit KeyStream(std::uint64_t seed = kKeyStreamSeed);
  std::uint64_t next();

 private:
  std::uint64_t s_[4];
};

// Why a search ended without a hash state. Either way there is none to be had
// (the macros stop with "failed to solve ZIL"); the identical pair lets a
// caller name the entries at fault.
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

// Maximum number of hash keys tried before a search gives up.
std::size_t max_attempts(std::size_t n);

// The hash inputs of all entries, back to back in one buffer: entry i fed the
// bytes [ends[i-1], ends[i]) (ends[-1] taken as 0). Every attempt hashes these
// bytes, which gives the same words as hashing the entries themselves.
struct HashInputs : LittleEndianWrites<HashInputs> {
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
  void finish_entry() { ends.push_back(bytes.size()); }
};

// The whole search over recorded inputs: attempts with keys drawn from a fresh
// key stream until one succeeds or the bound is hit; once the first attempt
// has failed, the identical-input check ends hopeless searches.
GenerateResult generate_hash_from_inputs(const HashInputs& inputs);

// The entries of a search as the generator reads them: hashed under one key
// (each attempt), or recorded as hash inputs (only once the first attempt has
// failed). generate_hash adapts any sequence of ZilHash values to it.
class EntrySource {
 public:
  // Sets `out` to the hash words of every entry under `key`, in entry order.
  virtual void hash_all(std::uint64_t key, std::vector<Hashes>& out) const = 0;
  // Appends the hash input of every entry to `out`, one entry each.
  virtual void record(HashInputs& out) const = 0;

 protected:
  ~EntrySource() = default;
};

// The same search as generate_hash_from_inputs, and the same result, but the
// first attempt (which succeeds for nearly every list of a thousand entries
// or more) hashes the entries directly; their inputs are recorded only when
// it fails.
GenerateResult generate_hash_from_source(const EntrySource& entries);

// The hash state of `entries`, any sequence of ZilHash values with begin(),
// end() and size().
template <class Seq>
GenerateResult generate_hash(const Seq& entries) {
  class Source final : public EntrySource {
   public:
    explicit Source(const Seq& entries) : entries_(entries) {}
    void hash_all(std::uint64_t key, std::vector<Hashes>& out) const override {
      out.clear();
      out.reserve(entries_.size());
      for (const auto& entry : entries_) out.push_back(hash(entry, key));
    }
    void record(HashInputs& out) const override {
      for (const auto& entry : entries_) {
        zil_hash(entry, out);
        out.finish_entry();
      }
    }

   private:
    const Seq& entries_;
  };
  return generate_hash_from_source(Source(entries));
}

}  // namespace zil

#endif  // ZIL_GENERATOR_H
