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
#include "levels/x86/alpha_x86.h"
#include "levels/x86/copy_rows_x86.h"
#include "levels/x86/form_spans_x86.h"
#include "levels/x86/shape_kernels_x86.h"
#include "levels/x86/spans_x86.h"
#include "levels/x86/sse2/raw_indices_sse2.h"
#include "levels/x86/sse2/surface_runs_sse2.h"
#include "levels/x86/transform_spans_x86.h"

namespace zsprite::detail {
namespace {

struct SetMaskBytesSse2 {
  static void inside(uint8_t* row, int32_t c, int32_t n) { set_bytes_sse2(row + c, n); }
};

}  // namespace

void fill_level_sse2(LevelKernels& k) {
  // 'A': eight consecutive pixel codes a vector.
  k.alpha = {draw_alpha_runs<AlphaMasks565, AlphaStretchSse2<AlphaMasks565>>,
             draw_alpha_runs<AlphaMasks555, AlphaStretchSse2<AlphaMasks555>>};
  k.shadow = {draw_mask_runs<ShadeWith<shade_span_sse2<half_mask_565>>>,
              draw_mask_runs<ShadeWith<shade_span_sse2<half_mask_555>>>};
  k.mask = draw_mask_runs<SetMaskBytesSse2>;
  // Fill runs (short ones by two overlapping stores) and literal runs of eight scalar lookups
  // a vector: the lookups are independent loads that the processor overlaps, and a gather
  // would also need a padded copy of the palette.
  k.palette_runs = {draw_palette_runs<FastStore<fill_sse2, literal_sse2<StoreAlways, false>>>,
                    draw_palette_runs<FastStore<fill_on_key_sse2, literal_sse2<StoreOnKey, true>>>};
  k.raw_row = raw_row_sse2;

  // Blended spans keep the scalar walk's pixel-by-pixel blend: the lane tables need a byte
  // shuffle, which SSE2 lacks.
  k.form_walks = {walk_copy_spans<copy_span_sse2, false>, walk_copy_spans<key_span_sse2, true>,
                  walk_alpha_spans<AlphaMasks565, copy_span_sse2, nullptr>,
                  walk_alpha_spans<AlphaMasks555, copy_span_sse2, nullptr>,
                  walk_mirrored_copy_spans<copy_span_sse2>};
  k.span_stores.copy = copy_span_sse2;
  k.span_stores.key = key_span_sse2;

  k.rows = {fill_dwords_sse2,       copy_dwords_library,   row_layer2zlayer_sse2,
            row_zlayer2zlayer_sse2, row_zlayer2layer_sse2, rows_layer2zlayer_sse2,
            rect_to_window_vec<Vec128>};

  k.transform_spans = {copy_reversed_vec<Vec128>,
                       mix_span_vec<Vec128, true>,
                       mix_span_vec<Vec128, false>,
                       modulate_span_vec<Vec128, true>,
                       modulate_span_vec<Vec128, false>,
                       modulate_lanes_vec<true>,
                       modulate_lanes_vec<false>,
                       copy_mapped_plain,
                       copy_halved_plain};
  k.shapes = shape_kernels_vec<Vec128>();
}

}  // namespace zsprite::detail
