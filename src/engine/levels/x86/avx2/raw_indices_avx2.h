#pragma once
// 'Q' rows, sixteen pixels per step: a step of sixteen transparent bytes is skipped with one
// test, a step of one index takes one lookup, the others store the sixteen palette entries blended
// with the destination under the transparent bytes. Redoing a step gives the same pixels, so the
// row's last step may overlap the one before it.
#include "encodings/raw_indices.h"
#include "levels/x86/spans_x86.h"

namespace zsprite::detail {
namespace {

inline void step16(uint16_t* dst, const uint8_t* idx, const uint16_t* palette) {
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(idx));
  __m256i transparent = _mm256_cmpeq_epi16(_mm256_cvtepu8_epi16(bytes), _mm256_setzero_si256());
  unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(transparent));
  if (mask == 0xFFFFFFFFu) return;
  // Most steps of a picture lie in a stretch of one index: one lookup then.
  __m256i colours;
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(char(idx[0])))) == 0xFFFF)
    colours = _mm256_set1_epi16(short(palette[idx[0]]));
  else
    colours = _mm256_set_m128i(lookup8(idx + 8, palette), lookup8(idx, palette));
  __m256i* p = reinterpret_cast<__m256i*>(dst);
  if (mask != 0) colours = _mm256_blendv_epi8(colours, _mm256_loadu_si256(p), transparent);
  _mm256_storeu_si256(p, colours);
}

inline void step8(uint16_t* dst, const uint8_t* idx, const uint16_t* palette) {
  __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(idx));
  __m128i transparent = _mm_cmpeq_epi16(_mm_cvtepu8_epi16(bytes), _mm_setzero_si128());
  int mask = _mm_movemask_epi8(transparent);
  if (mask == 0xFFFF) return;
  __m128i colours = lookup8(idx, palette);
  __m128i* p = reinterpret_cast<__m128i*>(dst);
  if (mask != 0) colours = _mm_blendv_epi8(colours, _mm_loadu_si128(p), transparent);
  _mm_storeu_si128(p, colours);
}

void raw_row_avx2(uint16_t* dst, const uint8_t* indices, const uint16_t* palette, int32_t n) {
  if (n < 16) {
    if (n < 8) {
      raw_row_plain(dst, indices, palette, n);
    } else {
      step8(dst, indices, palette);
      step8(dst + n - 8, indices + n - 8, palette);
    }
    return;
  }
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) step16(dst + i, indices + i, palette);
  if (i < n) step16(dst + n - 16, indices + n - 16, palette);
}

}  // namespace
}  // namespace zsprite::detail
