// The AVX-512 level's kernels, as the level selects them (levels/x86/avx512/level_avx512.h), run
// over a plain model of the instructions (avx512_emulation.h) against the scalar kernels. On a
// processor with AVX-512 the level's own tests run the real instructions; this test keeps the
// kernels' masks and tails checked on every x86-64 processor with AVX2.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "zsprite/cpu.h"

#if defined(__AVX2__)
#include "avx512_emulation.h"
#include "engine/encodings/clip_window.h"
#include "engine/levels/x86/avx512/level_avx512.h"
#include "masked_rows_checks.h"
#include "picture_fixtures.h"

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
  const detail::LevelKernels& scalar = detail::level_kernels(SimdLevel::scalar);
};

// Random masks drawn whole and clipped on every side: the level's 'M' kernel against the
// scalar one, on the same destination.
TEST_F(Avx512Model, MaskRuns) {
  std::mt19937 rng(31);
  for (int trial = 0; trial < 300; ++trial) {
    const uint16_t dx = uint16_t(1 + rng() % 150), dy = uint16_t(1 + rng() % 6);
    const std::vector<uint8_t> mask_stream = encode_s(test::random_mask(rng, dx, dy));
    test::Surface start(160, 8, 160 * 2 + 6, 0);
    for (uint16_t& p : start.pixels) p = rng() % 2 ? 0x001F : uint16_t(rng());
    const uint16_t clip_x = uint16_t(rng() % 20), clip_y = uint16_t(rng() % 3);
    const uint16_t clip_dx = uint16_t(1 + rng() % 150), clip_dy = uint16_t(1 + rng() % 5);
    const int32_t x = int32_t(rng() % 40) - 10, y = int32_t(rng() % 6) - 2;
    detail::ClipWindow w{};
    if (!detail::compute_clip_window(x, y, dx, dy, 0, 0, clip_x, clip_y, clip_dx, clip_dy, w))
      continue;
    auto draw = [&](const detail::LevelKernels& k) {
      test::Surface s = start;
      k.mask(mask_stream.data(), s.bytes(), s.pitch, w);
      return s.pixels;
    };
    ASSERT_EQ(draw(modelled), draw(scalar)) << "trial " << trial << " mask " << dx << "x" << dy;
  }
}

// Masked rows of narrow pictures: every cut and room of the clip window, against the rule.
TEST_F(Avx512Model, MaskedRows) {
  test::expect_masked_rows_match_plain(modelled.masked_rows, "avx512 model");
}

}  // namespace
}  // namespace zsprite

#else
TEST(Avx512Model, NeedsAnX86Build) { GTEST_SKIP() << "the model is built for x86-64 only"; }
#endif
