#pragma once
// The clip window of a shape and the rectangles cut to it, settled once per call before the
// first pixel. A shape's clip window is the layer's clip rectangle, or the whole layer when it
// has none; a clip that does not lie inside its layer is refused. Rectangles are held as
// half-open 64-bit bounds: x + dx of two int32 values always fits, so no position or size
// overflows on its way to the window.
#include <algorithm>
#include <cstdint>
#include <string>

#include "zsprite/surfaces.h"

namespace zsprite::detail {

// The pixels x0 <= X < x1, y0 <= Y < y1; empty when x0 >= x1 or y0 >= y1.
struct ShapeRect {
  int64_t x0, y0, x1, y1;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
};

static inline ShapeRect shape_rect(int64_t x, int64_t y, int64_t dx, int64_t dy) {
  return {x, y, x + dx, y + dy};
}

static inline ShapeRect intersect(const ShapeRect& a, const ShapeRect& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
          std::min(a.y1, b.y1)};
}

// Checks the arguments every shape takes, in their fixed order, and returns the clip window.
// Raises ELayerException "OP: layer=nil", "OP: clip outside the layer", "OP: opacity > 32".
static inline ShapeRect shape_window(const char* op, const TLayer* layer, unsigned opacity) {
  auto fail = [op](const char* problem) { throw ELayerException(std::string(op) + ": " + problem); };
  if (!layer) fail("layer=nil");
  ShapeRect window{0, 0, std::max(layer->dx, 0), std::max(layer->dy, 0)};
  if (const TClip* c = layer->clip) {
    if (c->x < 0 || c->y < 0 || c->dx < 0 || c->dy < 0 || int64_t{c->x} + c->dx > layer->dx ||
        int64_t{c->y} + c->dy > layer->dy)
      fail("clip outside the layer");
    window = shape_rect(c->x, c->y, c->dx, c->dy);
  }
  if (opacity > 32) fail("opacity > 32");
  return window;
}

}  // namespace zsprite::detail
