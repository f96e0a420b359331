// Building a set's spans mirrored across (mirrored_spans.h).
#include "forms/mirrored_spans.h"

namespace zsprite::detail {

std::unique_ptr<MirroredSpans> build_mirrored_spans(const SetForm& form) {
  auto mirrored = std::make_unique<MirroredSpans>();
  mirrored->spans.resize(form.spans.size());
  for (const PicForm& pf : form.pics) {
    if (!pf.data) continue;
    for (uint32_t j = 0; j < pf.dy; ++j) {
      const uint32_t first = form.row_first[pf.first_row + j];
      const uint32_t end = form.row_first[pf.first_row + j + 1];
      for (uint32_t k = first; k < end; ++k) {
        // Reversed within the row, so the mirrored spans again run from left to right: in a row of
        // spans 4..6, slot 4 takes span 6.
        const FormSpan& s = form.spans[end - 1 - (k - first)];
        // With dx 10, columns 2..4 (x 2, n 3) move to 10 - 2 - 3 = 5, so to columns 5..7.
        mirrored->spans[k] = FormSpan{uint16_t(pf.dx - s.x - s.n), s.n, s.at};
      }
    }
  }
  return mirrored;
}

}  // namespace zsprite::detail
