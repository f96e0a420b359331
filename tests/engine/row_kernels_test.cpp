// Every instruction-set level's row kernels against the scalar ones: random data, every count
// from 0 to kMaxCount, every start offset, and untouched guard items before and after the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/level_kernels.h"
#include "zsprite/cpu.h"

namespace zsprite {

void PrintTo(SimdLevel level, std::ostream* os) { *os << simd_level_name(level); }

namespace {

using detail::RowKernels;

constexpr std::size_t kMaxCount = 300;
constexpr std::size_t kOffsets = 16;  // start offsets, in source and destination items
constexpr std::size_t kGuard = 40;    // items after the run that must keep their values

// Pixels in stretches of 16: one stretch in three wholly transparent (so that vectors of
// transparent pixels occur), the others transparent one pixel in four.
auto pixels_with_transparent_stretches() {
  return [n = 0, stretch_clear = false](std::mt19937& rng) mutable -> uint16_t {
    if (n++ % 16 == 0) stretch_clear = rng() % 3 == 0;
    if (stretch_clear || rng() % 4 == 0) return 0;
    return static_cast<uint16_t>(rng());
  };
}

// An entry near depth z (z - 1, z or z + 1, with the top bit in play), empty one time in eight,
// so that stamps and merges win and lose in about equal measure, ties included.
uint32_t random_entry(std::mt19937& rng, uint16_t z) {
  if (rng() % 8 == 0) return 0;
  uint32_t depth = static_cast<uint16_t>(z + static_cast<int>(rng() % 3) - 1);
  uint32_t colour = rng() % 2 ? rng() & 0xFFFF : rng() % 4;
  return depth << 16 | colour;
}

// Runs `call(kernels, src, dst, count)` with the scalar table and with the table of `level`
// on the same data, for every count and offset; `units` is the number of Src and Dst items one
// count covers (2 for fill and copy, which count 32-bit words over 16-bit buffers).
template <class Src, class Dst, class MakeSrc, class MakeDst, class Call>
void expect_same_as_scalar(SimdLevel level, std::size_t units, MakeSrc make_src, MakeDst make_dst,
                           Call call) {
  const RowKernels scalar = detail::level_kernels(SimdLevel::scalar).rows;
  for (std::size_t count = 0; count <= kMaxCount; ++count) {
    for (std::size_t offset = 0; offset < kOffsets; ++offset) {
      std::mt19937 rng(static_cast<unsigned>(count * kOffsets + offset));
      std::size_t size = offset + units * count + kGuard;
      std::vector<Src> src(size);
      std::vector<Dst> dst(size);
      for (auto& s : src) s = make_src(rng);
      for (auto& d : dst) d = make_dst(rng);
      const std::vector<Dst> original = dst;
      std::vector<Dst> expected = dst;

      call(scalar, src.data() + offset, expected.data() + offset, count);
      {
        ScopedSimdLevel forced(level);
        call(detail::level_kernels().rows, src.data() + offset, dst.data() + offset, count);
      }
      ASSERT_EQ(dst, expected) << "count " << count << ", offset " << offset;
      std::size_t end = offset + units * count;
      ASSERT_TRUE(std::equal(dst.begin(), dst.begin() + offset, original.begin()) &&
                  std::equal(dst.begin() + end, dst.end(), original.begin() + end))
          << "wrote outside the run: count " << count << ", offset " << offset;
    }
  }
}

class RowKernelLevels : public ::testing::TestWithParam<SimdLevel> {};

// Offsets of odd 16-bit items put the words off their 4-byte boundaries too.
TEST_P(RowKernelLevels, FillDwords) {
  auto any = [](std::mt19937& rng) { return static_cast<uint16_t>(rng()); };
  for (uint32_t value : {0x00000000u, 0x7C1F7C1Fu, 0x12345678u, 0xFFFF0001u}) {
    expect_same_as_scalar<uint16_t, uint16_t>(
        GetParam(), 2, any, any,
        [value](const RowKernels& k, const uint16_t*, uint16_t* dst, std::size_t count) {
          k.fill_dwords(dst, value, count);
        });
  }
}

TEST_P(RowKernelLevels, CopyDwords) {
  auto any = [](std::mt19937& rng) { return static_cast<uint16_t>(rng()); };
  expect_same_as_scalar<uint16_t, uint16_t>(
      GetParam(), 2, any, any,
      [](const RowKernels& k, const uint16_t* src, uint16_t* dst, std::size_t count) {
        k.copy_dwords(src, dst, count);
      });
}

// Depths with the top bit clear and set, and the extremes.
TEST_P(RowKernelLevels, RowLayer2Zlayer) {
  for (uint16_t z :
       {uint16_t{0}, uint16_t{20}, uint16_t{0x7FFF}, uint16_t{0x8000}, uint16_t{0xFFFF}}) {
    expect_same_as_scalar<uint16_t, uint32_t>(
        GetParam(), 1, pixels_with_transparent_stretches(),
        [z](std::mt19937& rng) { return random_entry(rng, z); },
        [z](const RowKernels& k, const uint16_t* src, uint32_t* dst, std::size_t count) {
          k.row_layer2zlayer(src, dst, count, z);
        });
  }
}

TEST_P(RowKernelLevels, RowZlayer2Zlayer) {
  for (uint16_t z : {uint16_t{1}, uint16_t{0x8000}, uint16_t{0xFFFF}}) {
    auto entry = [z](std::mt19937& rng) { return random_entry(rng, z); };
    expect_same_as_scalar<uint32_t, uint32_t>(
        GetParam(), 1, entry, entry,
        [](const RowKernels& k, const uint32_t* src, uint32_t* dst, std::size_t count) {
          k.row_zlayer2zlayer(src, dst, count);
        });
  }
}

TEST_P(RowKernelLevels, RowZlayer2Layer) {
  auto any_entry = [](std::mt19937& rng) { return static_cast<uint32_t>(rng()); };
  auto any_pixel = [](std::mt19937& rng) { return static_cast<uint16_t>(rng()); };
  expect_same_as_scalar<uint32_t, uint16_t>(
      GetParam(), 1, any_entry, any_pixel,
      [](const RowKernels& k, const uint32_t* src, uint16_t* dst, std::size_t count) {
        k.row_zlayer2layer(src, dst, count);
      });
}

// The whole-rectangle stamp: rows a pitch apart, the pad between rows left alone.
TEST_P(RowKernelLevels, RowsLayer2Zlayer) {
  const RowKernels scalar = detail::level_kernels(SimdLevel::scalar).rows;
  auto make_pixel = pixels_with_transparent_stretches();
  for (std::size_t count : {0, 1, 7, 8, 9, 24, 37, 100}) {
    for (int64_t rows : {0, 1, 6}) {
      std::mt19937 rng(static_cast<unsigned>(count * 8 + rows));
      const int64_t src_pitch = 2 * static_cast<int64_t>(count) + 6,
                    dst_pitch = 4 * static_cast<int64_t>(count) + 12;
      std::vector<uint16_t> src(static_cast<std::size_t>(src_pitch / 2 * (rows + 1)));
      std::vector<uint32_t> dst(static_cast<std::size_t>(dst_pitch / 4 * (rows + 1)));
      for (auto& p : src) p = make_pixel(rng);
      for (auto& e : dst) e = random_entry(rng, 20);
      std::vector<uint32_t> expected = dst;
      scalar.rows_layer2zlayer(src.data() + 1, src_pitch, expected.data() + 1, dst_pitch, count,
                               rows, 20);
      {
        ScopedSimdLevel forced(GetParam());
        detail::level_kernels().rows.rows_layer2zlayer(src.data() + 1, src_pitch, dst.data() + 1,
                                                       dst_pitch, count, rows, 20);
      }
      ASSERT_EQ(dst, expected) << "count " << count << ", rows " << rows;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllLevels, RowKernelLevels, ::testing::ValuesIn(supported_simd_levels()),
                         [](const ::testing::TestParamInfo<SimdLevel>& info) {
                           return std::string(simd_level_name(info.param));
                         });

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
