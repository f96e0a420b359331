#pragma once
// The kernels of rectangles (shapes/shape_kernels.h) for x86 instruction-set files: one
// algorithm per kernel over a vector of 16-bit lanes (Vec128, and Vec256 where AVX2 is on), the
// vector types and the channel arithmetic of transform_spans_x86.h.
//
// Fill: a row of at least one vector is one store at its start, stores from the first vector
// boundary after it, and one store that ends at its end; the pieces overlap, which a fill may
// (storing a pixel twice gives it the same colour). A colour splat needs no phase: every lane
// holds it, and the boundary lies a whole number of pixels from the row's start.
//
// Mix: a pixel mixed twice would be wrong, so the row's last vector, which overlaps the one
// before it, is made from the pixels before anything was stored, and stored last; rows shorter
// than a vector go by narrower loads (8, 4, 2 pixels) the same way. The colour's products with
// the opacity are the same for every pixel: mix_vector's terms of the colour are loop-invariant.
#include <cstdint>

#include "levels/x86/spans_x86.h"
#include "levels/x86/transform_spans_x86.h"
#include "shapes/shape_kernels.h"

namespace zsprite::detail {

template <class Vec>
static inline void fill_row_vec(uint16_t* dst, uint16_t colour, int32_t n) {
  constexpr int32_t L = Vec::lanes;
  if constexpr (L > 8) {
    if (n < L) {
      if (n >= 8) {
        fill_row_vec<Vec128>(dst, colour, n);
        return;
      }
    }
  }
  if (n < L) {
    if (n > 0) fill_short(dst, colour, n);
    return;
  }
  const auto v = Vec::splat(colour);
  uint16_t* const end = dst + n;
  Vec::store(dst, v);
  constexpr uintptr_t vector_bytes = 2 * L;
  auto* at = reinterpret_cast<uint16_t*>((reinterpret_cast<uintptr_t>(dst) + vector_bytes) &
                                         ~(vector_bytes - 1));
  for (; at + 4 * L <= end; at += 4 * L) {
    Vec::store(at, v);
    Vec::store(at + L, v);
    Vec::store(at + 2 * L, v);
    Vec::store(at + 3 * L, v);
  }
  for (; at + L <= end; at += L) Vec::store(at, v);
  Vec::store(end - L, v);
}

template <class Wide>
static inline void fill_rows_vec(uint16_t* first, int64_t pitch, uint16_t colour, int32_t n,
                                 int32_t rows) {
  for (int32_t i = 0; i < rows; ++i) fill_row_vec<Wide>(row_at(first, pitch, i), colour, n);
}

template <bool Rgb565>
struct ColourMixOp {
  uint16_t colour;
  unsigned opacity;
  template <class Vec>
  typename Vec::V apply(typename Vec::V d) const {
    return mix_vector<Vec, Rgb565>(Vec::splat(colour), d, Vec::splat(uint16_t(opacity)),
                                   Vec::splat(uint16_t(32 - opacity)));
  }
  uint16_t pixel(uint16_t d) const { return mix_opacity<Rgb565>(colour, d, opacity); }
};

// Opacity 16, the commonest, without multiplies (halve_vector).
template <bool Rgb565>
struct ColourHalveOp {
  uint16_t colour;
  template <class Vec>
  typename Vec::V apply(typename Vec::V d) const {
    return halve_vector<Vec, Rgb565>(Vec::splat(colour), d);
  }
  uint16_t pixel(uint16_t d) const { return mix_opacity<Rgb565>(colour, d, 16); }
};

// n >= Vec::lanes pixels, the last vector first (see above).
template <class Vec, class Op>
static inline void colour_row_last_first(uint16_t* dst, int32_t n, const Op& op) {
  const auto last = op.template apply<Vec>(Vec::load(dst + n - Vec::lanes));
  for (int32_t i = 0; i + Vec::lanes < n; i += Vec::lanes)
    Vec::store(dst + i, op.template apply<Vec>(Vec::load(dst + i)));
  Vec::store(dst + n - Vec::lanes, last);
}

// Any n >= 0 pixels, by the widest of Wide, Vec128, Vec64, Vec32 the row fills; one pixel by
// the plain rule.
template <class Wide, class Op>
static inline void colour_row(uint16_t* dst, int32_t n, const Op& op) {
  if (n >= Wide::lanes)
    colour_row_last_first<Wide>(dst, n, op);
  else if (Wide::lanes > 8 && n >= 8)
    colour_row_last_first<Vec128>(dst, n, op);
  else if (n >= 4)
    colour_row_last_first<Vec64>(dst, n, op);
  else if (n >= 2)
    colour_row_last_first<Vec32>(dst, n, op);
  else if (n == 1)
    dst[0] = op.pixel(dst[0]);
}

template <class Wide, bool Rgb565>
static inline void mix_rows_vec(uint16_t* first, int64_t pitch, uint16_t colour,
                                unsigned opacity, int32_t n, int32_t rows) {
  if (opacity == 16) {
    const ColourHalveOp<Rgb565> op{colour};
    for (int32_t i = 0; i < rows; ++i) colour_row<Wide>(row_at(first, pitch, i), n, op);
  } else {
    const ColourMixOp<Rgb565> op{colour, opacity};
    for (int32_t i = 0; i < rows; ++i) colour_row<Wide>(row_at(first, pitch, i), n, op);
  }
}

// The line is the plain walk here; a level with a vector walk sets its own.
template <class Wide>
static inline ShapeKernels shape_kernels_vec() {
  return {fill_rows_vec<Wide>, mix_rows_vec<Wide, true>, mix_rows_vec<Wide, false>, line_plain};
}

}  // namespace zsprite::detail
