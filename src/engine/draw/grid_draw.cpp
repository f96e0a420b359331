#include "draw/grid_draw.h"

#include <algorithm>

#include "draw/form_cache.h"
#include "levels/level_kernels.h"
#include "transform/grid_rows.h"

namespace zsprite::detail {

bool draw_through_grid(const GridDraw& t) {
  const TPicSet& set = t.set;
  if (!drawing_forms() || !has_grids(set.pic_type)) return false;
  const SetGrids* grids = forms_of(set).get_grids(set);
  if (!grids || grids->type != set.pic_type || t.pic_id - 1u >= grids->pics.size()) return false;
  const TPic& pic = set.pics[t.pic_id - 1];
  const PicGrid& grid = grids->pics[t.pic_id - 1];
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
  alignas(32) uint32_t colours[256];
  GridSampling s{nullptr,
                 nullptr,
                 nullptr,
                 pic.dx,
                 uint32_t(uint64_t(d.xx) * 2),
                 uint32_t(uint64_t(d.yx) * 2),
                 t.opacity,
                 t.modulation};
  const GridRowKernels& kernels = level_kernels().grid_rows;
  const bool translucent = t.opacity < 32;
  GridRowFn row;
  GridDrawFn draw;
  if (set.pic_type == 'A') {
    s.words = grid.words;
    const bool modulated = !t.modulation.is_identity();
    const bool throughout = grid.blends_throughout;
    row = (throughout ? kernels.alpha_blending : kernels.alpha)[modulated][translucent][t.mode565];
    draw = (throughout ? kernels.draw_alpha_blending
                       : kernels.draw_alpha)[modulated][translucent][t.mode565];
  } else {
    kernels.colour_table(colours, t.palette);
    colours[grid.blank] = 0;
    s.indices = grid.indices;
    s.colours = colours;
    const bool key = set.pic_type == 'C';
    row = kernels.indexed[key][translucent][t.mode565];
    draw = kernels.draw_indexed[key][translucent][t.mode565];
  }
  // u and v count from the picture's top-left corner: sx there is 2^17 ox.
  const uint64_t corner_x = uint64_t(d.ox) << 17, corner_y = uint64_t(d.oy) << 17;
  auto u_at = [&](int64_t X, int64_t Y) {
    return uint32_t(uint64_t(coordinate_at(d, d.xx, d.xy, X, Y)) - corner_x);
  };
  auto v_at = [&](int64_t X, int64_t Y) {
    return uint32_t(uint64_t(coordinate_at(d, d.yx, d.yy, X, Y)) - corner_y);
  };
  auto walk_rows = [&](const auto& rows) {
    if (rows.empty()) return;
    GridRowsWalk walk;
    if (rows.in_64_bits(walk.bounds)) {
      walk.dest = d.dest + size_t(rows.first_row()) * d.pitch;
      walk.pitch = d.pitch;
      walk.first_row = rows.first_row(), walk.last_row = rows.last_row();
      walk.x0 = dest.x0, walk.x1 = dest.x1;
      walk.u = u_at(0, rows.first_row()), walk.v = v_at(0, rows.first_row());
      walk.row_step_u = uint32_t(uint64_t(d.xy) * 2),
      walk.row_step_v = uint32_t(uint64_t(d.yy) * 2);
      draw(walk, s);
      return;
    }
    // Bounds beyond 64 bits (far-off positions, extreme matrices): row by row in 128.
    for_each_row_span(
        d, source, dest,
        [&](int64_t Y, int64_t a, int64_t b) {
          row(reinterpret_cast<uint16_t*>(d.dest + size_t(Y) * d.pitch) + a, int32_t(b - a + 1),
              u_at(a, Y), v_at(a, Y), s);
        },
        grid.diagonals());
  };
  // Most draws settle their rows in 64 bits, several times faster than in 128.
  if (settle_in_64_bits(d, source, dest.y0, dest.y1, grid.diagonals()))
    walk_rows(RowColumnsOf<int64_t>(d, source, dest.y0, dest.y1, grid.diagonals()));
  else
    walk_rows(RowColumns(d, source, dest.y0, dest.y1, grid.diagonals()));
  return true;
}

}  // namespace zsprite::detail
