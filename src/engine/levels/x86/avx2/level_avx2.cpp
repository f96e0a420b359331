// The AVX2 level: the kernels of the SSE2 level that AVX2 makes faster (level_kernels.h).
// CMake builds this folder with -mavx2 and nothing else: no kernel here may use an
// instruction set the level's probe (cpu.cpp) does not check.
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
#include "levels/simd/edged_spans.h"
#include "levels/simd/line_walk.h"
#include "levels/simd/masked_rows.h"
#include "levels/simd/raw_rows.h"
#include "levels/simd/shape_kernels.h"
#include "levels/simd/span_stores.h"
#include "levels/simd/surface_rows.h"
#include "levels/simd/transform_spans.h"
#include "levels/simd/window_rows.h"
#include "levels/x86/avx2/alpha_stretch_avx2.h"
#include "levels/x86/avx2/scaled_spans_avx2.h"
#include "levels/x86/avx2/target_avx2.h"

namespace zsprite::detail {
namespace {

constexpr int bytes = TargetAvx2::bytes;
using simd::copy_span;
using simd::key_span;

struct SetMaskBytesAvx2 {
  static void inside(uint8_t* row, int32_t c, int32_t n) { simd::set_bytes<bytes>(row + c, n); }
};

}  // namespace

void fill_level_avx2(LevelKernels& k) {
  k.alpha = {draw_alpha_runs<AlphaMasks565, AlphaStretchAvx2<AlphaMasks565>>,
             draw_alpha_runs<AlphaMasks555, AlphaStretchAvx2<AlphaMasks555>>};
  k.shadow = {draw_mask_runs<ShadeWith<simd::shade_span<bytes, half_mask_565>>>,
              draw_mask_runs<ShadeWith<simd::shade_span<bytes, half_mask_555>>>};
  k.mask = draw_mask_runs<SetMaskBytesAvx2>;
  // Literal runs keep eight scalar lookups a vector, as at the SSE2 level.
  k.palette_runs = {
      draw_palette_runs<FastStore<simd::fill<bytes>, simd::literal<16, StoreAlways, false>>>,
      draw_palette_runs<FastStore<simd::fill_on_key<bytes>, simd::literal<16, StoreOnKey, true>>>};
  k.raw_row = simd::raw_row<TargetAvx2>;

  k.form_walks = {
      walk_copy_spans<copy_span<bytes>, false>, walk_copy_spans<key_span<bytes>, true>,
      walk_alpha_spans<AlphaMasks565, copy_span<bytes>, simd::blend8<TargetAvx2, AlphaMasks565>,
                       simd::edged_span_store<TargetAvx2, AlphaMasks565, copy_span<bytes>>,
                       simd::edged_end_store<TargetAvx2, AlphaMasks565>>,
      walk_alpha_spans<AlphaMasks555, copy_span<bytes>, simd::blend8<TargetAvx2, AlphaMasks555>,
                       simd::edged_span_store<TargetAvx2, AlphaMasks555, copy_span<bytes>>,
                       simd::edged_end_store<TargetAvx2, AlphaMasks555>>};
  k.span_stores = {copy_span<bytes>, key_span<bytes>, simd::blend8<TargetAvx2, AlphaMasks565>,
                   simd::blend8<TargetAvx2, AlphaMasks555>};
  k.masked_rows = simd::copy_masked_rows<TargetAvx2>;

  // copy_dwords stays the C library's, as at the SSE2 level.
  k.rows.fill_dwords = simd::fill_dwords<bytes>;
  k.rows.row_layer2zlayer = simd::row_layer2zlayer_call<TargetAvx2, bytes>;
  k.rows.row_zlayer2zlayer = simd::row_zlayer2zlayer<TargetAvx2, bytes>;
  k.rows.row_zlayer2layer = simd::row_zlayer2layer<bytes>;
  k.rows.rows_layer2zlayer = simd::rows_layer2zlayer<TargetAvx2, bytes>;
  k.rows.rect_to_window = simd::rect_to_window<bytes>;

  // The scaled copies are written by hand (scaled_spans_avx2.h says why).
  k.transform_spans = {simd::copy_reversed<bytes>,
                       simd::mix_span<bytes, true>,
                       simd::mix_span<bytes, false>,
                       simd::modulate_span<bytes, true>,
                       simd::modulate_span<bytes, false>,
                       simd::modulate_lanes<true>,
                       simd::modulate_lanes<false>,
                       copy_mapped_avx2,
                       copy_halved_avx2};
  fill_grid_rows_avx2(k.grid_rows);
  k.shapes = simd::shape_kernels<bytes>();
  k.shapes.line = simd::line_walk<bytes>;
}

}  // namespace zsprite::detail
