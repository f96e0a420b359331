// 'C' and 'X' with AVX2 fill runs. Literal runs keep the plain per-pixel lookup: a gather
// of eight indices from a padded palette copy measured no faster on the benchmark's pictures.
#include "blit_kernels.h"
#include "run_decoder.h"
#include "spans_x86.h"

namespace zsprite::detail {

PaletteRunKernels palette_run_kernels_avx2() {
  return {draw_palette_runs<FastStore<fill_avx2, literal_sse2<StoreAlways>>>,
          draw_palette_runs<FastStore<fill_on_key_avx2, literal_on_key_sse2<StoreOnKey>>>};
}

}  // namespace zsprite::detail
