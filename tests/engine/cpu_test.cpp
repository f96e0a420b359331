/*
 * Checks the process-wide instruction-set level: forcing a level gives that level or the best one
 * detected, and leaving the scope brings back the one before. Names are turned into levels and
 * back for every level, including those this processor lacks.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "simd_levels.h"
#include "zsprite/cpu.h"

namespace zsprite {
namespace {

TEST(Cpu, LevelIsClampedToWhatTheProcessorHasAndRestored) {
  SimdLevel before = simd_level();
  const std::vector<SimdLevel> here = supported_simd_levels();
  for (SimdLevel level : test::all_simd_levels()) {
    ScopedSimdLevel forced(level);
    const bool has = std::find(here.begin(), here.end(), level) != here.end();
    // A level of another processor kind, or above this one's best, is this one's best.
    EXPECT_EQ(simd_level(), has ? level : detected_simd_level()) << simd_level_name(level);
    // Changing the level while forced is alive shows that its end restores the earlier level even
    // after a direct set.
    set_simd_level(SimdLevel::scalar);
    EXPECT_EQ(simd_level(), SimdLevel::scalar);
  }
  EXPECT_EQ(simd_level(), before);
  std::vector<SimdLevel> levels = supported_simd_levels();
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(levels.front(), SimdLevel::scalar);
  EXPECT_EQ(levels.back(), detected_simd_level());
#if defined(__aarch64__)
  EXPECT_EQ(levels, (std::vector<SimdLevel>{SimdLevel::scalar, SimdLevel::neon}));
#endif
}

TEST(Cpu, EveryLevelIsNamedBothWays) {
  for (SimdLevel level : test::all_simd_levels()) {
    SimdLevel back = SimdLevel::scalar;
    ASSERT_TRUE(simd_level_from_name(simd_level_name(level), &back)) << simd_level_name(level);
    EXPECT_EQ(back, level);
    EXPECT_NE(std::string_view(simd_level_names).find(simd_level_name(level)),
              std::string_view::npos);
  }
  // Starting from a level other than scalar makes a failed lookup that resets its output visible.
  SimdLevel unchanged = SimdLevel::sse2;
  EXPECT_FALSE(simd_level_from_name("avx3", &unchanged));
  EXPECT_EQ(unchanged, SimdLevel::sse2);
}

}  // namespace
}  // namespace zsprite
