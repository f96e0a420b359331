// 'C' and 'X' with SSE2 fill runs. Literal runs keep the plain per-pixel lookup: a gather
// of eight indices from a padded palette copy measured no faster on the benchmark's pictures.
#include "blit_kernels.h"
#include "run_decoder.h"
#include "spans_x86.h"

namespace zsprite::detail {

PaletteRunKernels palette_run_kernels_sse2() {
  return {draw_palette_runs<FastStore<fill_sse2, literal_sse2<StoreAlways>>>,
          draw_palette_runs<FastStore<fill_on_key_sse2, literal_on_key_sse2<StoreOnKey>>>};
}

}  // namespace zsprite::detail
