/*
 * Copies runs of 16-bit pixels, either outright or only where the destination holds the key
 * colour, without touching a pixel outside the run. The AVX2 functions pass runs under 16 pixels
 * to their SSE2 counterparts, which split runs under 8 into smaller pieces. Longer runs take whole
 * vectors from the start, then one vector ending exactly at the run's end, so there is no scalar
 * remainder.
 */
#pragma once
// Span stores of the drawing forms for x86 instruction-set files: n >= 1 colours copied from
// src to dst, or copied only onto the key colour. Both are idempotent for the same source,
// so the last vector may overlap the one before it; the key store loads that last vector
// before any store, since a load half over a store just made waits for the store to retire.
#include <immintrin.h>

#include <cstdint>

#include "encodings/stream_codes.h"

namespace zsprite::detail {

// Takes 1 to 7 pixels as two pieces, one from each end: n = 5 copies pixels 0-3 and 1-4. From n =
// 9 on the two pieces would leave a gap, and n = 0 would still write one pixel.
static inline void copy_short(uint16_t* dst, const uint16_t* src, int32_t n) {
  if (n >= 4) {
    uint64_t a, b;
    __builtin_memcpy(&a, src, 8);
    __builtin_memcpy(&b, src + n - 4, 8);
    __builtin_memcpy(dst, &a, 8);
    __builtin_memcpy(dst + n - 4, &b, 8);
  } else if (n >= 2) {
    uint32_t a, b;
    __builtin_memcpy(&a, src, 4);
    __builtin_memcpy(&b, src + n - 2, 4);
    __builtin_memcpy(dst, &a, 4);
    __builtin_memcpy(dst + n - 2, &b, 4);
  } else {
    dst[0] = src[0];
  }
}

static inline void copy_span_sse2(uint16_t* dst, const uint16_t* src, int32_t n) {
  if (n < 8) {
    copy_short(dst, src, n);
    return;
  }
  const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + n - 8));
  // The strict bound leaves the final vector to the store below: n = 20 stores 0-7 and 8-15 here,
  // then 12-19, while n = 8 skips the loop.
  for (int32_t i = 0; i + 8 < n; i += 8)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + n - 8), last);
}

// Lanes of d equal to the key compare as all ones and take the colour; the others keep d.
static inline __m128i keyed_sse2(__m128i d, __m128i colours) {
  __m128i key = _mm_cmpeq_epi16(d, _mm_set1_epi16(static_cast<short>(key_colour)));
  return _mm_or_si128(_mm_and_si128(key, colours), _mm_andnot_si128(key, d));
}

static inline void key_span_sse2(uint16_t* dst, const uint16_t* src, int32_t n) {
  if (n < 8) {
    if (n >= 4) {
      __m128i* first = reinterpret_cast<__m128i*>(dst);
      __m128i* last = reinterpret_cast<__m128i*>(dst + n - 4);
      __m128i a = keyed_sse2(_mm_loadl_epi64(first),
                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src)));
      // Both halves are computed from the untouched destination, so pixels they share (2 and 3
      // when n = 6) get the same value from either store.
      __m128i b = keyed_sse2(_mm_loadl_epi64(last),
                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + n - 4)));
      _mm_storel_epi64(first, a);
      _mm_storel_epi64(last, b);
      return;
    }
    for (int32_t i = 0; i < n; ++i)
      if (dst[i] == key_colour) dst[i] = src[i];
    return;
  }
  __m128i* last = reinterpret_cast<__m128i*>(dst + n - 8);
  const __m128i keyed_last = keyed_sse2(
      _mm_loadu_si128(last), _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + n - 8)));
  for (int32_t i = 0; i + 8 < n; i += 8) {
    __m128i* p = reinterpret_cast<__m128i*>(dst + i);
    _mm_storeu_si128(p, keyed_sse2(_mm_loadu_si128(p),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i))));
  }
  // Lanes shared with the loop's final store were keyed from the original pixels, so this rewrites
  // the same values.
  _mm_storeu_si128(last, keyed_last);
}

#if defined(__AVX2__)

static inline void copy_span_avx2(uint16_t* dst, const uint16_t* src, int32_t n) {
  if (n < 16) {
    copy_span_sse2(dst, src, n);
    return;
  }
  const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + n - 16));
  for (int32_t i = 0; i + 16 < n; i += 16)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + n - 16), last);
}

static inline void key_span_avx2(uint16_t* dst, const uint16_t* src, int32_t n) {
  if (n < 16) {
    key_span_sse2(dst, src, n);
    return;
  }
  const __m256i key = _mm256_set1_epi16(static_cast<short>(key_colour));
  __m256i* last = reinterpret_cast<__m256i*>(dst + n - 16);
  const __m256i d_last = _mm256_loadu_si256(last);
  // The blend selects per byte, but the 16-bit compare sets both bytes of a lane alike, so no
  // pixel is split.
  const __m256i keyed_last =
      _mm256_blendv_epi8(d_last, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + n - 16)),
                         _mm256_cmpeq_epi16(d_last, key));
  for (int32_t i = 0; i + 16 < n; i += 16) {
    __m256i* p = reinterpret_cast<__m256i*>(dst + i);
    const __m256i d = _mm256_loadu_si256(p);
    _mm256_storeu_si256(
        p, _mm256_blendv_epi8(d, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)),
                              _mm256_cmpeq_epi16(d, key)));
  }
  _mm256_storeu_si256(last, keyed_last);
}

#endif

}  // namespace zsprite::detail
