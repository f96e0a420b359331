#pragma once
// Masked rows (forms/masked_rows.h) written once over the portable vectors (vectors.h): a row is
// one load of the destination, one select of the row's colours by its mask and one store, of
// eight pixels for a picture at most eight columns wide, else sixteen (by two vectors where the
// level's are eight pixels). The vector starts at the first visible column, or further left
// where it would pass the clip window's right edge, so that it never leaves the clip window;
// where the window is narrower than the vector, the plain rule draws.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "forms/masked_rows.h"
#include "levels/simd/vectors.h"

namespace zsprite::detail::simd {
namespace {

// Lane i holds bit i.
template <class V, size_t... I>
[[gnu::always_inline]] inline V lane_bits(std::index_sequence<I...>) {
  return V{LaneOf<V>(1u << I)...};
}

// All ones in lane i where bit i of mask is set.
template <class V>
[[gnu::always_inline]] inline auto lane_mask(uint32_t mask) {
  const V bits = lane_bits<V>(std::make_index_sequence<lanes_of<V>>{});
  return (splat<V>(LaneOf<V>(mask)) & bits) == bits;
}

// Bytes / 2 pixels of the row at dst: src's where their bit of mask is set.
template <int Bytes, int LevelBytes>
[[gnu::always_inline]] inline void masked_step(uint8_t* dst, const uint16_t* src, uint32_t mask) {
  if constexpr (Bytes > LevelBytes) {
    masked_step<Bytes / 2, LevelBytes>(dst, src, mask);
    masked_step<Bytes / 2, LevelBytes>(dst + Bytes / 2, src + Bytes / 4, mask >> (Bytes / 4));
  } else {
    using V = Vec<Bytes, uint16_t>;
    store(dst, select(lane_mask<V>(mask), load<V>(src), load<V>(dst)));
  }
}

// The draw's fields are read once, before the loop: for all the compiler knows, the stores of
// the rows could change them, and it would read them again on every row.
template <int Bytes, int LevelBytes>
[[gnu::always_inline]] inline void masked_rows_of(const MaskedRowsDraw& d, int32_t shift) {
  const uint32_t visible = (uint32_t{1} << d.columns) - 1;
  const uint16_t* const masks = d.masks;
  const int32_t rows = d.rows, left = d.left;
  const ptrdiff_t pitch = d.pitch;
  uint8_t* row = d.dest - 2 * ptrdiff_t{shift};
  const uint16_t* src = d.colours - shift;
  for (int32_t r = 0; r < rows; ++r, row += pitch, src += masked_row_width) {
    const uint32_t mask = ((uint32_t{masks[r]} >> left) & visible) << shift;
    masked_step<Bytes, LevelBytes>(row, src, mask);
  }
}

template <class Target>
void copy_masked_rows(const MaskedRowsDraw& d) {
  const int32_t lanes = d.columns <= 8 ? 8 : 16;
  // How far the vector starts left of dest: only so far that it ends at the clip window's edge.
  const int32_t shift = d.columns + d.room_after >= lanes ? 0 : lanes - d.columns - d.room_after;
  if (shift > d.room_before) return copy_masked_rows_plain(d);
  if (lanes == 8)
    masked_rows_of<16, Target::bytes>(d, shift);
  else
    masked_rows_of<32, Target::bytes>(d, shift);
}

}  // namespace
}  // namespace zsprite::detail::simd
