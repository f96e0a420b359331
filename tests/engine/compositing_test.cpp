// Stamping, merging and flattening with clipping, checked pixel by pixel against the rules
// applied to every destination item on its own.
//
// Destination sizes are chosen so that their bytes fill whole 64-byte allocation blocks:
// a write past the end then lands outside the allocation, where the sanitizer sees it.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "zsprite/cpu.h"
#include "zsprite/surfaces.h"

namespace zsprite {
namespace {

uint16_t& pixel(TLayer& layer, int32_t c, int32_t r) {
  return reinterpret_cast<uint16_t*>(reinterpret_cast<unsigned char*>(layer.data) +
                                     r * layer.pitch)[c];
}
uint32_t& entry(TZLayer& zlayer, int32_t c, int32_t r) { return zlayer.data[r * zlayer.dx + c]; }

// Every pixel of a layer, pad pixels included, row by row.
std::vector<uint16_t> pixels_of(TLayer& layer) {
  std::vector<uint16_t> all;
  for (int32_t r = 0; r < layer.dy; ++r)
    for (int32_t c = 0; c < layer.pitch / 2; ++c) all.push_back(pixel(layer, c, r));
  return all;
}
std::vector<uint32_t> entries_of(TZLayer& zlayer) {
  return {zlayer.data, zlayer.data + zlayer.dx * zlayer.dy};
}

void fill_random(TLayer& layer, unsigned seed) {
  std::mt19937 rng(seed);
  for (int32_t r = 0; r < layer.dy; ++r)
    for (int32_t c = 0; c < layer.pitch / 2; ++c)
      pixel(layer, c, r) = rng() % 4 == 0 ? 0 : static_cast<uint16_t>(rng());
}
// Entries at depths 4 to 6, one in eight empty, so that stamps at depth 5 win and lose.
void fill_random(TZLayer& zlayer, unsigned seed) {
  std::mt19937 rng(seed);
  for (int32_t i = 0; i < zlayer.dx * zlayer.dy; ++i)
    zlayer.data[i] = rng() % 8 == 0 ? 0 : (4 + rng() % 3) << 16 | (rng() & 0xFFFF);
}

// Whether destination (c, r) receives an item of a source of size sdx x sdy placed at (x, y).
bool covered(int64_t c, int64_t r, int32_t x, int32_t y, int32_t sdx, int32_t sdy) {
  return c - x >= 0 && c - x < sdx && r - y >= 0 && r - y < sdy;
}

struct Placement {
  int32_t x, y;
};

// Positions around an 8 x 6 (or 8 x 8) destination for sources of 4 to 7 items a side, and a
// 16 x 12 source larger than the destination: inside, across every edge, entirely outside on
// every side, at the limits of int32.
const std::vector<Placement> kPlacements = {
    {0, 0},
    {2, 1},
    {-2, -1},
    {5, 3},
    {7, 0},
    {0, 5},
    {-3, 2},
    {-4, 0},
    {-7, 0},
    {0, -6},
    {8, 0},
    {0, 8},
    {-16, -12},
    {100000, 3},
    {3, -100000},
    {INT_MAX, 0},
    {0, INT_MAX},
    {INT_MIN, INT_MIN},
    {INT_MAX, INT_MIN},
    {-1, -1},
    {-5, -4},
    {-9, -7},
    {6, 1},
};

std::string where(const Placement& p, int32_t c, int32_t r, SimdLevel level) {
  return "paste at " + std::to_string(p.x) + "," + std::to_string(p.y) + ", item " +
         std::to_string(c) + "," + std::to_string(r) + ", " + simd_level_name(level);
}

TEST(Compositing, StampFollowsClippingAndTheMergeRule) {
  for (SimdLevel level : supported_simd_levels()) {
    ScopedSimdLevel forced(level);
    for (auto [sdx, sdy] : {std::pair{7, 4}, std::pair{16, 12}}) {
      auto layer = create_layer(sdx, sdy);
      fill_random(*layer, 1);
      for (const Placement& p : kPlacements) {
        auto zlayer = create_zlayer(8, 6);
        fill_random(*zlayer, 2);
        const std::vector<uint32_t> before = entries_of(*zlayer);
        paste_layer2zlayer(p.x, p.y, layer.get(), 5, zlayer.get());
        for (int32_t r = 0; r < 6; ++r)
          for (int32_t c = 0; c < 8; ++c) {
            uint32_t expected = before[r * 8 + c];
            if (covered(c, r, p.x, p.y, sdx, sdy)) {
              uint16_t p16 = pixel(*layer, static_cast<int32_t>(c - int64_t{p.x}),
                                   static_cast<int32_t>(r - int64_t{p.y}));
              uint32_t candidate = 5u << 16 | p16;
              if (p16 != 0 && candidate > expected) expected = candidate;
            }
            ASSERT_EQ(entry(*zlayer, c, r), expected) << where(p, c, r, level);
          }
      }
    }
  }
}

TEST(Compositing, MergeFollowsClippingAndTheMergeRule) {
  for (SimdLevel level : supported_simd_levels()) {
    ScopedSimdLevel forced(level);
    for (auto [sdx, sdy] : {std::pair{5, 4}, std::pair{16, 12}, std::pair{8, 6}}) {
      auto source = create_zlayer(sdx, sdy);
      fill_random(*source, 3);
      for (const Placement& p : kPlacements) {
        auto zlayer = create_zlayer(8, 6);
        fill_random(*zlayer, 4);
        const std::vector<uint32_t> before = entries_of(*zlayer);
        paste_zlayer2zlayer(p.x, p.y, source.get(), zlayer.get());
        for (int32_t r = 0; r < 6; ++r)
          for (int32_t c = 0; c < 8; ++c) {
            uint32_t expected = before[r * 8 + c];
            if (covered(c, r, p.x, p.y, sdx, sdy))
              expected = std::max(expected, entry(*source, static_cast<int32_t>(c - int64_t{p.x}),
                                                  static_cast<int32_t>(r - int64_t{p.y})));
            ASSERT_EQ(entry(*zlayer, c, r), expected) << where(p, c, r, level);
          }
      }
    }
  }
}

// A z-layer merged into itself reads the whole source rectangle before it writes anything, as
// memmove does, on every level. Offsets of one item and of a row test the vector kernels' reads
// ahead of their writes; the 2100-item rows span several of the pieces the merge copies aside.
TEST(Compositing, MergeIntoItselfReadsTheSourceFirst) {
  const std::vector<Placement> offsets = {{1, 0},  {-1, 0},    {0, 1},    {0, -1},
                                          {3, 2},  {-3, 2},    {5, -1},   {-7, -1},
                                          {17, 0}, {-1030, 0}, {1030, 1}, {0, 0}};
  for (SimdLevel level : supported_simd_levels()) {
    ScopedSimdLevel forced(level);
    for (auto [dx, dy] : {std::pair{40, 9}, std::pair{2100, 3}}) {
      for (const Placement& p : offsets) {
        auto zlayer = create_zlayer(dx, dy);
        fill_random(*zlayer, 11);
        const std::vector<uint32_t> before = entries_of(*zlayer);
        paste_zlayer2zlayer(p.x, p.y, zlayer.get(), zlayer.get());
        for (int32_t r = 0; r < dy; ++r)
          for (int32_t c = 0; c < dx; ++c) {
            uint32_t expected = before[r * dx + c];
            if (covered(c, r, p.x, p.y, dx, dy))
              expected = std::max(expected, before[(r - p.y) * dx + (c - p.x)]);
            ASSERT_EQ(entry(*zlayer, c, r), expected) << dx << " wide, " << where(p, c, r, level);
          }
      }
    }
  }
}

// Flattening converts (clipped width) div 2 pairs a row: with an odd clipped width the last
// column of the clipped rectangle keeps its pixels. The 8 x 8 source at (0, 0) of the 8 x 8
// layer takes the whole-surface path; the 7 x 8 layer's rows carry a pad pixel, so it must not.
TEST(Compositing, FlattenFollowsClippingAndLeavesAnOddLastColumn) {
  for (SimdLevel level : supported_simd_levels()) {
    ScopedSimdLevel forced(level);
    for (int32_t ldx : {8, 7}) {
      for (auto [sdx, sdy] : {std::pair{5, 4}, std::pair{16, 12}, std::pair{ldx, 8}}) {
        auto source = create_zlayer(sdx, sdy);
        fill_random(*source, 5);
        for (const Placement& p : kPlacements) {
          auto layer = create_layer(ldx, 8);
          fill_random(*layer, 6);
          const std::vector<uint16_t> before = pixels_of(*layer);
          paste_zlayer2layer(p.x, p.y, source.get(), layer.get());
          // The clipped columns of every row: [first, first + width).
          int64_t first = std::max<int64_t>(p.x, 0);
          int64_t width = std::min<int64_t>(int64_t{p.x} + sdx, ldx) - first;
          int64_t converted_end = first + (width > 0 ? width / 2 * 2 : 0);
          const int32_t row_pixels = layer->pitch / 2;
          for (int32_t r = 0; r < 8; ++r)
            for (int32_t c = 0; c < row_pixels; ++c) {
              uint16_t expected = before[r * row_pixels + c];
              if (covered(c, r, p.x, p.y, sdx, sdy) && c < converted_end)
                expected =
                    static_cast<uint16_t>(entry(*source, static_cast<int32_t>(c - int64_t{p.x}),
                                                static_cast<int32_t>(r - int64_t{p.y})));
              ASSERT_EQ(pixel(*layer, c, r), expected)
                  << "layer dx " << ldx << ", source " << sdx << "x" << sdy << ", "
                  << where(p, c, r, level);
            }
        }
      }
    }
  }
}

TEST(Compositing, TransparentPixelsAndTies) {
  // A layer of zeros changes nothing, at any depth.
  auto blank = create_layer(4, 1);
  clear_layer(blank.get(), 0);
  auto zlayer = create_zlayer(4, 1);
  clear_zlayer(zlayer.get(), 0, 0, 0);
  paste_layer2zlayer(0, 0, blank.get(), 0xFFFF, zlayer.get());
  EXPECT_EQ(entries_of(*zlayer), std::vector<uint32_t>(4, 0));

  // Against z 5 colour 3: z 5 colour 2 loses, z 5 colour 4 wins, z 6 colour 1 wins.
  auto stamp = create_layer(3, 1);
  auto ties = create_zlayer(3, 1);
  clear_zlayer(ties.get(), 5, 3, 0);
  pixel(*stamp, 0, 0) = 2;
  pixel(*stamp, 1, 0) = 4;
  pixel(*stamp, 2, 0) = 3;
  paste_layer2zlayer(0, 0, stamp.get(), 5, ties.get());
  EXPECT_EQ(entries_of(*ties), (std::vector<uint32_t>{5u << 16 | 3, 5u << 16 | 4, 5u << 16 | 3}));
  clear_layer(stamp.get(), 1);
  paste_layer2zlayer(0, 0, stamp.get(), 6, ties.get());
  EXPECT_EQ(entries_of(*ties), std::vector<uint32_t>(3, 6u << 16 | 1));

  // Between z-layers only entry 0 is transparent: colour 0 at a greater depth wins.
  auto deeper = create_zlayer(3, 1);
  clear_zlayer(deeper.get(), 7, 0, 0);
  paste_zlayer2zlayer(0, 0, deeper.get(), ties.get());
  EXPECT_EQ(entries_of(*ties), std::vector<uint32_t>(3, 7u << 16));
}

TEST(Compositing, WholeSurfacePaths) {
  // Into a cleared z-layer, a full-size merge makes an exact copy.
  auto scene = create_zlayer(800, 600);
  fill_random(*scene, 7);
  auto copy = create_zlayer(800, 600);
  clear_zlayer(copy.get(), 0, 0, 0);
  paste_zlayer2zlayer(0, 0, scene.get(), copy.get());
  EXPECT_EQ(entries_of(*copy), entries_of(*scene));

  // Flattening keeps the colours; empty entries become black pixels.
  scene->data[0] = 0;
  auto frame = create_layer(800, 600);
  clear_layer(frame.get(), 0x1234);
  paste_zlayer2layer(0, 0, scene.get(), frame.get());
  for (int32_t r = 0; r < 600; ++r)
    for (int32_t c = 0; c < 800; ++c)
      ASSERT_EQ(pixel(*frame, c, r), entry(*scene, c, r) & 0xFFFF) << c << "," << r;
  EXPECT_EQ(pixel(*frame, 0, 0), 0);
}

TEST(Compositing, Messages) {
  auto layer = create_layer(2, 2);
  auto zlayer = create_zlayer(2, 2);
  auto message_of = [](auto operation) -> std::string {
    try {
      operation();
    } catch (const ELayerException& e) {
      return e.what();
    }
    return "(nothing raised)";
  };
  TLayer* no_layer = nullptr;
  TZLayer* no_zlayer = nullptr;
  EXPECT_EQ(message_of([&] { paste_layer2zlayer(0, 0, no_layer, 1, no_zlayer); }),
            "paste_layer2zlayer: layer=nil");
  EXPECT_EQ(message_of([&] { paste_layer2zlayer(0, 0, layer.get(), 1, no_zlayer); }),
            "paste_layer2zlayer: zlayer=nil");
  EXPECT_EQ(message_of([&] { paste_zlayer2zlayer(0, 0, no_zlayer, no_zlayer); }),
            "paste_zlayer2zlayer: layer=nil");
  EXPECT_EQ(message_of([&] { paste_zlayer2zlayer(0, 0, zlayer.get(), no_zlayer); }),
            "paste_zlayer2zlayer: zlayer=nil");
  EXPECT_EQ(message_of([&] { paste_zlayer2layer(0, 0, no_zlayer, no_layer); }),
            "paste_zlayer2layer: layer=nil");  // the destination is tested first
  EXPECT_EQ(message_of([&] { paste_zlayer2layer(0, 0, no_zlayer, layer.get()); }),
            "paste_zlayer2layer: zlayer=nil");
  // Positions far outside are not errors.
  EXPECT_EQ(message_of([&] { paste_zlayer2layer(INT_MIN, INT_MAX, zlayer.get(), layer.get()); }),
            "(nothing raised)");
}

}  // namespace
}  // namespace zsprite
