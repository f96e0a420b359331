// Every instruction-set level's row kernels against the scalar ones (row_kernel_checks.h), and
// the scalar ones against the rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/levels/level_kernels.h"
#include "row_kernel_checks.h"
#include "simd_levels.h"
#include "zsprite/cpu.h"

namespace zsprite {

namespace {

using detail::RowKernels;

class RowKernelLevels : public test::EveryLevel {
 protected:
  const RowKernels& kernels() const { return detail::level_kernels(GetParam()).rows; }
};

TEST_P(RowKernelLevels, FillDwords) { test::check_fill_dwords(kernels()); }
TEST_P(RowKernelLevels, LongFillDwords) { test::check_long_fill_dwords(kernels()); }
TEST_P(RowKernelLevels, CopyDwords) { test::check_copy_dwords(kernels()); }
TEST_P(RowKernelLevels, RowLayer2Zlayer) { test::check_row_layer2zlayer(kernels()); }
TEST_P(RowKernelLevels, RowZlayer2Zlayer) { test::check_row_zlayer2zlayer(kernels()); }
TEST_P(RowKernelLevels, RowZlayer2Layer) { test::check_row_zlayer2layer(kernels()); }
TEST_P(RowKernelLevels, RowsLayer2Zlayer) { test::check_rows_layer2zlayer(kernels()); }

INSTANTIATE_TEST_SUITE_P(AllLevels, RowKernelLevels, ::testing::ValuesIn(test::all_simd_levels()),
                         test::level_test_name);

// The scalar kernels are the oracle above, so they are checked here against the rules
// themselves on small hand-made runs.
TEST(ScalarRowKernels, FollowTheRules) {
  const RowKernels k = detail::level_kernels(SimdLevel::scalar).rows;

  // Stamping at depth 5: a transparent pixel never writes, a tie on depth goes to the larger
  // colour, an equal candidate changes nothing.
  std::vector<uint16_t> pixels = {0, 2, 4, 3, 1};
  std::vector<uint32_t> entries = {0, 5u << 16 | 3, 5u << 16 | 3, 5u << 16 | 3, 6u << 16};
  k.row_layer2zlayer(pixels.data(), entries.data(), pixels.size(), 5);
  EXPECT_EQ(entries,
            (std::vector<uint32_t>{0, 5u << 16 | 3, 5u << 16 | 4, 5u << 16 | 3, 6u << 16}));

  // Merging keeps the unsigned larger entry; colour 0 at a greater depth still wins.
  std::vector<uint32_t> source = {0, 7u << 16, 0x80000000u, 2};
  std::vector<uint32_t> dest = {9, 6u << 16 | 0xFFFF, 0x7FFFFFFFu, 3};
  k.row_zlayer2zlayer(source.data(), dest.data(), source.size());
  EXPECT_EQ(dest, (std::vector<uint32_t>{9, 7u << 16, 0x80000000u, 3}));

  // A rectangle of two rows a pitch apart: the pixel between them (in the pitch) is not a row's.
  std::vector<uint16_t> block = {1, 2, 9, 3, 4};
  std::vector<uint32_t> under(6, 0);
  k.rows_layer2zlayer(block.data(), 6, under.data(), 12, 2, 2, 1);
  EXPECT_EQ(under,
            (std::vector<uint32_t>{1u << 16 | 1, 1u << 16 | 2, 0, 1u << 16 | 3, 1u << 16 | 4, 0}));

  // Flattening keeps the colours of count div 2 pairs; the odd last pixel keeps its value.
  std::vector<uint32_t> zrow = {0x00070011u, 0xFFFF0000u, 0x12345678u};
  std::vector<uint16_t> row = {0xAAAA, 0xBBBB, 0xCCCC};
  k.row_zlayer2layer(zrow.data(), row.data(), 3);
  EXPECT_EQ(row, (std::vector<uint16_t>{0x0011, 0x0000, 0xCCCC}));
}

}  // namespace
}  // namespace zsprite
