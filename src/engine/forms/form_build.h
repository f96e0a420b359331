#pragma once
// Building a set's drawing forms (layout in form_layout.h) from its streams: one builder per
// grammar, named by the encoding table.
#include <cstdint>
#include <memory>
#include <vector>

#include "forms/form_layout.h"
#include "zsprite/pictures.h"

namespace zsprite::detail {

// The run holding a row's first pixel: the offset of its control byte, and its pixels before
// the row.
struct RowStart {
  uint32_t offset, carry;
};

struct PicForm {
  const uint8_t* data = nullptr;  // the stream it was made from; nullptr: no form
  uint16_t dx = 0, dy = 0;
  uint32_t first_row = 0;  // this picture's row_first entries: dy + 1 from here
  uint32_t start_row = 0;  // its row_start entries: dy from here (run encodings)
  // 'A': half or more of its pixels lie in blended spans, which read the destination
  // across much of their rows, so that a draw asks for its rows early (form_walk.h).
  bool blends_widely = false;
};

struct SetForm {
  uint8_t type = 0;
  std::vector<PicForm> pics;
  std::vector<uint32_t> row_first;
  std::vector<RowStart> row_start;
  std::vector<FormSpan> spans;
  std::vector<uint8_t> indices;   // encodings that read a palette: index of every span pixel
  std::vector<uint16_t> colours;  // 'A': colour word of every opaque span pixel
  std::vector<uint16_t> lanes;    // 'A': blended spans in lanes of eight (form_walk.h)

  size_t bytes() const;
};

// One pixel while building: transparent, a palette index, or the offset of an 'A' pixel code
// (opaque: of opacity 8).
struct BuildPixel {
  enum Kind : uint8_t { none, index, opaque, translucent } kind = none;
  uint32_t value = 0;
};

// What a builder decodes one picture into; kept from picture to picture.
struct FormScratch {
  std::vector<BuildPixel> pixels;
  std::vector<RowStart> starts;
  bool blends_widely = false;  // of the picture built last (PicForm)
};

// Appends one picture's drawing form (its spans, its row index) to the set's: the builder of
// the set's grammar, as the encoding table names it.
using FormBuilderFn = void (*)(SetForm& form, const TPic& pic, FormScratch& scratch);

// The set's forms, each picture's built by `build`; nullptr when they would grow past what
// 32-bit span offsets can index.
std::unique_ptr<SetForm> build_set_form(const TPicSet& set, FormBuilderFn build);

// The builders of the encoding table: each appends one picture's row index and spans. The
// picture is no larger than max_form_pixels.
void build_alpha_form(SetForm& form, const TPic& pic, FormScratch& scratch);
void build_palette_runs_form(SetForm& form, const TPic& pic, FormScratch& scratch);
void build_mask_runs_form(SetForm& form, const TPic& pic, FormScratch& scratch);
void build_raw_indices_form(SetForm& form, const TPic& pic, FormScratch& scratch);

}  // namespace zsprite::detail
