#pragma once
// How one draw_pic_ex call is drawn, settled once before its first pixel. The call's flags (its
// matrix, opacity, modulation and source rectangle, its encoding's entry, and what the set's
// drawing forms hold for it) are matched against one table of paths (draw_pic_ex.cpp), the
// first that fits winning, and the call goes down that path alone:
//
//   untransformed   the identity without effects over the whole picture: draw_pic's draw
//   nothing         no pixel can change (opacity 0, an empty clip or source, a singular matrix)
//   form_walks      flips (and the identity) at full opacity whose colours are not modulated
//                   on the way: the level's own form walks, as draw_pic draws, the rows run
//                   upside down through a negative pitch, and mirrored across through the
//                   set's mirrored spans (form_transform.h)
//   halved_walks    half size (131072 on the diagonal) at full opacity, for an encoding that
//                   reads a palette: the level's form walks over the set's halved form
//                   (halved_form.h), as draw_pic draws a picture (form_transform.h)
//   form_spans      flips and axis-aligned scaling: each opaque span of a picture row stored
//                   forwards, mirrored or through a column map (form_transform.h)
//   grid_rows       rotations and shears: the picture grid sampled along each destination row
//                   (grid_draw.h)
//   decoded_forms   any matrix: the picture pixels it reaches laid out from the span forms, then
//                   walked pixel by pixel (decoded_draw.h)
//   decoded_stream  the same, decoded from the stream
#include <cstdint>

#include "draw/encoding_table.h"
#include "draw/pinned_forms.h"
#include "transform/picture_grid.h"
#include "transform/pixel_effects.h"
#include "transform/transformed_draw.h"
#include "zsprite/pictures.h"

namespace zsprite::detail {

enum class TransformedPath : uint8_t {
  untransformed,
  nothing,
  form_walks,
  halved_walks,
  form_spans,
  grid_rows,
  decoded_forms,
  decoded_stream,
};

// The shape of a matrix: flips (entries +-65536 on the diagonal, the identity included), other
// axis-aligned scalings, or anything else.
enum class MatrixKind : uint8_t { flip, axis_aligned, general };

// Everything a path needs, settled before its first pixel. The geometry, the source rectangle
// and the colours are set for every path but untransformed and nothing.
struct TransformedPlan {
  TransformedPath path = TransformedPath::nothing;
  const EncodingKernels& encoding;
  const TPicSet& set;
  uint16_t pic_id;  // checked
  const TPic& pic;
  MatrixKind matrix = MatrixKind::general;
  TransformedDraw draw{};
  PictureRect source{};   // not empty, inside the picture
  unsigned opacity = 32;  // 1..32
  Modulation modulation;  // applied while drawing for an encoding without a palette
  bool mode565 = false;
  // The palette drawn: the caller's, or modulated_palette when the draw modulates it.
  const TPalette16* palette = nullptr;
  TPalette16 modulated_palette;
  // What the set's drawing forms hold for the path: its spans (form_walks, halved_walks,
  // form_spans, decoded_forms), its picture grid (grid_rows), for form_walks mirrored across
  // the mirrored spans and the colours with each span's reversed, and for halved_walks the
  // halved form and its colours.
  PinnedForms forms;
  const PicGrid* grid = nullptr;
  const MirroredSpans* mirrored_spans = nullptr;
  const uint16_t* mirrored_colours = nullptr;
  // halved_walks: the set's halved form and the slot's colours of it.
  const HalvedForm* halved = nullptr;
  const uint16_t* halved_colours = nullptr;

  TransformedPlan(const EncodingKernels& e, const TPicSet& s, uint16_t id)
      : encoding(e), set(s), pic_id(id), pic(s.pics[id - 1]) {}
  // The palette's colours, for an encoding that reads one.
  const uint16_t* colours() const { return palette ? palette->data() : nullptr; }
};

}  // namespace zsprite::detail
