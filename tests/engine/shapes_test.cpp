// Filled rectangles, outlines and lines: the span kernels of every level against their plain
// rules with every length, offset and row count, and each shape at every level against a model
// written from its definition (which pixels, each set once, by the opacity rule), with clips,
// sizes of every sign and coordinates anywhere in the int32 range; then the argument checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/base/wide_int.h"
#include "engine/levels/level_kernels.h"
#include "engine/shapes/line_pixels.h"
#include "engine/shapes/shape_kernels.h"
#include "simd_levels.h"
#include "zsprite/cpu.h"
#include "zsprite/global.h"
#include "zsprite/shapes.h"
#include "zsprite/surfaces.h"

namespace zsprite {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// The opacity rule channel by channel, written out: blue bits 0-4, green 5-9 or 5-10, red
// above; in 5-5-5 mode bit 15 comes from the colour.
uint16_t mixed(uint16_t colour, uint16_t d, unsigned a, bool mode565) {
  if (a == 32) return colour;
  const int green_bits = mode565 ? 6 : 5, red_shift = 5 + green_bits;
  auto channel = [&](int shift, int bits) {
    const unsigned mask = (1u << bits) - 1;
    const unsigned c = (colour >> shift) & mask, p = (d >> shift) & mask;
    return ((c * a + p * (32 - a)) / 32) << shift;
  };
  const unsigned spare = mode565 ? 0 : (colour & 0x8000);
  return uint16_t(spare | channel(0, 5) | channel(5, green_bits) | channel(red_shift, 5));
}

// ---- the span kernels

TEST(ShapeSpans, EveryLevelMatchesPlainForEveryLengthOffsetAndRows) {
  std::mt19937 rng(37);
  const detail::ShapeKernels plain = detail::plain_shape_kernels();
  constexpr int32_t guard = 20;
  for (SimdLevel level : supported_simd_levels()) {
    ScopedSimdLevel forced(level);
    const detail::ShapeKernels got = detail::level_kernels().shapes;
    for (int32_t n = 0; n <= 80; ++n)
      for (int32_t offset = 0; offset < 16; ++offset)
        for (int32_t rows : {1, 3}) {
          const int32_t row_pixels = n + offset + 2 * guard + int32_t(rng() % 3);
          std::vector<uint16_t> start(size_t(row_pixels) * size_t(rows + 2));
          for (uint16_t& p : start) p = uint16_t(rng());
          const uint16_t colour = uint16_t(rng());
          const unsigned opacity = offset % 4 == 0 ? 16 : 1 + rng() % 31;
          const int64_t pitch = 2 * int64_t{row_pixels};
          auto run = [&](auto kernel) {
            std::vector<uint16_t> pixels = start;
            kernel(pixels.data() + row_pixels + guard + offset, pitch);
            return pixels;
          };
          const std::string where = std::string(simd_level_name(level)) + " n " +
                                    std::to_string(n) + " offset " + std::to_string(offset) +
                                    " rows " + std::to_string(rows);
          ASSERT_EQ(run([&](uint16_t* f, int64_t p) { plain.fill(f, p, colour, n, rows); }),
                    run([&](uint16_t* f, int64_t p) { got.fill(f, p, colour, n, rows); }))
              << "fill " << where;
          ASSERT_EQ(
              run([&](uint16_t* f, int64_t p) { plain.mix565(f, p, colour, opacity, n, rows); }),
              run([&](uint16_t* f, int64_t p) { got.mix565(f, p, colour, opacity, n, rows); }))
              << "mix565 at " << opacity << " " << where;
          ASSERT_EQ(
              run([&](uint16_t* f, int64_t p) { plain.mix555(f, p, colour, opacity, n, rows); }),
              run([&](uint16_t* f, int64_t p) { got.mix555(f, p, colour, opacity, n, rows); }))
              << "mix555 at " << opacity << " " << where;
        }
  }
}

// The line kernel of every level against the plain walk, for every length up to past twice the
// widest step, in all eight directions, started at the line's end or cut into from outside.
TEST(ShapeSpans, EveryLevelWalksLinesAsThePlainWalkDoes) {
  std::mt19937 rng(73);
  constexpr int32_t side = 160;
  const detail::ShapeKernels plain = detail::plain_shape_kernels();
  for (SimdLevel level : supported_simd_levels()) {
    ScopedSimdLevel forced(level);
    const detail::ShapeKernels got = detail::level_kernels().shapes;
    for (int32_t n = 1; n <= 70; ++n)
      for (int direction = 0; direction < 8; ++direction) {
        const int32_t across = int32_t(rng() % uint32_t(n));
        int32_t dx = direction & 1 ? n - 1 : across, dy = direction & 1 ? across : n - 1;
        if (direction & 2) dx = -dx;
        if (direction & 4) dy = -dy;
        const int32_t x0 = 80, y0 = 80, shift = direction >= 4 ? int32_t(rng() % 5) : 0;
        const detail::LineFrame f = detail::line_frame(x0 - shift * dx, y0 - shift * dy, x0 + dx, y0 + dy);
        detail::LineWalk w;
        if (!detail::settle_line(f, detail::ShapeRect{0, 0, side, side}, w)) continue;
        const int64_t minor_sign = f.descending ? -1 : 1;
        const int64_t major = f.x_major ? 1 : side, minor = f.x_major ? minor_sign * side : minor_sign;
        const int64_t first = f.x_major ? w.b * side + w.a : w.a * side + w.b;
        std::vector<uint16_t> want(side * side, 0), have(side * side, 0);
        plain.line(want.data(), first, w, major, minor, uint16_t(1 + n));
        got.line(have.data(), first, w, major, minor, uint16_t(1 + n));
        ASSERT_EQ(want, have) << simd_level_name(level) << " n " << n << " direction " << direction;
      }
  }
}

TEST(ShapeSpans, PlainMixIsTheOpacityRule) {
  const detail::ShapeKernels plain = detail::plain_shape_kernels();
  std::mt19937 rng(5);
  for (int i = 0; i < 2000; ++i) {
    const uint16_t colour = uint16_t(rng()), d = uint16_t(rng());
    const unsigned a = 1 + rng() % 31;
    uint16_t p565 = d, p555 = d;
    plain.mix565(&p565, 2, colour, a, 1, 1);
    plain.mix555(&p555, 2, colour, a, 1, 1);
    ASSERT_EQ(p565, mixed(colour, d, a, true)) << i;
    ASSERT_EQ(p555, mixed(colour, d, a, false)) << i;
  }
  // White at 8/32 over black: floor(31 * 8 / 32) = 7 a channel, 5-6-5 green floor(63 / 4) = 15.
  uint16_t p = 0;
  plain.mix565(&p, 2, 0xFFFF, 8, 1, 1);
  EXPECT_EQ(p, 7 << 11 | 15 << 5 | 7);
}

// ---- the shapes against their definitions

// A layer's pixels with the rules of the shapes written out over them, pixel by pixel.
struct Model {
  int32_t dx, dy, row;  // row: pixels a row, pad included
  std::vector<uint16_t> pixels;
  int64_t wx0, wy0, wx1, wy1;  // the clip window
  bool mode565;

  void set(int64_t X, int64_t Y, uint16_t colour, unsigned opacity) {
    if (opacity == 0 || X < wx0 || X >= wx1 || Y < wy0 || Y >= wy1) return;
    uint16_t& p = pixels[size_t(Y * row + X)];
    p = mixed(colour, p, opacity, mode565);
  }
  // Every pixel of the window that `inside` takes.
  template <class Inside>
  void each_window_pixel(Inside inside, uint16_t colour, unsigned opacity) {
    for (int64_t Y = wy0; Y < wy1; ++Y)
      for (int64_t X = wx0; X < wx1; ++X)
        if (inside(X, Y)) set(X, Y, colour, opacity);
  }
  void fill_rect(int64_t x, int64_t y, int64_t w, int64_t h, uint16_t colour, unsigned opacity) {
    each_window_pixel([&](int64_t X, int64_t Y) { return x <= X && X < x + w && y <= Y && Y < y + h; },
                      colour, opacity);
  }
  void draw_rect(int64_t x, int64_t y, int64_t w, int64_t h, uint16_t colour, unsigned opacity) {
    each_window_pixel(
        [&](int64_t X, int64_t Y) {
          const bool in = x <= X && X < x + w && y <= Y && Y < y + h;
          return in && (X == x || X == x + w - 1 || Y == y || Y == y + h - 1);
        },
        colour, opacity);
  }
  // floor(b0 + (A - a0)(b1 - b0)/(a1 - a0) + 1/2) for every A between the ends that lies in the
  // window's span of A, as given, in exact arithmetic.
  void draw_line(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint16_t colour, unsigned opacity) {
    const bool x_major = (x1 > x0 ? x1 - x0 : x0 - x1) >= (y1 > y0 ? y1 - y0 : y0 - y1);
    const int64_t a0 = x_major ? x0 : y0, a1 = x_major ? x1 : y1;
    const int64_t b0 = x_major ? y0 : x0, b1 = x_major ? y1 : x1;
    const int64_t lo = std::max(std::min(a0, a1), x_major ? wx0 : wy0);
    const int64_t hi = std::min(std::max(a0, a1), (x_major ? wx1 : wy1) - 1);
    for (int64_t A = lo; A <= hi; ++A) {
      int64_t B = b0;
      if (a1 != a0) {
        using wide = detail::wide_int;
        // floor(b0 + (2 (A - a0)(b1 - b0) + (a1 - a0)) / (2 (a1 - a0))), the sign of the
        // denominator made positive first.
        wide num = 2 * wide(A - a0) * wide(b1 - b0) + wide(a1 - a0), den = 2 * wide(a1 - a0);
        if (den < 0) num = -num, den = -den;
        wide q = num / den;
        if (num % den != 0 && num < 0) --q;
        B = b0 + int64_t(q);
      }
      if (x_major)
        set(A, B, colour, opacity);
      else
        set(B, A, colour, opacity);
    }
  }
};

struct Fixture {
  std::unique_ptr<TLayer> layer;
  TClip clip{};
  Model model;
};

// A layer of random pixels, odd widths included, with or without a clip inside it.
Fixture random_fixture(std::mt19937& rng, bool mode565) {
  Fixture f;
  const int32_t dx = 1 + int32_t(rng() % 40), dy = 1 + int32_t(rng() % 30);
  f.layer = create_layer(dx, dy);
  const int32_t row = f.layer->pitch / 2;
  for (int64_t i = 0; i < int64_t{row} * dy; ++i) f.layer->data[i] = uint16_t(rng());
  f.model = {dx, dy, row, std::vector<uint16_t>(f.layer->data, f.layer->data + size_t(row) * size_t(dy)),
             0, 0, dx, dy, mode565};
  if (rng() % 3 == 0) {
    const int32_t cx = int32_t(rng() % uint32_t(dx)), cy = int32_t(rng() % uint32_t(dy));
    f.clip = {cx, cy, int32_t(rng() % uint32_t(dx - cx + 1)), int32_t(rng() % uint32_t(dy - cy + 1))};
    f.layer->clip = &f.clip;
    f.model.wx0 = cx;
    f.model.wy0 = cy;
    f.model.wx1 = cx + f.clip.dx;
    f.model.wy1 = cy + f.clip.dy;
  }
  return f;
}

// Coordinates near the layer, a little outside it, far outside it, and at the ends of int32.
int32_t coordinate(std::mt19937& rng) {
  switch (rng() % 8) {
    case 0: return kMin + int32_t(rng() % 4);
    case 1: return kMax - int32_t(rng() % 4);
    case 2: return int32_t(rng());
    case 3: return int32_t(rng() % 2000) - 1000;
    default: return int32_t(rng() % 60) - 10;
  }
}
int32_t size(std::mt19937& rng) {
  switch (rng() % 6) {
    case 0: return kMax - int32_t(rng() % 3);
    case 1: return kMin + int32_t(rng() % 3);
    case 2: return -int32_t(rng() % 5);
    default: return int32_t(rng() % 50);
  }
}
unsigned opacity(std::mt19937& rng) {
  switch (rng() % 4) {
    case 0: return 32;
    case 1: return rng() % 2 ? 0 : 16;
    default: return rng() % 33;
  }
}

void expect_layer(const Fixture& f, const std::string& what) {
  const std::vector<uint16_t> got(f.layer->data,
                                  f.layer->data + size_t(f.model.row) * size_t(f.model.dy));
  if (got == f.model.pixels) return;
  size_t k = 0;
  while (got[k] == f.model.pixels[k]) ++k;
  FAIL() << what << ": pixel (" << k % size_t(f.model.row) << ", " << k / size_t(f.model.row)
         << ") of a " << f.model.dx << "x" << f.model.dy << " layer is 0x" << std::hex << got[k]
         << ", not 0x" << f.model.pixels[k];
}

class Shapes : public test::EveryLevel {};

TEST_P(Shapes, RectanglesAndLinesFollowTheirDefinitions) {
  ScopedSimdLevel forced(GetParam());
  for (bool mode565 : {true, false}) {
    ScopedColourMode mode(mode565);
    std::mt19937 rng(mode565 ? 101 : 202);
    for (int i = 0; i < 3000; ++i) {
      Fixture f = random_fixture(rng, mode565);
      const int32_t x = coordinate(rng), y = coordinate(rng);
      const int32_t w = size(rng), h = size(rng);
      const uint16_t colour = uint16_t(rng());
      const unsigned a = opacity(rng);
      const auto o = uint8_t(a);
      std::string what = "case " + std::to_string(i) + (mode565 ? " 565 " : " 555 ");
      switch (i % 5) {
        case 0:
          fill_rect(f.layer.get(), x, y, w, h, colour, o);
          f.model.fill_rect(x, y, w, h, colour, a);
          what += "fill_rect";
          break;
        case 1:
          draw_rect(f.layer.get(), x, y, w, h, colour, o);
          f.model.draw_rect(x, y, w, h, colour, a);
          what += "draw_rect";
          break;
        case 2:
          draw_hline(f.layer.get(), x, y, w, colour, o);
          f.model.fill_rect(x, y, w, 1, colour, a);
          draw_vline(f.layer.get(), y, x, h, colour, o);
          f.model.fill_rect(y, x, 1, h, colour, a);
          what += "draw_hline, draw_vline";
          break;
        default: {
          // Ends near the layer most of the time, so that lines cross it at every slope.
          const bool near = i % 5 == 3;
          auto end = [&] { return near ? int32_t(rng() % 70) - 15 : coordinate(rng); };
          const int32_t x0 = end(), y0 = end(), x1 = end(), y1 = end();
          // Drawn from the end the definition does not start from: the same pixels.
          draw_line(f.layer.get(), x1, y1, x0, y0, colour, o);
          f.model.draw_line(x0, y0, x1, y1, colour, a);
          what += "draw_line (" + std::to_string(x1) + ", " + std::to_string(y1) + ") to (" +
                  std::to_string(x0) + ", " + std::to_string(y0) + ")";
        }
      }
      expect_layer(f, what + " at " + std::to_string(a));
      if (HasFatalFailure()) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllLevels, Shapes, ::testing::ValuesIn(test::all_simd_levels()),
                         test::level_test_name);

// A line worked by hand, and its pixels set once each at half opacity.
TEST(Shapes, LineFromEitherEnd) {
  ScopedColourMode mode(true);
  for (bool reversed : {false, true}) {
    auto layer = create_layer(6, 4);
    clear_layer(layer.get(), 0);
    if (reversed)
      draw_line(layer.get(), 4, 2, 0, 0, 0xFFFF, 16);
    else
      draw_line(layer.get(), 0, 0, 4, 2, 0xFFFF, 16);
    // y = floor(X / 2 + 1/2): X 0..4 give 0, 1, 1, 2, 2; white at 16 over black is 15/31/15.
    const uint16_t half = 15 << 11 | 31 << 5 | 15;
    const std::vector<std::vector<int>> want = {
        {1, 0, 0, 0, 0, 0}, {0, 1, 1, 0, 0, 0}, {0, 0, 0, 1, 1, 0}, {0, 0, 0, 0, 0, 0}};
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 6; ++x)
        EXPECT_EQ(layer->data[y * 6 + x], want[size_t(y)][size_t(x)] ? half : 0)
            << "(" << x << ", " << y << ") reversed " << reversed;
  }
}

// Lines 2^32 long, whose clipping takes products beyond 64 bits: the diagonals of the int32
// range, nearly horizontal and nearly vertical ones, each crossing the layer (or, the second,
// passing it), with the pixels of the rule.
TEST(Shapes, LinesAcrossTheWholeInt32Range) {
  ScopedColourMode mode(true);
  const int32_t ends[][4] = {{kMin, kMin, kMax, kMax}, {kMax, kMin, kMin, kMax},
                             {kMin, 3, kMax, 7},       {kMin, kMin + 17, kMax, kMax - 40},
                             {5, kMin, 9, kMax},       {kMin, kMax, kMax, kMin + 1}};
  for (const auto& e : ends) {
    const bool passes = e[0] == kMax;
    Fixture f;
    f.layer = create_layer(64, 48);
    clear_layer(f.layer.get(), 0x1234);
    f.model = {64, 48, 64, std::vector<uint16_t>(64 * 48, 0x1234), 0, 0, 64, 48, true};
    draw_line(f.layer.get(), e[0], e[1], e[2], e[3], 0xFFFF, 32);
    f.model.draw_line(e[0], e[1], e[2], e[3], 0xFFFF, 32);
    EXPECT_EQ(f.model.pixels == std::vector<uint16_t>(64 * 48, 0x1234), passes);
    expect_layer(f, "draw_line " + std::to_string(e[0]) + "," + std::to_string(e[1]) + " to " +
                        std::to_string(e[2]) + "," + std::to_string(e[3]));
  }
}

// ---- the argument checks

TEST(Shapes, ArgumentChecksRaiseTheirMessagesInOrder) {
  auto layer = create_layer(8, 8);
  clear_layer(layer.get(), 0x1111);
  TClip outside{4, 4, 5, 2};
  struct Op {
    const char* name;
    std::function<void(TLayer*, uint8_t)> call;
  };
  const std::vector<Op> ops = {
      {"fill_rect", [](TLayer* l, uint8_t o) { fill_rect(l, 0, 0, 4, 4, 0xFFFF, o); }},
      {"draw_rect", [](TLayer* l, uint8_t o) { draw_rect(l, 0, 0, 4, 4, 0xFFFF, o); }},
      {"draw_hline", [](TLayer* l, uint8_t o) { draw_hline(l, 0, 0, 4, 0xFFFF, o); }},
      {"draw_vline", [](TLayer* l, uint8_t o) { draw_vline(l, 0, 0, 4, 0xFFFF, o); }},
      {"draw_line", [](TLayer* l, uint8_t o) { draw_line(l, 0, 0, 4, 4, 0xFFFF, o); }},
  };
  auto message = [](const std::function<void()>& f) -> std::string {
    try {
      f();
    } catch (const ELayerException& e) {
      return e.what();
    }
    return "(nothing raised)";
  };
  const TClip outside_clips[] = {{4, 4, 5, 2}, {-1, 0, 2, 2}, {0, 0, -1, 2}, {0, 7, 1, 2},
                                 {kMax, 0, kMax, 1}};
  for (const Op& op : ops) {
    const std::string name = op.name;
    EXPECT_EQ(message([&] { op.call(nullptr, 33); }), name + ": layer=nil");
    for (const TClip& c : outside_clips) {
      outside = c;
      layer->clip = &outside;
      EXPECT_EQ(message([&] { op.call(layer.get(), 33); }), name + ": clip outside the layer")
          << c.x << "," << c.y << "," << c.dx << "," << c.dy;
      EXPECT_EQ(message([&] { op.call(layer.get(), 0); }), name + ": clip outside the layer");
    }
    layer->clip = nullptr;
    EXPECT_EQ(message([&] { op.call(layer.get(), 33); }), name + ": opacity > 32");
    EXPECT_EQ(message([&] { op.call(layer.get(), 255); }), name + ": opacity > 32");
  }
  for (int32_t i = 0; i < 8 * 8; ++i) ASSERT_EQ(layer->data[i], 0x1111) << "written before a check";
}

// Layers without pixels, or with negative sizes, and clips of no area: nothing to draw, and no
// error (no size is one).
TEST(Shapes, EmptyWindowsDrawNothing) {
  for (auto [dx, dy] : {std::pair{0, 0}, std::pair{-3, 5}, std::pair{-4, -5}, std::pair{5, 0}}) {
    auto layer = create_layer(dx, dy);
    EXPECT_NO_THROW(fill_rect(layer.get(), kMin, kMin, kMax, kMax, 0xFFFF));
    EXPECT_NO_THROW(draw_rect(layer.get(), -5, -5, 100, 100, 0xFFFF, 7));
    EXPECT_NO_THROW(draw_line(layer.get(), kMin, kMin, kMax, kMax, 0xFFFF));
  }
  auto layer = create_layer(6, 6);
  clear_layer(layer.get(), 0x2222);
  TClip none{3, 3, 0, 2};
  layer->clip = &none;
  fill_rect(layer.get(), 0, 0, 6, 6, 0xFFFF);
  draw_line(layer.get(), 0, 0, 5, 5, 0xFFFF);
  for (int32_t i = 0; i < 36; ++i) ASSERT_EQ(layer->data[i], 0x2222);
}

}  // namespace
}  // namespace zsprite
