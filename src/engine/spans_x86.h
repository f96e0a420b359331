#pragma once
// Vector versions of the per-run work of the run-length blitters, for x86 instruction-set
// files only. Every function handles n >= 1 pixels from dst and touches no pixel outside
// [dst, dst + n). Tails that are idempotent (fills and key fills) overlap the last vector
// store; shading is not idempotent and finishes with the scalar helper.
#include <immintrin.h>

#include <cstdint>

#include "shade.h"

namespace zsprite::detail {

static inline void fill_sse2(uint16_t* dst, uint16_t colour, int32_t n) {
  if (n < 8) {
    for (int32_t i = 0; i < n; ++i) dst[i] = colour;
    return;
  }
  __m128i v = _mm_set1_epi16(static_cast<short>(colour));
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), v);
  if (i < n) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + n - 8), v);
}

// A key-colour pixel becomes colour; every other pixel keeps its value. Applying it twice
// gives the same result, so the last vector may overlap the previous one.
static inline __m128i on_key_sse2(__m128i d, __m128i colour) {
  __m128i key = _mm_cmpeq_epi16(d, _mm_set1_epi16(0x001F));
  return _mm_or_si128(_mm_and_si128(key, colour), _mm_andnot_si128(key, d));
}

static inline void fill_on_key_sse2(uint16_t* dst, uint16_t colour, int32_t n) {
  if (n < 8) {
    for (int32_t i = 0; i < n; ++i)
      if (dst[i] == 0x001F) dst[i] = colour;
    return;
  }
  __m128i v = _mm_set1_epi16(static_cast<short>(colour));
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m128i* p = reinterpret_cast<__m128i*>(dst + i);
    _mm_storeu_si128(p, on_key_sse2(_mm_loadu_si128(p), v));
  }
  if (i < n) {
    __m128i* p = reinterpret_cast<__m128i*>(dst + n - 8);
    _mm_storeu_si128(p, on_key_sse2(_mm_loadu_si128(p), v));
  }
}

template <uint16_t HalfMask>
static inline __m128i shade_sse2(__m128i d) {
  const __m128i half = _mm_set1_epi16(static_cast<short>(HalfMask));
  __m128i h = _mm_srli_epi16(_mm_and_si128(d, half), 1);
  return _mm_add_epi16(h, _mm_srli_epi16(_mm_and_si128(h, half), 1));
}

template <uint16_t HalfMask>
static inline void shade_span_sse2(uint16_t* dst, int32_t n) {
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m128i* p = reinterpret_cast<__m128i*>(dst + i);
    _mm_storeu_si128(p, shade_sse2<HalfMask>(_mm_loadu_si128(p)));
  }
  for (; i < n; ++i) dst[i] = shade_pixel<HalfMask>(dst[i]);
}

#if defined(__AVX2__)

static inline void fill_avx2(uint16_t* dst, uint16_t colour, int32_t n) {
  if (n < 16) {
    fill_sse2(dst, colour, n);
    return;
  }
  __m256i v = _mm256_set1_epi16(static_cast<short>(colour));
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), v);
  if (i < n) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + n - 16), v);
}

static inline __m256i on_key_avx2(__m256i d, __m256i colour) {
  __m256i key = _mm256_cmpeq_epi16(d, _mm256_set1_epi16(0x001F));
  return _mm256_blendv_epi8(d, colour, key);
}

static inline void fill_on_key_avx2(uint16_t* dst, uint16_t colour, int32_t n) {
  if (n < 16) {
    fill_on_key_sse2(dst, colour, n);
    return;
  }
  __m256i v = _mm256_set1_epi16(static_cast<short>(colour));
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    __m256i* p = reinterpret_cast<__m256i*>(dst + i);
    _mm256_storeu_si256(p, on_key_avx2(_mm256_loadu_si256(p), v));
  }
  if (i < n) {
    __m256i* p = reinterpret_cast<__m256i*>(dst + n - 16);
    _mm256_storeu_si256(p, on_key_avx2(_mm256_loadu_si256(p), v));
  }
}

template <uint16_t HalfMask>
static inline void shade_span_avx2(uint16_t* dst, int32_t n) {
  const __m256i half = _mm256_set1_epi16(static_cast<short>(HalfMask));
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    __m256i* p = reinterpret_cast<__m256i*>(dst + i);
    __m256i h = _mm256_srli_epi16(_mm256_and_si256(_mm256_loadu_si256(p), half), 1);
    _mm256_storeu_si256(p, _mm256_add_epi16(h, _mm256_srli_epi16(_mm256_and_si256(h, half), 1)));
  }
  shade_span_sse2<HalfMask>(dst + i, n - i);
}

#endif

}  // namespace zsprite::detail
