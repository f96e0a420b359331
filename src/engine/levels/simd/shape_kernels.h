#pragma once
// The kernels of rectangles and lines (shapes/shape_kernels.h) written once over the
// portable vectors (vectors.h), for vectors of Bytes bytes and, for what is left, each
// narrower width; the channel arithmetic is the transformed draws' (transform_spans.h).
//
// Fill: a row of at least one vector is one store at its start, stores from the first vector
// boundary after it, and one store that ends at its end; the pieces overlap, which a fill may
// (storing a pixel twice gives it the same colour). A colour splat needs no phase: every lane
// holds it, and the boundary lies a whole number of pixels from the row's start.
//
// Mix: a pixel mixed twice would be wrong, so the row's last vector, which overlaps the one
// before it, is made from the pixels before anything was stored, and stored last (span_stores.h,
// in_place_last_first); rows shorter than a vector go by narrower vectors the same way, down to
// two pixels. The colour's terms are the same for every pixel, so they stay out of the loop.
#include <cstdint>

#include "levels/simd/span_stores.h"
#include "levels/simd/transform_spans.h"
#include "shapes/shape_kernels.h"

namespace zsprite::detail::simd {
namespace {

template <int Bytes>
[[gnu::always_inline]] inline void fill_row(uint16_t* dst, uint16_t colour, int32_t n) {
  using V = Vec<Bytes, uint16_t>;
  constexpr int32_t lanes = lanes_of<V>;
  if (n < lanes) {
    if constexpr (Bytes > 16) {
      if (n >= 8) return fill_row<16>(dst, colour, n);
    }
    if (n > 0) fill_short(dst, colour, n);
    return;
  }
  const V v = splat<V>(colour);
  uint16_t* const end = dst + n;
  store(dst, v);
  auto* at = reinterpret_cast<uint16_t*>((reinterpret_cast<uintptr_t>(dst) + Bytes) &
                                         ~uintptr_t{Bytes - 1});
  for (; at + 4 * lanes <= end; at += 4 * lanes) {
    store(at, v);
    store(at + lanes, v);
    store(at + 2 * lanes, v);
    store(at + 3 * lanes, v);
  }
  for (; at + lanes <= end; at += lanes) store(at, v);
  store(end - lanes, v);
}

template <int Bytes>
void fill_rows(uint16_t* first, int64_t pitch, uint16_t colour, int32_t n, int32_t rows) {
  for (int32_t i = 0; i < rows; ++i) fill_row<Bytes>(row_at(first, pitch, i), colour, n);
}

// Any n >= 0 pixels made by op from themselves, by the widest vector the row fills; one pixel
// by the plain rule.
template <int Bytes, class Op, class Pixel>
[[gnu::always_inline]] inline void colour_row(uint16_t* dst, int32_t n, const Op& op,
                                              const Pixel& pixel) {
  using V = Vec<Bytes, uint16_t>;
  if (n >= lanes_of<V>)
    in_place_last_first<V>(dst, n, op);
  else if constexpr (Bytes > 4)
    colour_row<Bytes / 2>(dst, n, op, pixel);
  else if (n == 1)
    dst[0] = pixel(dst[0]);
}

template <int Bytes, bool Rgb565>
void mix_rows(uint16_t* first, int64_t pitch, uint16_t colour, unsigned opacity, int32_t n,
              int32_t rows) {
  auto pixel = [colour, opacity](uint16_t d) { return mix_opacity<Rgb565>(colour, d, opacity); };
  // Half and half, the commonest opacity, needs no multiplies.
  if (opacity == 16) {
    auto op = [colour](auto d, int32_t) {
      return halve_vector<Rgb565>(splat<decltype(d)>(colour), d);
    };
    for (int32_t i = 0; i < rows; ++i) colour_row<Bytes>(row_at(first, pitch, i), n, op, pixel);
    return;
  }
  auto op = [colour, opacity](auto d, int32_t) {
    using V = decltype(d);
    return mix_vector<Rgb565>(splat<V>(colour), d, splat<V>(uint16_t(opacity)),
                              splat<V>(uint16_t(32 - opacity)));
  };
  for (int32_t i = 0; i < rows; ++i) colour_row<Bytes>(row_at(first, pitch, i), n, op, pixel);
}

template <int Bytes>
ShapeKernels shape_kernels() {
  return {fill_rows<Bytes>, mix_rows<Bytes, true>, mix_rows<Bytes, false>, line_plain};
}

}  // namespace
}  // namespace zsprite::detail::simd
