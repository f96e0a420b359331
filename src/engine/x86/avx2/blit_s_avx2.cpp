// 'S' with AVX2 shading of inside runs.
#include "blit_kernels.h"
#include "mask_runs.h"
#include "x86/spans_x86.h"

namespace zsprite::detail {

ColourModeKernels shadow_kernels_avx2() {
  return {draw_mask_runs<ShadeWith<shade_span_avx2<half_mask_565>>>,
          draw_mask_runs<ShadeWith<shade_span_avx2<half_mask_555>>>};
}

}  // namespace zsprite::detail
