#pragma once
// A set's spans mirrored across, made from its form (form_build.h) at its first draw mirrored
// across: each row's spans in reverse order, picture column i of a picture dx wide at column
// dx - 1 - i. Each keeps its `at`, so that with a slot's colours with each span's reversed
// (form_cache.h) the level's form walks draw a mirrored picture as they draw one as it is;
// the form's row_first and each picture's first_row serve them unchanged. Not for 'A', whose
// blended spans' lanes stay in their order.
#include <cstddef>
#include <memory>
#include <vector>

#include "forms/form_build.h"

namespace zsprite::detail {

struct MirroredSpans {
  std::vector<FormSpan> spans;  // as the form's, row by row

  size_t bytes() const { return sizeof(*this) + spans.capacity() * sizeof(FormSpan); }
};

std::unique_ptr<MirroredSpans> build_mirrored_spans(const SetForm& form);

}  // namespace zsprite::detail
