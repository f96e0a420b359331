#pragma once
// Mirrored spans with AVX-512 BW word permutes, for the avx512 folder only: one vpermw
// reverses sixteen or thirty-two pixels, where AVX2 needs a byte shuffle within each half and
// a swap of the halves. Whole vectors only (no masks, which cost more than they save here):
// the last vector of a span overlaps the one before it, which is safe because both store the
// same pixels there.
#include <immintrin.h>

#include <cstdint>

#include "x86/transform_spans_x86.h"

namespace zsprite::detail {

// dst[k] = src[n - 1 - k] for n >= 1.
static inline void copy_reversed_avx512(uint16_t* dst, const uint16_t* src, int32_t n) {
  if (n < 16) {
    copy_reversed_avx2(dst, src, n);  // 128-bit and 64-bit stores, as at the AVX2 level
    return;
  }
  if (n <= 32) {
    const __m256i reverse = _mm256_setr_epi16(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + n - 16));
    const __m256i tail = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_permutexvar_epi16(reverse, head));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + n - 16),
                        _mm256_permutexvar_epi16(reverse, tail));
    return;
  }
  const __m512i reverse =
      _mm512_set_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                       22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
  const __m512i tail = _mm512_loadu_si512(src);
  for (int32_t i = 0; i + 32 < n; i += 32)
    _mm512_storeu_si512(dst + i,
                        _mm512_permutexvar_epi16(reverse, _mm512_loadu_si512(src + n - 32 - i)));
  _mm512_storeu_si512(dst + n - 32, _mm512_permutexvar_epi16(reverse, tail));
}

}  // namespace zsprite::detail
