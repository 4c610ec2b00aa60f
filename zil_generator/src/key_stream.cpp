#include "generator_internal.h"
#include "zil/generator.h"

namespace zil {
namespace {

// The PCG32 multiplier, and an increment that is not PCG's usual default
// stream constant. Both fix the seed bytes, so both fix every hash key that a
// macro expansion emits.
constexpr std::uint64_t kPcgMultiplier = 6364136223846793005ULL;
constexpr std::uint64_t kPcgIncrement = 11634580027462260723ULL;

std::uint32_t rotr32(std::uint32_t x, unsigned r) { return (x >> r) | (x << ((32 - r) & 31)); }

std::uint64_t rotl64(std::uint64_t x, unsigned r) { return (x << r) | (x >> (64 - r)); }

}  // namespace

namespace internal {

// XSH-RR output, taken after the advance (not before, as PCG's reference
// generator does); the sequence depends on that choice.
std::uint32_t pcg32_step(std::uint64_t& state) {
  state = state * kPcgMultiplier + kPcgIncrement;
  const auto x = static_cast<std::uint32_t>((state ^ (state >> 18)) >> 27);
  const auto r = static_cast<unsigned>(state >> 59);
  return rotr32(x, r);
}

// The 32 seed bytes are the eight outputs, each least significant byte first;
// reading them back as four little-endian words pairs the outputs low, high.
std::array<std::uint64_t, 4> key_stream_state(std::uint64_t seed) {
  std::uint64_t pcg = seed;
  std::array<std::uint64_t, 4> words{};
  for (auto& word : words) {
    const std::uint64_t low = pcg32_step(pcg);
    const std::uint64_t high = pcg32_step(pcg);
    word = low | (high << 32);
  }
  return words;
}

}  // namespace internal

KeyStream::KeyStream(std::uint64_t seed) {
  const std::array<std::uint64_t, 4> words = internal::key_stream_state(seed);
  for (unsigned i = 0; i < 4; ++i) s_[i] = words[i];
}

// One xoshiro256++ output; each attempt of the search uses one, unchanged.
std::uint64_t KeyStream::next() {
  const std::uint64_t result = rotl64(s_[0] + s_[3], 23) + s_[0];
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl64(s_[3], 45);
  return result;
}

}  // namespace zil
