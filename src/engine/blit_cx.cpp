// Encodings 'C' and 'X': one run stream (its table is in run_decoder.h), two store rules.
//   'X': every pixel of a fill or literal run becomes palette[index].
//   'C': the same, but only where the destination pixel holds the key colour 0x001F.
#include "scalar_reference.h"

#include "blit_kernels.h"
#include "dispatch.h"
#include "run_decoder.h"
#include "zsprite/pictures.h"

namespace zsprite {
namespace detail {
namespace {

PaletteRunKernels palette_run_kernels_scalar() {
  return {draw_palette_runs<StoreAlways>, draw_palette_runs<StoreOnKey>};
}

KernelTable<PaletteRunKernels> palette_run_table(palette_run_kernels_scalar,
                                                 ZSPRITE_X86_KERNELS(palette_run_kernels_sse2,
                                                                     palette_run_kernels_avx2));

}  // namespace
}  // namespace detail

void blit_x(const uint8_t* data, void* dest_data, uint32_t dest_pitch, const TPalette16* palette,
            int32_t x, int32_t y, uint16_t dx, uint16_t dy, int16_t ox, int16_t oy, uint16_t clip_x,
            uint16_t clip_y, uint16_t clip_dx, uint16_t clip_dy) {
  detail::ClipWindow w;
  if (!detail::compute_clip_window(x, y, dx, dy, ox, oy, clip_x, clip_y, clip_dx, clip_dy, w))
    return;
  detail::palette_run_table.get().x(data, static_cast<uint8_t*>(dest_data), dest_pitch,
                                    palette ? palette->data() : nullptr, w);
}

void blit_c(const uint8_t* data, void* dest_data, uint32_t dest_pitch, const TPalette16* palette,
            int32_t x, int32_t y, uint16_t dx, uint16_t dy, int16_t ox, int16_t oy, uint16_t clip_x,
            uint16_t clip_y, uint16_t clip_dx, uint16_t clip_dy) {
  detail::ClipWindow w;
  if (!detail::compute_clip_window(x, y, dx, dy, ox, oy, clip_x, clip_y, clip_dx, clip_dy, w))
    return;
  detail::palette_run_table.get().c(data, static_cast<uint8_t*>(dest_data), dest_pitch,
                                    palette ? palette->data() : nullptr, w);
}

}  // namespace zsprite
