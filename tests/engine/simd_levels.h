#pragma once
// Tests that run once per instruction-set level: every level the engine has, each a test of
// its own, so that a level this processor lacks shows as skipped rather than as missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "zsprite/cpu.h"

namespace zsprite {

inline void PrintTo(SimdLevel level, std::ostream* os) { *os << simd_level_name(level); }

namespace test {

inline std::vector<SimdLevel> all_simd_levels() {
  return {SimdLevel::scalar, SimdLevel::sse2, SimdLevel::avx2, SimdLevel::avx512, SimdLevel::neon};
}

inline std::string level_test_name(const ::testing::TestParamInfo<SimdLevel>& info) {
  return simd_level_name(info.param);
}

// A fixture for TEST_P over all_simd_levels(): skips a level the processor lacks.
class EveryLevel : public ::testing::TestWithParam<SimdLevel> {
 protected:
  void SetUp() override {
    const std::vector<SimdLevel> here = supported_simd_levels();
    if (std::find(here.begin(), here.end(), GetParam()) == here.end())
      GTEST_SKIP() << "this processor lacks the " << simd_level_name(GetParam()) << " level";
  }
};

}  // namespace test
}  // namespace zsprite
