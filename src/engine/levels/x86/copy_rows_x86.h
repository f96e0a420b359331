#pragma once
// The copy of a rectangle of pixels into a window's rows (surface_runs.h, rect_to_window) for
// x86 instruction-set files: one algorithm over a vector of 16-bit lanes (Vec128, and Vec256
// where AVX2 is on), a row at a time with no call a row.
//
// A row of at least one vector is vectors from its start and one more that ends at its end,
// overlapping the one before it: copying a pixel twice gives it the same value, since a layer
// and a window never share pixels. Shorter rows are two overlapping pieces of 8, 4 or 2 pixels,
// or the one pixel.
#include <cstddef>
#include <cstdint>

#include "levels/x86/transform_spans_x86.h"
#include "surfaces/surface_runs.h"

namespace zsprite::detail {

template <class Piece>
static inline void copy_two_pieces(uint16_t* dst, const uint16_t* src, std::size_t n) {
  const auto first = Piece::load(src), last = Piece::load(src + n - Piece::lanes);
  Piece::store(dst, first);
  Piece::store(dst + n - Piece::lanes, last);
}

template <class Vec>
static inline void copy_pixels_vec(uint16_t* dst, const uint16_t* src, std::size_t n) {
  constexpr std::size_t L = Vec::lanes;
  if (n >= L) {
    for (std::size_t i = 0; i + L < n; i += L) Vec::store(dst + i, Vec::load(src + i));
    Vec::store(dst + n - L, Vec::load(src + n - L));
  } else if (L > 8 && n >= 8) {
    copy_two_pieces<Vec128>(dst, src, n);
  } else if (n >= 4) {
    copy_two_pieces<Vec64>(dst, src, n);
  } else if (n >= 2) {
    copy_two_pieces<Vec32>(dst, src, n);
  } else if (n == 1) {
    dst[0] = src[0];
  }
}

template <class Vec>
static inline void rect_to_window_vec(const uint16_t* src, int64_t src_pitch,
                                      uint16_t* const* dst_rows, int64_t column,
                                      std::size_t count, int64_t rows) {
  const auto* source_row = reinterpret_cast<const unsigned char*>(src);
  for (int64_t i = 0; i < rows; ++i, source_row += src_pitch)
    copy_pixels_vec<Vec>(dst_rows[i] + column, reinterpret_cast<const uint16_t*>(source_row),
                         count);
}

}  // namespace zsprite::detail
