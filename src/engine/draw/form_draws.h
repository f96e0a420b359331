#pragma once
// The form draw of each encoding, as the encoding table names them (form_draws.cpp).
#include "draw/form_cache.h"
#include "forms/form_layout.h"

namespace zsprite::detail {

// One picture's draw with the parts of its set's forms it uses.
struct FormUse {
  DrawingForms& forms;
  const SetForm& form;
  const PicForm& pic_form;
  const PictureDraw& draw;
};

// The visible spans of the picture, without their colours.
inline FormDraw span_draw(const FormUse& u) {
  const PictureDraw& d = u.draw;
  const ClipWindow& w = d.window;
  FormDraw f{};
  f.spans = u.form.spans.data();
  f.row_first = u.form.row_first.data() + u.pic_form.first_row;
  f.lanes = u.form.lanes.data();
  f.dest = d.dest + size_t(w.top) * d.pitch;
  f.pitch = d.pitch;
  f.px = d.px;
  f.first_row = w.top - d.py;
  f.rows = w.bottom - w.top + 1;
  f.left = w.left - d.px;
  f.right = w.right - d.px;
  f.whole_rows = f.left == 0 && f.right == u.pic_form.dx - 1;
  f.blends_widely = u.pic_form.blends_widely;
  return f;
}

bool draw_form_a(const FormUse& use);  // blended and opaque spans
bool draw_form_c(const FormUse& use);  // resolved spans onto the key colour, else the row index
bool draw_form_m(const FormUse& use);  // the stream from the row index
bool draw_form_q(const FormUse& use);  // resolved spans, else the stream
bool draw_form_s(const FormUse& use);  // the stream from the row index
bool draw_form_x(const FormUse& use);  // resolved spans, else the row index

}  // namespace zsprite::detail
