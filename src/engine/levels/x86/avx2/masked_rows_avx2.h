#pragma once
// Masked rows (forms/masked_rows.h) with AVX2: a row is one load of the destination, one blend
// with the row's colours by its mask and one store, of eight pixels for a picture at most
// eight columns wide, else sixteen. The vector starts at the first visible column, or further
// left where it would pass the clip window's right edge, so that it never leaves the clip
// window; where the window is narrower than the vector, the plain rule draws.
#include <immintrin.h>

#include <cstdint>

#include "forms/masked_rows.h"

namespace zsprite::detail {

// A vector whose 16-bit lane i is all ones when bit i of mask is set.
static inline __m128i lane_mask8_avx2(uint32_t mask) {
  const __m128i bits = _mm_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128);
  return _mm_cmpeq_epi16(_mm_and_si128(_mm_set1_epi16(int16_t(mask)), bits), bits);
}

static inline __m256i lane_mask16_avx2(uint32_t mask) {
  const __m256i bits = _mm256_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096,
                                         8192, 16384, int16_t(-32768));
  return _mm256_cmpeq_epi16(_mm256_and_si256(_mm256_set1_epi16(int16_t(mask)), bits), bits);
}

static inline void copy_masked_rows_avx2(const MaskedRowsDraw& d) {
  const int32_t lanes = d.columns <= 8 ? 8 : 16;
  // How far the vector starts left of dest: only so far that it ends at the clip window's edge.
  const int32_t shift = d.columns + d.room_after >= lanes ? 0 : lanes - d.columns - d.room_after;
  if (shift > d.room_before) {
    copy_masked_rows_plain(d);
    return;
  }
  const uint32_t visible = (uint32_t{1} << d.columns) - 1;
  uint8_t* row = d.dest - 2 * ptrdiff_t{shift};
  const uint16_t* src = d.colours - shift;
  if (lanes == 8) {
    for (int32_t r = 0; r < d.rows; ++r, row += d.pitch, src += masked_row_width) {
      const uint32_t mask = ((uint32_t{d.masks[r]} >> d.left) & visible) << shift;
      __m128i* const dst = reinterpret_cast<__m128i*>(row);
      const __m128i drawn = _mm_blendv_epi8(
          _mm_loadu_si128(dst), _mm_loadu_si128(reinterpret_cast<const __m128i*>(src)),
          lane_mask8_avx2(mask));
      _mm_storeu_si128(dst, drawn);
    }
    return;
  }
  for (int32_t r = 0; r < d.rows; ++r, row += d.pitch, src += masked_row_width) {
    const uint32_t mask = ((uint32_t{d.masks[r]} >> d.left) & visible) << shift;
    __m256i* const dst = reinterpret_cast<__m256i*>(row);
    const __m256i drawn = _mm256_blendv_epi8(
        _mm256_loadu_si256(dst), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src)),
        lane_mask16_avx2(mask));
    _mm256_storeu_si256(dst, drawn);
  }
}

}  // namespace zsprite::detail
