#pragma once
// Every kernel of one instruction-set level, in one struct, and the table that serves the
// level in force.
//
// Each level is filled in one file: the scalar level (level_scalar.cpp) sets every kernel,
// and each vector level (x86/<level>/level_<level>.cpp, arm/neon/level_neon.cpp) receives the
// struct of the level below and replaces the kernels it has, so a kernel it lacks is the one
// below. Most of them are the kernels written once in simd/, compiled by the level's file with
// its folder's flags. Adding a level is a folder with that one file and its target header
// (CMake gives the folder its flags), its enumerator in zsprite/cpu.h and its Level in the
// table of levels (cpu.cpp).
//
// Shared per-pixel helpers that instruction-set files include must be `static inline` (or live
// in an anonymous namespace), so that no copy compiled with wider flags is linked into code
// that runs on a processor without them.
//
// The struct holds plain function pointers only, so that files built with other
// instruction-set flags can fill it without sharing compiled code, and a test can check that
// every pointer of every level is set.
#include "forms/form_layout.h"
#include "forms/masked_rows.h"
#include "levels/stream_kernels.h"
#include "shapes/shape_kernels.h"
#include "surfaces/surface_runs.h"
#include "transform/grid_rows.h"
#include "transform/transform_spans.h"
#include "zsprite/cpu.h"

namespace zsprite::detail {

// Whether two palettes of 256 entries hold the same entries: the check that a draw's palette
// is the one a slot of the drawing forms was resolved for (form_cache.h), made once a draw.
using SamePaletteFn = bool (*)(const uint16_t* a, const uint16_t* b);
constexpr int palette_entries = 256;

struct LevelKernels {
  // Whole draws from a picture's stream.
  ColourModeKernels alpha;         // 'A'
  ColourModeKernels shadow;        // 'S'
  RunWalkFn mask;                  // 'M'
  PaletteRunKernels palette_runs;  // 'X', and 'C' onto the key colour
  RawRowFn raw_row;                // 'Q', one visible row
  // Draws through drawing forms, and the span stores their walks are made of.
  FormKernels form_walks;
  SpanStores span_stores;
  // Narrow pictures' rows through their masks ('Q', 'X' text, masked_rows.h).
  MaskedRowsFn masked_rows;
  // Rows of layers: clearing, window transfers, compositing.
  RowKernels rows;

  // Transformed draws through drawing forms: mirrored spans, opacity and modulation
  // (transform_spans.h).
  TransformSpanKernels transform_spans;
  // Rotated and sheared draws through picture grids, a destination row at a time
  // (grid_rows.h).
  GridRowKernels grid_rows;

  // Filled rectangles and lines: rows of one colour, stored or mixed at an opacity, and the
  // walk of an opaque line (shape_kernels.h).
  ShapeKernels shapes;

  SamePaletteFn same_palette;
};
static_assert(sizeof(LevelKernels) % sizeof(void (*)()) == 0 &&
                  alignof(LevelKernels) == alignof(void (*)()),
              "LevelKernels holds function pointers only");

void fill_level_scalar(LevelKernels& k);
#if defined(ZSPRITE_X86)
void fill_level_sse2(LevelKernels& k);
void fill_level_avx2(LevelKernels& k);
void fill_grid_rows_avx2(GridRowKernels& k);  // levels/x86/avx2/grid_rows_avx2.cpp
void fill_level_avx512(LevelKernels& k);
#endif
#if defined(ZSPRITE_NEON)
void fill_level_neon(LevelKernels& k);
#endif

// The kernels of a level (one this processor lacks: of detected_simd_level()), made once at
// first use.
const LevelKernels& level_kernels(SimdLevel level);
// The kernels of the level in force.
const LevelKernels& level_kernels();

}  // namespace zsprite::detail
