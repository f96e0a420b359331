#pragma once
// SSE2 row kernels: four entries or eight pixels a step.
//
// Tails: the merges and the flattening are idempotent (applying a step twice to the same
// items gives the result of applying it once, since source and destination never overlap),
// so a run of at least one vector ends with one more vector that overlaps the previous
// ones and ends at the run's end. Shorter runs go through the per-item rules.
//
// SSE2 has no unsigned 32-bit compare: flipping the top bit of both sides (x ^ 0x80000000)
// turns the unsigned order into the signed order that _mm_cmpgt_epi32 tests.
#include <emmintrin.h>

#include "surfaces/surface_runs.h"

namespace zsprite::detail {
namespace {

inline __m128i unsigned_max_epi32(__m128i a, __m128i b) {
  const __m128i flip = _mm_set1_epi32(static_cast<int32_t>(0x80000000u));
  __m128i b_greater = _mm_cmpgt_epi32(_mm_xor_si128(b, flip), _mm_xor_si128(a, flip));
  return _mm_or_si128(_mm_and_si128(b_greater, b), _mm_andnot_si128(b_greater, a));
}

void fill_dwords_sse2(void* dest, uint32_t value, std::size_t count) {
  auto* out = static_cast<unsigned char*>(dest);
  if (count < 4) return fill_words(dest, value, count);
  unsigned char* end = out + 4 * count;
  __m128i words = _mm_set1_epi32(static_cast<int32_t>(value));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), words);
  auto* at =
      reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(out) + 16) & ~uintptr_t{15});
  __m128i aligned_words = _mm_set1_epi32(static_cast<int32_t>(words_in_phase(value, out, at)));
  for (; at + 64 <= end; at += 64) {
    _mm_store_si128(reinterpret_cast<__m128i*>(at), aligned_words);
    _mm_store_si128(reinterpret_cast<__m128i*>(at + 16), aligned_words);
    _mm_store_si128(reinterpret_cast<__m128i*>(at + 32), aligned_words);
    _mm_store_si128(reinterpret_cast<__m128i*>(at + 48), aligned_words);
  }
  for (; at + 16 <= end; at += 16) _mm_store_si128(reinterpret_cast<__m128i*>(at), aligned_words);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 16), words);
}

// Eight pixels p at depth z: candidates z << 16 | p, ignored where p = 0.
inline void stamp8(const uint16_t* src, uint32_t* dst, __m128i z_high_flipped) {
  const __m128i flip = _mm_set1_epi32(static_cast<int32_t>(0x80000000u));
  __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
  __m128i transparent = _mm_cmpeq_epi16(pixels, _mm_setzero_si128());
  for (int half = 0; half < 2; ++half) {
    __m128i candidate_flipped = half == 0 ? _mm_unpacklo_epi16(pixels, z_high_flipped)
                                          : _mm_unpackhi_epi16(pixels, z_high_flipped);
    __m128i skip = half == 0 ? _mm_unpacklo_epi16(transparent, transparent)
                             : _mm_unpackhi_epi16(transparent, transparent);
    __m128i* at = reinterpret_cast<__m128i*>(dst + 4 * half);
    __m128i entries = _mm_loadu_si128(at);
    __m128i wins =
        _mm_andnot_si128(skip, _mm_cmpgt_epi32(candidate_flipped, _mm_xor_si128(entries, flip)));
    __m128i candidate = _mm_xor_si128(candidate_flipped, flip);
    _mm_storeu_si128(at,
                     _mm_or_si128(_mm_and_si128(wins, candidate), _mm_andnot_si128(wins, entries)));
  }
}

// Inlined into rows_layer2zlayer_sse2 below, where the stamps' short rows make the call count.
[[gnu::always_inline]] inline void row_layer2zlayer_sse2(const uint16_t* src, uint32_t* dst,
                                                         std::size_t count, uint16_t z) {
  if (count < 8) return stamp_pixels(src, dst, count, z);
  // Interleaving pixels with (z ^ 0x8000) gives the candidates with their top bit flipped.
  __m128i z_high_flipped = _mm_set1_epi16(static_cast<int16_t>(z ^ 0x8000));
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) stamp8(src + i, dst + i, z_high_flipped);
  if (i < count) stamp8(src + count - 8, dst + count - 8, z_high_flipped);
}

void rows_layer2zlayer_sse2(const uint16_t* src, int64_t src_pitch, uint32_t* dst,
                            int64_t dst_pitch, std::size_t count, int64_t rows, uint16_t z) {
  for_each_row(
      src, src_pitch, dst, dst_pitch, count, rows,
      [z](const uint16_t* s, uint32_t* d, std::size_t n) { row_layer2zlayer_sse2(s, d, n, z); });
}

inline void merge4(const uint32_t* src, uint32_t* dst) {
  __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
  __m128i* at = reinterpret_cast<__m128i*>(dst);
  _mm_storeu_si128(at, unsigned_max_epi32(_mm_loadu_si128(at), source));
}

void row_zlayer2zlayer_sse2(const uint32_t* src, uint32_t* dst, std::size_t count) {
  if (count < 4) return merge_entries(src, dst, count);
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    merge4(src + i, dst + i);
    merge4(src + i + 4, dst + i + 4);
  }
  for (; i + 4 <= count; i += 4) merge4(src + i, dst + i);
  if (i < count) merge4(src + count - 4, dst + count - 4);
}

// Eight entries to eight pixels: the colour of each, sign-extended so that the signed
// saturating pack passes it through unchanged.
inline void flatten8(const uint32_t* src, uint16_t* dst) {
  __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
  __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4));
  a = _mm_srai_epi32(_mm_slli_epi32(a, 16), 16);
  b = _mm_srai_epi32(_mm_slli_epi32(b, 16), 16);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packs_epi32(a, b));
}

void row_zlayer2layer_sse2(const uint32_t* src, uint16_t* dst, std::size_t count) {
  std::size_t paired = count & ~std::size_t{1};  // an odd last item stays untouched
  if (paired < 8) return flatten_pairs(src, dst, paired);
  std::size_t i = 0;
  for (; i + 8 <= paired; i += 8) flatten8(src + i, dst + i);
  if (i < paired) flatten8(src + paired - 8, dst + paired - 8);
}

}  // namespace
}  // namespace zsprite::detail
