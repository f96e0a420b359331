#pragma once
// AVX-512 row kernels: sixteen entries a step, and a masked last step in place of the
// overlapping one, so runs of any length take the same path.
#include <immintrin.h>

#include "row_kernels.h"

namespace zsprite::detail {
namespace {

static inline __mmask16 first_entries(std::size_t n) { return __mmask16((1u << n) - 1); }

// Long fills go to the processor's string store (rep stosq), which writes whole cache lines
// without reading them first; below a few kilobytes its start-up costs more than vector
// stores. Both write the words in phase with `out` (row_kernels.h).
constexpr std::size_t string_store_bytes = 2048;

static inline void store_qwords(unsigned char* at, uint64_t pattern, std::size_t qwords) {
  __asm__ volatile("rep stosq" : "+D"(at), "+c"(qwords) : "a"(pattern) : "memory");
}

void fill_dwords_avx512(void* dest, uint32_t value, std::size_t count) {
  auto* out = static_cast<unsigned char*>(dest);
  const __m512i words = _mm512_set1_epi32(static_cast<int32_t>(value));
  if (count <= 16) {
    _mm512_mask_storeu_epi32(out, first_entries(count), words);
    return;
  }
  unsigned char* end = out + 4 * count;
  _mm512_storeu_si512(out, words);
  auto* at =
      reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(out) + 64) & ~uintptr_t{63});
  const uint32_t in_phase = words_in_phase(value, out, at);
  if (std::size_t(end - at) >= string_store_bytes) {
    const std::size_t qwords = std::size_t(end - at) / 8;
    store_qwords(at, uint64_t{in_phase} << 32 | in_phase, qwords);
    at += 8 * qwords;
  } else {
    const __m512i aligned_words = _mm512_set1_epi32(static_cast<int32_t>(in_phase));
    for (; at + 256 <= end; at += 256) {
      _mm512_store_si512(at, aligned_words);
      _mm512_store_si512(at + 64, aligned_words);
      _mm512_store_si512(at + 128, aligned_words);
      _mm512_store_si512(at + 192, aligned_words);
    }
    for (; at + 64 <= end; at += 64) _mm512_store_si512(at, aligned_words);
  }
  if (at < end) _mm512_storeu_si512(end - 64, words);
}

// Sixteen pixels at depth z, the first n (1..16): e <- max(e, z << 16 | p) where p != 0.
inline void stamp16(const uint16_t* src, uint32_t* dst, __m512i z_high, __mmask16 m) {
  const __m512i pixels = _mm512_cvtepu16_epi32(_mm256_maskz_loadu_epi16(m, src));
  const __mmask16 drawn = _mm512_test_epi32_mask(pixels, pixels);
  const __m512i entries = _mm512_maskz_loadu_epi32(drawn, dst);
  _mm512_mask_storeu_epi32(dst, drawn, _mm512_max_epu32(entries, _mm512_or_si512(pixels, z_high)));
}

[[gnu::always_inline]] inline void row_layer2zlayer_avx512(const uint16_t* src, uint32_t* dst,
                                                           std::size_t count, uint16_t z) {
  const __m512i z_high = _mm512_set1_epi32(static_cast<int32_t>(uint32_t{z} << 16));
  std::size_t i = 0;
  for (; count - i > 16; i += 16) stamp16(src + i, dst + i, z_high, 0xFFFF);
  if (i < count) stamp16(src + i, dst + i, z_high, first_entries(count - i));
}

void rows_layer2zlayer_avx512(const uint16_t* src, int64_t src_pitch, uint32_t* dst,
                              int64_t dst_pitch, std::size_t count, int64_t rows, uint16_t z) {
  for_each_row(
      src, src_pitch, dst, dst_pitch, count, rows,
      [z](const uint16_t* s, uint32_t* d, std::size_t n) { row_layer2zlayer_avx512(s, d, n, z); });
}

inline void merge16(const uint32_t* src, uint32_t* dst, __mmask16 m) {
  const __m512i source = _mm512_maskz_loadu_epi32(m, src);
  _mm512_mask_storeu_epi32(dst, m, _mm512_max_epu32(_mm512_maskz_loadu_epi32(m, dst), source));
}

void row_zlayer2zlayer_avx512(const uint32_t* src, uint32_t* dst, std::size_t count) {
  std::size_t i = 0;
  for (; count - i >= 64; i += 64) {
    merge16(src + i, dst + i, 0xFFFF);
    merge16(src + i + 16, dst + i + 16, 0xFFFF);
    merge16(src + i + 32, dst + i + 32, 0xFFFF);
    merge16(src + i + 48, dst + i + 48, 0xFFFF);
  }
  for (; count - i > 16; i += 16) merge16(src + i, dst + i, 0xFFFF);
  if (i < count) merge16(src + i, dst + i, first_entries(count - i));
}

// An entry's colour is its low half: sixteen entries narrow to sixteen pixels (vpmovdw).
void row_zlayer2layer_avx512(const uint32_t* src, uint16_t* dst, std::size_t count) {
  const std::size_t paired = count & ~std::size_t{1};  // an odd last item stays untouched
  std::size_t i = 0;
  for (; paired - i >= 32; i += 32) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                        _mm512_cvtepi32_epi16(_mm512_loadu_si512(src + i)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 16),
                        _mm512_cvtepi32_epi16(_mm512_loadu_si512(src + i + 16)));
  }
  for (; paired - i >= 16; i += 16)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                        _mm512_cvtepi32_epi16(_mm512_loadu_si512(src + i)));
  if (i < paired) {
    const __mmask16 m = first_entries(paired - i);
    _mm512_mask_cvtepi32_storeu_epi16(dst + i, m, _mm512_maskz_loadu_epi32(m, src + i));
  }
}

}  // namespace
}  // namespace zsprite::detail
