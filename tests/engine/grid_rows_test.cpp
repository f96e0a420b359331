// The grid rows of rotated and sheared draws on every level against their plain versions, in
// every form (onto the key colour or not, 'A' modulated or not, with and without opacity, both
// colour modes): every length from 0 to past several vectors, at every offset within a vector,
// along random directions through random grids (steps small and large, forwards and backwards,
// zero, and huge ones that leave the grid after a pixel or two), with sentinels each side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/levels/level_kernels.h"
#include "engine/transform/grid_rows.h"
#include "engine/transform/picture_grid.h"
#include "engine/transform/row_bounds.h"
#include "zsprite/cpu.h"
#include "zsprite/encodings.h"
#include "zsprite/pic_writer.h"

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
  std::vector<uint16_t> palette;
  uint8_t blank;
  std::vector<uint32_t> words;
};

Grid random_grid(std::mt19937& rng) {
  Grid g{uint32_t(1 + rng() % 200), uint32_t(1 + rng() % 200), {}, std::vector<uint16_t>(256),
         uint8_t(rng()), {}};
  const uint8_t blank = g.blank;
  // Now and then a palette of 0, 1, 2, ...: the colour no index but the blank one holds is
  // then the blank index's own.
  const bool counting = rng() % 8 == 0;
  for (size_t k = 0; k < g.palette.size(); ++k)
    g.palette[k] = counting ? uint16_t(k) : rng() % 4 ? uint16_t(rng()) : key_colour;
  g.indices.resize(size_t(g.w) * g.h);
  g.words.resize(g.indices.size());
  for (uint8_t& i : g.indices) i = rng() % 4 ? uint8_t(rng()) : blank;
  // 'A': any control byte, or in half the grids mostly opacity 8 (whole groups of it are
  // stored without blending).
  const bool mostly_opaque = rng() % 2;
  for (uint32_t& word : g.words) {
    const uint8_t control =
        uint8_t(0x80u | (mostly_opaque && rng() % 16 ? 0x08 | (rng() & 0x70) : rng() & 0x7F));
    word = rng() % (mostly_opaque ? 16 : 4) ? detail::alpha_grid_word(uint16_t(rng()), control) : 0;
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
        // The colour tables the indexed rows read, made by the level at each draw: the rule's,
        // and a level's own, whose absent colour no index but the blank one may hold.
        detail::GridColours tables;
        got.colour_table(tables, grid.palette.data(), grid.blank);
        for (int k = 0; k < 256; ++k)
          ASSERT_EQ(tables.plain[k], k == grid.blank ? 0 : 0xFFFF0000u | grid.palette[k])
              << simd_level_name(level) << " colour table at " << k;
        if (level != SimdLevel::scalar) {
          for (int k = 0; k < 256; ++k) {
            if (k == grid.blank) continue;
            ASSERT_NE(grid.palette[k], tables.absent) << simd_level_name(level) << " at " << k;
          }
        }
        Walk walk{};
        pick_axis(rng, grid.w, wanted, walk.u, walk.step_u);
        pick_axis(rng, grid.h, wanted, walk.v, walk.step_v);
        const int32_t n = std::min(inside_run(walk.u, walk.step_u, grid.w, wanted),
                                   inside_run(walk.v, walk.step_v, grid.h, wanted));
        std::vector<uint16_t> dst(size_t(n + offset + 2 * guard));
        for (uint16_t& d : dst) d = rng() % 3 ? uint16_t(rng()) : key_colour;
        GridSampling s{grid.indices.data(),
                       &tables,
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
              expect_same(plain.alpha[a][b][c], got.alpha_blending[a][b][c], "alpha_blending", a, b,
                          c);
            }
        if (HasFatalFailure()) return;
      }
    }
  }
}

// A lane of a walk's row bounds: floor((n0 + k step) / d) at row k.
struct Quotient {
  int64_t n0, step, d;
  int64_t at(int64_t k) const {
    const int64_t n = n0 + k * step;
    return n / d - (n % d != 0 && n < 0);
  }
};

// The walks that draw a level's rows: each row cut to the columns its bounds give. Random
// bounds (small divisors, so that remainders land on the divisor exactly, and large ones; some
// lanes unused, some still far beyond every column, some with divisors past 32 bits, which
// levels that step the bounds in 32-bit lanes leave to their wider walk) over a one-pixel grid,
// so that every column a walk keeps changes to the same colour, against the quotients computed
// row by row.
TEST(GridRows, WalksCutEachRowToItsBounds) {
  std::mt19937 rng(2020);
  const GridRowKernels plain = detail::plain_grid_rows();
  constexpr int32_t width = 96, rows = 40;
  const uint8_t index = 5;
  std::vector<uint16_t> palette(256, 0);
  palette[index] = 0x4321;
  auto pick = [&](bool last) {
    if (rng() % 4 == 0)
      return Quotient{last ? detail::row_bound_none : -detail::row_bound_none, 0, 1};
    if (rng() % 16 == 0) return Quotient{(rng() % 2 ? 1 : -1) * (int64_t{1} << 40), 0, 1};
    const int64_t d = rng() % 16 == 0 ? (int64_t{1} << 31) + rng()
                      : rng() % 2     ? 1 + rng() % 8
                                      : 1 + rng() % (1 << 20);
    return Quotient{std::uniform_int_distribution<int64_t>(-20 * d, (width + 20) * d)(rng),
                    std::uniform_int_distribution<int64_t>(-4 * d, 4 * d)(rng), d};
  };
  for (SimdLevel level : supported_simd_levels()) {
    ScopedSimdLevel forced(level);
    const GridRowKernels& got = detail::level_kernels().grid_rows;
    detail::GridColours tables;
    got.colour_table(tables, palette.data(), 0);
    const GridSampling s{&index, &tables, nullptr, 1, 0, 0, 32, {}};
    for (int round = 0; round < 300; ++round) {
      Quotient lanes[8];
      detail::GridRowsWalk walk{};
      for (int k = 0; k < 8; ++k) {
        lanes[k] = pick(k >= 4);
        const Quotient& q = lanes[k];
        walk.bounds.quotient[k] = q.at(0);
        walk.bounds.remainder[k] = q.n0 - q.at(0) * q.d;
        walk.bounds.quotient_step[k] = q.step / q.d - (q.step % q.d != 0 && q.step < 0);
        walk.bounds.remainder_step[k] = q.step - walk.bounds.quotient_step[k] * q.d;
        walk.bounds.divisor[k] = q.d;
      }
      walk.x0 = rng() % width;
      walk.x1 = walk.x0 + rng() % (width - walk.x0);
      walk.first_row = 0;
      walk.last_row = rng() % rows;
      walk.pitch = width * sizeof(uint16_t);
      std::vector<uint16_t> want(size_t(width) * rows, 0x7FFF), have_plain = want, have = want;
      for (int64_t y = walk.first_row; y <= walk.last_row; ++y) {
        int64_t from = walk.x0, to = walk.x1;
        for (int k = 0; k < 4; ++k)
          from = std::max(from, lanes[k].at(y)), to = std::min(to, lanes[k + 4].at(y));
        for (int64_t x = from; x <= to; ++x) want[size_t(y) * width + size_t(x)] = 0x4321;
      }
      walk.dest = reinterpret_cast<uint8_t*>(have_plain.data());
      plain.draw_indexed[0][0][1](walk, s);
      walk.dest = reinterpret_cast<uint8_t*>(have.data());
      got.draw_indexed[0][0][1](walk, s);
      ASSERT_EQ(want, have_plain) << "plain walk, round " << round;
      ASSERT_EQ(want, have) << simd_level_name(level) << " walk, round " << round;
    }
  }
}

// The plain rows against their rule on a few pixels worked by hand: a 2 x 1 grid walked
// backwards from its right pixel.
TEST(GridRows, PlainRowsFollowTheirRules) {
  const GridRowKernels plain = detail::plain_grid_rows();
  const uint8_t indices[2] = {7, 9};  // 9 is blank
  std::vector<uint16_t> palette(256, 0x1234);
  detail::GridColours tables;
  plain.colour_table(tables, palette.data(), 9);
  const uint32_t words[2] = {detail::alpha_grid_word(0x1082, 0x88),
                             0};  // opaque: the colour word replaces
  const GridSampling g{indices, &tables, words, 2, uint32_t(-(1 << 17)), 0, 16, {}};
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

// Which 'A' pictures are drawn blending every group: those where most pieces inside the rows
// and columns hold a pixel to blend, not those whose translucent pixels line the edges only,
// nor pictures too small to tell.
TEST(GridRows, PicturesBlendThroughoutWhereMostPiecesInsideBlend) {
  auto picture = [](uint16_t side, auto opacity_at) {
    ColourPicture p{side, side, std::vector<uint16_t>(size_t(side) * side, 0x1234),
                    std::vector<uint8_t>(size_t(side) * side)};
    for (int j = 0; j < side; ++j)
      for (int i = 0; i < side; ++i) p.opacity[size_t(j) * side + size_t(i)] = opacity_at(i, j);
    return encode_a(p);
  };
  auto in_disc = [](int i, int j, double r) { return std::hypot(i - 31.5, j - 31.5) <= r; };
  struct Case {
    const char* what;
    std::vector<uint8_t> stream;
    uint16_t side;
    bool throughout;
  };
  const Case cases[] = {
      {"anti-aliased disc",
       picture(64,
               [&](int i, int j) -> uint8_t {
                 return in_disc(i, j, 30) ? 8 : in_disc(i, j, 32) ? 4 : 0;
               }),
       64, false},
      {"scattered translucent pixels",
       picture(64, [](int i, int j) -> uint8_t { return (i * 7 + j * 3) % 11 == 0 ? 3 : 8; }), 64,
       true},
      {"a shadow", picture(64, [&](int i, int j) -> uint8_t { return in_disc(i, j, 32) ? 2 : 0; }),
       64, true},
      {"too small to tell", picture(8, [](int, int) -> uint8_t { return 4; }), 8, false},
  };
  for (const Case& c : cases) {
    TPicSet set;
    set.pic_type = 'A';
    set.pic_count = 1;
    set.pics.push_back(TPic{c.side, c.side, 0, 0, uint32_t(c.stream.size()), c.stream.data()});
    const auto grids = detail::build_set_grids(set, Grammar::alpha_runs);
    ASSERT_TRUE(grids && grids->pics.size() == 1) << c.what;
    EXPECT_EQ(grids->pics[0].blends_throughout, c.throughout) << c.what;
  }
}

}  // namespace
}  // namespace zsprite
