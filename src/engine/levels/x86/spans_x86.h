#pragma once
// Vector versions of the per-run work of the run-length blitters, for x86 instruction-set
// files only. Every function handles n >= 1 pixels from dst and touches no pixel outside
// [dst, dst + n). Tails that are idempotent (fills and key fills) overlap the last vector
// store; shading is not idempotent, so its last vector is read before the stores.
#include <immintrin.h>

#include <cstdint>

#include "encodings/shade.h"
#include "encodings/stream_codes.h"

namespace zsprite::detail {

// Fewer than eight pixels: two stores from both ends, overlapping (filling is idempotent).
static inline void fill_short(uint16_t* dst, uint16_t colour, int32_t n) {
  if (n >= 4) {
    const uint64_t four = colour * 0x0001000100010001ull;
    __builtin_memcpy(dst, &four, 8);
    __builtin_memcpy(dst + n - 4, &four, 8);
  } else if (n >= 2) {
    const uint32_t two = colour * 0x00010001u;
    __builtin_memcpy(dst, &two, 4);
    __builtin_memcpy(dst + n - 2, &two, 4);
  } else {
    dst[0] = colour;
  }
}

static inline void fill_sse2(uint16_t* dst, uint16_t colour, int32_t n) {
  if (n < 8) {
    fill_short(dst, colour, n);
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
  __m128i key = _mm_cmpeq_epi16(d, _mm_set1_epi16(short(key_colour)));
  return _mm_or_si128(_mm_and_si128(key, colour), _mm_andnot_si128(key, d));
}

static inline void fill_on_key_sse2(uint16_t* dst, uint16_t colour, int32_t n) {
  __m128i v = _mm_set1_epi16(static_cast<short>(colour));
  if (n < 8) {
    if (n >= 4) {  // two overlapping groups of four
      __m128i* first = reinterpret_cast<__m128i*>(dst);
      __m128i* last = reinterpret_cast<__m128i*>(dst + n - 4);
      __m128i a = on_key_sse2(_mm_loadl_epi64(first), v);
      __m128i b = on_key_sse2(_mm_loadl_epi64(last), v);
      _mm_storel_epi64(first, a);
      _mm_storel_epi64(last, b);
      return;
    }
    for (int32_t i = 0; i < n; ++i)
      if (dst[i] == key_colour) dst[i] = colour;
    return;
  }
  // The overlapping last vector is loaded before any store: a load that half overlaps a
  // store just made cannot take its data from the store buffer and waits for it.
  __m128i* last = reinterpret_cast<__m128i*>(dst + n - 8);
  const __m128i keyed_last = on_key_sse2(_mm_loadu_si128(last), v);
  for (int32_t i = 0; i + 8 < n; i += 8) {
    __m128i* p = reinterpret_cast<__m128i*>(dst + i);
    _mm_storeu_si128(p, on_key_sse2(_mm_loadu_si128(p), v));
  }
  _mm_storeu_si128(last, keyed_last);
}

template <uint16_t HalfMask>
static inline __m128i shade_sse2(__m128i d) {
  const __m128i half = _mm_set1_epi16(static_cast<short>(HalfMask));
  __m128i h = _mm_srli_epi16(_mm_and_si128(d, half), 1);
  return _mm_add_epi16(h, _mm_srli_epi16(_mm_and_si128(h, half), 1));
}

// Shading is not idempotent, so a span's overlapping last vector is loaded and shaded before
// any store: the lanes it shares with the previous store get the same value twice.
template <uint16_t HalfMask>
static inline void shade_span_sse2(uint16_t* dst, int32_t n) {
  if (n < 8) {
    if (n >= 4) {  // two overlapping groups of four
      __m128i* first = reinterpret_cast<__m128i*>(dst);
      __m128i* last = reinterpret_cast<__m128i*>(dst + n - 4);
      __m128i a = shade_sse2<HalfMask>(_mm_loadl_epi64(first));
      __m128i b = shade_sse2<HalfMask>(_mm_loadl_epi64(last));
      _mm_storel_epi64(first, a);
      _mm_storel_epi64(last, b);
      return;
    }
    shade_span_plain<HalfMask>(dst, n);
    return;
  }
  __m128i* last = reinterpret_cast<__m128i*>(dst + n - 8);
  __m128i shaded_last = shade_sse2<HalfMask>(_mm_loadu_si128(last));
  for (int32_t i = 0; i + 8 < n; i += 8) {
    __m128i* p = reinterpret_cast<__m128i*>(dst + i);
    _mm_storeu_si128(p, shade_sse2<HalfMask>(_mm_loadu_si128(p)));
  }
  _mm_storeu_si128(last, shaded_last);
}

// n >= 1 bytes set to 0xFF with stores from both ends (setting is idempotent, so they may
// overlap): short runs cost no call and no length dispatch.
static inline void set_bytes_small(uint8_t* dst, int32_t n) {
  if (n >= 8) {
    const uint64_t ones = ~uint64_t{0};
    __builtin_memcpy(dst, &ones, 8);
    __builtin_memcpy(dst + n - 8, &ones, 8);
  } else if (n >= 4) {
    const uint32_t ones = ~uint32_t{0};
    __builtin_memcpy(dst, &ones, 4);
    __builtin_memcpy(dst + n - 4, &ones, 4);
  } else {
    dst[0] = 0xFF;
    dst[n / 2] = 0xFF;
    dst[n - 1] = 0xFF;
  }
}

static inline void set_bytes_sse2(uint8_t* dst, int32_t n) {
  if (n < 16) {
    set_bytes_small(dst, n);
    return;
  }
  const __m128i ones = _mm_set1_epi8(-1);
  for (int32_t i = 0; i + 16 < n; i += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), ones);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + n - 16), ones);
}

// palette[idx[i]] for eight indices, one scalar lookup each.
static inline __m128i lookup8(const uint8_t* idx, const uint16_t* palette) {
  return _mm_setr_epi16(static_cast<short>(palette[idx[0]]), static_cast<short>(palette[idx[1]]),
                        static_cast<short>(palette[idx[2]]), static_cast<short>(palette[idx[3]]),
                        static_cast<short>(palette[idx[4]]), static_cast<short>(palette[idx[5]]),
                        static_cast<short>(palette[idx[6]]), static_cast<short>(palette[idx[7]]));
}

// Literal runs of eight or more: eight lookups per vector, the last vector overlapping the
// one before. Storing the same looked-up pixels again changes nothing, with or without the
// key test (onto the key colour, each vector keeps the pixels that are not the key). Shorter
// runs take the plain rule.
template <class PlainRule, bool OnKey>
static inline void literal_sse2(uint16_t* dst, const uint8_t* idx, const uint16_t* palette,
                                int32_t n) {
  if (n < 8) {
    PlainRule::literal(dst, idx, palette, n);
    return;
  }
  auto step = [&](int32_t i) {
    __m128i* p = reinterpret_cast<__m128i*>(dst + i);
    __m128i colours = lookup8(idx + i, palette);
    if constexpr (OnKey) colours = on_key_sse2(_mm_loadu_si128(p), colours);
    _mm_storeu_si128(p, colours);
  };
  if constexpr (OnKey) {
    // The last vector is loaded before any store, as in fill_on_key_sse2.
    __m128i* last = reinterpret_cast<__m128i*>(dst + n - 8);
    const __m128i keyed_last = on_key_sse2(_mm_loadu_si128(last), lookup8(idx + n - 8, palette));
    for (int32_t i = 0; i + 8 < n; i += 8) step(i);
    _mm_storeu_si128(last, keyed_last);
  } else {
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) step(i);
    if (i < n) step(n - 8);
  }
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
  __m256i key = _mm256_cmpeq_epi16(d, _mm256_set1_epi16(short(key_colour)));
  return _mm256_blendv_epi8(d, colour, key);
}

static inline void fill_on_key_avx2(uint16_t* dst, uint16_t colour, int32_t n) {
  if (n < 16) {
    fill_on_key_sse2(dst, colour, n);
    return;
  }
  __m256i v = _mm256_set1_epi16(static_cast<short>(colour));
  // The last vector is loaded first, as in fill_on_key_sse2.
  __m256i* last = reinterpret_cast<__m256i*>(dst + n - 16);
  const __m256i keyed_last = on_key_avx2(_mm256_loadu_si256(last), v);
  for (int32_t i = 0; i + 16 < n; i += 16) {
    __m256i* p = reinterpret_cast<__m256i*>(dst + i);
    _mm256_storeu_si256(p, on_key_avx2(_mm256_loadu_si256(p), v));
  }
  _mm256_storeu_si256(last, keyed_last);
}

template <uint16_t HalfMask>
static inline __m256i shade_avx2(__m256i d) {
  const __m256i half = _mm256_set1_epi16(static_cast<short>(HalfMask));
  __m256i h = _mm256_srli_epi16(_mm256_and_si256(d, half), 1);
  return _mm256_add_epi16(h, _mm256_srli_epi16(_mm256_and_si256(h, half), 1));
}

template <uint16_t HalfMask>
static inline void shade_span_avx2(uint16_t* dst, int32_t n) {
  if (n < 16) {
    shade_span_sse2<HalfMask>(dst, n);
    return;
  }
  __m256i* last = reinterpret_cast<__m256i*>(dst + n - 16);
  __m256i shaded_last = shade_avx2<HalfMask>(_mm256_loadu_si256(last));
  for (int32_t i = 0; i + 16 < n; i += 16) {
    __m256i* p = reinterpret_cast<__m256i*>(dst + i);
    _mm256_storeu_si256(p, shade_avx2<HalfMask>(_mm256_loadu_si256(p)));
  }
  _mm256_storeu_si256(last, shaded_last);
}

static inline void set_bytes_avx2(uint8_t* dst, int32_t n) {
  if (n < 32) {
    set_bytes_sse2(dst, n);
    return;
  }
  const __m256i ones = _mm256_set1_epi8(-1);
  for (int32_t i = 0; i + 32 < n; i += 32)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), ones);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + n - 32), ones);
}

#endif

}  // namespace zsprite::detail
