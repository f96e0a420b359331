#pragma once
// The walks of a decoded rectangle (decoded_rect.h): each visits, row by row from the top, the
// destination pixels of a destination rectangle whose picture pixel lies in the decoded
// rectangle r, and calls store(row, X, pixel) for those whose pixel draws. pixels holds r's
// records, r.w a row; extents the drawing part of each.
#include <cstddef>
#include <cstdint>

#include "transform/decoded_rect.h"
#include "transform/transformed_draw.h"

namespace zsprite::detail {

// Any invertible matrix.
template <class Store>
void walk_general(const TransformedDraw& d, const DestRect& dest, const PictureRect& r,
                  const DecodedPixel* pixels, const DrawnExtent*, Store store) {
  const int64_t to_i = d.ox + r.i0, to_j = d.oy + r.j0;
  for_each_row_span(d, r, dest, [&](int64_t Y, int64_t a, int64_t b) {
    int64_t sx = coordinate_at(d, d.xx, d.xy, a, Y);
    int64_t sy = coordinate_at(d, d.yx, d.yy, a, Y);
    uint8_t* row = d.dest + size_t(Y) * d.pitch;
    for (int64_t X = a; X <= b; ++X, sx += 2 * d.xx, sy += 2 * d.yx) {
      const DecodedPixel& p =
          pixels[size_t((sy >> 17) - to_j) * size_t(r.w) + size_t((sx >> 17) - to_i)];
      if (p.draws) store(row, X, p);
    }
  });
}

// xy = yx = 0: a destination row reads one picture row, cut to the columns between that row's
// first and last pixel that draw. UnitStep: xx is +-65536 (a flip or none), so the picture
// column moves by one a pixel and needs no coordinate.
template <bool UnitStep, class Store>
void walk_axis_aligned(const TransformedDraw& d, const DestRect& dest, const PictureRect& r,
                       const DecodedPixel* pixels, const DrawnExtent* extents, Store store) {
  int64_t top = dest.y0, bottom = dest.y1;
  if (!solve_linear(picture_coordinate(d, 0, d.yy, 0, 0), 2 * wide{d.yy},
                    first_coordinate(r.j0, d.oy), last_coordinate(r.j0, r.h, d.oy), top, bottom))
    return;
  const wide sx_at_0 = picture_coordinate(d, d.xx, 0, 0, 0);
  const int64_t to_i = d.ox + r.i0, to_j = d.oy + r.j0;
  for (int64_t Y = top; Y <= bottom; ++Y) {
    const auto sy = static_cast<int64_t>(picture_coordinate(d, 0, d.yy, 0, Y));
    const int64_t j = (sy >> 17) - to_j;
    const DrawnExtent e = extents[j];
    if (e.first > e.last) continue;
    int64_t a = dest.x0, b = dest.x1;
    if (!solve_linear(sx_at_0, 2 * wide{d.xx}, first_coordinate(r.i0 + e.first, d.ox),
                      last_coordinate(r.i0 + e.first, e.last - e.first + 1, d.ox), a, b))
      continue;
    const auto sx_a = static_cast<int64_t>(picture_coordinate(d, d.xx, 0, a, 0));
    const DecodedPixel* source_row = pixels + size_t(j) * size_t(r.w);
    uint8_t* row = d.dest + size_t(Y) * d.pitch;
    if constexpr (UnitStep) {
      const ptrdiff_t step = d.xx > 0 ? 1 : -1;
      ptrdiff_t i = (sx_a >> 17) - to_i;
      for (int64_t X = a; X <= b; ++X, i += step)
        if (source_row[i].draws) store(row, X, source_row[i]);
    } else {
      int64_t sx = sx_a;
      for (int64_t X = a; X <= b; ++X, sx += 2 * d.xx) {
        const DecodedPixel& p = source_row[(sx >> 17) - to_i];
        if (p.draws) store(row, X, p);
      }
    }
  }
}

}  // namespace zsprite::detail
