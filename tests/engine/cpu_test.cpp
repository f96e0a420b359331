/*
 * Checks that requesting a level above the processor's yields the detected one, that leaving the
 * scope undoes the change, and that level names convert both ways.
 */
#include <gtest/gtest.h>

#include "zsprite/cpu.h"

namespace zsprite {
namespace {

TEST(Cpu, LevelIsClampedToWhatTheProcessorHasAndRestored) {
  SimdLevel before = simd_level();
  {
    ScopedSimdLevel forced(SimdLevel::avx512);
    EXPECT_EQ(simd_level(), detected_simd_level());
    // A second change inside the scope: the destructor must still bring back the level held before
    // the scope.
    set_simd_level(SimdLevel::scalar);
    EXPECT_EQ(simd_level(), SimdLevel::scalar);
  }
  EXPECT_EQ(simd_level(), before);
  std::vector<SimdLevel> levels = supported_simd_levels();
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(levels.front(), SimdLevel::scalar);
  EXPECT_EQ(levels.back(), detected_simd_level());
}

TEST(Cpu, EveryLevelIsNamedBothWays) {
  for (SimdLevel level : {SimdLevel::scalar, SimdLevel::sse2, SimdLevel::avx2, SimdLevel::avx512}) {
    SimdLevel back = SimdLevel::scalar;
    ASSERT_TRUE(simd_level_from_name(simd_level_name(level), &back)) << simd_level_name(level);
    EXPECT_EQ(back, level);
    EXPECT_NE(std::string_view(simd_level_names).find(simd_level_name(level)),
              std::string_view::npos);
  }
  // Starts at a level other than scalar, so a failed lookup that reset its output to scalar would
  // show.
  SimdLevel unchanged = SimdLevel::sse2;
  EXPECT_FALSE(simd_level_from_name("avx3", &unchanged));
  EXPECT_EQ(unchanged, SimdLevel::sse2);
}

}  // namespace
}  // namespace zsprite
