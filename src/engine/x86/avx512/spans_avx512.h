#pragma once
// Span stores with AVX-512 masks, for the avx512 folder only: a span of up to 32 pixels (64
// bytes) is one masked load and one masked store, so no span has an overlapping tail or a
// scalar remainder, and lanes outside the span are neither read nor written (a masked lane
// cannot fault). Longer spans take whole vectors, then one masked vector for the rest.
#include <immintrin.h>

#include <cstdint>

#include "shade.h"
#include "stream_codes.h"

namespace zsprite::detail {

// The first n lanes, 0 <= n <= 32 (16-bit lanes) or 0 <= n <= 64 (bytes).
static inline __mmask32 first_words(int32_t n) { return __mmask32((uint64_t{1} << n) - 1); }
static inline __mmask64 first_bytes(int32_t n) {
  return n >= 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
}

static inline __m512i key_words() { return _mm512_set1_epi16(short(key_colour)); }

// Calls step(i, mask) for lanes [i, i + 32) of a span of n >= 1 pixels: whole vectors while
// more than 32 pixels are left, then one masked step for the last 1..32.
template <class Step>
static inline void by_vectors(int32_t n, Step step) {
  int32_t i = 0;
  for (; n - i > 32; i += 32) step(i, ~__mmask32{0});
  step(i, first_words(n - i));
}

static inline void copy_span_avx512(uint16_t* dst, const uint16_t* src, int32_t n) {
  by_vectors(n, [=](int32_t i, __mmask32 m) {
    _mm512_mask_storeu_epi16(dst + i, m, _mm512_maskz_loadu_epi16(m, src + i));
  });
}

// The source is read only where the destination holds the key colour.
static inline void key_span_avx512(uint16_t* dst, const uint16_t* src, int32_t n) {
  by_vectors(n, [=](int32_t i, __mmask32 m) {
    const __mmask32 key =
        _mm512_mask_cmpeq_epi16_mask(m, _mm512_maskz_loadu_epi16(m, dst + i), key_words());
    _mm512_mask_storeu_epi16(dst + i, key, _mm512_maskz_loadu_epi16(key, src + i));
  });
}

static inline void fill_avx512(uint16_t* dst, uint16_t colour, int32_t n) {
  const __m512i v = _mm512_set1_epi16(short(colour));
  by_vectors(n, [=](int32_t i, __mmask32 m) { _mm512_mask_storeu_epi16(dst + i, m, v); });
}

static inline void fill_on_key_avx512(uint16_t* dst, uint16_t colour, int32_t n) {
  const __m512i v = _mm512_set1_epi16(short(colour));
  by_vectors(n, [=](int32_t i, __mmask32 m) {
    const __mmask32 key =
        _mm512_mask_cmpeq_epi16_mask(m, _mm512_maskz_loadu_epi16(m, dst + i), key_words());
    _mm512_mask_storeu_epi16(dst + i, key, v);
  });
}

template <uint16_t HalfMask>
static inline void shade_span_avx512(uint16_t* dst, int32_t n) {
  const __m512i half = _mm512_set1_epi16(short(HalfMask));
  by_vectors(n, [=](int32_t i, __mmask32 m) {
    const __m512i h =
        _mm512_srli_epi16(_mm512_and_si512(_mm512_maskz_loadu_epi16(m, dst + i), half), 1);
    const __m512i shaded = _mm512_add_epi16(h, _mm512_srli_epi16(_mm512_and_si512(h, half), 1));
    _mm512_mask_storeu_epi16(dst + i, m, shaded);
  });
}

// n >= 1 bytes set to 0xFF, 64 a store.
static inline void set_bytes_avx512(uint8_t* dst, int32_t n) {
  const __m512i ones = _mm512_set1_epi8(-1);
  int32_t i = 0;
  for (; n - i > 64; i += 64) _mm512_storeu_si512(dst + i, ones);
  _mm512_mask_storeu_epi8(dst + i, first_bytes(n - i), ones);
}

}  // namespace zsprite::detail
