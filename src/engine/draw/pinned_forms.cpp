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
    // print stays 0 when the slot used last matches, as pin fills it in only after that comparison
    // fails. note_miss needs it to tell whether the same palette is drawn again.
    uint64_t print = 0;
    int slot = forms.pin(*palette, &print);
    // Counts the whole picture, whatever part is drawn. With 1000 span pixels in the set, a
    // 2000-pixel picture resolves on its second draw in a row (4000 reaches 4 * 1000). Resolving
    // takes no reader count, hence the second pin, which can still fail if another thread reuses
    // the slot first.
    if (slot < 0 && forms.note_miss(*f, *palette, print, uint64_t{pf->dx} * pf->dy))
      slot = forms.pin(*palette, &print);
    if (slot < 0) return false;
    colours = forms.slots[slot].colours.get();
    forms_ = &forms;
    slot_ = slot;
  }
  // Set only after the last failure return, so a failed pin still tests false.
  form = f;
  pic = pf;
  return true;
}

bool PinnedForms::mirrored(const MirroredSpans** spans_out, const uint16_t** colours_out) const {
  if (slot_ < 0) return false;
  const MirroredSpans* m = forms_->get_mirrored_spans(*form);
  const uint16_t* c = m ? forms_->mirrored_colours(slot_, *form) : nullptr;
  // The outputs are written only once both parts exist.
  if (!c) return false;
  *spans_out = m;
  *colours_out = c;
  return true;
}

bool PinnedForms::halved(const HalvedForm** form_out, const uint16_t** colours_out) const {
  if (slot_ < 0) return false;
  const HalvedForm* h = forms_->get_halved(*form);
  const uint16_t* c = h ? forms_->halved_colours(slot_, *h) : nullptr;
  if (!c) return false;
  *form_out = h;
  *colours_out = c;
  return true;
}

PinnedForms::~PinnedForms() {
  // Until this count drops, resolve passes the slot over, so colours must not be read afterwards.
  if (slot_ >= 0) forms_->unpin(slot_);
}

}  // namespace zsprite::detail
