#pragma once
// The drawing forms of one picture held for one transformed draw: its spans, and its colours
// resolved through the draw's palette in a slot of the set's forms (form_cache.h), which stay
// pinned while the draw lasts.
#include <cstdint>

#include "draw/encoding_table.h"
#include "zsprite/pictures.h"

namespace zsprite::detail {

class DrawingForms;
struct HalvedForm;
struct MirroredSpans;
struct SetForm;
struct PicForm;

class PinnedForms {
 public:
  PinnedForms() = default;
  ~PinnedForms();
  PinnedForms(const PinnedForms&) = delete;
  PinnedForms& operator=(const PinnedForms&) = delete;

  // Pins the picture's forms; false, leaving this empty, when drawing forms are off, the
  // encoding keeps no pixels in its forms, the forms are not built, or they hold no colours for
  // this palette yet (a palette that has none is counted towards resolving, as draw_pic counts
  // it). colours: for an encoding that reads a palette, the palette drawn (modulated when the
  // draw modulates).
  bool pin(const TPicSet& set, uint16_t pic_id, const EncodingKernels& encoding,
           const TPalette16* colours);

  explicit operator bool() const { return form != nullptr; }
  // For an encoding that reads a palette: the set's spans mirrored across (mirrored_spans.h)
  // and the slot's colours with each span's reversed (each made at the first call); false
  // otherwise, or when they cannot be made.
  bool mirrored(const MirroredSpans** spans, const uint16_t** colours) const;
  // For an encoding that reads a palette: the set's halved form (halved_form.h) and the
  // slot's colours of it (each made at the first call); false otherwise, or when they cannot
  // be made.
  bool halved(const HalvedForm** form, const uint16_t** colours) const;
  const SetForm* form = nullptr;
  const PicForm* pic = nullptr;
  const uint16_t* colours = nullptr;  // colour of span pixel `at` (opaque spans)

 private:
  DrawingForms* forms_ = nullptr;
  int slot_ = -1;
};

}  // namespace zsprite::detail
