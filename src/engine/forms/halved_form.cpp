// Building the drawing forms at half size (halved_form.h).
#include "forms/halved_form.h"

namespace zsprite::detail {

// Capacities rather than sizes, so memory the vectors reserved beyond their elements is counted
// too.
size_t HalvedForm::bytes() const {
  return sizeof(*this) + pics.capacity() * sizeof(HalvedPic) +
         row_first.capacity() * sizeof(uint32_t) + spans.capacity() * sizeof(FormSpan) +
         source.capacity() * sizeof(uint32_t);
}

std::unique_ptr<HalvedForm> build_halved_form(const SetForm& form) {
  auto halved = std::make_unique<HalvedForm>();
  halved->pics.resize(form.pics.size());
  for (size_t n = 0; n < form.pics.size(); ++n) {
    const PicForm& pf = form.pics[n];
    // Such a picture keeps first_row {0, 0}, which is also where the first built picture's parity
    // 0 starts: pics alone can't tell the two apart.
    if (!pf.data) continue;
    const uint32_t* row_first = form.row_first.data() + pf.first_row;
    for (int p = 0; p < 2; ++p) {
      halved->pics[n].first_row[p] = uint32_t(halved->row_first.size());
      for (uint32_t q = 0; q < 2; ++q) {
        for (uint32_t j = q; j < pf.dy; j += 2) {
          // Pushed before the row's spans, so a row with no column of this parity gets the same
          // start as the next entry and reads as empty.
          halved->row_first.push_back(uint32_t(halved->spans.size()));
          for (uint32_t k = row_first[j]; k < row_first[j + 1]; ++k) {
            const FormSpan& s = form.spans[k];
            // The span's first column of parity p, and how many of its columns have it.
            const uint32_t c0 = s.x + ((uint32_t(p) - s.x) & 1);
            if (c0 >= uint32_t{s.x} + s.n) continue;
            // Columns 3..6 (x 3, n 4) at parity 0: c0 is 4 and count (3 + 4 - 1 - 4) / 2 + 1 = 2,
            // for columns 4 and 6. They become half columns 2 and 3, with their source at s.at +
            // 1.
            const uint32_t count = (uint32_t{s.x} + s.n - 1 - c0) / 2 + 1;
            halved->spans.push_back(
                FormSpan{uint16_t((c0 - uint32_t(p)) / 2), uint16_t(count), halved->colour_count});
            halved->source.push_back(s.at + (c0 - s.x));
            halved->colour_count += count;
          }
        }
      }
      // The end of the last row, since a row's spans run up to the next entry: dy 3 gives the rows
      // 0, 2, 1 and this fourth entry.
      halved->row_first.push_back(uint32_t(halved->spans.size()));
    }
  }
  return halved;
}

void resolve_halved_colours(const HalvedForm& halved, const uint16_t* colours, uint16_t* out) {
  for (size_t k = 0; k < halved.spans.size(); ++k) {
    const FormSpan& s = halved.spans[k];
    const uint16_t* from = colours + halved.source[k];
    // The last read, 2 * (n - 1) past the source, stays within the original span because
    // build_halved_form counted only columns inside it.
    for (uint32_t i = 0; i < s.n; ++i) out[s.at + i] = from[2 * i];
  }
}

}  // namespace zsprite::detail
