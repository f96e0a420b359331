#pragma once
// The kernels of filled rectangles and lines (level_kernels.h), in their plain versions: the
// scalar level's kernels and the oracle of the vector ones. fill and mix work on `rows` rows of
// n >= 0 pixels from `first`, the rows `pitch` bytes apart; rows 0 or n 0 writes nothing.
//
//   fill  dst[k] = colour
//   mix   dst[k] = mix_opacity(colour, dst[k], a)     a 1..31, per channel
//                  floor((colour * a + dst * (32 - a)) / 32), bit 15 of 5-5-5 from colour
//   line  colour into the pixels of a walk (line_pixels.h): base[offset] for each offset it visits
//
// Opacity 32 is a fill and opacity 0 sets nothing, so the callers never mix at either; a line
// below opacity 32 is the walk with the mix (compositing/shapes.cpp), one pixel at a time at
// every level.
#include <cstdint>

#include "shapes/line_pixels.h"
#include "transform/pixel_effects.h"

namespace zsprite::detail {

using FillRowsFn = void (*)(uint16_t* first, int64_t pitch, uint16_t colour, int32_t n,
                            int32_t rows);
using MixRowsFn = void (*)(uint16_t* first, int64_t pitch, uint16_t colour, unsigned opacity,
                           int32_t n, int32_t rows);
// The walk w from base + first, `major` pixels on a pixel and `minor` more where the minor
// coordinate moves.
using LineFn = void (*)(uint16_t* base, int64_t first, const LineWalk& w, int64_t major,
                        int64_t minor, uint16_t colour);

struct ShapeKernels {
  FillRowsFn fill = nullptr;
  MixRowsFn mix565 = nullptr, mix555 = nullptr;
  LineFn line = nullptr;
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

struct LinePixel {
  uint16_t colour;
  void operator()(uint16_t* p) const { *p = colour; }
};

static inline void line_plain(uint16_t* base, int64_t first, const LineWalk& w, int64_t major,
                              int64_t minor, uint16_t colour) {
  walk_line(base, first, w, major, minor, LinePixel{colour});
}

static inline ShapeKernels plain_shape_kernels() {
  return {fill_rows_plain, mix_rows_plain<true>, mix_rows_plain<false>, line_plain};
}

}  // namespace zsprite::detail
