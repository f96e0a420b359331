// draw_pic: checks its arguments in a fixed order, settles the picture's clip window (the
// layer's clip rectangle cut to 16 bits), then draws through the set's drawing forms or, where
// they cannot, with the stream kernel of the set's encoding.
#include "draw/draw_pic.h"

#include "draw/draw_checks.h"
#include "forms/form_layout.h"
#include "regions/dirty_recording.h"
#include "zsprite/global.h"

namespace zsprite {
namespace detail {

void draw_checked_pic(const EncodingKernels& encoding, TLayer* dest_layer, int32_t x, int32_t y,
                      const TPicSet& set, uint16_t pic_id, const TPalette16* palette,
                      const TClip& clip) {
  const TPic& pic = set.pics[pic_id - 1];
  const int16_t ox = encoding.encoding.applies_offsets ? pic.ox : 0;
  const int16_t oy = encoding.encoding.applies_offsets ? pic.oy : 0;
  ClipWindow w;
  if (!compute_clip_window(x, y, pic.dx, pic.dy, ox, oy, static_cast<uint16_t>(clip.x),
                           static_cast<uint16_t>(clip.y), static_cast<uint16_t>(clip.dx),
                           static_cast<uint16_t>(clip.dy), w))
    return;
  note_changed_box(dest_layer, w.left, w.top, w.right, w.bottom);
  const PictureDraw d{set,
                      pic_id,
                      palette,
                      reinterpret_cast<uint8_t*>(dest_layer->data),
                      static_cast<uint32_t>(dest_layer->pitch),
                      w,
                      int32_t(int64_t{x} + ox),
                      int32_t(int64_t{y} + oy)};
  if (draw_from_forms(encoding, d)) return;
  encoding.draw_stream(pic.data, d.dest, d.pitch, palette ? palette->data() : nullptr, w);
}

}  // namespace detail

void draw_pic(TLayer* dest_layer, int32_t x, int32_t y, const TPicSet* pic_set, uint16_t pic_id,
              const TPalette16* palette) {
  TClip clip;
  const detail::EncodingKernels* encoding =
      detail::check_draw("draw_pic", dest_layer, pic_set, pic_id, palette, clip);
  if (encoding)
    detail::draw_checked_pic(*encoding, dest_layer, x, y, *pic_set, pic_id, palette, clip);
}

}  // namespace zsprite
