// Drawing forms at the AVX2 level: the shared span walk with AVX2 span stores.
#include "blit_kernels.h"
#include "x86/form_spans_x86.h"
#include "form_walk.h"

namespace zsprite::detail {

FormKernels form_kernels_avx2() {
  return {walk_copy_spans<copy_span_avx2, false>, walk_copy_spans<key_span_avx2, true>,
          walk_alpha_spans<AlphaMasks565, copy_span_avx2, true>,
          walk_alpha_spans<AlphaMasks555, copy_span_avx2, true>};
}

SpanStores span_stores_avx2() { return {copy_span_avx2, key_span_avx2}; }

}  // namespace zsprite::detail
