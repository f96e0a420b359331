// Pinning a picture's drawing forms for a transformed draw (pinned_forms.h).
#include "draw/pinned_forms.h"

#include "draw/form_cache.h"
#include "forms/form_layout.h"

namespace zsprite::detail {

bool PinnedForms::pin(const TPicSet& set, uint16_t pic_id, const EncodingKernels& encoding,
                      const TPalette16* palette) {
  if (!drawing_forms() || !encoding.pixel_forms) return false;
  DrawingForms& forms = forms_of(set);
  const SetForm* f = forms.get_form(set);
  const PicForm* pf = entry_for(f, set, pic_id);
  if (!pf) return false;
  if (!encoding.encoding.reads_palette) {
    colours = f->colours.data();
  } else {
    uint64_t print = 0;
    int slot = forms.pin(*palette, &print);
    if (slot < 0 && forms.note_miss(*f, *palette, print, uint64_t{pf->dx} * pf->dy))
      slot = forms.pin(*palette, &print);
    if (slot < 0) return false;
    colours = forms.slots[slot].colours.get();
    forms_ = &forms;
    slot_ = slot;
  }
  form = f;
  pic = pf;
  return true;
}

const uint16_t* PinnedForms::mirrored_colours() const {
  return slot_ >= 0 ? forms_->mirrored_colours(slot_, *form) : nullptr;
}

PinnedForms::~PinnedForms() {
  if (slot_ >= 0) forms_->unpin(slot_);
}

}  // namespace zsprite::detail
