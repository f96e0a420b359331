#pragma once
// The kernels the AVX-512 level replaces, set on the struct of the AVX2 level below it. They
// are set here, in a header, so that the tests can also build this same selection over a model
// of the instructions and check the kernels on processors without AVX-512.
#include "alpha_blend.h"
#include "form_walk.h"
#include "level_kernels.h"
#include "mask_runs.h"
#include "run_decoder.h"
#include "shade.h"
#include "x86/avx512/form_blend_avx512.h"
#include "x86/avx512/row_kernels_avx512.h"
#include "x86/avx512/spans_avx512.h"
#include "x86/spans_x86.h"

namespace zsprite::detail {
namespace {

struct SetMaskBytesAvx512 {
  static void inside(uint8_t* row, int32_t c, int32_t n) { set_bytes_avx512(row + c, n); }
};

[[maybe_unused]] void set_avx512_kernels(LevelKernels& k) {
  k.shadow = {draw_mask_runs<ShadeWith<shade_span_avx512<half_mask_565>>>,
              draw_mask_runs<ShadeWith<shade_span_avx512<half_mask_555>>>};
  k.mask = draw_mask_runs<SetMaskBytesAvx512>;
  // Literal runs keep eight scalar lookups a vector, as at the levels below.
  k.palette_runs = {
      draw_palette_runs<FastStore<fill_avx512, literal_sse2<StoreAlways, false>>>,
      draw_palette_runs<FastStore<fill_on_key_avx512, literal_sse2<StoreOnKey, true>>>};

  // Mirrored spans keep the AVX2 walk.
  k.form_walks.copy = walk_copy_spans<copy_span_avx512, false>;
  k.form_walks.key = walk_copy_spans<key_span_avx512, true>;
  k.form_walks.alpha565 = walk_alpha_spans_avx512<AlphaMasks565>;
  k.form_walks.alpha555 = walk_alpha_spans_avx512<AlphaMasks555>;
  // The groups of eight blended lanes keep the AVX2 store: the walks above blend 32 at a time.
  k.span_stores.copy = copy_span_avx512;
  k.span_stores.key = key_span_avx512;

  k.rows.fill_dwords = fill_dwords_avx512;
  k.rows.row_layer2zlayer = row_layer2zlayer_avx512;
  k.rows.row_zlayer2zlayer = row_zlayer2zlayer_avx512;
  k.rows.row_zlayer2layer = row_zlayer2layer_avx512;
  k.rows.rows_layer2zlayer = rows_layer2zlayer_avx512;
}

}  // namespace
}  // namespace zsprite::detail
