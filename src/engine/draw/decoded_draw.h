#pragma once
// Transformed draws through decoded rectangles (decoded_rect.h): the picture pixels a draw
// reaches, laid out once as records (from the pinned span forms, or decoded from the stream)
// and walked as the matrix says (flips, axis-aligned scaling, or any other matrix), each pixel
// stored by the encoding's store rule and the opacity (pixel_effects.h).
#include "draw/transformed_plan.h"

namespace zsprite::detail {

// The plan's decoded_forms and decoded_stream paths.
void draw_decoded(const TransformedPlan& plan);

}  // namespace zsprite::detail
