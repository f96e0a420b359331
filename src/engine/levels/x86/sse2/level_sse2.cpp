// The SSE2 level: the kernels of the scalar level that SSE2 makes faster (level_kernels.h).
// SSE2 is part of x86-64, so this folder needs no flags.
//
// 'M' sets its inside runs by stores from both ends of the run, which GCC would turn back into
// memset calls: one call per run costs more than the stores.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-tree-loop-distribute-patterns")
#endif

#include "encodings/alpha_runs.h"
#include "encodings/mask_runs.h"
#include "encodings/palette_runs.h"
#include "encodings/shade.h"
#include "forms/form_walk.h"
#include "levels/level_kernels.h"
#include "levels/simd/alpha_blends.h"
#include "levels/simd/grid_rows.h"
#include "levels/simd/masked_rows.h"
#include "levels/simd/raw_rows.h"
#include "levels/simd/shape_kernels.h"
#include "levels/simd/span_stores.h"
#include "levels/simd/surface_rows.h"
#include "levels/simd/transform_spans.h"
#include "levels/simd/window_rows.h"
#include "levels/x86/sse2/target_sse2.h"

namespace zsprite::detail {
namespace {

constexpr int bytes = TargetSse2::bytes;
using simd::copy_span;
using simd::key_span;

struct SetMaskBytesSse2 {
  static void inside(uint8_t* row, int32_t c, int32_t n) { simd::set_bytes<bytes>(row + c, n); }
};

}  // namespace

void fill_level_sse2(LevelKernels& k) {
  // 'A': eight consecutive pixel codes a vector.
  k.alpha = {draw_alpha_runs<AlphaMasks565, simd::AlphaStretchByEight<TargetSse2, AlphaMasks565>>,
             draw_alpha_runs<AlphaMasks555, simd::AlphaStretchByEight<TargetSse2, AlphaMasks555>>};
  k.shadow = {draw_mask_runs<ShadeWith<simd::shade_span<bytes, half_mask_565>>>,
              draw_mask_runs<ShadeWith<simd::shade_span<bytes, half_mask_555>>>};
  k.mask = draw_mask_runs<SetMaskBytesSse2>;
  // Fill runs (short ones by two overlapping stores) and literal runs of eight scalar lookups
  // a vector.
  k.palette_runs = {
      draw_palette_runs<FastStore<simd::fill<bytes>, simd::literal<bytes, StoreAlways, false>>>,
      draw_palette_runs<
          FastStore<simd::fill_on_key<bytes>, simd::literal<bytes, StoreOnKey, true>>>};
  k.raw_row = simd::raw_row<TargetSse2>;

  // Blended spans keep the scalar walk's pixel-by-pixel blend: the lane tables need a byte
  // shuffle, which SSE2 lacks.
  k.form_walks = {walk_copy_spans<copy_span<bytes>, false>, walk_copy_spans<key_span<bytes>, true>,
                  walk_alpha_spans<AlphaMasks565, copy_span<bytes>, nullptr>,
                  walk_alpha_spans<AlphaMasks555, copy_span<bytes>, nullptr>};
  k.span_stores.copy = copy_span<bytes>;
  k.span_stores.key = key_span<bytes>;
  k.masked_rows = simd::copy_masked_rows<TargetSse2>;

  k.rows = {simd::fill_dwords<bytes>,
            copy_dwords_library,
            simd::row_layer2zlayer_call<TargetSse2, bytes>,
            simd::row_zlayer2zlayer<TargetSse2, bytes>,
            simd::row_zlayer2layer<bytes>,
            simd::rows_layer2zlayer<TargetSse2, bytes>,
            simd::rect_to_window<bytes>};

  k.transform_spans = {simd::copy_reversed<bytes>,
                       simd::mix_span<bytes, true>,
                       simd::mix_span<bytes, false>,
                       simd::modulate_span<bytes, true>,
                       simd::modulate_span<bytes, false>,
                       simd::modulate_lanes<true>,
                       simd::modulate_lanes<false>,
                       copy_mapped_plain,
                       copy_halved_plain};
  // The opaque line keeps the plain walk: the vector walk's 64-bit compare is not an SSE2
  // instruction, and built from 32-bit ones it measured slower than the plain walk.
  k.shapes = simd::shape_kernels<bytes>();
  simd::fill_indexed_grid_rows<TargetSse2, PlainRowBounds>(k.grid_rows);
}

}  // namespace zsprite::detail
