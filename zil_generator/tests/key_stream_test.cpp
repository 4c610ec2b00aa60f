/*
 * Pins the key stream to fixed values at three stages, the seeding steps, the state they fill and
 * the first keys, so the earliest failing test shows where a change entered.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "generator_internal.h"
#include "zil/generator.h"

namespace zil {
namespace {

TEST(KeyStream, SeedingStepsGiveTheKnownOutputs) {
  const std::array<std::uint32_t, 8> expected = {0x287E2EFD, 0x783516FE, 0xECF81183, 0x6005A907,
                                                 0xF4A8C236, 0x0E89CFC9, 0xDC557868, 0x07033D77};
  std::uint64_t state = kKeyStreamSeed;
  for (std::size_t step = 0; step < expected.size(); ++step) {
    // Each call advances state, so the outputs only match in this order.
    EXPECT_EQ(internal::pcg32_step(state), expected[step]) << "step " << step;
  }
}

TEST(KeyStream, SeedBytesBecomeTheKnownState) {
  // Each word joins two successive step outputs, the earlier in the low half: 0x287E2EFD then
  // 0x783516FE give 0x783516FE287E2EFD.
  const std::array<std::uint64_t, 4> expected = {0x783516FE287E2EFDULL, 0x6005A907ECF81183ULL,
                                                 0x0E89CFC9F4A8C236ULL, 0x07033D77DC557868ULL};
  EXPECT_EQ(internal::key_stream_state(kKeyStreamSeed), expected);
}

TEST(KeyStream, FirstKeysAreTheKnownOnes) {
  const std::array<std::uint64_t, 4> expected = {0xB33780D1DB3DCB27ULL, 0xD6A93334AEB97F8DULL,
                                                 0x8C76A54B4A55CDF5ULL, 0x67E18E683F05158AULL};
  KeyStream keys;
  for (std::size_t k = 0; k < expected.size(); ++k)
    EXPECT_EQ(keys.next(), expected[k]) << "key " << k;
}

}  // namespace
}  // namespace zil
