#include <gtest/gtest.h>

#include "zsprite/cpu.h"

namespace zsprite {
namespace {

TEST(Cpu, LevelIsClampedToWhatTheProcessorHasAndRestored) {
  SimdLevel before = simd_level();
  {
    ScopedSimdLevel forced(SimdLevel::avx2);
    EXPECT_EQ(simd_level(), detected_simd_level());
    set_simd_level(SimdLevel::scalar);
    EXPECT_EQ(simd_level(), SimdLevel::scalar);
  }
  EXPECT_EQ(simd_level(), before);
  std::vector<SimdLevel> levels = supported_simd_levels();
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(levels.front(), SimdLevel::scalar);
  EXPECT_EQ(levels.back(), detected_simd_level());
}

}  // namespace
}  // namespace zsprite
