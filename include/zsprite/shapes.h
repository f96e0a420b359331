#pragma once
// Filled rectangles, rectangle outlines and lines drawn into a layer in one colour, at an
// opacity.
//
// Every shape writes only inside its clip window: the layer's clip rectangle, or the whole
// layer when it has none. No position or size is an error, and none overflows: sizes of 0 or
// less draw nothing, and any int32 coordinate may lie far outside the layer.
//
// Setting a pixel at opacity 32 stores colour; at opacity a < 32 it stores, channel by channel,
// floor((colour * a + pixel * (32 - a)) / 32), as draw_pic_ex mixes (in 5-5-5 mode bit 15 comes
// from colour); opacity 0 sets nothing. Each pixel of a shape is set once.
//
// Each raises ELayerException, before it writes anything, for a null layer ("OP: layer=nil"),
// a clip that does not lie inside the layer ("OP: clip outside the layer") and an opacity
// above 32 ("OP: opacity > 32"), OP the function's name.
#include <cstdint>

#include "zsprite/export.h"
#include "zsprite/surfaces.h"

namespace zsprite {

/// Sets the pixels (X, Y) with x <= X < x + dx and y <= Y < y + dy.
ZSPRITE_API void fill_rect(TLayer* layer, int32_t x, int32_t y, int32_t dx, int32_t dy,
                           uint16_t colour, uint8_t opacity = 32);
/// Sets the pixels of fill_rect's rectangle that lie on its first or last row or column.
ZSPRITE_API void draw_rect(TLayer* layer, int32_t x, int32_t y, int32_t dx, int32_t dy,
                           uint16_t colour, uint8_t opacity = 32);
/// fill_rect(layer, x, y, dx, 1, colour, opacity).
ZSPRITE_API void draw_hline(TLayer* layer, int32_t x, int32_t y, int32_t dx, uint16_t colour,
                            uint8_t opacity = 32);
/// fill_rect(layer, x, y, 1, dy, colour, opacity).
ZSPRITE_API void draw_vline(TLayer* layer, int32_t x, int32_t y, int32_t dy, uint16_t colour,
                            uint8_t opacity = 32);
/// The line from (x0, y0) to (x1, y1), both ends included. If |x1 - x0| >= |y1 - y0| it sets,
/// for every X from min(x0, x1) to max(x0, x1), the pixel
/// (X, floor(y0 + (X - x0) (y1 - y0) / (x1 - x0) + 1/2)), computed exactly (one point when the
/// ends are equal); otherwise the same with the roles of x and y swapped. The same pixels
/// whichever end comes first.
ZSPRITE_API void draw_line(TLayer* layer, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                           uint16_t colour, uint8_t opacity = 32);

}  // namespace zsprite
