#pragma once
// AVX2 row kernels: eight entries or sixteen pixels a step.
//
// Tails as in the SSE2 kernels: the merges and the flattening are idempotent, so a run of at
// least one vector ends with one more vector that overlaps the previous ones and ends at the
// run's end; shorter runs go through the per-item rules.
#include <immintrin.h>

#include "surfaces/surface_runs.h"

namespace zsprite::detail {
namespace {

void fill_dwords_avx2(void* dest, uint32_t value, std::size_t count) {
  auto* out = static_cast<unsigned char*>(dest);
  if (count < 8) return fill_words(dest, value, count);
  unsigned char* end = out + 4 * count;
  __m256i words = _mm256_set1_epi32(static_cast<int32_t>(value));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), words);
  auto* at =
      reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(out) + 32) & ~uintptr_t{31});
  __m256i aligned_words = _mm256_set1_epi32(static_cast<int32_t>(words_in_phase(value, out, at)));
  for (; at + 128 <= end; at += 128) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), aligned_words);
    _mm256_store_si256(reinterpret_cast<__m256i*>(at + 32), aligned_words);
    _mm256_store_si256(reinterpret_cast<__m256i*>(at + 64), aligned_words);
    _mm256_store_si256(reinterpret_cast<__m256i*>(at + 96), aligned_words);
  }
  for (; at + 32 <= end; at += 32)
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), aligned_words);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - 32), words);
}

// Eight pixels p at depth z: e <- max(e, z << 16 | p) where p != 0. A transparent pixel's
// candidate is made 0, which never wins. Eight transparent pixels are not skipped: the stamps
// wait on whole cache lines of entries either way.
inline void stamp8(const uint16_t* src, uint32_t* dst, __m256i z_high) {
  __m256i pixels = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)));
  __m256i transparent = _mm256_cmpeq_epi32(pixels, _mm256_setzero_si256());
  __m256i candidate = _mm256_andnot_si256(transparent, _mm256_or_si256(pixels, z_high));
  __m256i* at = reinterpret_cast<__m256i*>(dst);
  _mm256_storeu_si256(at, _mm256_max_epu32(_mm256_loadu_si256(at), candidate));
}

// Inlined into rows_layer2zlayer_avx2 below, where the stamps' short rows make the call count.
[[gnu::always_inline]] inline void row_layer2zlayer_avx2(const uint16_t* src, uint32_t* dst,
                                                         std::size_t count, uint16_t z) {
  if (count < 8) return stamp_pixels(src, dst, count, z);
  __m256i z_high = _mm256_set1_epi32(static_cast<int32_t>(uint32_t{z} << 16));
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    stamp8(src + i, dst + i, z_high);
    stamp8(src + i + 8, dst + i + 8, z_high);
  }
  if (i + 8 <= count) {
    stamp8(src + i, dst + i, z_high);
    i += 8;
  }
  if (i < count) stamp8(src + count - 8, dst + count - 8, z_high);
}

void rows_layer2zlayer_avx2(const uint16_t* src, int64_t src_pitch, uint32_t* dst,
                            int64_t dst_pitch, std::size_t count, int64_t rows, uint16_t z) {
  for_each_row(
      src, src_pitch, dst, dst_pitch, count, rows,
      [z](const uint16_t* s, uint32_t* d, std::size_t n) { row_layer2zlayer_avx2(s, d, n, z); });
}

inline void merge8(const uint32_t* src, uint32_t* dst) {
  __m256i source = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
  __m256i* at = reinterpret_cast<__m256i*>(dst);
  _mm256_storeu_si256(at, _mm256_max_epu32(_mm256_loadu_si256(at), source));
}

void row_zlayer2zlayer_avx2(const uint32_t* src, uint32_t* dst, std::size_t count) {
  if (count < 8) return merge_entries(src, dst, count);
  std::size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    merge8(src + i, dst + i);
    merge8(src + i + 8, dst + i + 8);
    merge8(src + i + 16, dst + i + 16);
    merge8(src + i + 24, dst + i + 24);
  }
  for (; i + 8 <= count; i += 8) merge8(src + i, dst + i);
  if (i < count) merge8(src + count - 8, dst + count - 8);
}

// Sixteen entries to sixteen pixels. The pack works within 128-bit lanes, so its quarters
// come out as a0-3 b0-3 a4-7 b4-7 and are put back in order by one permute.
inline void flatten16(const uint32_t* src, uint16_t* dst) {
  const __m256i colour = _mm256_set1_epi32(0xFFFF);
  __m256i a = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src)), colour);
  __m256i b =
      _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 8)), colour);
  __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), packed);
}

inline void flatten8(const uint32_t* src, uint16_t* dst) {
  const __m256i colour = _mm256_set1_epi32(0xFFFF);
  __m256i a = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src)), colour);
  __m128i packed = _mm_packus_epi32(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), packed);
}

void row_zlayer2layer_avx2(const uint32_t* src, uint16_t* dst, std::size_t count) {
  std::size_t paired = count & ~std::size_t{1};  // an odd last item stays untouched
  if (paired < 8) return flatten_pairs(src, dst, paired);
  std::size_t i = 0;
  for (; i + 16 <= paired; i += 16) flatten16(src + i, dst + i);
  if (i + 8 <= paired) {
    flatten8(src + i, dst + i);
    i += 8;
  }
  if (i < paired) flatten8(src + paired - 8, dst + paired - 8);
}

}  // namespace
}  // namespace zsprite::detail
