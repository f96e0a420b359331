// Encoding 'S': shadows. The stream is the two-kind run stream of mask_runs.h; every pixel
// under an inside run is shaded to three quarters of each channel (shade.h). One routine, two
// colour modes that differ only in the half mask.
#include "scalar_reference.h"

#include "blit_kernels.h"
#include "dispatch.h"
#include "mask_runs.h"
#include "shade.h"
#include "zsprite/pictures.h"

namespace zsprite {
namespace detail {
namespace {

ColourModeKernels shadow_kernels_scalar() {
  return {draw_mask_runs<ShadeWith<shade_span_plain<half_mask_565>>>,
          draw_mask_runs<ShadeWith<shade_span_plain<half_mask_555>>>};
}

KernelTable<ColourModeKernels> shadow_table(shadow_kernels_scalar,
                                            ZSPRITE_X86_KERNELS(shadow_kernels_sse2,
                                                                shadow_kernels_avx2));

}  // namespace
}  // namespace detail

void blit_s565(const uint8_t* data, void* dest_data, uint32_t dest_pitch, int32_t x, int32_t y,
               uint16_t dx, uint16_t dy, int16_t ox, int16_t oy, uint16_t clip_x, uint16_t clip_y,
               uint16_t clip_dx, uint16_t clip_dy) {
  detail::ClipWindow w;
  if (!detail::compute_clip_window(x, y, dx, dy, ox, oy, clip_x, clip_y, clip_dx, clip_dy, w))
    return;
  detail::shadow_table.get().rgb565(data, static_cast<uint8_t*>(dest_data), dest_pitch, w);
}

void blit_s555(const uint8_t* data, void* dest_data, uint32_t dest_pitch, int32_t x, int32_t y,
               uint16_t dx, uint16_t dy, int16_t ox, int16_t oy, uint16_t clip_x, uint16_t clip_y,
               uint16_t clip_dx, uint16_t clip_dy) {
  detail::ClipWindow w;
  if (!detail::compute_clip_window(x, y, dx, dy, ox, oy, clip_x, clip_y, clip_dx, clip_dy, w))
    return;
  detail::shadow_table.get().rgb555(data, static_cast<uint8_t*>(dest_data), dest_pitch, w);
}

}  // namespace zsprite
