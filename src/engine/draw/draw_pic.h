#pragma once
// draw_pic's draw once its arguments are checked (draw_checks.h), for draw_pic and for
// draw_pic_ex's identity without effects.
#include <cstdint>

#include "draw/encoding_table.h"
#include "zsprite/pictures.h"

namespace zsprite::detail {

// Picture pic_id of `set` at (x, y), inside the layer's clip window `clip`: through the set's
// drawing forms or, where they cannot, with the stream kernel of the set's encoding.
void draw_checked_pic(const EncodingKernels& encoding, TLayer* dest_layer, int32_t x, int32_t y,
                      const TPicSet& set, uint16_t pic_id, const TPalette16* palette,
                      const TClip& clip);

}  // namespace zsprite::detail
