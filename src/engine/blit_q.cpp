// Encoding 'Q': one byte per pixel, row-major, dx * dy bytes with nothing between rows.
//   byte 0       transparent: the destination pixel keeps its value, the palette is not read
//   byte 1..255  the destination pixel becomes palette[byte]
// One pixel is one byte, so the clip window's skip counts are byte offsets into the stream.
#include "scalar_reference.h"

#include <cstddef>

#include "blit_kernels.h"
#include "dispatch.h"
#include "raw_row.h"
#include "zsprite/pictures.h"

namespace zsprite {
namespace detail {
namespace {

RawRowFn raw_row_scalar() { return raw_row_plain; }

KernelTable<RawRowFn> raw_row_table(raw_row_scalar,
                                    ZSPRITE_X86_KERNELS(raw_row_sse2, raw_row_avx2));

}  // namespace
}  // namespace detail

void blit_q(const uint8_t* data, void* dest_data, uint32_t dest_pitch, const TPalette16* palette,
            int32_t x, int32_t y, uint16_t dx, uint16_t dy, int16_t ox, int16_t oy, uint16_t clip_x,
            uint16_t clip_y, uint16_t clip_dx, uint16_t clip_dy) {
  detail::ClipWindow w;
  if (!detail::compute_clip_window(x, y, dx, dy, ox, oy, clip_x, clip_y, clip_dx, clip_dy, w))
    return;
  detail::RawRowFn draw_row = detail::raw_row_table.get();
  const uint16_t* colours = palette ? palette->data() : nullptr;
  const int32_t width = w.right - w.left + 1;
  const uint8_t* stream = data + w.skip_first;
  for (int32_t r = w.top; r <= w.bottom; ++r) {
    if (r != w.top) stream += w.skip_row;
    uint8_t* row = static_cast<uint8_t*>(dest_data) + size_t(r) * dest_pitch;
    draw_row(reinterpret_cast<uint16_t*>(row) + w.left, stream, colours, width);
    stream += width;
  }
}

}  // namespace zsprite
