#pragma once
// One destination row of a rotated or sheared draw through a picture grid (picture_grid.h),
// in its plain version: the rule of pixel_effects.h applied pixel by pixel. It is the scalar
// level's kernel, the tail of the vector ones, and the oracle of their tests.
//
// Pixel k of the row (0 <= k < n) takes the picture pixel at column (u + k step_u) >> 17 and
// row (v + k step_v) >> 17, sums taken modulo 2^32: u and v are sx and sy less the picture's
// top-left corner, which the caller has settled to lie in the picture for every k.
//
//   'C', 'Q', 'X'  colours[index]: 0 for the grid's blank index (transparent), else
//                  0xFFFF0000 | the colour (modulated already); 'C' stores onto the key colour
//                  only
//   'A'            the grid word: 0 transparent, else the colour word | control byte << 16;
//                  the colour word modulated, then blended as draw_pic blends it
// then, below opacity 32, the opacity mix with what the pixel held.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "alpha_blend.h"
#include "pixel_effects.h"

namespace zsprite::detail {

struct GridSampling {
  const uint8_t* indices;   // 'C', 'Q', 'X': one palette index a picture pixel, rows `width` apart
  const uint32_t* colours;  // 'C', 'Q', 'X': 256 entries
  const uint32_t* words;    // 'A': one word a picture pixel, rows `width` apart
  uint32_t width;
  uint32_t step_u, step_v;  // 2 xx and 2 yx, modulo 2^32
  unsigned opacity;         // 1..32
  Modulation modulation;    // 'A'
};

using GridRowFn = void (*)(uint16_t* dst, int32_t n, uint32_t u, uint32_t v, const GridSampling& g);

struct GridRowKernels {
  GridRowFn indexed[2][2][2];  // [onto the key colour][opacity below 32][5-6-5]
  GridRowFn alpha[2][2][2];    // [modulated][opacity below 32][5-6-5]
};

static inline size_t grid_entry(const GridSampling& g, uint32_t u, uint32_t v) {
  return size_t(v >> 17) * g.width + (u >> 17);
}

template <bool Key, bool Translucent, bool Rgb565>
static inline void grid_row_indexed_plain(uint16_t* dst, int32_t n, uint32_t u, uint32_t v,
                                          const GridSampling& g) {
  for (int32_t k = 0; k < n; ++k, u += g.step_u, v += g.step_v) {
    const uint32_t c = g.colours[g.indices[grid_entry(g, u, v)]];
    if (c == 0 || (Key && dst[k] != key_colour)) continue;
    dst[k] = Translucent ? mix_opacity<Rgb565>(uint16_t(c), dst[k], g.opacity) : uint16_t(c);
  }
}

template <bool Modulated, bool Translucent, bool Rgb565>
static inline void grid_row_alpha_plain(uint16_t* dst, int32_t n, uint32_t u, uint32_t v,
                                        const GridSampling& g) {
  using Masks = std::conditional_t<Rgb565, AlphaMasks565, AlphaMasks555>;
  for (int32_t k = 0; k < n; ++k, u += g.step_u, v += g.step_v) {
    const uint32_t w = g.words[grid_entry(g, u, v)];
    if (w == 0) continue;
    uint16_t colour = uint16_t(w);
    if (Modulated) colour = modulate_colour<Rgb565>(colour, g.modulation);
    const uint16_t r = blend_alpha_pixel<Masks>(uint8_t(w >> 16), colour, dst[k]);
    dst[k] = Translucent ? mix_opacity<Rgb565>(r, dst[k], g.opacity) : r;
  }
}

// The table of one level, made of one template with the plain one's parameters.
template <template <bool, bool, bool> class Row>
static inline void fill_grid_rows(GridRowKernels& k) {
  k.indexed[0][0][0] = Row<false, false, false>::indexed;
  k.indexed[0][0][1] = Row<false, false, true>::indexed;
  k.indexed[0][1][0] = Row<false, true, false>::indexed;
  k.indexed[0][1][1] = Row<false, true, true>::indexed;
  k.indexed[1][0][0] = Row<true, false, false>::indexed;
  k.indexed[1][0][1] = Row<true, false, true>::indexed;
  k.indexed[1][1][0] = Row<true, true, false>::indexed;
  k.indexed[1][1][1] = Row<true, true, true>::indexed;
  k.alpha[0][0][0] = Row<false, false, false>::alpha;
  k.alpha[0][0][1] = Row<false, false, true>::alpha;
  k.alpha[0][1][0] = Row<false, true, false>::alpha;
  k.alpha[0][1][1] = Row<false, true, true>::alpha;
  k.alpha[1][0][0] = Row<true, false, false>::alpha;
  k.alpha[1][0][1] = Row<true, false, true>::alpha;
  k.alpha[1][1][0] = Row<true, true, false>::alpha;
  k.alpha[1][1][1] = Row<true, true, true>::alpha;
}

// The plain rows: the first parameter is Key for indexed rows and Modulated for 'A' rows.
template <bool First, bool Translucent, bool Rgb565>
struct PlainGridRow {
  static void indexed(uint16_t* dst, int32_t n, uint32_t u, uint32_t v, const GridSampling& g) {
    grid_row_indexed_plain<First, Translucent, Rgb565>(dst, n, u, v, g);
  }
  static void alpha(uint16_t* dst, int32_t n, uint32_t u, uint32_t v, const GridSampling& g) {
    grid_row_alpha_plain<First, Translucent, Rgb565>(dst, n, u, v, g);
  }
};

static inline GridRowKernels plain_grid_rows() {
  GridRowKernels k{};
  fill_grid_rows<PlainGridRow>(k);
  return k;
}

}  // namespace zsprite::detail
