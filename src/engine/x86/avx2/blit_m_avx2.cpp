// 'M' with inside runs set by AVX2 stores from both ends of the run.
// GCC would turn the store loop back into a memset call.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-tree-loop-distribute-patterns")
#endif

#include "blit_kernels.h"
#include "mask_runs.h"
#include "x86/spans_x86.h"

namespace zsprite::detail {
namespace {

struct SetMaskBytesAVX2 {
  static void inside(uint8_t* row, int32_t c, int32_t n) { set_bytes_avx2(row + c, n); }
};

}  // namespace

RunWalkFn mask_kernel_avx2() { return draw_mask_runs<SetMaskBytesAVX2>; }

}  // namespace zsprite::detail
