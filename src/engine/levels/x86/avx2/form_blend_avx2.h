#pragma once
// Blended spans of the drawing forms eight lanes at a time (the lane layout is in
// form_walk.h): each lane's weight terms are picked by its opacity from byte tables.
#include "levels/x86/alpha_x86.h"

namespace zsprite::detail {
namespace {

inline __m128i pick(const uint8_t (&table)[16], __m128i opacities) {
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)), opacities);
}

// One group: colours in lanes[0..8), opacities (in both bytes) in lanes[8..16).
template <class Masks>
void blend8(uint16_t* dst, const uint16_t* lanes) {
  const __m128i colour = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes));
  const __m128i opacity = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes + 8));
  __m128i* p = reinterpret_cast<__m128i*>(dst);
  const __m128i d = _mm_loadu_si128(p);
  const __m128i h = _mm_srli_epi16(_mm_and_si128(d, _mm_set1_epi16(short(Masks::half))), 1);
  const __m128i q = _mm_srli_epi16(_mm_and_si128(d, _mm_set1_epi16(short(Masks::quarter))), 2);
  const __m128i e = _mm_srli_epi16(_mm_and_si128(d, _mm_set1_epi16(short(Masks::eighth))), 3);
  __m128i w = _mm_and_si128(d, pick(term_tables.d, opacity));
  w = _mm_add_epi16(w, _mm_and_si128(h, pick(term_tables.h, opacity)));
  w = _mm_add_epi16(w, _mm_and_si128(q, pick(term_tables.q, opacity)));
  w = _mm_add_epi16(w, _mm_and_si128(e, pick(term_tables.e, opacity)));
  w = _mm_sub_epi16(w, _mm_and_si128(e, pick(term_tables.minus_e, opacity)));
  _mm_storeu_si128(p, _mm_add_epi16(colour, w));
}

}  // namespace
}  // namespace zsprite::detail
