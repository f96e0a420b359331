#pragma once
// Transformed draws through a set's drawing forms (form_layout.h). Flips and axis-aligned
// scaling: each visible destination row takes one picture row, and each opaque span of that
// row becomes one destination span, copied forwards, mirrored, or stretched (nearest) through
// a column map settled once per call; opacity and modulation are applied in the span stores,
// and transparent pixels cost nothing. Other matrices: the picture pixels a draw reaches are
// laid out from the spans (a clear and a copy per span) instead of decoded from the stream.
#include <cstdint>

#include "transform/pixel_effects.h"
#include "transform/transform_walk.h"
#include "zsprite/pictures.h"

namespace zsprite::detail {

class DrawingForms;
struct SetForm;
struct PicForm;

// The drawing forms of one picture, held for one draw: a palette's resolved colours stay
// pinned while it lives. Empty when forms are off, not built, or hold no colours for this
// palette yet (a palette that has none is counted towards resolving, as draw_pic counts it).
class PinnedForms {
 public:
  // colours: 'C', 'Q', 'X': the palette drawn (modulated when the draw modulates); ignored
  // for the other encodings.
  PinnedForms(const TPicSet& set, uint16_t pic_id, const TPalette16* colours);
  ~PinnedForms();
  PinnedForms(const PinnedForms&) = delete;
  PinnedForms& operator=(const PinnedForms&) = delete;

  explicit operator bool() const { return form != nullptr; }
  // 'C', 'Q', 'X': the colours with each span's reversed (made at the first call for the
  // slot); nullptr for 'A' or when they cannot be made.
  const uint16_t* mirrored_colours() const;
  const SetForm* form = nullptr;
  const PicForm* pic = nullptr;
  const uint16_t* colours = nullptr;  // colour of span pixel `at` (opaque spans)

 private:
  DrawingForms* forms_ = nullptr;
  int slot_ = -1;
};

// True for the encodings whose forms are spans: 'A', 'C', 'Q', 'X'.
bool has_span_forms(uint8_t letter);

struct FormTransform {
  const PinnedForms& forms;
  const TransformedDraw& draw;
  PictureRect source;  // not empty, inside the picture
  unsigned opacity;    // 1..32
  Modulation modulation;
  bool mode565;
  bool key;  // 'C': onto the key colour only
};

// Draws a matrix without shear (xy = yx = 0) through pinned span forms.
void draw_axis_aligned_from_forms(const FormTransform& t);

// Rectangle r of the picture as records (decoded_rect.h), from pinned span forms instead of
// the stream: what decode_picture_rect makes, with 'A' colour words passed through
// alpha_colour.
void fill_picture_rect(const PinnedForms& forms, const PictureRect& r,
                       uint16_t (*alpha_colour)(uint16_t, const void*), const void* effect,
                       RegionPixel* out, RowExtent* extents);

}  // namespace zsprite::detail
