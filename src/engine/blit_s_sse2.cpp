// 'S' with SSE2 shading of inside runs.
#include "blit_kernels.h"
#include "mask_runs.h"
#include "spans_x86.h"

namespace zsprite::detail {
namespace {

// The row pointer is retyped to 16-bit pixels before c is added, so c counts pixels: column 3 lies
// 6 bytes into the row.
template <uint16_t HalfMask>
struct ShadeSse2 {
  static void inside(uint8_t* row, int32_t c, int32_t n) {
    shade_span_sse2<HalfMask>(reinterpret_cast<uint16_t*>(row) + c, n);
  }
};

void draw_s565(const uint8_t* stream, uint8_t* dest, uint32_t pitch, const ClipWindow& w) {
  draw_mask_runs<ShadeSse2<half_mask_565>>(stream, dest, pitch, w);
}

void draw_s555(const uint8_t* stream, uint8_t* dest, uint32_t pitch, const ClipWindow& w) {
  draw_mask_runs<ShadeSse2<half_mask_555>>(stream, dest, pitch, w);
}

}  // namespace

// The two kernels are matched to the fields by position, so 565 must stay ahead of 555.
ShadowKernels shadow_kernels_sse2() { return {draw_s565, draw_s555}; }

}  // namespace zsprite::detail
