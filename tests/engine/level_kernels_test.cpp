// The tables the engine dispatches by: every level the processor has serves a kernel for every
// slot (a level's own or, where it has none, the one below), and every encoding has the code
// that draws it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>

#include "engine/draw/encoding_table.h"
#include "engine/levels/level_kernels.h"
#include "simd_levels.h"
#include "zsprite/cpu.h"
#include "zsprite/encodings.h"

namespace zsprite {
namespace {

class LevelKernels : public test::EveryLevel {};

TEST_P(LevelKernels, SetsEveryKernel) {
  using Kernel = void (*)();
  constexpr size_t slots = sizeof(detail::LevelKernels) / sizeof(Kernel);
  {
    const SimdLevel level = GetParam();
    Kernel kernels[slots];
    std::memcpy(kernels, &detail::level_kernels(level), sizeof kernels);
    for (size_t i = 0; i < slots; ++i)
      EXPECT_NE(kernels[i], nullptr)
          << simd_level_name(level) << ": kernel " << i << " of " << slots << " is not set";
  }
}

TEST_P(LevelKernels, ServesItsOwnTableWhenInForce) {
  ScopedSimdLevel forced(GetParam());
  EXPECT_EQ(simd_level(), GetParam());
  EXPECT_EQ(&detail::level_kernels(), &detail::level_kernels(GetParam()));
}

// The palette check of the drawing forms against the plain comparison: equal palettes, and a
// difference in any one bit of any entry, at any alignment of either palette.
TEST_P(LevelKernels, SamePaletteSeesEveryDifference) {
  const detail::SamePaletteFn same = detail::level_kernels(GetParam()).same_palette;
  std::mt19937 rng(35);
  uint16_t a[detail::palette_entries + 1], b[detail::palette_entries + 1];
  for (int shift_a : {0, 1})
    for (int shift_b : {0, 1}) {
      uint16_t* pa = a + shift_a;
      uint16_t* pb = b + shift_b;
      for (int i = 0; i < detail::palette_entries; ++i) pa[i] = pb[i] = uint16_t(rng());
      ASSERT_TRUE(same(pa, pb));
      for (int i = 0; i < detail::palette_entries; ++i) {
        const uint16_t bit = uint16_t(1u << (rng() % 16));
        pb[i] ^= bit;
        ASSERT_FALSE(same(pa, pb)) << "entry " << i << " bit " << bit;
        pb[i] ^= bit;
      }
      ASSERT_TRUE(same(pa, pb));
    }
}

INSTANTIATE_TEST_SUITE_P(AllLevels, LevelKernels, ::testing::ValuesIn(test::all_simd_levels()),
                         test::level_test_name);

TEST(EncodingTable, EveryEncodingHasItsKernels) {
  for (const Encoding& e : encodings()) {
    const detail::EncodingKernels* row = detail::find_encoding_kernels(uint8_t(e.letter));
    ASSERT_NE(row, nullptr) << e.letter;
    EXPECT_EQ(&row->encoding, &e) << e.letter;
    EXPECT_TRUE(row->stream_problem && row->draw_stream && row->build_form && row->draw_form)
        << e.letter;
  }
  EXPECT_EQ(detail::find_encoding_kernels('B'), nullptr);
}

}  // namespace
}  // namespace zsprite
