// Drawing forms at the SSE2 level: the shared span walk with SSE2 span stores; blended pixels
// one at a time (the lane tables need a byte shuffle, which SSE2 lacks).
#include "blit_kernels.h"
#include "form_walk.h"
#include "x86/form_spans_x86.h"

namespace zsprite::detail {

FormKernels form_kernels_sse2() {
  return {walk_copy_spans<copy_span_sse2, false>, walk_copy_spans<key_span_sse2, true>,
          walk_alpha_spans<AlphaMasks565, copy_span_sse2, nullptr>,
          walk_alpha_spans<AlphaMasks555, copy_span_sse2, nullptr>};
}

SpanStores span_stores_sse2() { return {copy_span_sse2, key_span_sse2, nullptr, nullptr}; }

}  // namespace zsprite::detail
