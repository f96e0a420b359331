// GlyphRun (glyph_run.h): each glyph drawn through the form walk that the encoding's form draw
// uses (form_draws.cpp), with the colours it would find, so that the pixels are draw_pic's.
#include "text/glyph_run.h"

#include "levels/level_kernels.h"
#include "regions/dirty_recording.h"
#include "zsprite/global.h"

namespace zsprite::detail {
namespace {

// The walk of an encoding whose form draw stores spans; nullptr for the others.
FormWalkFn span_walk(const EncodingKernels& kernels, const FormKernels& k) {
  if (kernels.draw_form == draw_form_x || kernels.draw_form == draw_form_q) return k.copy;
  if (kernels.draw_form == draw_form_c) return k.key;
  if (kernels.draw_form == draw_form_a) return rgb565 ? k.alpha565 : k.alpha555;
  return nullptr;
}

}  // namespace

GlyphRun::GlyphRun(TLayer& layer, const TClip& clip, const TPicSet& set,
                   const EncodingKernels& kernels, const TPalette16* palette)
    : layer_(layer),
      set_(set),
      palette_(palette),
      clip_x_(static_cast<uint16_t>(clip.x)),
      clip_y_(static_cast<uint16_t>(clip.y)),
      clip_dx_(static_cast<uint16_t>(clip.dx)),
      clip_dy_(static_cast<uint16_t>(clip.dy)),
      pitch_(static_cast<uint32_t>(layer.pitch)),
      recording_(thread_recorders != nullptr) {
  if (!drawing_forms()) return;
  const LevelKernels& level = level_kernels();
  const FormWalkFn walk = span_walk(kernels, level.form_walks);
  if (!walk) return;
  DrawingForms& forms = forms_of(set);
  const SetForm* form = forms.get_form(set);
  if (!form || form->type != set.pic_type) return;
  if (kernels.encoding.reads_palette) {
    uint64_t print = 0;
    slot_ = forms.pin(*palette, &print);
    if (slot_ < 0) return;  // not resolved (yet): draw_pic counts the draws that resolve it
    colours_ = forms.slots[slot_].colours.get();
    if (walk == level.form_walks.copy) {  // 'Q', 'X'
      if (const MaskedRows* rows = forms.get_masked_rows(*form)) {
        masked_colours_ = forms.masked_colours(slot_, *form, *rows);
        masked_first_ = rows->first_row.data();
        masked_masks_ = rows->masks.data();
        masked_walk_ = level.masked_rows;
      }
    }
  } else {
    colours_ = form->colours.data();
  }
  forms_ = &forms;
  form_ = form;
  form_pics_ = static_cast<uint32_t>(form->pics.size());
  walk_ = walk;
}

GlyphRun::~GlyphRun() {
  if (recording_ && changed_.x0 <= changed_.x1)
    record_changed_box(&layer_, changed_.x0, changed_.y0, changed_.x1, changed_.y1,
                       ChangeBounds::clip_window);
  if (slot_ >= 0) forms_of(set_).unpin(slot_);
}

}  // namespace zsprite::detail
