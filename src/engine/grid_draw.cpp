/*
 * Draws a transformed picture by looking up a picture pixel in a prepared grid for each
 * destination pixel. The checks come first and return false before a pixel is stored; after them
 * the result is true, even when nothing is visible. The source rectangle is then cut to the pixels
 * that draw and mapped to the destination, and a row kernel is picked by encoding, opacity and
 * pixel format. Each row span hands that kernel its start coordinates, while the steps and tables
 * it shares with the other rows stay in one GridSampling.
 */
#include "grid_draw.h"

#include <algorithm>

#include "form_cache.h"
#include "grid_rows.h"
#include "level_kernels.h"

namespace zsprite::detail {

bool draw_through_grid(const GridDraw& t) {
  const TPicSet& set = t.set;
  if (!drawing_forms() || !has_grids(set.pic_type)) return false;
  const SetGrids* grids = forms_of(set).get_grids(set);
  // Ids count from 1; the unsigned subtraction wraps id 0 to a huge value, so this one comparison
  // rejects it too.
  if (!grids || grids->type != set.pic_type || t.pic_id - 1u >= grids->pics.size()) return false;
  const TPic& pic = set.pics[t.pic_id - 1];
  const PicGrid& grid = grids->pics[t.pic_id - 1];
  // A grid serves only the data pointer and size it was made for.
  if (!grid.data || grid.data != pic.data || grid.dx != pic.dx || grid.dy != pic.dy) return false;
  ++thread_form_counters.transformed;

  // Only the pixels that draw: the source rectangle cut to their bounds.
  const PictureRect& b = grid.drawn;
  const int32_t i0 = std::max(t.source.i0, b.i0), j0 = std::max(t.source.j0, b.j0);
  const int32_t i1 = std::min(t.source.i0 + t.source.w, b.i0 + b.w);
  const int32_t j1 = std::min(t.source.j0 + t.source.h, b.j0 + b.h);
  if (i0 >= i1 || j0 >= j1) return true;
  const PictureRect source{i0, j0, i1 - i0, j1 - j0};
  const TransformedDraw& d = t.draw;
  DestRect dest;
  if (!destination_rect(d, source, dest)) return true;
  const GridRowKernels& kernels = level_kernels().grid_rows;
  const bool translucent = t.opacity < 32;
  alignas(32) uint32_t colours[256];
  // Steps are kept modulo 2^32, so a negative one wraps: xx = -65536 doubles to 0xFFFE0000, one
  // column back per pixel.
  GridSampling s{nullptr,
                 nullptr,
                 nullptr,
                 pic.dx,
                 uint32_t(uint64_t(d.xx) * 2),
                 uint32_t(uint64_t(d.yx) * 2),
                 t.opacity,
                 t.modulation};
  GridRowFn row;
  if (set.pic_type == 'A') {
    s.words = grid.words;
    row = kernels.alpha[!t.modulation.is_identity()][translucent][t.mode565];
  } else {
    // The high bits keep a black palette entry, 0, apart from the 0 that the kernels skip as
    // transparent; the blank entry must therefore be cleared after this loop.
    for (int k = 0; k < 256; ++k) colours[k] = 0xFFFF0000u | t.palette[k];
    colours[grid.blank] = 0;
    s.indices = grid.indices;
    s.colours = colours;
    row = kernels.indexed[set.pic_type == 'C'][translucent][t.mode565];
  }
  // u and v count from the picture's top-left corner: sx there is 2^17 ox.
  const uint64_t corner_x = uint64_t(d.ox) << 17, corner_y = uint64_t(d.oy) << 17;
  for_each_row_span(d, source, dest, [&](int64_t Y, int64_t a, int64_t b) {
    // With ox 100, a coordinate of 103 << 17 leaves u = 3 << 17, which the kernel shifts down to
    // column 3.
    const auto u = uint32_t(uint64_t(coordinate_at(d, d.xx, d.xy, a, Y)) - corner_x);
    const auto v = uint32_t(uint64_t(coordinate_at(d, d.yx, d.yy, a, Y)) - corner_y);
    // Both a and b are drawn, hence the + 1 in the count.
    row(reinterpret_cast<uint16_t*>(d.dest + size_t(Y) * d.pitch) + a, int32_t(b - a + 1), u, v, s);
  }, grid.diagonals());
  return true;
}

}  // namespace zsprite::detail
