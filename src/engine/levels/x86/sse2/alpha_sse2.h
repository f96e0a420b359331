#pragma once
// Consecutive 'A' pixel codes blended eight per vector with SSE2 (the AVX2 level builds on it).
// The weighted destination is the masked sum of alpha_runs.h,
// Dw = D&d + H&h + Q&q + E&e - E&m, with one 16-bit lane mask per term and pixel.
#include <immintrin.h>

#include <cstdint>

#include "encodings/alpha_runs.h"
#include "levels/simd/alpha_blends.h"

namespace zsprite::detail {

namespace {

struct AlphaLaneMasks {
  __m128i d, h, q, e, minus_e;
};

template <class Masks>
static inline __m128i blend_alpha8(__m128i dst, __m128i colour, const AlphaLaneMasks& m) {
  __m128i h = _mm_srli_epi16(_mm_and_si128(dst, _mm_set1_epi16(short(Masks::half))), 1);
  __m128i q = _mm_srli_epi16(_mm_and_si128(dst, _mm_set1_epi16(short(Masks::quarter))), 2);
  __m128i e = _mm_srli_epi16(_mm_and_si128(dst, _mm_set1_epi16(short(Masks::eighth))), 3);
  __m128i sum = _mm_add_epi16(_mm_and_si128(dst, m.d), _mm_and_si128(h, m.h));
  sum = _mm_add_epi16(sum, _mm_and_si128(q, m.q));
  sum = _mm_add_epi16(sum, _mm_and_si128(e, m.e));
  sum = _mm_sub_epi16(sum, _mm_and_si128(e, m.minus_e));
  return _mm_add_epi16(colour, sum);
}

// SSE2 has no byte shuffle: the eight codes are taken apart one by one into two small arrays
// (colour words, and the weight's term bits d h q e m as bits 0-4), then loaded as vectors.
constexpr uint8_t alpha_term_bits(const WeightTerms& t) {
  return uint8_t((t.d ? 1 : 0) | (t.h ? 2 : 0) | (t.q ? 4 : 0) | (t.e ? 8 : 0) |
                 (t.minus_e ? 16 : 0));
}
struct OpacityBytes {
  uint8_t of[16];
};
constexpr OpacityBytes term_bits_of_opacity = [] {
  OpacityBytes t{};
  for (int n = 0; n < 16; ++n) t.of[n] = alpha_term_bits(weight_terms[weight_of_opacity[n]]);
  return t;
}();

static inline __m128i lanes_with_bit(__m128i bits, short bit) {
  __m128i b = _mm_set1_epi16(bit);
  return _mm_cmpeq_epi16(_mm_and_si128(bits, b), b);
}

// Eight pixel codes taken apart one by one.
template <class Masks>
static inline void blend_eight_codes_sse2(uint16_t* dst, const uint8_t* codes) {
  alignas(16) uint16_t colour[8], terms[8];
  for (int i = 0; i < 8; ++i) {
    const uint8_t* code = codes + pixel_code_bytes * i;
    colour[i] = colour_word(code);
    terms[i] = term_bits_of_opacity.of[opacity_of(code[0])];
  }
  __m128i t = _mm_load_si128(reinterpret_cast<const __m128i*>(terms));
  AlphaLaneMasks m{lanes_with_bit(t, 1), lanes_with_bit(t, 2), lanes_with_bit(t, 4),
                   lanes_with_bit(t, 8), lanes_with_bit(t, 16)};
  __m128i* p = reinterpret_cast<__m128i*>(dst);
  __m128i c = _mm_load_si128(reinterpret_cast<const __m128i*>(colour));
  _mm_storeu_si128(p, blend_alpha8<Masks>(_mm_loadu_si128(p), c, m));
}

template <class Masks>
struct AlphaStretchSse2 {
  static constexpr bool available = true;
  static int32_t blend(uint16_t* dst, const uint8_t* codes, int32_t room) {
    return simd::blend_codes_by_eight<Masks, blend_eight_codes_sse2<Masks>>(dst, codes, room);
  }
};

}  // namespace
}  // namespace zsprite::detail
