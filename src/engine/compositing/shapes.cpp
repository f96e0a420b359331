// Filled rectangles, outlines and lines into a layer: the argument checks and the clip window
// (shapes/shape_window.h), then the level's kernels (shapes/shape_kernels.h): rows of one colour
// for rectangles, and for lines the walk of shapes/line_pixels.h.
#include "zsprite/shapes.h"

#include "levels/level_kernels.h"
#include "regions/dirty_recording.h"
#include "shapes/line_pixels.h"
#include "shapes/shape_kernels.h"
#include "shapes/shape_window.h"
#include "zsprite/global.h"

namespace zsprite {
namespace {

using detail::ShapeRect;

uint16_t* pixel_at(const TLayer& layer, int64_t x, int64_t y) {
  return reinterpret_cast<uint16_t*>(reinterpret_cast<unsigned char*>(layer.data) +
                                     y * layer.pitch) +
         x;
}

// The part of r inside the window, in one colour; opacity 1..32.
void fill_in_window(const TLayer& layer, const ShapeRect& window, const ShapeRect& r,
                    uint16_t colour, unsigned opacity) {
  const ShapeRect cut = detail::intersect(window, r);
  if (cut.empty()) return;
  detail::note_changed_box(&layer, cut.x0, cut.y0, cut.x1 - 1, cut.y1 - 1);
  const detail::ShapeKernels& k = detail::level_kernels().shapes;
  uint16_t* first = pixel_at(layer, cut.x0, cut.y0);
  const auto n = static_cast<int32_t>(cut.x1 - cut.x0), rows = static_cast<int32_t>(cut.y1 - cut.y0);
  if (opacity == 32)
    k.fill(first, layer.pitch, colour, n, rows);
  else
    (rgb565 ? k.mix565 : k.mix555)(first, layer.pitch, colour, opacity, n, rows);
}

void fill_checked(const char* op, TLayer* layer, int64_t x, int64_t y, int64_t dx, int64_t dy,
                  uint16_t colour, uint8_t opacity) {
  const ShapeRect window = detail::shape_window(op, layer, opacity);
  if (opacity == 0 || dx <= 0 || dy <= 0) return;
  fill_in_window(*layer, window, detail::shape_rect(x, y, dx, dy), colour, opacity);
}

template <bool Rgb565>
struct MixColour {
  uint16_t colour;
  unsigned opacity;
  void operator()(uint16_t* p) const { *p = detail::mix_opacity<Rgb565>(colour, *p, opacity); }
};

// Out of line, so that draw_line itself stays small for the short opaque lines.
template <bool Rgb565>
[[gnu::noinline]] void mix_line(uint16_t* base, int64_t first, const detail::LineWalk& walk,
                                int64_t major, int64_t minor, uint16_t colour, unsigned opacity) {
  detail::walk_line(base, first, walk, major, minor, MixColour<Rgb565>{colour, opacity});
}

}  // namespace

void fill_rect(TLayer* layer, int32_t x, int32_t y, int32_t dx, int32_t dy, uint16_t colour,
               uint8_t opacity) {
  fill_checked("fill_rect", layer, x, y, dx, dy, colour, opacity);
}

void draw_hline(TLayer* layer, int32_t x, int32_t y, int32_t dx, uint16_t colour,
                uint8_t opacity) {
  fill_checked("draw_hline", layer, x, y, dx, 1, colour, opacity);
}

void draw_vline(TLayer* layer, int32_t x, int32_t y, int32_t dy, uint16_t colour,
                uint8_t opacity) {
  fill_checked("draw_vline", layer, x, y, 1, dy, colour, opacity);
}

// The first and last rows whole, then the first and last columns between them: four pieces
// that share no pixel, fewer when the rectangle is one row or column wide.
void draw_rect(TLayer* layer, int32_t x, int32_t y, int32_t dx, int32_t dy, uint16_t colour,
               uint8_t opacity) {
  const ShapeRect window = detail::shape_window("draw_rect", layer, opacity);
  if (opacity == 0 || dx <= 0 || dy <= 0) return;
  const int64_t right = int64_t{x} + dx - 1, bottom = int64_t{y} + dy - 1;
  fill_in_window(*layer, window, detail::shape_rect(x, y, dx, 1), colour, opacity);
  if (dy > 1) fill_in_window(*layer, window, detail::shape_rect(x, bottom, dx, 1), colour, opacity);
  if (dy > 2) {
    fill_in_window(*layer, window, detail::shape_rect(x, y + int64_t{1}, 1, dy - 2), colour,
                   opacity);
    if (dx > 1)
      fill_in_window(*layer, window, detail::shape_rect(right, y + int64_t{1}, 1, dy - 2), colour,
                     opacity);
  }
}

void draw_line(TLayer* layer, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour,
               uint8_t opacity) {
  const ShapeRect window = detail::shape_window("draw_line", layer, opacity);
  if (opacity == 0) return;
  const detail::LineFrame frame = detail::line_frame(x0, y0, x1, y1);
  detail::LineWalk walk;
  if (!detail::settle_line(frame, window, walk)) return;
  detail::note_changed_box(layer, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1),
                           std::max(y0, y1));
  const int64_t row = layer->pitch / 2;  // pitch is a multiple of 4 bytes
  const int64_t minor_sign = frame.descending ? -1 : 1;
  const int64_t major = frame.x_major ? 1 : row;
  const int64_t minor = frame.x_major ? minor_sign * row : minor_sign;
  const int64_t first = frame.x_major ? walk.b * row + walk.a : walk.a * row + walk.b;
  uint16_t* base = layer->data;
  if (opacity == 32)
    detail::level_kernels().shapes.line(base, first, walk, major, minor, colour);
  else
    (rgb565 ? mix_line<true> : mix_line<false>)(base, first, walk, major, minor, colour, opacity);
}

}  // namespace zsprite
