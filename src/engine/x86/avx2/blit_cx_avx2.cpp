// 'C' and 'X' with AVX2 fill runs (short ones by two overlapping stores) and literal runs
// of eight scalar lookups per vector: the lookups are independent loads that the processor
// overlaps, and a gather would also need a padded copy of the palette.
#include "blit_kernels.h"
#include "run_decoder.h"
#include "x86/spans_x86.h"

namespace zsprite::detail {

PaletteRunKernels palette_run_kernels_avx2() {
  return {draw_palette_runs<FastStore<fill_avx2, literal_sse2<StoreAlways, false>>>,
          draw_palette_runs<FastStore<fill_on_key_avx2, literal_sse2<StoreOnKey, true>>>};
}

}  // namespace zsprite::detail
