// One attempt of the search, placed bucket by bucket with a bitmap of free
// slots instead of pair by pair. The result is the literal search's (the
// tests' oracle in literal/literal_search.h) to the last bit: buckets largest
// first (equal sizes by ascending number), each taking the first (d1, d2), d1
// outer and d2 inner, under which all its members land on free slots of their
// own.
//
// Why whole runs of d2 can be tested at once. For a member with hash words
// (scale, offset) under a fixed d1, let base = scale * d1 + offset (mod 2^32)
// and r = base mod n. Its slot under (d1, d2), d2 = 0 .. n - 1, is
//
//   (base + d2) mod 2^32 mod n  =  (r + d2) mod n        while base + d2 < 2^32,
//                                  (r - c + d2) mod n    from then on,
//
// where c = 2^32 mod n: once the 32-bit sum wraps it loses 2^32, which moves
// the slot back by c. The wrap comes at d2 = 2^32 - base, inside 0 .. n - 1
// only when base > 2^32 - n, which is rare (probability about n / 2^32 per
// member and d1) but must be exact. So the wrap points of the members cut
// 0 .. n - 1 into a few segments (almost always one), and inside a segment
// every member's slot is (shift + d2) mod n with a shift of its own.
//
// Inside a segment, then:
//   - two members with equal shifts share a slot under every d2 of it, so the
//     segment holds no pair (so members with equal hash words cost one check
//     per d1, not n pairs);
//   - otherwise all slots are distinct for every d2, and d2 fits exactly when
//     every member's slot is free. Bit t of the free bitmap read from position
//     (shift + d2) mod n says whether the member's slot under d2 + t is free,
//     so the AND of those 64-bit windows over the members marks the fitting
//     d2 among 64 at once, and the lowest set bit is the first of them.
// Segments are taken in ascending d2 and d1 runs upwards, which keeps the
// literal search's order.
#include <algorithm>
#include <cassert>
#include <utility>

#include "generator_internal.h"
#include "zil/generator.h"

namespace zil {
namespace {

constexpr std::uint64_t kTwoTo32 = std::uint64_t{1} << 32;
constexpr std::uint32_t kWordBits = 64;

// A bucket member as the search reads it: its entry index, the two hash words
// that place it, and the slot it gets.
struct Member {
  std::uint32_t entry;
  std::uint32_t scale;
  std::uint32_t offset;
  std::uint32_t slot;
};

// The buckets in placement order, their members laid out in that same order so
// that the search reads them front to back.
struct Buckets {
  std::vector<Member> members;        // bucket after bucket; ascending entries in each
  std::vector<std::uint32_t> number;  // rank -> bucket number
  std::vector<std::uint32_t> begin;   // rank -> its first member; b + 1 values

  std::uint32_t size(std::uint32_t rank) const { return begin[rank + 1] - begin[rank]; }
};

// The placement order (order_buckets: the literal search's stable order, in
// linear time), then a scatter of the entries, in ascending order, to their
// bucket's place in that order.
Buckets group_buckets(const std::vector<Hashes>& hashes, std::uint32_t b) {
  // next[number]: first the bucket's size, then where its next member goes.
  std::vector<std::uint32_t> next(b, 0);
  for (const Hashes& h : hashes) ++next[h.select % b];
  internal::BucketOrder order = internal::order_buckets(next);
  Buckets buckets;
  buckets.number = std::move(order.number);
  buckets.begin = std::move(order.begin);
  buckets.members.resize(hashes.size());
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    const Hashes& h = hashes[i];
    buckets.members[next[h.select % b]++] =
        Member{static_cast<std::uint32_t>(i), h.scale, h.offset, 0};
  }
  return buckets;
}

// The free slots as a bitmap read cyclically: bit j, 0 <= j < n + 64, is set
// when slot j mod n is free, so the 64 slots from any q < n on (wrapping from
// n - 1 to 0) are one unaligned 64-bit read. A second level, one bit per word
// that still has a free slot, lets a search skip a run of full words at once:
// taking the first fitting d2 fills the table like linear probing, in long
// full runs, and the last buckets (mostly of one member) would otherwise walk
// them 64 slots at a time.
class FreeSlots {
 public:
  explicit FreeSlots(std::uint32_t n)
      : n_(n), bits_(n == 0 ? 0 : std::uint64_t{n} + kWordBits), words_(bits_ / kWordBits + 2, 0) {
    for (std::uint64_t w = 0; w < bits_ / kWordBits; ++w) words_[w] = ~std::uint64_t{0};
    if (bits_ % kWordBits != 0)
      words_[bits_ / kWordBits] = (std::uint64_t{1} << (bits_ % kWordBits)) - 1;
    summary_.assign(words_.size() / kWordBits + 1, 0);
    for (std::size_t w = 0; w < words_.size(); ++w) {
      if (words_[w] != 0) summary_[w / kWordBits] |= std::uint64_t{1} << (w % kWordBits);
    }
  }

  // Bit t is set when slot (q + t) mod n is free, t = 0 .. 63; needs q < n.
  std::uint64_t window(std::uint32_t q) const { return internal::bit_window(words_, q); }

  // The least t with slot (q + t) mod n free, for q < n; nothing when the table
  // is full. Bits from q to the end cover every distance below n, except when
  // q > 64, where slots 64 .. q - 1 follow after the wrap.
  std::optional<std::uint64_t> distance_to_free(std::uint32_t q) const {
    if (std::optional<std::uint64_t> j = first_set_from(q)) return *j - q;
    std::optional<std::uint64_t> j = first_set_from(kWordBits);
    if (!j || *j >= q) return std::nullopt;
    return *j + n_ - q;
  }

  bool is_free(std::uint32_t slot) const {
    return (words_[slot / kWordBits] >> (slot % kWordBits) & 1) != 0;
  }

  void claim(std::uint32_t slot) {
    for (std::uint64_t j = slot; j < bits_; j += n_) {
      const std::uint64_t w = j / kWordBits;
      words_[w] &= ~(std::uint64_t{1} << (j % kWordBits));
      if (words_[w] == 0) summary_[w / kWordBits] &= ~(std::uint64_t{1} << (w % kWordBits));
    }
  }

 private:
  // The first set bit at position j or later.
  std::optional<std::uint64_t> first_set_from(std::uint64_t j) const {
    std::uint64_t w = j / kWordBits;
    if (w >= words_.size()) return std::nullopt;
    const std::uint64_t here = words_[w] & (~std::uint64_t{0} << (j % kWordBits));
    if (here != 0) return w * kWordBits + internal::lowest_bit(here);
    ++w;
    std::uint64_t s = w / kWordBits;
    if (s >= summary_.size()) return std::nullopt;
    std::uint64_t group = summary_[s] & (~std::uint64_t{0} << (w % kWordBits));
    while (group == 0) {
      if (++s == summary_.size()) return std::nullopt;
      group = summary_[s];
    }
    w = s * kWordBits + internal::lowest_bit(group);
    return w * kWordBits + internal::lowest_bit(words_[w]);
  }

  std::uint32_t n_;
  std::uint64_t bits_;  // n + 64 bits in use, 0 for an empty table
  std::vector<std::uint64_t> words_;
  std::vector<std::uint64_t> summary_;  // bit w: words_[w] != 0
};

// Whether two of the shifts are equal.
bool has_equal(const std::uint32_t* shifts, std::size_t size, std::vector<std::uint32_t>& scratch) {
  constexpr std::size_t kPairwiseLimit = 8;
  if (size <= kPairwiseLimit) {
    for (std::size_t a = 0; a + 1 < size; ++a) {
      for (std::size_t other = a + 1; other < size; ++other) {
        if (shifts[a] == shifts[other]) return true;
      }
    }
    return false;
  }
  scratch.assign(shifts, shifts + size);
  std::sort(scratch.begin(), scratch.end());
  return std::adjacent_find(scratch.begin(), scratch.end()) != scratch.end();
}

// The search of one attempt: the free bitmap and the per-member scratch of a
// bucket's search, all sized once when the attempt starts.
class Placement {
 public:
  Placement(std::uint32_t n, std::size_t largest_bucket)
      : n_(n), wrap_loss_(n == 0 ? 0 : static_cast<std::uint32_t>(kTwoTo32 % n)), free_(n) {
    residues_.resize(largest_bucket);
    wraps_.resize(largest_bucket);
    shifts_.resize(largest_bucket);
    cuts_.reserve(largest_bucket + 2);
    scratch_.reserve(largest_bucket);
  }

  // The first pair, d1 outer and d2 inner, under which every member lands on
  // a free slot of its own; its slots are then taken.
  std::optional<Displacement> place(Member* members, std::size_t size) {
    for (std::uint32_t d1 = 0; d1 < n_; ++d1) {
      const std::optional<std::uint32_t> d2 = first_d2(members, size, d1);
      if (!d2) continue;
      claim(members, size, Displacement{d1, *d2});
      return Displacement{d1, *d2};
    }
    return std::nullopt;
  }

 private:
  // The first d2 that fits under d1: the segments between the members' wrap
  // points, in ascending order, each with its own shifts.
  std::optional<std::uint32_t> first_d2(const Member* members, std::size_t size, std::uint32_t d1) {
    cuts_.clear();
    cuts_.push_back(0);
    for (std::size_t m = 0; m < size; ++m) {
      const std::uint32_t base = displace(members[m].scale, members[m].offset, d1, 0);
      residues_[m] = base % n_;
      wraps_[m] = kTwoTo32 - base;
      if (wraps_[m] < n_) cuts_.push_back(static_cast<std::uint32_t>(wraps_[m]));
    }
    cuts_.push_back(n_);
    if (cuts_.size() > 2) {
      std::sort(cuts_.begin(), cuts_.end());
      cuts_.erase(std::unique(cuts_.begin(), cuts_.end()), cuts_.end());
    }
    for (std::size_t s = 0; s + 1 < cuts_.size(); ++s) {
      const std::uint32_t lo = cuts_[s];
      for (std::size_t m = 0; m < size; ++m) shifts_[m] = shift_at(m, lo);
      if (has_equal(shifts_.data(), size, scratch_)) continue;
      if (std::optional<std::uint32_t> d2 = first_free(size, lo, cuts_[s + 1])) return d2;
    }
    return std::nullopt;
  }

  // Member m's shift in the segment that starts at d2 = lo: its residue, less
  // the wrap loss once lo has reached its wrap point.
  std::uint32_t shift_at(std::size_t m, std::uint32_t lo) const {
    const std::uint32_t r = residues_[m];
    if (lo < wraps_[m]) return r;
    return r >= wrap_loss_ ? r - wrap_loss_ : r + (n_ - wrap_loss_);
  }

  // The first d2 in [lo, hi) under which the slot (shift + d2) mod n of every
  // member is free, 64 candidates per step. When one member's own 64 slots
  // are all taken, no d2 fits before that member's next free slot, so the
  // step goes straight there.
  std::optional<std::uint32_t> first_free(std::size_t size, std::uint32_t lo,
                                          std::uint32_t hi) const {
    std::uint64_t p = lo;
    while (p < hi) {
      std::uint64_t fits = ~std::uint64_t{0};
      std::uint64_t step = kWordBits;
      for (std::size_t m = 0; m < size; ++m) {
        std::uint64_t q = shifts_[m] + p;
        if (q >= n_) q -= n_;
        const std::uint64_t window = free_.window(static_cast<std::uint32_t>(q));
        fits &= window;
        if (fits != 0) continue;
        if (window == 0) {
          const std::optional<std::uint64_t> distance =
              free_.distance_to_free(static_cast<std::uint32_t>(q));
          if (!distance) return std::nullopt;
          step = *distance;
        }
        break;
      }
      const std::uint64_t left = hi - p;
      if (left < kWordBits) fits &= (std::uint64_t{1} << left) - 1;
      if (fits != 0) return static_cast<std::uint32_t>(p + internal::lowest_bit(fits));
      p += step;
    }
    return std::nullopt;
  }

  // Takes the slots under the accepted pair, from the shifts of the segment
  // that held its d2.
  void claim(Member* members, std::size_t size, Displacement pair) {
    for (std::size_t m = 0; m < size; ++m) {
      Member& member = members[m];
      std::uint64_t slot = std::uint64_t{shifts_[m]} + pair.d2;
      if (slot >= n_) slot -= n_;
      member.slot = static_cast<std::uint32_t>(slot);
      assert(member.slot == displace(member.scale, member.offset, pair.d1, pair.d2) % n_ &&
             "the segment's shift gives the slot that displace gives");
      assert(free_.is_free(member.slot) && "an accepted pair claims only free slots");
      free_.claim(member.slot);
    }
  }

  std::uint32_t n_;
  std::uint32_t wrap_loss_;  // 2^32 mod n: how far a slot moves back when the sum wraps
  FreeSlots free_;
  std::vector<std::uint32_t> residues_;
  std::vector<std::uint64_t> wraps_;  // the d2 at which base + d2 wraps (2^32 - base)
  std::vector<std::uint32_t> shifts_;
  std::vector<std::uint32_t> cuts_;  // segment bounds under the current d1
  std::vector<std::uint32_t> scratch_;
};

}  // namespace

namespace internal {

std::optional<HashState> try_generate_hash(const std::vector<Hashes>& hashes, std::uint64_t key) {
  if (hashes.size() > kMaxEntries) return std::nullopt;
  const auto n = static_cast<std::uint32_t>(hashes.size());
  const auto b = static_cast<std::uint32_t>(bucket_count(n));

  Buckets buckets = group_buckets(hashes, b);
  HashState state;
  state.key = key;
  state.disps.assign(b, Displacement{});
  Placement placement(n, b == 0 ? 0 : buckets.size(0));
  for (std::uint32_t rank = 0; rank < b; ++rank) {
    const std::uint32_t size = buckets.size(rank);
    // Empty buckets come last and keep (0, 0).
    if (size == 0) break;
    const std::optional<Displacement> pair =
        placement.place(buckets.members.data() + buckets.begin[rank], size);
    if (!pair) return std::nullopt;
    state.disps[buckets.number[rank]] = *pair;
  }
  // Written once every slot is known: one pass of independent stores instead of
  // a cache miss inside the search for each member.
  state.map.resize(n);
  for (const Member& member : buckets.members) state.map[member.slot] = member.entry;
  return state;
}

}  // namespace internal
}  // namespace zil
