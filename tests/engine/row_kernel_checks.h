#pragma once
// Row kernels against the scalar ones: random data, every count from 0 to kMaxCount, every
// start offset, and untouched guard items before and after the run. Each check takes the
// kernels under test, so that a level's table and a model of it run the same checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/levels/level_kernels.h"
#include "zsprite/cpu.h"

namespace zsprite::test {

using detail::RowKernels;

using detail::RowKernels;

constexpr std::size_t kMaxCount = 300;
constexpr std::size_t kOffsets = 16;  // start offsets, in source and destination items
constexpr std::size_t kGuard = 40;    // items after the run that must keep their values

// Pixels in stretches of 16: one stretch in three wholly transparent (so that vectors of
// transparent pixels occur), the others transparent one pixel in four.
inline auto pixels_with_transparent_stretches() {
  return [n = 0, stretch_clear = false](std::mt19937& rng) mutable -> uint16_t {
    if (n++ % 16 == 0) stretch_clear = rng() % 3 == 0;
    if (stretch_clear || rng() % 4 == 0) return 0;
    return static_cast<uint16_t>(rng());
  };
}

// An entry near depth z (z - 1, z or z + 1, with the top bit in play), empty one time in eight,
// so that stamps and merges win and lose in about equal measure, ties included.
inline uint32_t random_entry(std::mt19937& rng, uint16_t z) {
  if (rng() % 8 == 0) return 0;
  uint32_t depth = static_cast<uint16_t>(z + static_cast<int>(rng() % 3) - 1);
  uint32_t colour = rng() % 2 ? rng() & 0xFFFF : rng() % 4;
  return depth << 16 | colour;
}

// Runs `call(kernels, src, dst, count)` with the scalar table and with `got`
// on the same data, for every count and offset; `units` is the number of Src and Dst items one
// count covers (2 for fill and copy, which count 32-bit words over 16-bit buffers).
template <class Src, class Dst, class MakeSrc, class MakeDst, class Call>
void expect_same_as_scalar(const RowKernels& got, std::size_t units, MakeSrc make_src,
                           MakeDst make_dst, Call call) {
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
      call(got, src.data() + offset, dst.data() + offset, count);
      ASSERT_EQ(dst, expected) << "count " << count << ", offset " << offset;
      std::size_t end = offset + units * count;
      ASSERT_TRUE(std::equal(dst.begin(), dst.begin() + offset, original.begin()) &&
                  std::equal(dst.begin() + end, dst.end(), original.begin() + end))
          << "wrote outside the run: count " << count << ", offset " << offset;
    }
  }
}

// Offsets of odd 16-bit items put the words off their 4-byte boundaries too.
inline void check_fill_dwords(const RowKernels& got) {
  auto any = [](std::mt19937& rng) { return static_cast<uint16_t>(rng()); };
  for (uint32_t value : {0x00000000u, 0x7C1F7C1Fu, 0x12345678u, 0xFFFF0001u}) {
    expect_same_as_scalar<uint16_t, uint16_t>(
        got, 2, any, any,
        [value](const RowKernels& k, const uint16_t*, uint16_t* dst, std::size_t count) {
          k.fill_dwords(dst, value, count);
        });
  }
}

// Fills long enough for a level to hand them to the processor's string stores, at every
// start offset and with a ragged end.
inline void check_long_fill_dwords(const RowKernels& got) {
  const RowKernels scalar = detail::level_kernels(SimdLevel::scalar).rows;
  for (std::size_t count : {511, 512, 513, 1000, 4099}) {
    for (std::size_t offset = 0; offset < kOffsets; ++offset) {
      std::vector<uint16_t> expected(offset + 2 * count + kGuard, 0xDEAD);
      std::vector<uint16_t> dst = expected;
      scalar.fill_dwords(expected.data() + offset, 0x12345678u, count);
      got.fill_dwords(dst.data() + offset, 0x12345678u, count);
      ASSERT_EQ(dst, expected) << "count " << count << ", offset " << offset;
    }
  }
}

inline void check_copy_dwords(const RowKernels& got) {
  auto any = [](std::mt19937& rng) { return static_cast<uint16_t>(rng()); };
  expect_same_as_scalar<uint16_t, uint16_t>(
      got, 2, any, any,
      [](const RowKernels& k, const uint16_t* src, uint16_t* dst, std::size_t count) {
        k.copy_dwords(src, dst, count);
      });
}

// Depths with the top bit clear and set, and the extremes.
inline void check_row_layer2zlayer(const RowKernels& got) {
  for (uint16_t z :
       {uint16_t{0}, uint16_t{20}, uint16_t{0x7FFF}, uint16_t{0x8000}, uint16_t{0xFFFF}}) {
    expect_same_as_scalar<uint16_t, uint32_t>(
        got, 1, pixels_with_transparent_stretches(),
        [z](std::mt19937& rng) { return random_entry(rng, z); },
        [z](const RowKernels& k, const uint16_t* src, uint32_t* dst, std::size_t count) {
          k.row_layer2zlayer(src, dst, count, z);
        });
  }
}

inline void check_row_zlayer2zlayer(const RowKernels& got) {
  for (uint16_t z : {uint16_t{1}, uint16_t{0x8000}, uint16_t{0xFFFF}}) {
    auto entry = [z](std::mt19937& rng) { return random_entry(rng, z); };
    expect_same_as_scalar<uint32_t, uint32_t>(
        got, 1, entry, entry,
        [](const RowKernels& k, const uint32_t* src, uint32_t* dst, std::size_t count) {
          k.row_zlayer2zlayer(src, dst, count);
        });
  }
}

inline void check_row_zlayer2layer(const RowKernels& got) {
  auto any_entry = [](std::mt19937& rng) { return static_cast<uint32_t>(rng()); };
  auto any_pixel = [](std::mt19937& rng) { return static_cast<uint16_t>(rng()); };
  expect_same_as_scalar<uint32_t, uint16_t>(
      got, 1, any_entry, any_pixel,
      [](const RowKernels& k, const uint32_t* src, uint16_t* dst, std::size_t count) {
        k.row_zlayer2layer(src, dst, count);
      });
}

// The whole-rectangle stamp: rows a pitch apart, the pad between rows left alone.
inline void check_rows_layer2zlayer(const RowKernels& got) {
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
      got.rows_layer2zlayer(src.data() + 1, src_pitch, dst.data() + 1, dst_pitch, count, rows, 20);
      ASSERT_EQ(dst, expected) << "count " << count << ", rows " << rows;
    }
  }
}

// Every check above.
inline void check_row_kernels(const RowKernels& got) {
  {
    SCOPED_TRACE("check_fill_dwords");
    check_fill_dwords(got);
  }
  {
    SCOPED_TRACE("check_long_fill_dwords");
    check_long_fill_dwords(got);
  }
  {
    SCOPED_TRACE("check_copy_dwords");
    check_copy_dwords(got);
  }
  {
    SCOPED_TRACE("check_row_layer2zlayer");
    check_row_layer2zlayer(got);
  }
  {
    SCOPED_TRACE("check_row_zlayer2zlayer");
    check_row_zlayer2zlayer(got);
  }
  {
    SCOPED_TRACE("check_row_zlayer2layer");
    check_row_zlayer2layer(got);
  }
  {
    SCOPED_TRACE("check_rows_layer2zlayer");
    check_rows_layer2zlayer(got);
  }
}

}  // namespace zsprite::test
