// The AVX-512 level's kernels, as the level selects them (levels/x86/avx512/level_avx512.h), run
// over a plain model of the instructions (avx512_emulation.h) against the plain rules. On a
// processor with AVX-512 the level's own tests run the real instructions; this test keeps the
// kernels' masks and tails checked on every x86-64 processor with AVX2.
#include <gtest/gtest.h>

#include "zsprite/cpu.h"

#if defined(__AVX2__)
#include "avx512_emulation.h"
#include "engine/levels/x86/avx512/level_avx512.h"
#include "masked_rows_checks.h"

namespace zsprite {
namespace {

class Avx512Model : public ::testing::Test {
 protected:
  void SetUp() override {
    if (detected_simd_level() < SimdLevel::avx2)
      GTEST_SKIP() << "the model runs beside AVX2 instructions, which this processor lacks";
    modelled = detail::level_kernels(SimdLevel::avx2);
    detail::set_avx512_kernels(modelled);
  }
  detail::LevelKernels modelled{};
};

// Masked rows of narrow pictures: every cut and room of the clip window, against the rule.
TEST_F(Avx512Model, MaskedRows) {
  test::expect_masked_rows_match_plain(modelled.masked_rows, "avx512 model");
}

}  // namespace
}  // namespace zsprite

#else
TEST(Avx512Model, NeedsAnX86Build) { GTEST_SKIP() << "the model is built for x86-64 only"; }
#endif
