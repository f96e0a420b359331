#pragma once
// Transformed draws through a set's drawing forms (form_layout.h), pinned for the draw
// (pinned_forms.h). Flips and axis-aligned scaling: each visible destination row takes one
// picture row, and each opaque span of that row becomes one destination span, copied forwards,
// mirrored, or stretched (nearest) through a column map settled once per call; modulation is
// applied in the span stores and opacity by mixing spans, or each row drawn into a copy, over the
// destination, and transparent pixels cost nothing. Other
// matrices: the picture pixels a draw reaches are laid out from the spans (a clear and a copy
// per span) instead of decoded from the stream.
#include <cstdint>

#include "draw/pinned_forms.h"
#include "draw/transformed_plan.h"
#include "transform/decoded_rect.h"

namespace zsprite::detail {

// The plan's form_walks path: flips (and the identity) at full opacity whose colours are not
// modulated on the way, through the level's own form walks as draw_pic uses them, the rows run
// upside down through a negative pitch and the columns through the mirrored walk.
void draw_form_walks(const TransformedPlan& plan);

// The plan's halved_walks path: half size at full opacity through the set's halved form, by
// the level's form walks.
void draw_halved_walks(const TransformedPlan& plan);

// The plan's form_spans path: a matrix without shear (xy = yx = 0), span by span.
void draw_form_spans(const TransformedPlan& plan);

// Rectangle r of the picture as records (decoded_rect.h), from pinned span forms instead of
// the stream: what decode_picture_rect makes, with colour words (alpha: 'A' forms) passed
// through alpha_colour.
void fill_picture_rect(const PinnedForms& forms, bool alpha, const PictureRect& r,
                       uint16_t (*alpha_colour)(uint16_t, const void*), const void* effect,
                       DecodedPixel* out, DrawnExtent* extents);

}  // namespace zsprite::detail
