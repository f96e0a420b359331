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

bool draw_form_a(const FormUse& use);  // blended and opaque spans
bool draw_form_c(const FormUse& use);  // resolved spans onto the key colour, else the row index
bool draw_form_m(const FormUse& use);  // the stream from the row index
bool draw_form_q(const FormUse& use);  // resolved spans, else the stream
bool draw_form_s(const FormUse& use);  // the stream from the row index
bool draw_form_x(const FormUse& use);  // resolved spans, else the row index

}  // namespace zsprite::detail
