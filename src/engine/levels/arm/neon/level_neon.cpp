// The NEON level: the kernels of the scalar level that 128-bit NEON vectors make faster
// (level_kernels.h), the portable kernels of levels/simd/ compiled for NEON. CMake builds this
// folder with the flags NEON needs (none on 64-bit ARM, -mfpu=neon on 32-bit ARM), and the
// level's probe (cpu.cpp) checks that the processor has it.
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
#include "levels/arm/neon/target_neon.h"
#include "levels/level_kernels.h"
#include "levels/simd/alpha_blends.h"
#include "levels/simd/edged_spans.h"
#include "levels/simd/grid_rows.h"
#include "levels/simd/masked_rows.h"
#include "levels/simd/raw_rows.h"
#include "levels/simd/same_palette.h"
#include "levels/simd/shape_kernels.h"
#include "levels/simd/span_stores.h"
#include "levels/simd/surface_rows.h"
#include "levels/simd/transform_spans.h"
#include "levels/simd/window_rows.h"

namespace zsprite::detail {
namespace {

constexpr int bytes = TargetNeon::bytes;
// On 64-bit ARM copies, fills and byte runs move 64 bytes a step, as four vectors: it loads and
// stores two of them with one instruction each, so a step costs half the instructions of two
// 32-byte steps; runs shorter than that go by 32, then 16 bytes. 32-bit ARM has no such pair
// instructions, and there the wider steps cost more than they save: it moves one vector a step.
// The key test stays at 16 bytes, where the compiler keeps every vector in registers.
#if defined(__aarch64__)
constexpr int copy_bytes = 4 * bytes;
#else
constexpr int copy_bytes = bytes;
#endif
using simd::copy_span;
using simd::key_span;

struct SetMaskBytesNeon {
  static void inside(uint8_t* row, int32_t c, int32_t n) {
    simd::set_bytes<copy_bytes>(row + c, n);
  }
};

}  // namespace

void fill_level_neon(LevelKernels& k) {
  // 'A': eight consecutive pixel codes a vector.
  k.alpha = {draw_alpha_runs<AlphaMasks565, simd::AlphaStretchByEight<TargetNeon, AlphaMasks565>>,
             draw_alpha_runs<AlphaMasks555, simd::AlphaStretchByEight<TargetNeon, AlphaMasks555>>};
  k.shadow = {draw_mask_runs<ShadeWith<simd::shade_span<bytes, half_mask_565>>>,
              draw_mask_runs<ShadeWith<simd::shade_span<bytes, half_mask_555>>>};
  k.mask = draw_mask_runs<SetMaskBytesNeon>;
  k.palette_runs = {
      draw_palette_runs<
          FastStore<simd::fill<copy_bytes>, simd::literal<bytes, StoreAlways, false>>>,
      draw_palette_runs<
          FastStore<simd::fill_on_key<bytes>, simd::literal<bytes, StoreOnKey, true>>>};
  k.raw_row = simd::raw_row<TargetNeon>;
  k.masked_rows = simd::copy_masked_rows<TargetNeon>;

  k.form_walks.copy = walk_copy_spans<copy_span<copy_bytes>, false>;
  k.form_walks.key = walk_copy_spans<key_span<bytes>, true>;
  k.form_walks.alpha565 =
      walk_alpha_spans<AlphaMasks565, copy_span<copy_bytes>,
                       simd::blend8<TargetNeon, AlphaMasks565>,
                       simd::edged_span_store<TargetNeon, AlphaMasks565, copy_span<copy_bytes>>,
                       simd::edged_end_store<TargetNeon, AlphaMasks565>>;
  k.form_walks.alpha555 =
      walk_alpha_spans<AlphaMasks555, copy_span<copy_bytes>,
                       simd::blend8<TargetNeon, AlphaMasks555>,
                       simd::edged_span_store<TargetNeon, AlphaMasks555, copy_span<copy_bytes>>,
                       simd::edged_end_store<TargetNeon, AlphaMasks555>>;
  k.span_stores = {copy_span<copy_bytes>, key_span<bytes>, simd::blend8<TargetNeon, AlphaMasks565>,
                   simd::blend8<TargetNeon, AlphaMasks555>};

  // copy_dwords is the C library's, as at the x86 levels.
  k.rows = {simd::fill_dwords<copy_bytes>,
            copy_dwords_library,
            simd::row_layer2zlayer_call<TargetNeon, bytes>,
            simd::row_zlayer2zlayer<TargetNeon, bytes>,
            simd::row_zlayer2layer<bytes, 4>,
            simd::rows_layer2zlayer<TargetNeon, bytes>,
            simd::rect_to_window<copy_bytes>};

  k.transform_spans.copy_reversed = simd::copy_reversed<bytes>;
  k.transform_spans.mix565 = simd::mix_span<bytes, true>;
  k.transform_spans.mix555 = simd::mix_span<bytes, false>;
  k.transform_spans.modulate565 = simd::modulate_span<bytes, true>;
  k.transform_spans.modulate555 = simd::modulate_span<bytes, false>;
  k.transform_spans.modulate_lanes565 = simd::modulate_lanes<true>;
  k.transform_spans.modulate_lanes555 = simd::modulate_lanes<false>;

  k.shapes = simd::shape_kernels<bytes>();
  simd::fill_indexed_grid_rows<TargetNeon, PlainRowBounds>(k.grid_rows);
  // The C library's comparison of 32-bit ARM goes a word at a time.
  k.same_palette = simd::same_palette<TargetNeon, copy_bytes>;
}

}  // namespace zsprite::detail
