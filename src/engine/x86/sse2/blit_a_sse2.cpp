// 'A' with eight consecutive pixel codes per SSE2 vector.
#include "blit_kernels.h"
#include "x86/alpha_x86.h"

namespace zsprite::detail {

ColourModeKernels alpha_kernels_sse2() {
  return {draw_alpha_runs<AlphaMasks565, AlphaStretchSse2<AlphaMasks565>>,
          draw_alpha_runs<AlphaMasks555, AlphaStretchSse2<AlphaMasks555>>};
}

}  // namespace zsprite::detail
