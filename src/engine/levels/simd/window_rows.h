#pragma once
// The copy of a rectangle of pixels into a window's rows (surfaces/surface_runs.h,
// rect_to_window) written once over the portable vectors (vectors.h): each row by the span copy
// of span_stores.h, inlined, so that a rectangle of short rows costs no call a row. A row's last
// vector overlaps the one before it: copying a pixel twice gives it the same value, since a
// layer and a window never share pixels.
#include <cstddef>
#include <cstdint>

#include "levels/simd/span_stores.h"
#include "surfaces/surface_runs.h"

namespace zsprite::detail::simd {
namespace {

template <int Bytes>
void rect_to_window(const uint16_t* src, int64_t src_pitch, uint16_t* const* dst_rows,
                    int64_t column, std::size_t count, int64_t rows) {
  if (count == 0) return;
  const auto* source_row = reinterpret_cast<const unsigned char*>(src);
  for (int64_t i = 0; i < rows; ++i, source_row += src_pitch)
    copy_span<Bytes>(dst_rows[i] + column, reinterpret_cast<const uint16_t*>(source_row),
                     int32_t(count));
}

}  // namespace
}  // namespace zsprite::detail::simd
