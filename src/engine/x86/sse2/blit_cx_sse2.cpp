// 'C' and 'X' with SSE2 fill runs (short ones by two overlapping stores) and literal runs
// of eight scalar lookups per vector: a gather of eight indices from a padded palette copy
// measured no faster than scalar lookups on this processor.
#include "blit_kernels.h"
#include "run_decoder.h"
#include "x86/spans_x86.h"

namespace zsprite::detail {

PaletteRunKernels palette_run_kernels_sse2() {
  return {draw_palette_runs<FastStore<fill_sse2, literal_sse2<StoreAlways, false>>>,
          draw_palette_runs<FastStore<fill_on_key_sse2, literal_sse2<StoreOnKey, true>>>};
}

}  // namespace zsprite::detail
