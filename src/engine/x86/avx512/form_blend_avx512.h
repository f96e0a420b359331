#pragma once
// 'A' through the drawing forms with AVX-512: blended spans 32 pixels a step. The lanes of a
// blended span come in groups of eight (eight colour words, then eight opacities; form_walk.h):
// four groups are two registers, and one word permute each (vpermi2w) takes out the 32 colours
// and the 32 opacities. Masked loads read only the groups of the span, and a masked store
// writes only its pixels, so a span's last step needs no room past its end.
#include "form_walk.h"
#include "x86/alpha_x86.h"
#include "x86/avx512/spans_avx512.h"

namespace zsprite::detail {
namespace {

static inline __m512i table64(const uint8_t (&bytes)[16]) {
  return _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
}

// Word i of the 64 lane words of four groups: colour of pixel i at (i / 8) * 16 + i % 8, its
// opacity eight words further.
struct LaneIndices {
  alignas(64) uint16_t colour[32];
  alignas(64) uint16_t opacity[32];
};
constexpr LaneIndices lane_indices = [] {
  LaneIndices t{};
  for (int i = 0; i < 32; ++i) {
    t.colour[i] = uint16_t(i / 8 * 16 + i % 8);
    t.opacity[i] = uint16_t(i / 8 * 16 + 8 + i % 8);
  }
  return t;
}();

// The weighted destination of alpha_blend.h in 32 lanes, each lane's terms picked by its
// opacity (0-15, in both bytes of the lane) from the byte tables.
template <class Masks>
static inline __m512i blend_alpha32(__m512i d, __m512i colour, __m512i opacity) {
  const __m512i h =
      _mm512_srli_epi16(_mm512_and_si512(d, _mm512_set1_epi16(short(Masks::half))), 1);
  const __m512i q =
      _mm512_srli_epi16(_mm512_and_si512(d, _mm512_set1_epi16(short(Masks::quarter))), 2);
  const __m512i e =
      _mm512_srli_epi16(_mm512_and_si512(d, _mm512_set1_epi16(short(Masks::eighth))), 3);
  __m512i sum = _mm512_and_si512(d, _mm512_shuffle_epi8(table64(term_tables.d), opacity));
  sum = _mm512_add_epi16(sum,
                         _mm512_and_si512(h, _mm512_shuffle_epi8(table64(term_tables.h), opacity)));
  sum = _mm512_add_epi16(sum,
                         _mm512_and_si512(q, _mm512_shuffle_epi8(table64(term_tables.q), opacity)));
  sum = _mm512_add_epi16(sum,
                         _mm512_and_si512(e, _mm512_shuffle_epi8(table64(term_tables.e), opacity)));
  sum = _mm512_sub_epi16(
      sum, _mm512_and_si512(e, _mm512_shuffle_epi8(table64(term_tables.minus_e), opacity)));
  return _mm512_add_epi16(colour, sum);
}

// The pixels of lanes from the start of a group on: n >= 1 pixels at dst.
template <class Masks>
static inline void blend_lanes_avx512(uint16_t* dst, const uint16_t* lanes, int32_t n) {
  const __m512i colour_index = _mm512_load_si512(lane_indices.colour);
  const __m512i opacity_index = _mm512_load_si512(lane_indices.opacity);
  by_vectors(n, [=](int32_t i, __mmask32 m) {
    const int32_t words = (__builtin_popcount(m) + 7) / 8 * 16;  // whole groups, at most 64
    const uint16_t* group = lanes + 2 * i;
    const __m512i low = _mm512_maskz_loadu_epi16(first_words(words < 32 ? words : 32), group);
    const __m512i high =
        _mm512_maskz_loadu_epi16(first_words(words > 32 ? words - 32 : 0), group + 32);
    const __m512i colour = _mm512_permutex2var_epi16(low, colour_index, high);
    const __m512i opacity = _mm512_permutex2var_epi16(low, opacity_index, high);
    const __m512i d = _mm512_maskz_loadu_epi16(m, dst + i);
    _mm512_mask_storeu_epi16(dst + i, m, blend_alpha32<Masks>(d, colour, opacity));
  });
}

// 'A': opaque spans copied, blended spans by blend_lanes_avx512. A span cut on the left may
// start inside a group: its pixels up to the next group are blended by the rule.
template <class Masks>
void walk_alpha_spans_avx512(const FormDraw& f) {
  for_each_visible_span<true>(f, [&f](uint16_t* dst, uint32_t at, int32_t cut, int32_t n, int32_t) {
    if (!(at & translucent_span)) {
      copy_span_avx512(dst, f.colours + at + cut, n);
      return;
    }
    const uint16_t* lanes = f.lanes + (at & ~translucent_span) + cut / 8 * 16;
    int32_t i = 0;
    if (const int32_t lane = cut % 8; lane != 0) {
      for (; i < n && lane + i < 8; ++i)
        dst[i] = blend_alpha_pixel<Masks>(uint8_t(lanes[8 + lane + i]), lanes[lane + i], dst[i]);
      lanes += 16;
    }
    if (i < n) blend_lanes_avx512<Masks>(dst + i, lanes, n - i);
  });
}

}  // namespace
}  // namespace zsprite::detail
