// draw_pic: checks its arguments in a fixed order, settles the picture's clip window (the
// layer's clip rectangle cut to 16 bits), then draws through the set's drawing forms or, where
// they cannot, with the stream kernel of the set's encoding.
#include "draw_forms.h"
#include "encoding_table.h"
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

  const detail::EncodingKernels* encoding = detail::find_encoding_kernels(pic_set->pic_type);
  if (!encoding) throw EPicException("draw_pic: unknow pic type!");
  if (encoding->encoding.reads_palette && !palette) throw EPicException("draw_pic: palette=nil");

  const TPic& pic = pic_set->pics[pic_id - 1];
  const int16_t ox = encoding->encoding.applies_offsets ? pic.ox : 0;
  const int16_t oy = encoding->encoding.applies_offsets ? pic.oy : 0;
  detail::ClipWindow w;
  if (!detail::compute_clip_window(x, y, pic.dx, pic.dy, ox, oy, static_cast<uint16_t>(clip.x),
                                   static_cast<uint16_t>(clip.y), static_cast<uint16_t>(clip.dx),
                                   static_cast<uint16_t>(clip.dy), w))
    return;
  const detail::PictureDraw d{*pic_set,
                              pic_id,
                              palette,
                              reinterpret_cast<uint8_t*>(dest_layer->data),
                              static_cast<uint32_t>(dest_layer->pitch),
                              w,
                              int32_t(int64_t{x} + ox),
                              int32_t(int64_t{y} + oy)};
  if (detail::draw_from_forms(*encoding, d)) return;
  encoding->draw_stream(pic.data, d.dest, d.pitch, palette ? palette->data() : nullptr, w);
}

}  // namespace zsprite
