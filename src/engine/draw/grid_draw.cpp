// Drawing through a picture grid (grid_draw.h): the draw's kernels chosen, its rows settled, and
// the rows handed to the level.
#include "draw/grid_draw.h"

#include <algorithm>

#include "draw/form_cache.h"
#include "levels/level_kernels.h"
#include "transform/grid_rows.h"

namespace zsprite::detail {
namespace {

// The kernels of one draw: one destination row, and every row of a draw settled in 64 bits.
struct GridKernels {
  GridRowFn row;
  GridDrawFn draw;
};

// The sampling of the plan's grid and its kernels; colours: room for the indexed encodings'
// tables.
GridKernels settle_sampling(const TransformedPlan& p, GridSampling& s, GridColours& colours) {
  const PicGrid& grid = *p.grid;
  const GridRowKernels& kernels = level_kernels().grid_rows;
  const bool translucent = p.opacity < 32;
  s = GridSampling{nullptr,
                   nullptr,
                   nullptr,
                   p.pic.dx,
                   uint32_t(uint64_t(p.draw.xx) * 2),
                   uint32_t(uint64_t(p.draw.yx) * 2),
                   p.opacity,
                   p.modulation};
  if (p.encoding.blends()) {
    s.words = grid.words;
    const bool modulated = !p.modulation.is_identity();
    if (grid.blends_throughout)
      return {kernels.alpha_blending[modulated][translucent][p.mode565],
              kernels.draw_alpha_blending[modulated][translucent][p.mode565]};
    return {kernels.alpha[modulated][translucent][p.mode565],
            kernels.draw_alpha[modulated][translucent][p.mode565]};
  }
  kernels.colour_table(colours, p.colours(), grid.blank);
  s.indices = grid.indices;
  s.colours = &colours;
  const bool key = p.encoding.onto_key_colour();
  return {kernels.indexed[key][translucent][p.mode565],
          kernels.draw_indexed[key][translucent][p.mode565]};
}

// u (or v) at destination (X, Y): sx (or sy) counted from the picture's top-left corner, where
// it is 2^17 ox (or oy), modulo 2^32.
uint32_t grid_coordinate(const TransformedDraw& d, int64_t ex, int64_t ey, int64_t offset,
                         int64_t X, int64_t Y) {
  return uint32_t(uint64_t(coordinate_at(d, ex, ey, X, Y)) - (uint64_t(offset) << 17));
}

// The rows RowColumnsOf<Int> settled, drawn: walked by the level where their bounds fit 64
// bits, else row by row in 128.
template <class Rows>
void draw_rows(const TransformedPlan& p, const Rows& rows, const PictureRect& source,
               const DestRect& dest, const GridSampling& s, const GridKernels& kernels) {
  if (rows.empty()) return;
  const TransformedDraw& d = p.draw;
  GridRowsWalk walk;
  if (rows.in_64_bits(walk.bounds)) {
    walk.dest = d.dest + size_t(rows.first_row()) * d.pitch;
    walk.pitch = d.pitch;
    walk.first_row = rows.first_row(), walk.last_row = rows.last_row();
    walk.x0 = dest.x0, walk.x1 = dest.x1;
    walk.u = grid_coordinate(d, d.xx, d.xy, d.ox, 0, rows.first_row());
    walk.v = grid_coordinate(d, d.yx, d.yy, d.oy, 0, rows.first_row());
    walk.row_step_u = uint32_t(uint64_t(d.xy) * 2), walk.row_step_v = uint32_t(uint64_t(d.yy) * 2);
    kernels.draw(walk, s);
    return;
  }
  // Bounds beyond 64 bits (far-off positions, extreme matrices).
  for_each_row_span(
      d, source, dest,
      [&](int64_t Y, int64_t a, int64_t b) {
        kernels.row(reinterpret_cast<uint16_t*>(d.dest + size_t(Y) * d.pitch) + a,
                    int32_t(b - a + 1), grid_coordinate(d, d.xx, d.xy, d.ox, a, Y),
                    grid_coordinate(d, d.yx, d.yy, d.oy, a, Y), s);
      },
      p.grid->diagonals());
}

}  // namespace

void draw_grid_rows(const TransformedPlan& p) {
  ++thread_form_counters.transformed;
  const PicGrid& grid = *p.grid;
  // Only the pixels that draw: the source rectangle cut to their bounds.
  const PictureRect& b = grid.drawn;
  const int32_t i0 = std::max(p.source.i0, b.i0), j0 = std::max(p.source.j0, b.j0);
  const int32_t i1 = std::min(p.source.i0 + p.source.w, b.i0 + b.w);
  const int32_t j1 = std::min(p.source.j0 + p.source.h, b.j0 + b.h);
  if (i0 >= i1 || j0 >= j1) return;
  const PictureRect source{i0, j0, i1 - i0, j1 - j0};
  const TransformedDraw& d = p.draw;
  DestRect dest;
  if (!destination_rect(d, source, dest)) return;
  GridColours colours;
  GridSampling s;
  const GridKernels kernels = settle_sampling(p, s, colours);
  if (settle_in_64_bits(d, source, dest.y0, dest.y1, grid.diagonals()))
    draw_rows(p, RowColumnsOf<int64_t>(d, source, dest.y0, dest.y1, grid.diagonals()), source, dest,
              s, kernels);
  else
    draw_rows(p, RowColumns(d, source, dest.y0, dest.y1, grid.diagonals()), source, dest, s,
              kernels);
}

}  // namespace zsprite::detail
