#pragma once
// One destination row of a rotated or sheared draw through a picture grid (picture_grid.h),
// in its plain version: the rule of pixel_effects.h applied pixel by pixel. It is the scalar
// level's kernel, the tail of the vector ones, and the oracle of their tests.
//
// Pixel k of the row (0 <= k < n) takes the picture pixel at column (u + k step_u) >> 17 and
// row (v + k step_v) >> 17, sums taken modulo 2^32: u and v are sx and sy less the picture's
// top-left corner, which the caller has settled to lie in the picture for every k.
//
//   'C', 'Q', 'X'  colours->plain[index]: 0 for the grid's blank index (transparent), else
//                  0xFFFF0000 | the colour (modulated already); 'C' stores onto the key colour
//                  only
//   'A'            the grid word: 0 transparent, else the colour word | control byte << 16 |
//                  its weight_flags (alpha_runs.h) << 24; the colour word modulated, then
//                  blended as draw_pic blends it
// then, below opacity 32, the opacity mix with what the pixel held.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "encodings/alpha_runs.h"
#include "transform/pixel_effects.h"
#include "transform/row_bounds.h"

namespace zsprite::detail {

// The colour tables of an indexed draw, made from its palette at every draw: the rule's, and
// the vector levels' (levels/simd/grid_rows.h), which join two colours in a word without a
// shift and find the blank index by a colour no other index holds.
struct GridColours {
  alignas(64) uint32_t plain[256];  // 0 at the blank index, else 0xFFFF0000 | colour k
  alignas(64) uint32_t low[256];    // colour k, and `absent` at the blank index
  alignas(64) uint32_t high[256];   // low[k] << 16
  uint16_t absent;                  // a colour that no index but the blank one holds
};

struct GridSampling {
  const uint8_t* indices;      // 'C', 'Q', 'X': one palette index a picture pixel, rows `width` apart
  const GridColours* colours;  // 'C', 'Q', 'X'
  const uint32_t* words;    // 'A': one word a picture pixel, rows `width` apart
  uint32_t width;
  uint32_t step_u, step_v;  // 2 xx and 2 yx, modulo 2^32
  unsigned opacity;         // 1..32
  Modulation modulation;    // 'A'
};

// The grid word of an 'A' pixel that draws.
constexpr uint32_t alpha_grid_word(uint16_t colour, uint8_t control) {
  return uint32_t(colour) | uint32_t(control) << 16 | uint32_t(weight_flags(control)) << 24;
}

using GridRowFn = void (*)(uint16_t* dst, int32_t n, uint32_t u, uint32_t v, const GridSampling& g);

// Every row of a draw whose row bounds fit 64 bits (row_bounds.h), settled by the caller: a
// level walks them with its row kernel inlined, so that a row costs no call and no setting up
// of the kernel's constants.
struct GridRowsWalk {
  RowBounds bounds;  // at first_row
  uint8_t* dest;     // the first byte of row first_row
  size_t pitch;
  int64_t first_row, last_row;
  int64_t x0, x1;                   // the columns of the destination rectangle
  uint32_t u, v;                    // u and v at column 0 of first_row, modulo 2^32
  uint32_t row_step_u, row_step_v;  // 2 xy and 2 yy: their step from a row to the next
};

using GridDrawFn = void (*)(const GridRowsWalk& w, const GridSampling& g);

// The colour tables of an indexed draw from its palette and the grid's blank index. Made at
// every draw, so each level builds them with its own vectors; the scalar level, which reads
// only the rule's table, builds only that one.
using ColourTableFn = void (*)(GridColours& tables, const uint16_t* palette, uint8_t blank);
static inline void fill_colour_table(uint32_t* table, const uint16_t* palette) {
  for (int k = 0; k < 256; ++k) table[k] = 0xFFFF0000u | palette[k];
}
static inline void fill_plain_colours(GridColours& t, const uint16_t* palette, uint8_t blank) {
  fill_colour_table(t.plain, palette);
  t.plain[blank] = 0;
}

struct GridRowKernels {
  GridRowFn indexed[2][2][2];  // [onto the key colour][opacity below 32][5-6-5]
  GridRowFn alpha[2][2][2];    // [modulated][opacity below 32][5-6-5]
  // The same as alpha, for pictures where nearly every group of pixels a level takes at once
  // has one to blend (PicGrid::blends_throughout): a level may blend every group without
  // asking.
  GridRowFn alpha_blending[2][2][2];
  GridDrawFn draw_indexed[2][2][2];  // the rows of indexed[...], walked
  GridDrawFn draw_alpha[2][2][2];
  GridDrawFn draw_alpha_blending[2][2][2];
  ColourTableFn colour_table;
};

// A walk's row bounds stepped by the plain functions of row_bounds.h. A level's Bounds is made
// from the walk's RowBounds and its columns; columns() gives the current row's columns within
// them (false when none is left), next() moves to the next row. One that serves only some walks
// says which by fits(bounds, rows after the first, x0, x1).
struct PlainRowBounds {
  RowBounds b;
  int64_t x0, x1;
  PlainRowBounds(const RowBounds& from, int64_t x0, int64_t x1) : b(from), x0(x0), x1(x1) {}
  void next() { next_row(b); }
  bool columns(int64_t& a, int64_t& z) const {
    a = x0, z = x1;
    return row_columns(b, a, z);
  }
};

// A row function as a walk's row kernel: a level's kernel is a class made once per walk from
// the sampling (so that it sets up its constants once, and holds its own copy of what it reads,
// which the destination's stores cannot be taken to change), then called for each row.
template <GridRowFn Row>
struct PlainRowKernel {
  GridSampling g;
  explicit PlainRowKernel(const GridSampling& from) : g(from) {}
  void operator()(uint16_t* dst, int32_t n, uint32_t u, uint32_t v) const { Row(dst, n, u, v, g); }
};

// The rows of a walk, each cut to its columns (by Bounds, or by Wide where the walk does not
// fit Bounds) and drawn by a Kernel made for the walk.
template <class Bounds, class Kernel, class Wide = Bounds>
static inline void walk_grid_rows(const GridRowsWalk& w, const GridSampling& g) {
  if constexpr (!std::is_same_v<Bounds, Wide>) {
    if (!Bounds::fits(w.bounds, w.last_row - w.first_row, w.x0, w.x1)) {
      walk_grid_rows<Wide, Kernel>(w, g);
      return;
    }
  }
  const Kernel row(g);
  Bounds bounds(w.bounds, w.x0, w.x1);
  // Copies: the rows' stores could otherwise be taken to change the walk and the sampling.
  uint8_t* line = w.dest;
  uint32_t u = w.u, v = w.v;
  const uint32_t step_u = g.step_u, step_v = g.step_v;
  const uint32_t row_step_u = w.row_step_u, row_step_v = w.row_step_v;
  const size_t pitch = w.pitch;
  for (int64_t rows = w.last_row - w.first_row; rows >= 0; --rows) {
    int64_t a, b;
    if (bounds.columns(a, b))
      row(reinterpret_cast<uint16_t*>(line) + a, int32_t(b - a + 1), u + uint32_t(a) * step_u,
          v + uint32_t(a) * step_v);
    bounds.next();
    line += pitch;
    u += row_step_u;
    v += row_step_v;
  }
}

static inline size_t grid_entry(const GridSampling& g, uint32_t u, uint32_t v) {
  return size_t(v >> 17) * g.width + (u >> 17);
}

template <bool Key, bool Translucent, bool Rgb565>
static inline void grid_row_indexed_plain(uint16_t* dst, int32_t n, uint32_t u, uint32_t v,
                                          const GridSampling& g) {
  for (int32_t k = 0; k < n; ++k, u += g.step_u, v += g.step_v) {
    const uint32_t c = g.colours->plain[g.indices[grid_entry(g, u, v)]];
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

// The table of one level, made of one template with the plain one's parameters (its row
// functions, and the row kernels its walks make); Bounds steps the rows of its walks. A level
// whose indexed rows are made elsewhere fills only the 'A' ones.
template <template <bool, bool, bool> class Row, class Bounds, class Wide, bool Key,
          bool Translucent, bool Rgb565>
static inline void fill_alpha_grid_row(GridRowKernels& k) {
  using R = Row<Key, Translucent, Rgb565>;
  k.alpha[Key][Translucent][Rgb565] = R::alpha;
  k.alpha_blending[Key][Translucent][Rgb565] = R::alpha_blending;
  k.draw_alpha[Key][Translucent][Rgb565] = walk_grid_rows<Bounds, typename R::AlphaRows, Wide>;
  k.draw_alpha_blending[Key][Translucent][Rgb565] =
      walk_grid_rows<Bounds, typename R::AlphaBlendingRows, Wide>;
}
template <template <bool, bool, bool> class Row, class Bounds, class Wide, bool Key,
          bool Translucent, bool Rgb565>
static inline void fill_grid_row(GridRowKernels& k) {
  using R = Row<Key, Translucent, Rgb565>;
  k.indexed[Key][Translucent][Rgb565] = R::indexed;
  k.draw_indexed[Key][Translucent][Rgb565] = walk_grid_rows<Bounds, typename R::IndexedRows, Wide>;
  fill_alpha_grid_row<Row, Bounds, Wide, Key, Translucent, Rgb565>(k);
}
template <template <bool, bool, bool> class Row, class Bounds = PlainRowBounds, class Wide = Bounds>
static inline void fill_alpha_grid_rows(GridRowKernels& k) {
  fill_alpha_grid_row<Row, Bounds, Wide, false, false, false>(k);
  fill_alpha_grid_row<Row, Bounds, Wide, false, false, true>(k);
  fill_alpha_grid_row<Row, Bounds, Wide, false, true, false>(k);
  fill_alpha_grid_row<Row, Bounds, Wide, false, true, true>(k);
  fill_alpha_grid_row<Row, Bounds, Wide, true, false, false>(k);
  fill_alpha_grid_row<Row, Bounds, Wide, true, false, true>(k);
  fill_alpha_grid_row<Row, Bounds, Wide, true, true, false>(k);
  fill_alpha_grid_row<Row, Bounds, Wide, true, true, true>(k);
}
template <template <bool, bool, bool> class Row, class Bounds = PlainRowBounds, class Wide = Bounds>
static inline void fill_grid_rows(GridRowKernels& k) {
  k.colour_table = fill_plain_colours;
  fill_grid_row<Row, Bounds, Wide, false, false, false>(k);
  fill_grid_row<Row, Bounds, Wide, false, false, true>(k);
  fill_grid_row<Row, Bounds, Wide, false, true, false>(k);
  fill_grid_row<Row, Bounds, Wide, false, true, true>(k);
  fill_grid_row<Row, Bounds, Wide, true, false, false>(k);
  fill_grid_row<Row, Bounds, Wide, true, false, true>(k);
  fill_grid_row<Row, Bounds, Wide, true, true, false>(k);
  fill_grid_row<Row, Bounds, Wide, true, true, true>(k);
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
  // Pixel by pixel, a row blends only the pixels that ask for it either way.
  static constexpr GridRowFn alpha_blending = alpha;
  using IndexedRows = PlainRowKernel<indexed>;
  using AlphaRows = PlainRowKernel<alpha>;
  using AlphaBlendingRows = PlainRowKernel<alpha>;
};

static inline GridRowKernels plain_grid_rows() {
  GridRowKernels k{};
  fill_grid_rows<PlainGridRow>(k);
  return k;
}

}  // namespace zsprite::detail
