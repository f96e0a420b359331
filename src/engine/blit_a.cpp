// Encoding 'A' (stream layout and arithmetic in alpha_blend.h): the dispatch and the scalar
// level.
#include "scalar_reference.h"

#include "alpha_blend.h"
#include "blit_kernels.h"
#include "dispatch.h"
#include "zsprite/pictures.h"

namespace zsprite {
namespace detail {
namespace {

// With OneAlphaCode unavailable, the shared row walk compiles without its prefetch and blends each
// visible pixel through blend_alpha_pixel. The initialisers are positional and of one type, so
// swapping them would still compile.
ColourModeKernels alpha_kernels_scalar() {
  return {draw_alpha_runs<AlphaMasks565, OneAlphaCode>,
          draw_alpha_runs<AlphaMasks555, OneAlphaCode>};
}

KernelTable<ColourModeKernels> alpha_table(alpha_kernels_scalar,
                                           ZSPRITE_X86_KERNELS(alpha_kernels_sse2,
                                                               alpha_kernels_avx2));

}  // namespace
}  // namespace detail

// The stream carries no length here: the walk reads codes until the window's last visible column,
// so data must hold that many. dest_pitch counts bytes, not pixels.
void blit_a565(const uint8_t* data, void* dest_data, uint32_t dest_pitch, int32_t x, int32_t y,
               uint16_t dx, uint16_t dy, int16_t ox, int16_t oy, uint16_t clip_x, uint16_t clip_y,
               uint16_t clip_dx, uint16_t clip_dy) {
  detail::ClipWindow w;
  // Nothing visible: return before stream or destination is read.
  if (!detail::compute_clip_window(x, y, dx, dy, ox, oy, clip_x, clip_y, clip_dx, clip_dy, w))
    return;
  detail::alpha_table.get().rgb565(data, static_cast<uint8_t*>(dest_data), dest_pitch, w);
}

// Only the masks differ from blit_a565: control 0x84 with colour 0 over 0x7FFF gives 0x3DEF here,
// 0x3BEF there.
void blit_a555(const uint8_t* data, void* dest_data, uint32_t dest_pitch, int32_t x, int32_t y,
               uint16_t dx, uint16_t dy, int16_t ox, int16_t oy, uint16_t clip_x, uint16_t clip_y,
               uint16_t clip_dx, uint16_t clip_dy) {
  detail::ClipWindow w;
  if (!detail::compute_clip_window(x, y, dx, dy, ox, oy, clip_x, clip_y, clip_dx, clip_dy, w))
    return;
  detail::alpha_table.get().rgb555(data, static_cast<uint8_t*>(dest_data), dest_pitch, w);
}

}  // namespace zsprite
