// The changed rectangles: a DirtyRegion's rectangles keep their promises (disjoint, at most
// max_rects, covering every pixel added, within the bounding box) for random frames of every
// kind, merge what they should, and ignore what they should; paste_layer2win_rects copies
// exactly the pixels paste_layer2win copies inside the rectangles, at every level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "simd_levels.h"
#include "zsprite/cpu.h"
#include "zsprite/dirty_region.h"
#include "zsprite/memory_bitmap.h"
#include "zsprite/surfaces.h"

namespace zsprite {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

int64_t area(const TClip& c) { return int64_t{c.dx} * c.dy; }
bool inside(const TClip& c, int64_t x, int64_t y) {
  return c.x <= x && x < int64_t{c.x} + c.dx && c.y <= y && y < int64_t{c.y} + c.dy;
}
bool share_a_pixel(const TClip& a, const TClip& b) {
  return a.x < int64_t{b.x} + b.dx && b.x < int64_t{a.x} + a.dx && a.y < int64_t{b.y} + b.dy &&
         b.y < int64_t{a.y} + a.dy;
}

// The promises of rects(), checked over a field of w x h pixels that holds everything added.
void expect_promises(const DirtyRegion& region, int32_t max_rects, const std::vector<TClip>& added,
                     int32_t w, int32_t h, const std::string& what) {
  const std::vector<TClip>& rects = region.rects();
  ASSERT_LE(rects.size(), size_t(max_rects)) << what;
  for (size_t i = 0; i < rects.size(); ++i) {
    ASSERT_GT(rects[i].dx, 0) << what;
    ASSERT_GT(rects[i].dy, 0) << what;
    for (size_t j = i + 1; j < rects.size(); ++j)
      ASSERT_FALSE(share_a_pixel(rects[i], rects[j])) << what << ": rects " << i << " and " << j;
  }
  int64_t x0 = kMax, y0 = kMax, x1 = 0, y1 = 0, kept = 0;
  for (const TClip& a : added) {
    if (a.dx <= 0 || a.dy <= 0) continue;
    x0 = std::min<int64_t>(x0, a.x);
    y0 = std::min<int64_t>(y0, a.y);
    x1 = std::max<int64_t>(x1, int64_t{a.x} + a.dx);
    y1 = std::max<int64_t>(y1, int64_t{a.y} + a.dy);
  }
  for (const TClip& r : rects) kept += area(r);
  ASSERT_LE(kept, x0 < x1 ? (x1 - x0) * (y1 - y0) : 0) << what << ": more than the bounding box";
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const bool wanted = std::any_of(added.begin(), added.end(),
                                      [&](const TClip& a) { return inside(a, x, y); });
      if (!wanted) continue;
      ASSERT_TRUE(std::any_of(rects.begin(), rects.end(),
                              [&](const TClip& r) { return inside(r, x, y); }))
          << what << ": (" << x << ", " << y << ") added but not covered";
    }
}

// Frames of sprites moving (each adds its old and new box), scattered boxes, boxes in rows that
// touch, and sizes of every sign; max_rects from 1 up.
TEST(DirtyRegion, RectsKeepTheirPromisesOnRandomFrames) {
  std::mt19937 rng(38);
  for (int frame = 0; frame < 600; ++frame) {
    const int32_t max_rects = frame % 7 == 0 ? 1 : 1 + int32_t(rng() % 40);
    DirtyRegion region(max_rects);
    std::vector<TClip> added;
    const int count = 1 + int(rng() % 60);
    for (int n = 0; n < count; ++n) {
      TClip c{};
      switch (frame % 4) {
        case 0: {  // a sprite that moved a little
          const int32_t x = int32_t(rng() % 150), y = int32_t(rng() % 100);
          c = {x, y, 12, 12};
          added.push_back(c);
          region.add(c.x, c.y, c.dx, c.dy);
          c = {x + int32_t(rng() % 9) - 4, y + int32_t(rng() % 9) - 4, 12, 12};
          break;
        }
        case 1:
          c = {int32_t(rng() % 160), int32_t(rng() % 110), 1 + int32_t(rng() % 30),
               1 + int32_t(rng() % 30)};
          break;
        case 2:  // cells of a grid, side by side
          c = {8 * int32_t(rng() % 20), 8 * int32_t(rng() % 14), 8, 8};
          break;
        default:
          c = {int32_t(rng() % 170) - 10, int32_t(rng() % 120) - 10, int32_t(rng() % 40) - 8,
               int32_t(rng() % 40) - 8};
      }
      added.push_back(c);
      region.add(c.x, c.y, c.dx, c.dy);
    }
    expect_promises(region, max_rects, added, 200, 150, "frame " + std::to_string(frame));
    if (HasFatalFailure()) return;
  }
}

TEST(DirtyRegion, MergesWhatOverlapsOrTouchesAndKeepsApartTheRest) {
  DirtyRegion region;
  region.add(10, 10, 20, 20);
  region.add(25, 12, 20, 20);  // overlaps: one box
  ASSERT_EQ(region.rects().size(), 1u);
  EXPECT_EQ(region.rects()[0].x, 10);
  EXPECT_EQ(region.rects()[0].dx, 35);
  EXPECT_EQ(region.rects()[0].dy, 22);
  region.add(45, 12, 5, 20);  // touches its right edge
  ASSERT_EQ(region.rects().size(), 1u);
  EXPECT_EQ(region.rects()[0].dx, 40);
  region.add(50, 32, 5, 5);  // meets it only at a corner
  region.add(200, 200, 4, 4);
  EXPECT_EQ(region.rects().size(), 3u);
  region.add(10, 10, 5, 5);  // inside what is kept: nothing changes
  EXPECT_EQ(region.rects().size(), 3u);
  region.clear();
  EXPECT_TRUE(region.rects().empty());
}

// Over the count, the nearest boxes are merged first: two far clusters stay apart.
TEST(DirtyRegion, OverTheCountMergesTheClosestFirst) {
  DirtyRegion region(2);
  region.add(0, 0, 4, 4);
  region.add(6, 0, 4, 4);
  region.add(1000, 1000, 4, 4);
  ASSERT_EQ(region.rects().size(), 2u);
  int64_t total = 0;
  for (const TClip& r : region.rects()) total += area(r);
  EXPECT_EQ(total, 10 * 4 + 4 * 4);
}

TEST(DirtyRegion, IgnoresEmptyBoxesAndKeepsToTheInt32Range) {
  DirtyRegion region;
  region.add(5, 5, 0, 10);
  region.add(5, 5, 10, -1);
  region.add(5, 5, kMin, kMin);
  region.add(kMin, kMin, kMax, kMax);  // ends at -1: no pixel at a position a surface has
  EXPECT_TRUE(region.rects().empty());
  region.add(kMax - 5, kMax - 5, kMax, kMax);  // cut at 2^31 - 1: sizes fit
  region.add(-5, 3, 20, 2);                    // cut at 0
  ASSERT_EQ(region.rects().size(), 2u);
  const TClip far = region.rects()[0], near = region.rects()[1];
  EXPECT_EQ(far.x, kMax - 5);
  EXPECT_EQ(far.dx, 5);
  EXPECT_EQ(near.x, 0);
  EXPECT_EQ(near.dx, 15);
  EXPECT_THROW(DirtyRegion(0), std::invalid_argument);
  EXPECT_THROW(DirtyRegion(-3), std::invalid_argument);
}

// ---- paste_layer2win_rects

class PasteRects : public test::EveryLevel {};

// Layers and windows of odd and even widths and heights, a padded window; rectangles at odd
// and even columns, overlapping, partly and wholly outside, of every sign and size.
TEST_P(PasteRects, CopiesExactlyThePixelsOfPasteLayer2WinInsideTheRects) {
  ScopedSimdLevel forced(GetParam());
  std::mt19937 rng(41);
  for (int n = 0; n < 400; ++n) {
    const int32_t lw = 1 + int32_t(rng() % 40), lh = 1 + int32_t(rng() % 20);
    const int32_t ww = 2 + int32_t(rng() % 40), wh = 1 + int32_t(rng() % 20);
    const int32_t pitch = 2 * (ww + int32_t(rng() % 3));
    auto layer = create_layer(lw, lh);
    for (int64_t i = 0; i < int64_t{layer->pitch} / 2 * lh; ++i) layer->data[i] = uint16_t(rng());
    std::vector<uint16_t> pixels(size_t(pitch / 2) * size_t(wh));
    for (uint16_t& p : pixels) p = uint16_t(rng());
    const std::vector<uint16_t> before = pixels;
    MemoryBitmap16 bitmap(pixels.data(), ww, wh, pitch);
    auto win = create_win(bitmap);
    std::vector<TClip> rects(rng() % 6);
    for (TClip& r : rects) {
      if (rng() % 8 == 0)
        r = {int32_t(rng()), int32_t(rng()), int32_t(rng()), int32_t(rng())};
      else
        r = {int32_t(rng() % 50) - 5, int32_t(rng() % 26) - 3, int32_t(rng() % 48) - 2,
             int32_t(rng() % 12) - 2};
    }
    const int32_t words = std::min(lw, ww) / 2, rows = std::min(lh, wh);
    if (words == 0) {
      EXPECT_THROW(paste_layer2win_rects(layer.get(), win.get(), rects.data(), rects.size()),
                   ELayerException);
      continue;
    }
    paste_layer2win_rects(layer.get(), win.get(), rects.data(), rects.size());
    for (int32_t y = 0; y < wh; ++y)
      for (int32_t x = 0; x < pitch / 2; ++x) {
        const bool copied = x < 2 * words && y < rows &&
                            std::any_of(rects.begin(), rects.end(),
                                        [&](const TClip& r) { return inside(r, x, y); });
        const uint16_t want = copied ? layer->data[y * layer->pitch / 2 + x]
                                     : before[size_t(y) * size_t(pitch / 2) + size_t(x)];
        ASSERT_EQ(pixels[size_t(y) * size_t(pitch / 2) + size_t(x)], want)
            << "case " << n << " (" << x << ", " << y << ")";
      }
  }
}

INSTANTIATE_TEST_SUITE_P(AllLevels, PasteRects, ::testing::ValuesIn(test::all_simd_levels()),
                         test::level_test_name);

TEST(PasteRects, ChecksItsArgumentsAsPasteLayer2WinDoes) {
  auto layer = create_layer(8, 8);
  std::vector<uint16_t> pixels(64);
  MemoryBitmap16 bitmap(pixels.data(), 8, 8, 16);
  auto win = create_win(bitmap);
  auto narrow = create_layer(1, 8);
  const TClip all{0, 0, 8, 8};
  auto message = [](auto f) -> std::string {
    try {
      f();
    } catch (const ELayerException& e) {
      return e.what();
    }
    return "(nothing raised)";
  };
  EXPECT_EQ(message([&] { paste_layer2win_rects(nullptr, win.get(), &all, 1); }),
            "paste_layer2win_rects: layer=nil");
  EXPECT_EQ(message([&] { paste_layer2win_rects(layer.get(), nullptr, &all, 1); }),
            "paste_layer2win_rects: win=nil");
  EXPECT_EQ(message([&] { paste_layer2win_rects(narrow.get(), win.get(), &all, 1); }),
            "paste_layer2win_rects: len=0");
  EXPECT_EQ(message([&] { paste_layer2win_rects(layer.get(), win.get(), nullptr, 2); }),
            "paste_layer2win_rects: rects=nil");
  EXPECT_EQ(message([&] { paste_layer2win_rects(layer.get(), win.get(), nullptr, 0); }),
            "(nothing raised)");
}

}  // namespace
}  // namespace zsprite
