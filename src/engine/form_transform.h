#pragma once
// Flipped and axis-scaled draws through a set's drawing forms (draw_forms.h): each visible
// destination row takes one picture row, and each opaque span of that row becomes one
// destination span, copied forwards, mirrored, or stretched (nearest) through a column map
// settled once per call. Opacity and modulation are applied in the span stores; transparent
// pixels cost nothing.
#include <cstdint>

#include "pixel_effects.h"
#include "transform_walk.h"
#include "zsprite/pictures.h"

namespace zsprite::detail {

struct FormTransform {
  const TPicSet& set;
  uint16_t pic_id;
  const TPalette16* colours;  // 'C', 'Q', 'X': the palette, modulated when the draw modulates
  const TransformedDraw& draw;
  PictureRect source;  // not empty, inside the picture
  unsigned opacity;    // 1..32
  Modulation modulation;
  bool mode565;
};

// Draws when the matrix has no shear (xy = yx = 0), the encoding has spans ('A', 'C', 'Q',
// 'X') and the set's forms serve this picture and palette; false when it did not, for the
// caller to decode the stream.
bool draw_transformed_from_forms(const FormTransform& t);

}  // namespace zsprite::detail
