// Building a set's masked rows and a slot's masked colours (masked_rows.h).
#include "forms/masked_rows.h"

namespace zsprite::detail {

size_t MaskedRows::bytes() const {
  return sizeof(*this) + first_row.capacity() * sizeof(uint32_t) +
         masks.capacity() * sizeof(uint16_t);
}

std::unique_ptr<MaskedRows> build_masked_rows(const SetForm& form) {
  auto rows = std::make_unique<MaskedRows>();
  // Pictures the loop skips keep this marker, which resolve_masked_colours tests before it reads
  // their rows.
  rows->first_row.assign(form.pics.size(), no_masked_rows);
  for (size_t n = 0; n < form.pics.size(); ++n) {
    const PicForm& pf = form.pics[n];
    if (!pf.data || pf.dx > masked_row_width) continue;
    rows->first_row[n] = uint32_t(rows->masks.size());
    const uint32_t* row_first = form.row_first.data() + pf.first_row;
    for (uint32_t j = 0; j < pf.dy; ++j) {
      uint32_t mask = 0;
      for (uint32_t k = row_first[j]; k < row_first[j + 1]; ++k) {
        const FormSpan& s = form.spans[k];
        // In 32 bits because a span may fill all 16 columns: 1 << 16 must survive for the
        // subtraction to give 0xFFFF. A span at x 3 with n 4 gives 15 << 3 = 0x78, bits 3..6.
        mask |= ((uint32_t{1} << s.n) - 1) << s.x;
      }
      // A row without spans still stores a mask, 0, so that row j stays at first_row + j.
      rows->masks.push_back(uint16_t(mask));
    }
  }
  return rows;
}

void resolve_masked_colours(const MaskedRows& rows, const SetForm& form, const uint16_t* colours,
                            uint16_t* out) {
  // Clears the padding rows as well as the gaps between spans, as the copies below write drawn
  // columns only.
  for (size_t k = 0; k < rows.colour_count(); ++k) out[k] = 0;
  for (size_t n = 0; n < form.pics.size(); ++n) {
    if (rows.first_row[n] == no_masked_rows) continue;
    const PicForm& pf = form.pics[n];
    const uint32_t* row_first = form.row_first.data() + pf.first_row;
    // The 1 skips the padding row: a picture whose first row is 0 starts at word 16. The form must
    // be the one the rows were built from, since both are indexed by the same n.
    uint16_t* row = out + (size_t(rows.first_row[n]) + 1) * masked_row_width;
    for (uint32_t j = 0; j < pf.dy; ++j, row += masked_row_width)
      for (uint32_t k = row_first[j]; k < row_first[j + 1]; ++k) {
        const FormSpan& s = form.spans[k];
        for (uint32_t i = 0; i < s.n; ++i) row[s.x + i] = colours[s.at + i];
      }
  }
}

}  // namespace zsprite::detail
