// The grid rows of rotated and sheared draws on every level against their plain versions, in
// every form (onto the key colour or not, 'A' modulated or not, with and without opacity, both
// colour modes): every length from 0 to past several vectors, at every offset within a vector,
// along random directions through random grids (steps small and large, forwards and backwards,
// zero, and huge ones that leave the grid after a pixel or two), with sentinels each side.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/grid_rows.h"
#include "engine/level_kernels.h"
#include "zsprite/cpu.h"
#include "zsprite/encodings.h"

namespace zsprite {
namespace {

using detail::GridRowFn;
using detail::GridRowKernels;
using detail::GridSampling;

constexpr int32_t guard = 24;  // sentinels each side of a row

// A direction through a w x h grid, and how many pixels along it stay inside.
struct Walk {
  uint32_t u, v, step_u, step_v;
  int32_t inside;
};

// The pixels from (u, v) on that stay inside [0, 2^17 size), at most limit.
int32_t inside_run(uint32_t u, uint32_t step, uint32_t size, int32_t limit) {
  int32_t k = 0;
  while (k < limit && (u >> 17) < size) ++k, u += step;
  return k;
}

// A start and step of one coordinate that stay inside [0, 2^17 size) for n pixels; a huge
// step now and then, which leaves after a pixel or two.
void pick_axis(std::mt19937& rng, uint32_t size, int32_t n, uint32_t& start, uint32_t& step) {
  const int64_t span = int64_t{size} << 17;
  switch (rng() % 6) {
    case 0: step = 0; break;
    case 1: step = uint32_t(rng()); break;
    default: {
      const int64_t most = span / (n + 1);
      step = uint32_t(int32_t(std::uniform_int_distribution<int64_t>(-most, most)(rng)));
    }
  }
  const int64_t s = int32_t(step), reach = s * std::max(n - 1, 0);
  const int64_t lo = reach < 0 ? -reach : 0, hi = reach < 0 ? span - 1 : span - 1 - reach;
  start = uint32_t(lo <= hi ? std::uniform_int_distribution<int64_t>(lo, hi)(rng) : 0);
}

struct Grid {
  uint32_t w, h;
  std::vector<uint8_t> indices;
  std::vector<uint32_t> colours, words;
};

Grid random_grid(std::mt19937& rng) {
  Grid g{uint32_t(1 + rng() % 200), uint32_t(1 + rng() % 200), {}, std::vector<uint32_t>(256), {}};
  const uint8_t blank = uint8_t(rng());
  for (uint32_t& c : g.colours) c = 0xFFFF0000u | (rng() % 4 ? rng() & 0xFFFF : key_colour);
  g.colours[blank] = 0;
  g.indices.resize(size_t(g.w) * g.h);
  g.words.resize(g.indices.size());
  for (uint8_t& i : g.indices) i = rng() % 4 ? uint8_t(rng()) : blank;
  // 'A': any control byte, or in half the grids mostly opacity 8 (whole groups of it are
  // stored without blending).
  const bool mostly_opaque = rng() % 2;
  for (uint32_t& word : g.words) {
    const uint32_t control =
        0x80u | (mostly_opaque && rng() % 16 ? 0x08 | (rng() & 0x70) : rng() & 0x7F);
    word = rng() % (mostly_opaque ? 16 : 4) ? control << 16 | (rng() & 0xFFFF) : 0;
  }
  return g;
}

TEST(GridRows, EveryLevelMatchesPlainForEveryLengthAndOffset) {
  std::mt19937 rng(1919);
  const GridRowKernels plain = detail::plain_grid_rows();
  for (SimdLevel level : supported_simd_levels()) {
    ScopedSimdLevel forced(level);
    const GridRowKernels& got = detail::level_kernels().grid_rows;
    for (int32_t wanted = 0; wanted <= 70; ++wanted) {
      for (int32_t offset = 0; offset < 8; ++offset) {
        const Grid grid = random_grid(rng);
        Walk walk{};
        pick_axis(rng, grid.w, wanted, walk.u, walk.step_u);
        pick_axis(rng, grid.h, wanted, walk.v, walk.step_v);
        const int32_t n = std::min(inside_run(walk.u, walk.step_u, grid.w, wanted),
                                   inside_run(walk.v, walk.step_v, grid.h, wanted));
        std::vector<uint16_t> dst(size_t(n + offset + 2 * guard));
        for (uint16_t& d : dst) d = rng() % 3 ? uint16_t(rng()) : key_colour;
        GridSampling s{grid.indices.data(),
                       grid.colours.data(),
                       grid.words.data(),
                       grid.w,
                       walk.step_u,
                       walk.step_v,
                       unsigned(1 + rng() % 31),
                       {uint8_t(rng()), uint8_t(rng()), uint8_t(rng() % 2 ? 255 : rng())}};
        auto expect_same = [&](GridRowFn want_fn, GridRowFn have_fn, const char* kind, int a, int b,
                               int c) {
          std::vector<uint16_t> want = dst, have = dst;
          const int32_t at = guard + offset;
          want_fn(want.data() + at, n, walk.u, walk.v, s);
          have_fn(have.data() + at, n, walk.u, walk.v, s);
          ASSERT_EQ(want, have) << simd_level_name(level) << " " << kind << "[" << a << "][" << b
                                << "][" << c << "] n " << n << " offset " << offset << " grid "
                                << grid.w << "x" << grid.h << " steps " << int32_t(walk.step_u)
                                << ", " << int32_t(walk.step_v);
        };
        for (int a = 0; a < 2; ++a)
          for (int b = 0; b < 2; ++b)
            for (int c = 0; c < 2; ++c) {
              expect_same(plain.indexed[a][b][c], got.indexed[a][b][c], "indexed", a, b, c);
              expect_same(plain.alpha[a][b][c], got.alpha[a][b][c], "alpha", a, b, c);
            }
        if (HasFatalFailure()) return;
      }
    }
  }
}

// The plain rows against their rule on a few pixels worked by hand: a 2 x 1 grid walked
// backwards from its right pixel.
TEST(GridRows, PlainRowsFollowTheirRules) {
  const GridRowKernels plain = detail::plain_grid_rows();
  const uint8_t indices[2] = {7, 9};  // 9 is blank
  std::vector<uint32_t> colours(256, 0xFFFF0000u | 0x1234);
  colours[9] = 0;
  const uint32_t words[2] = {0x88u << 16 | 0x1082, 0};  // opaque: the colour word replaces
  const GridSampling g{indices, colours.data(), words, 2, uint32_t(-(1 << 17)), 0, 16, {}};
  uint16_t row[2] = {0x7FFF, 0x7FFF};
  plain.indexed[0][0][0](row, 2, 1u << 17, 0, g);
  EXPECT_EQ(row[0], 0x7FFF) << "the blank index leaves the pixel";
  EXPECT_EQ(row[1], 0x1234);
  row[0] = row[1] = key_colour + 1;
  plain.indexed[1][0][0](row, 2, 1u << 17, 0, g);
  EXPECT_EQ(row[1], key_colour + 1) << "'C' draws only onto the key colour";
  row[0] = row[1] = 0;
  plain.alpha[0][0][1](row, 2, 1u << 17, 0, g);
  EXPECT_EQ(row[0], 0) << "a transparent word leaves the pixel";
  EXPECT_EQ(row[1], 0x1082);
  row[1] = 0;
  plain.alpha[0][1][1](row, 2, 1u << 17, 0, g);
  EXPECT_EQ(row[1], 0x0841) << "opacity 16 of 5-6-5 (2, 4, 2) over 0: each channel halved";
}

}  // namespace
}  // namespace zsprite
