// draw_pic: checks its arguments in a fixed order, then hands one picture to the blitter of
// the set's encoding with the layer's clip rectangle cut to 16 bits.
#include "draw_forms.h"
#include "zsprite/encodings.h"
#include "zsprite/global.h"
#include "zsprite/pictures.h"

namespace zsprite {

void draw_pic(TLayer* dest_layer, int32_t x, int32_t y, const TPicSet* pic_set, uint16_t pic_id,
              const TPalette16* palette) {
  if (!pic_set) return;
  if (!dest_layer) throw EPicException("draw_pic: dest_layer=nil");
  if (dest_layer->dx < 1 || dest_layer->dy < 1) throw EPicException("draw_pic: dx or dy <1");
  if (pic_id > pic_set->pic_count) throw EPicException("draw_pic: pic_id > pic_count");

  TClip clip = dest_layer->clip ? *dest_layer->clip : TClip{0, 0, dest_layer->dx, dest_layer->dy};
  // In 64 bits, so that a rectangle whose right or bottom edge overflows 32 bits is refused.
  if (clip.x < 0 || clip.y < 0 || clip.dx < 0 || clip.dy < 0 ||
      int64_t{clip.x} + clip.dx > dest_layer->dx || int64_t{clip.y} + clip.dy > dest_layer->dy)
    throw EPicException("draw_pic: crazy cliper!");

  if (pic_set->pic_count == 0) return;
  if (pic_id == 0) throw EPicException("draw_pic: pic_id=0");

  const uint8_t type = pic_set->pic_type;
  const Encoding* encoding = find_encoding(type);
  if (!encoding) throw EPicException("draw_pic: unknow pic type!");
  if (encoding->reads_palette && !palette) throw EPicException("draw_pic: palette=nil");

  const TPic& pic = pic_set->pics[pic_id - 1];
  const uint32_t pitch = static_cast<uint32_t>(dest_layer->pitch);
  const auto cx = static_cast<uint16_t>(clip.x), cy = static_cast<uint16_t>(clip.y);
  const auto cdx = static_cast<uint16_t>(clip.dx), cdy = static_cast<uint16_t>(clip.dy);
  void* dest = dest_layer->data;
  if (detail::draw_from_forms(static_cast<uint8_t*>(dest), pitch, *pic_set, pic_id, palette,
                              detail::TClipArgs{x, y, cx, cy, cdx, cdy}))
    return;
  switch (type) {
    case 'A':
      (rgb565 ? blit_a565 : blit_a555)(pic.data, dest, pitch, x, y, pic.dx, pic.dy, pic.ox, pic.oy,
                                       cx, cy, cdx, cdy);
      break;
    case 'S':
      (rgb565 ? blit_s565 : blit_s555)(pic.data, dest, pitch, x, y, pic.dx, pic.dy, pic.ox, pic.oy,
                                       cx, cy, cdx, cdy);
      break;
    case 'M':  // a mask is placed at (x, y): its offsets are not applied
      blit_m(pic.data, dest, pitch, x, y, pic.dx, pic.dy, 0, 0, cx, cy, cdx, cdy);
      break;
    case 'C':
      blit_c(pic.data, dest, pitch, palette, x, y, pic.dx, pic.dy, pic.ox, pic.oy, cx, cy, cdx,
             cdy);
      break;
    case 'Q':
      blit_q(pic.data, dest, pitch, palette, x, y, pic.dx, pic.dy, pic.ox, pic.oy, cx, cy, cdx,
             cdy);
      break;
    case 'X':
      blit_x(pic.data, dest, pitch, palette, x, y, pic.dx, pic.dy, pic.ox, pic.oy, cx, cy, cdx,
             cdy);
      break;
  }
}

}  // namespace zsprite
