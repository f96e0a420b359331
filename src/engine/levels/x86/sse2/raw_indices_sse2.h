#pragma once
// 'Q' rows, eight pixels per step: a step of eight transparent bytes is skipped with one test,
// the others store the eight palette entries blended with the destination under the
// transparent bytes. Redoing a step gives the same pixels, so the row's last step may overlap
// the one before it.
#include "encodings/raw_indices.h"
#include "levels/x86/spans_x86.h"

namespace zsprite::detail {
namespace {

inline void step8(uint16_t* dst, const uint8_t* idx, const uint16_t* palette) {
  __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(idx));
  __m128i words = _mm_unpacklo_epi8(bytes, _mm_setzero_si128());
  __m128i transparent = _mm_cmpeq_epi16(words, _mm_setzero_si128());
  int mask = _mm_movemask_epi8(transparent);
  if (mask == 0xFFFF) return;
  __m128i colours = lookup8(idx, palette);
  __m128i* p = reinterpret_cast<__m128i*>(dst);
  if (mask != 0)
    colours = _mm_or_si128(_mm_and_si128(transparent, _mm_loadu_si128(p)),
                           _mm_andnot_si128(transparent, colours));
  _mm_storeu_si128(p, colours);
}

void raw_row_sse2(uint16_t* dst, const uint8_t* indices, const uint16_t* palette, int32_t n) {
  if (n < 8) {
    raw_row_plain(dst, indices, palette, n);
    return;
  }
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) step8(dst + i, indices + i, palette);
  if (i < n) step8(dst + n - 8, indices + n - 8, palette);
}

}  // namespace
}  // namespace zsprite::detail
