#pragma once
// The span kernels of filled rectangles and lines (level_kernels.h), in their plain versions:
// the scalar level's kernels and the oracle of the vector ones. Each works on `rows` rows of
// n >= 0 pixels from `first`, the rows `pitch` bytes apart; rows 0 or n 0 writes nothing.
//
//   fill  dst[k] = colour
//   mix   dst[k] = mix_opacity(colour, dst[k], a)     a 1..31, per channel
//                  floor((colour * a + dst * (32 - a)) / 32), bit 15 of 5-5-5 from colour
//
// Opacity 32 is a fill and opacity 0 sets nothing, so the callers never mix at either.
#include <cstdint>

#include "transform/pixel_effects.h"

namespace zsprite::detail {

using FillRowsFn = void (*)(uint16_t* first, int64_t pitch, uint16_t colour, int32_t n,
                            int32_t rows);
using MixRowsFn = void (*)(uint16_t* first, int64_t pitch, uint16_t colour, unsigned opacity,
                           int32_t n, int32_t rows);

struct ShapeSpanKernels {
  FillRowsFn fill = nullptr;
  MixRowsFn mix565 = nullptr, mix555 = nullptr;
};

static inline uint16_t* row_at(uint16_t* first, int64_t pitch, int32_t i) {
  return reinterpret_cast<uint16_t*>(reinterpret_cast<unsigned char*>(first) + i * pitch);
}

static inline void fill_rows_plain(uint16_t* first, int64_t pitch, uint16_t colour, int32_t n,
                                   int32_t rows) {
  for (int32_t i = 0; i < rows; ++i) {
    uint16_t* row = row_at(first, pitch, i);
    for (int32_t k = 0; k < n; ++k) row[k] = colour;
  }
}

template <bool Rgb565>
static inline void mix_rows_plain(uint16_t* first, int64_t pitch, uint16_t colour,
                                  unsigned opacity, int32_t n, int32_t rows) {
  for (int32_t i = 0; i < rows; ++i) {
    uint16_t* row = row_at(first, pitch, i);
    for (int32_t k = 0; k < n; ++k) row[k] = mix_opacity<Rgb565>(colour, row[k], opacity);
  }
}

static inline ShapeSpanKernels plain_shape_spans() {
  return {fill_rows_plain, mix_rows_plain<true>, mix_rows_plain<false>};
}

}  // namespace zsprite::detail
