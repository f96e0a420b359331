#pragma once
// The glyphs of one draw_text call drawn as draw_pic draws them, with what every glyph shares
// settled once: the set's form, the form walk of its encoding and, for an encoding that reads a
// palette, the slot of the palette's resolved colours, pinned for the whole string instead of
// once a glyph (a glyph of 8 x 8 pixels costs about as much as the pinning). Where the forms do
// not serve (forms off, colours not resolved yet, 'M' and 'S', a picture the form lacks) a glyph
// is draw_pic itself. A glyph of a 'Q' or 'X' font at most masked_row_width columns wide is
// drawn from the set's masked rows (forms/masked_rows.h), a row a store, instead of span by
// span.
#include <algorithm>
#include <cstdint>

#include "draw/encoding_table.h"
#include "draw/form_cache.h"
#include "draw/form_draws.h"
#include "forms/form_layout.h"
#include "forms/masked_rows.h"
#include "transform/transformed_draw.h"
#include "zsprite/pictures.h"

namespace zsprite::detail {

class GlyphRun {
 public:
  // The arguments have passed draw_pic's checks; clip is the layer's clip window.
  GlyphRun(TLayer& layer, const TClip& clip, const TPicSet& set, const EncodingKernels& kernels,
           const TPalette16* palette);
  ~GlyphRun();
  GlyphRun(const GlyphRun&) = delete;
  GlyphRun& operator=(const GlyphRun&) = delete;

  // draw_pic(layer, x, y, set, pic_id, palette). Inline: a glyph's draw is short enough that
  // the call would be a fair part of it.
  void draw(int32_t x, int32_t y, uint16_t pic_id) {
    const TPic& pic = set_.pics[pic_id - 1u];
    const PicForm* pf = pic_id - 1u < form_pics_ ? &form_->pics[pic_id - 1u] : nullptr;
    if (!pf || !pf->data || pf->data != pic.data || pf->dx != pic.dx || pf->dy != pic.dy) {
      draw_pic(&layer_, x, y, &set_, pic_id, palette_);
      return;
    }
    ClipWindow w;
    if (!compute_clip_window(x, y, pic.dx, pic.dy, pic.ox, pic.oy, clip_x_, clip_y_, clip_dx_,
                             clip_dy_, w))
      return;
    if (recording_) [[unlikely]] {
      changed_.x0 = std::min<int64_t>(changed_.x0, w.left);
      changed_.y0 = std::min<int64_t>(changed_.y0, w.top);
      changed_.x1 = std::max<int64_t>(changed_.x1, w.right);
      changed_.y1 = std::max<int64_t>(changed_.y1, w.bottom);
    }
    const int32_t px = int32_t(int64_t{x} + pic.ox), py = int32_t(int64_t{y} + pic.oy);
    if (masked_colours_ && masked_first_[pic_id - 1u] != no_masked_rows) {
      const int32_t first_row = w.top - py, left = w.left - px;
      const uint32_t row = masked_first_[pic_id - 1u] + uint32_t(first_row);
      MaskedRowsDraw m;
      m.masks = masked_masks_ + row;
      m.colours = masked_colours_ + (size_t{row} + 1) * masked_row_width + left;
      m.dest = reinterpret_cast<uint8_t*>(layer_.data) + size_t{w.top} * pitch_ + 2 * size_t{w.left};
      m.pitch = pitch_;
      m.rows = w.bottom - w.top + 1;
      m.left = left;
      m.columns = w.right - w.left + 1;
      m.room_before = w.left - clip_x_;
      m.room_after = clip_x_ + clip_dx_ - 1 - w.right;
      masked_walk_(m);
      ++thread_form_counters.spans;
      return;
    }
    const PictureDraw d{set_,  pic_id, palette_, reinterpret_cast<uint8_t*>(layer_.data), pitch_, w,
                        px, py};
    FormDraw f = span_draw(FormUse{*forms_, *form_, *pf, d});
    f.colours = colours_;
    walk_(f);
    ++thread_form_counters.spans;
  }

 private:
  TLayer& layer_;
  const TPicSet& set_;
  const TPalette16* palette_;
  uint16_t clip_x_, clip_y_, clip_dx_, clip_dy_;
  uint32_t pitch_;
  uint32_t form_pics_ = 0;  // pictures of the form; 0: every glyph through draw_pic
  DrawingForms* forms_ = nullptr;
  const SetForm* form_ = nullptr;  // nullptr: every glyph through draw_pic
  FormWalkFn walk_ = nullptr;
  const uint16_t* colours_ = nullptr;
  int slot_ = -1;  // the pinned palette slot
  // The set's masked rows and the pinned slot's colours of them; nullptr: spans only.
  const uint32_t* masked_first_ = nullptr;
  const uint16_t* masked_masks_ = nullptr;
  const uint16_t* masked_colours_ = nullptr;
  MaskedRowsFn masked_walk_ = nullptr;
  // With a DirtyRecorder alive: the bounding box of the glyphs drawn here, recorded once at the
  // end of the string (glyphs drawn by draw_pic record themselves).
  bool recording_ = false;
  DestRect changed_{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
};

}  // namespace zsprite::detail
