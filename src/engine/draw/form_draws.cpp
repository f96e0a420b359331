// Drawing through drawing forms: the entry draw_pic calls, the form draw of each encoding, and
// the switch that turns forms off.
#include "draw/form_draws.h"

#include <cstdlib>
#include <cstring>

#include "draw/encoding_table.h"
#include "levels/level_kernels.h"
#include "zsprite/global.h"

namespace zsprite {
namespace detail {
namespace {

// On unless the environment says ZSPRITE_FORMS=off (to compare a whole program with the
// stream path).
bool forms_from_environment() {
  const char* wanted = std::getenv("ZSPRITE_FORMS");
  return !(wanted && std::strcmp(wanted, "off") == 0);
}
std::atomic<bool> forms_enabled{forms_from_environment()};

// A stream kernel from the row index: the first visible row's run, with its pixels before the
// row passed over as part of the left overhang.
template <class Kernel, class... Palette>
bool from_row_index(const FormUse& u, Kernel kernel, Palette... palette) {
  const PictureDraw& d = u.draw;
  const RowStart rs = u.form.row_start[u.pic_form.start_row + uint32_t(d.window.top - d.py)];
  ClipWindow from_row = d.window;
  from_row.skip_first = int64_t{rs.carry} + (d.window.left - d.px);
  kernel(d.set.pics[d.pic_id - 1].data + rs.offset, d.dest, d.pitch, palette..., from_row);
  ++thread_form_counters.row_index;
  return true;
}

// Encodings that read a palette: spans when this palette's colours are resolved, else
// `fallback` (the stream, when it returns false).
template <class Fallback>
bool draw_resolved(const FormUse& u, FormWalkFn walk, Fallback fallback) {
  const TPalette16& palette = *u.draw.palette;
  const TPic& pic = u.draw.set.pics[u.draw.pic_id - 1];
  uint64_t print = 0;
  int slot = u.forms.pin(palette, &print);
  if (slot < 0 && u.forms.note_miss(u.form, palette, print, uint64_t{pic.dx} * pic.dy))
    slot = u.forms.pin(palette, &print);
  if (slot < 0) return fallback();
  FormDraw f = span_draw(u);
  f.colours = u.forms.slots[slot].colours.get();
  walk(f);
  u.forms.unpin(slot);
  ++thread_form_counters.spans;
  return true;
}

}  // namespace

bool draw_form_a(const FormUse& u) {
  FormDraw f = span_draw(u);
  f.colours = u.form.colours.data();
  const FormKernels& k = level_kernels().form_walks;
  (rgb565 ? k.alpha565 : k.alpha555)(f);
  ++thread_form_counters.spans;
  return true;
}

bool draw_form_s(const FormUse& u) {
  const ColourModeKernels& k = level_kernels().shadow;
  return from_row_index(u, rgb565 ? k.rgb565 : k.rgb555);
}

bool draw_form_m(const FormUse& u) { return from_row_index(u, level_kernels().mask); }

bool draw_form_c(const FormUse& u) {
  const LevelKernels& k = level_kernels();
  return draw_resolved(u, k.form_walks.key,
                       [&] { return from_row_index(u, k.palette_runs.c, u.draw.palette->data()); });
}

bool draw_form_x(const FormUse& u) {
  const LevelKernels& k = level_kernels();
  return draw_resolved(u, k.form_walks.copy,
                       [&] { return from_row_index(u, k.palette_runs.x, u.draw.palette->data()); });
}

// 'Q' has no runs to index: without resolved colours it is drawn from the stream.
bool draw_form_q(const FormUse& u) {
  return draw_resolved(u, level_kernels().form_walks.copy, [] {
    ++thread_form_counters.stream;
    return false;
  });
}

bool draw_from_forms(const EncodingKernels& encoding, const PictureDraw& d) {
  if (!forms_enabled.load(std::memory_order_relaxed)) return false;
  DrawingForms& forms = forms_of(d.set);
  const SetForm* f = forms.get_form(d.set);
  const PicForm* pf = entry_for(f, d.set, d.pic_id);
  if (!pf) {
    ++thread_form_counters.stream;
    return false;
  }
  return encoding.draw_form(FormUse{forms, *f, *pf, d});
}

}  // namespace detail

void set_drawing_forms(bool enabled) {
  detail::forms_enabled.store(enabled, std::memory_order_relaxed);
}

bool drawing_forms() { return detail::forms_enabled.load(std::memory_order_relaxed); }

void prepare_drawing_forms(const TPicSet& set, const TPalette16* palette) {
  detail::DrawingForms& forms = detail::forms_of(set);
  const detail::SetForm* f = forms.get_form(set);
  if (!f || !palette || !encoding_reads_palette(set.pic_type)) return;
  uint64_t print = 0;
  const int slot = forms.pin(*palette, &print);
  if (slot >= 0) {
    forms.unpin(slot);
    return;
  }
  std::lock_guard<std::mutex> lock(forms.mutex);
  forms.resolve(*f, *palette);
}

}  // namespace zsprite
