#pragma once
// The scaled span copies of transformed draws (transform/transform_spans.h) by hand with AVX2:
// they pick words across a vector by a dword permute and reach scattered pixels by gathers,
// which the portable vectors cannot spell (levels/simd/ holds the other span stores). Measured
// against the plain copies in docs/performance.md.
#include <immintrin.h>

#include <algorithm>
#include <cstdint>

#include "transform/transform_spans.h"

namespace zsprite::detail {
namespace {

// Half size keeps the even words of the source: masked in their dwords and packed, or, for a
// window that starts one pixel early, shifted down and packed. Spans at half size are mostly
// shorter than sixteen, so the last pixels are not left to a loop: they are one more piece,
// taken from the window that ends at the last pixel needed (2 n - 2) and overlapping the piece
// before it, so nothing past that pixel is read.
// The kept words of a window in the low halves of its dwords, the high halves cleared.
static inline __m128i halved_words(__m128i a, bool odd) {
  return odd ? _mm_srli_epi32(a, 16) : _mm_and_si128(a, _mm_set1_epi32(0xFFFF));
}
static inline __m256i halved_words(__m256i a, bool odd) {
  return odd ? _mm256_srli_epi32(a, 16) : _mm256_and_si256(a, _mm256_set1_epi32(0xFFFF));
}

static inline __m128i halved_pack4(__m128i a, bool odd) {
  a = halved_words(a, odd);
  return _mm_packus_epi32(a, a);
}

static inline __m128i halved_pack8(const uint16_t* src, bool odd) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 8));
  return _mm_packus_epi32(halved_words(a, odd), halved_words(b, odd));
}

static inline __m256i halved_pack16(const uint16_t* src, bool odd) {
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 16));
  return _mm256_permute4x64_epi64(_mm256_packus_epi32(halved_words(a, odd), halved_words(b, odd)),
                                  0xD8);
}

static inline void copy_halved_avx2(uint16_t* dst, const uint16_t* src, int32_t n,
                                    int32_t readable) {
  auto store4 = [](uint16_t* to, __m128i v) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), v);
  };
  auto store8 = [](uint16_t* to, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v);
  };
  const uint16_t* last = src + 2 * n;  // the window of a last piece of m starts at last - 2m - 1
  if (n >= 17) {
    for (int32_t k = 0; k + 16 <= n && 2 * k + 32 <= readable; k += 16)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k), halved_pack16(src + 2 * k, false));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + n - 16), halved_pack16(last - 33, true));
  } else if (n == 16 && readable >= 32) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), halved_pack16(src, false));
  } else if (n >= 9) {
    store8(dst, halved_pack8(src, false));
    store8(dst + n - 8, halved_pack8(last - 17, true));
  } else if (n == 8 && readable >= 16) {
    store8(dst, halved_pack8(src, false));
  } else if (n >= 5) {
    store4(dst, halved_pack4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)), false));
    store4(dst + n - 4,
           halved_pack4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(last - 9)), true));
  } else {
    copy_halved_plain(dst, src, n, readable);
  }
}

// Eight pixels at a time. Where a group's pixels lie within sixteen of the source (every scale
// from half size up), one load of those sixteen and a dword permute pick them: lane k takes the
// dword holding its pixel and shifts that pixel's word down. Elsewhere a gather: each lane
// reads the dword at its pixel and keeps its low word. Neither reads past the last readable
// pixel: a window that would goes to the gather, a gather whose indices reach that pixel (its
// dword would run past it) to the plain loop, as do the last pixels. Maps run one way, so a
// group's indices lie between those of its ends.
static inline void copy_mapped_avx2(uint16_t* dst, const uint16_t* src, int32_t first,
                                    const int32_t* map, int32_t n, int32_t readable) {
  const __m256i shift = _mm256_set1_epi32(first);
  const __m256i low_words =
      _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 4, 5, 8, 9,
                       12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
  auto store_low_words = [&](uint16_t* to, __m256i dwords) {
    const __m256i words = _mm256_shuffle_epi8(dwords, low_words);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                     _mm256_castsi256_si128(_mm256_permute4x64_epi64(words, 0xD8)));
  };
  int32_t k = 0;
  for (; k + 8 <= n; k += 8) {
    const int32_t low = first + std::min(map[k], map[k + 7]);
    const int32_t high = first + std::max(map[k], map[k + 7]);
    const __m256i at =
        _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(map + k)), shift);
    if (high - low < 16 && low + 16 <= readable) {
      const __m256i window = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + low));
      const __m256i offset = _mm256_sub_epi32(at, _mm256_set1_epi32(low));
      const __m256i dwords = _mm256_permutevar8x32_epi32(window, _mm256_srli_epi32(offset, 1));
      const __m256i odd = _mm256_slli_epi32(_mm256_and_si256(offset, _mm256_set1_epi32(1)), 4);
      store_low_words(dst + k, _mm256_srlv_epi32(dwords, odd));
      continue;
    }
    if (high >= readable - 1) break;
    store_low_words(dst + k, _mm256_i32gather_epi32(reinterpret_cast<const int*>(src), at, 2));
  }
  copy_mapped_plain(dst + k, src, first, map + k, n - k, readable);
}

}  // namespace
}  // namespace zsprite::detail
