// DirtyRecorder: the drawing calls add boxes that cover every pixel they changed and lie inside
// the clip window (inside the layer for clearing and pastes, which ignore the clip); nested
// recorders each record their own layer; nothing is recorded after a recorder ends or by
// another thread.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/font_fixture.h"
#include "zsprite/dirty_recorder.h"
#include "zsprite/draw_params.h"
#include "zsprite/memory_bitmap.h"
#include "zsprite/pictures.h"
#include "zsprite/shapes.h"
#include "zsprite/surfaces.h"
#include "zsprite/text.h"

namespace zsprite {
namespace {

// The coverage test copies width * height words in one run and indexes them by width, which
// matches the layer's rows only while its pitch is exactly 2 * width bytes.
constexpr int32_t width = 48, height = 32;

// Fills whole rows, padding included, with noise that depends on the seed alone, so a failing
// position can be repeated. Over noise a drawn colour seldom equals what was there, which matters
// because changes are found by comparing values.
void paint(TLayer& layer, uint32_t seed) {
  std::mt19937 random(seed);
  for (int32_t i = 0; i < layer.pitch / 2 * layer.dy; ++i) layer.data[i] = uint16_t(random());
}

bool inside(const TClip& r, int32_t x, int32_t y) {
  return x >= r.x && x < r.x + r.dx && y >= r.y && y < r.y + r.dy;
}

struct Call {
  std::string name;
  bool ignores_clip;  // clearing and pastes change the whole layer's pixels, not the clip's
  std::function<void(TLayer*, int32_t x, int32_t y)> draw;
};

// Draws every call at a grid of positions, each time on a fresh layer, and compares the pixels
// before and after. Boxes may be larger than the change: only covering it and staying within
// bounds are required.
TEST(DirtyRecorder, BoxesCoverEveryChangedPixelInsideTheClip) {
  auto font = test::fixture_font('X');
  const TPalette16 palette = test::fixture_palette();
  const TPicSet* set = font_pictures(font.get());
  TDrawParams rotated;
  rotated.inverse = transform_rotate(30, 0.7);
  TDrawParams faded;
  faded.opacity = 12;
  auto zlayer = create_zlayer(20, 9);
  for (int32_t i = 0; i < zlayer->dx * zlayer->dy; ++i) zlayer->data[i] = 0x00010000u | uint32_t(i);
  std::vector<uint16_t> window_pixels(size_t(30) * 20, 0x1234);
  MemoryBitmap16 bitmap(window_pixels.data(), 30, 20, 60);
  auto win = create_win(bitmap);
  // The lambdas hold the font, palette, pictures and window by reference, so those must be
  // declared before this list and outlive it.
  const std::vector<Call> calls = {
      {"draw_pic", false, [&](TLayer* l, int32_t x, int32_t y) { draw_pic(l, x, y, set, 4, &palette); }},
      {"draw_pic_ex rotated", false,
       [&](TLayer* l, int32_t x, int32_t y) { draw_pic_ex(l, x, y, set, 6, &palette, rotated); }},
      {"draw_pic_ex faded", false,
       [&](TLayer* l, int32_t x, int32_t y) { draw_pic_ex(l, x, y, set, 3, &palette, faded); }},
      {"draw_text", false,
       [&](TLayer* l, int32_t x, int32_t y) { draw_text(l, x, y, font.get(), &palette, "AViB ?A"); }},
      {"draw_text faded", false,
       [&](TLayer* l, int32_t x, int32_t y) { draw_text(l, x, y, font.get(), &palette, "VAi", faded); }},
      {"draw_text_wrapped", false,
       [&](TLayer* l, int32_t x, int32_t y) {
         draw_text_wrapped(l, x, y, font.get(), &palette, "AV iB AA", 14);
       }},
      {"fill_rect", false, [](TLayer* l, int32_t x, int32_t y) { fill_rect(l, x, y, 13, 7, 0xF800); }},
      {"fill_rect blended", false,
       [](TLayer* l, int32_t x, int32_t y) { fill_rect(l, x, y, 9, 11, 0x07E0, 20); }},
      {"draw_rect", false, [](TLayer* l, int32_t x, int32_t y) { draw_rect(l, x, y, 20, 12, 0xFFFF); }},
      {"draw_hline", false, [](TLayer* l, int32_t x, int32_t y) { draw_hline(l, x, y, 30, 0x0001); }},
      {"draw_vline", false, [](TLayer* l, int32_t x, int32_t y) { draw_vline(l, x, y, 25, 0x0002); }},
      {"draw_line", false,
       [](TLayer* l, int32_t x, int32_t y) { draw_line(l, x, y, x + 27, y - 13, 0x0003); }},
      {"clear_layer", true, [](TLayer* l, int32_t, int32_t) { clear_layer(l, 0x0004); }},
      {"paste_zlayer2layer", true,
       [&](TLayer* l, int32_t x, int32_t y) { paste_zlayer2layer(x, y, zlayer.get(), l); }},
      {"paste_win2layer", true,
       [&](TLayer* l, int32_t, int32_t) { paste_win2layer(win.get(), l); }},
  };
  // Columns 5 to 34 and rows 4 to 23 leave a margin on all four sides of the 48 x 32 layer, so a
  // box that passes the clip on any side is still on the layer and gets noticed.
  const TClip clip{5, 4, 30, 20};
  for (const Call& call : calls) {
    int changed_draws = 0;  // draws that changed a pixel: the check is not empty
    // 13 rows by 25 columns of positions, 325 draws a call, starting above and left of the layer
    // and ending beyond its far edges, so that shapes are cut on each side or missed altogether.
    for (int32_t y = -12; y <= height + 4; y += 4)
      for (int32_t x = -20; x <= width + 4; x += 3) {
        SCOPED_TRACE(call.name + " at " + std::to_string(x) + ", " + std::to_string(y));
        auto layer = create_layer(width, height);
        TClip layer_clip = clip;
        layer->clip = &layer_clip;
        // y spans less than 131, so each position has its own seed; negative sums wrap to large
        // unsigned values. Every call meets the same background at the same position.
        paint(*layer, uint32_t(x * 131 + y));
        const std::vector<uint16_t> before(layer->data, layer->data + width * height);
        DirtyRegion region;
        {
          // Painting comes before the recorder and the comparison after its end, so the region
          // holds the boxes of this one call.
          DirtyRecorder recorder(layer.get(), region);
          call.draw(layer.get(), x, y);
        }
        const TClip bounds = call.ignores_clip ? TClip{0, 0, width, height} : clip;
        for (const TClip& r : region.rects()) {
          ASSERT_TRUE(r.x >= bounds.x && r.y >= bounds.y && r.x + r.dx <= bounds.x + bounds.dx &&
                      r.y + r.dy <= bounds.y + bounds.dy)
              << "box " << r.x << ", " << r.y << ", " << r.dx << " x " << r.dy;
        }
        bool changed = false;
        for (int32_t py = 0; py < height; ++py)
          for (int32_t px = 0; px < width; ++px) {
            // A pixel overwritten with its old value counts as unchanged and needs no box.
            if (layer->data[py * (layer->pitch / 2) + px] == before[size_t(py * width + px)])
              continue;
            changed = true;
            bool covered = false;
            // The boxes count together: a changed pixel may lie in any one of them.
            for (const TClip& r : region.rects()) covered = covered || inside(r, px, py);
            ASSERT_TRUE(covered) << "pixel " << px << ", " << py << " changed outside every box";
          }
        changed_draws += changed;
      }
    EXPECT_GT(changed_draws, 20) << call.name;
  }
}

TEST(DirtyRecorder, NestedRecordersKeepTheirOwnLayers) {
  auto a = create_layer(40, 30), b = create_layer(40, 30);
  DirtyRegion in_a, in_b;
  {
    DirtyRecorder outer(a.get(), in_a);
    fill_rect(a.get(), 1, 2, 3, 4, 0xFFFF);
    {
      DirtyRecorder inner(b.get(), in_b);
      fill_rect(b.get(), 10, 11, 5, 6, 0xFFFF);
      // The outer recorder must still get this box although the inner one is the more recent:
      // recorders are matched by layer, not by nesting depth.
      fill_rect(a.get(), 20, 21, 2, 2, 0xFFFF);
    }
    fill_rect(b.get(), 30, 0, 1, 1, 0xFFFF);  // b's recorder has ended
  }
  fill_rect(a.get(), 30, 20, 2, 2, 0xFFFF);  // every recorder has ended
  // The two boxes in a are far apart, so the region does not merge them and keeps them in the
  // order added. A third would mean that the fill after both scopes, or one meant for b, was
  // recorded here.
  ASSERT_EQ(in_a.rects().size(), 2u);
  EXPECT_EQ(in_a.rects()[0].x, 1);
  EXPECT_EQ(in_a.rects()[0].dy, 4);
  EXPECT_EQ(in_a.rects()[1].x, 20);
  ASSERT_EQ(in_b.rects().size(), 1u);
  EXPECT_EQ(in_b.rects()[0].x, 10);
  EXPECT_EQ(in_b.rects()[0].dx, 5);
  EXPECT_EQ(in_b.rects()[0].dy, 6);
}

TEST(DirtyRecorder, AnotherThreadRecordsNothing) {
  auto layer = create_layer(16, 16);
  DirtyRegion region;
  DirtyRecorder recorder(layer.get(), region);
  // The recorder is alive on the main thread while the other thread fills the same layer. Joining
  // before the region is read keeps the two threads from touching the layer or region at once.
  std::thread other([&] { fill_rect(layer.get(), 0, 0, 4, 4, 0xFFFF); });
  other.join();
  EXPECT_TRUE(region.rects().empty());
  draw_line(layer.get(), 2, 3, 9, 5, 0xFFFF);
  // One box also shows that the other thread's fill did not disturb this thread's recorder. Both
  // ends of the line are drawn, so columns 2 to 9 make a width of 8 and rows 3 to 5 a height of 3.
  ASSERT_EQ(region.rects().size(), 1u);
  const TClip r = region.rects()[0];
  EXPECT_TRUE(r.x == 2 && r.y == 3 && r.dx == 8 && r.dy == 3);
}

}  // namespace
}  // namespace zsprite
