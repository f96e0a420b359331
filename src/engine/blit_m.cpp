// Encoding 'M': byte masks. The stream is the two-kind run stream of mask_runs.h; every pixel
// under an inside run sets its destination byte to 0xFF. The destination is addressed one
// byte per column (row r, column c at dest + r * pitch + c), whatever the surface's pixels.
// Nothing is read from the destination and nothing is cleared.
// The scalar level stores with memset per run; the SSE2 and AVX2 levels store inline, since
// inside runs are short (at most 127 bytes) and a call per run costs more than the stores.
#include "scalar_reference.h"

#include <cstring>

#include "blit_kernels.h"
#include "dispatch.h"
#include "mask_runs.h"
#include "zsprite/pictures.h"

namespace zsprite {
namespace detail {
namespace {

struct SetMaskBytes {
  static void inside(uint8_t* row, int32_t c, int32_t n) { std::memset(row + c, 0xFF, size_t(n)); }
};

RunWalkFn mask_kernel_scalar() { return draw_mask_runs<SetMaskBytes>; }

KernelTable<RunWalkFn> mask_table(mask_kernel_scalar,
                                  ZSPRITE_X86_KERNELS(mask_kernel_sse2, mask_kernel_avx2));

}  // namespace
}  // namespace detail

void blit_m(const uint8_t* data, void* dest_data, uint32_t dest_pitch, int32_t x, int32_t y,
            uint16_t dx, uint16_t dy, int16_t ox, int16_t oy, uint16_t clip_x, uint16_t clip_y,
            uint16_t clip_dx, uint16_t clip_dy) {
  detail::ClipWindow w;
  if (!detail::compute_clip_window(x, y, dx, dy, ox, oy, clip_x, clip_y, clip_dx, clip_dy, w))
    return;
  detail::mask_table.get()(data, static_cast<uint8_t*>(dest_data), dest_pitch, w);
}

}  // namespace zsprite
