#pragma once
// The argument checks draw_pic and draw_pic_ex share, in their fixed order, each message under
// the calling function's name ("draw_pic: pic_id=0").
#include <cstdint>
#include <string>

#include "draw/encoding_table.h"
#include "zsprite/pictures.h"

namespace zsprite::detail {

// The encoding of a set that is to be drawn, with `clip` set to the layer's clip window; nullptr
// when there is nothing to draw (no set, or a set of no pictures). Throws EPicException for
// the first argument that fails.
inline const EncodingKernels* check_draw(const char* function, const TLayer* dest_layer,
                                         const TPicSet* pic_set, uint16_t pic_id,
                                         const TPalette16* palette, TClip& clip) {
  auto fail = [function](const char* problem) {
    throw EPicException(std::string(function) + ": " + problem);
  };
  if (!pic_set) return nullptr;
  if (!dest_layer) fail("dest_layer=nil");
  if (dest_layer->dx < 1 || dest_layer->dy < 1) fail("dx or dy <1");
  if (pic_id > pic_set->pic_count) fail("pic_id > pic_count");

  clip = dest_layer->clip ? *dest_layer->clip : TClip{0, 0, dest_layer->dx, dest_layer->dy};
  // In 64 bits, so that a rectangle whose right or bottom edge overflows 32 bits is refused.
  if (clip.x < 0 || clip.y < 0 || clip.dx < 0 || clip.dy < 0 ||
      int64_t{clip.x} + clip.dx > dest_layer->dx || int64_t{clip.y} + clip.dy > dest_layer->dy)
    fail("crazy cliper!");

  if (pic_set->pic_count == 0) return nullptr;
  if (pic_id == 0) fail("pic_id=0");

  const EncodingKernels* encoding = find_encoding_kernels(pic_set->pic_type);
  if (!encoding) fail("unknow pic type!");
  if (encoding->encoding.reads_palette && !palette) fail("palette=nil");
  return encoding;
}

}  // namespace zsprite::detail
