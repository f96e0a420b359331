#pragma once
// Rows through picture grids (grid_rows.h) eight destination pixels at a time: the eight grid
// entries are computed in 32-bit lanes, read by scalar loads (the processors this level serves
// gather no faster than they load, and a byte grid would need two gathers), and what they
// store is made in 16-bit lanes and blended into the destination by a lane mask.
//
// A row's last pixels: without opacity, storing a pixel twice stores the same ('C': a pixel
// that took the colour is the key colour again only if the colour is), so a row of eight or
// more ends with a vector overlapping the one before; otherwise the tail goes through the plain
// row.
#include <immintrin.h>

#include "grid_rows.h"
#include "x86/alpha_x86.h"
#include "x86/avx2/form_blend_avx2.h"
#include "x86/transform_spans_x86.h"

namespace zsprite::detail {
namespace {

// u and v of eight pixels, and their step.
struct GridLanes {
  __m256i u, v, step_u, step_v, width;

  GridLanes(uint32_t u0, uint32_t v0, const GridSampling& g) {
    const __m256i k = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    u = _mm256_add_epi32(_mm256_set1_epi32(int(u0)),
                         _mm256_mullo_epi32(k, _mm256_set1_epi32(int(g.step_u))));
    v = _mm256_add_epi32(_mm256_set1_epi32(int(v0)),
                         _mm256_mullo_epi32(k, _mm256_set1_epi32(int(g.step_v))));
    step_u = _mm256_set1_epi32(int(g.step_u * 8));
    step_v = _mm256_set1_epi32(int(g.step_v * 8));
    width = _mm256_set1_epi32(int(g.width));
  }
  // The grid entries of the eight pixels, into e[0..8).
  void entries(uint32_t* e) const {
    const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(v, 17), width),
                                        _mm256_srli_epi32(u, 17));
    _mm256_store_si256(reinterpret_cast<__m256i*>(e), at);
  }
  void next() {
    u = _mm256_add_epi32(u, step_u);
    v = _mm256_add_epi32(v, step_v);
  }
  // Moves back to pixel k of the row that started at (u0, v0).
  void restart(uint32_t u0, uint32_t v0, int32_t k, const GridSampling& g) {
    *this = GridLanes(u0 + uint32_t(k) * g.step_u, v0 + uint32_t(k) * g.step_v, g);
  }
};

// Eight dwords as two 16-bit vectors: their low halves (low) and high_pick's choice of their
// bytes (high), through one byte shuffle per 128-bit half and one cross-half move.
static inline void split_dwords(__m256i x, __m256i high_pick, __m128i& low, __m128i& high) {
  const __m256i low_pick =
      _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 4, 5, 8, 9,
                       12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m256i both =
      _mm256_or_si256(_mm256_shuffle_epi8(x, low_pick), _mm256_shuffle_epi8(x, high_pick));
  const __m256i joined = _mm256_permute4x64_epi64(both, 0xD8);  // the halves' low, then high parts
  low = _mm256_castsi256_si128(joined);
  high = _mm256_extracti128_si256(joined, 1);
}

// Eight colour-table entries of the grid's indices at e.
static inline __m256i indexed_entries(const GridSampling& g, const uint32_t* e) {
  const uint8_t* i = g.indices;
  const uint32_t* c = g.colours;
  return _mm256_setr_epi32(int(c[i[e[0]]]), int(c[i[e[1]]]), int(c[i[e[2]]]), int(c[i[e[3]]]),
                           int(c[i[e[4]]]), int(c[i[e[5]]]), int(c[i[e[6]]]), int(c[i[e[7]]]));
}

static inline __m256i word_entries(const GridSampling& g, const uint32_t* e) {
  const uint32_t* w = g.words;
  return _mm256_setr_epi32(int(w[e[0]]), int(w[e[1]]), int(w[e[2]]), int(w[e[3]]), int(w[e[4]]),
                           int(w[e[5]]), int(w[e[6]]), int(w[e[7]]));
}

template <bool Key, bool Translucent, bool Rgb565>
void grid_row_indexed_avx2(uint16_t* dst, int32_t n, uint32_t u, uint32_t v,
                           const GridSampling& g) {
  GridLanes at(u, v, g);
  alignas(32) uint32_t e[8];
  // Bytes 2, 3 of each entry (the colour table's 0xFFFF or 0) into the high halves.
  const __m256i drawn_pick =
      _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 2, 3, 6, 7, 10, 11, 14, 15, -1, -1, -1, -1,
                       -1, -1, -1, -1, 2, 3, 6, 7, 10, 11, 14, 15);
  const __m128i a = _mm_set1_epi16(short(g.opacity)), keep = _mm_set1_epi16(short(32 - g.opacity));
  auto eight = [&](int32_t k) {
    at.entries(e);
    __m128i colour, drawn;
    split_dwords(indexed_entries(g, e), drawn_pick, colour, drawn);
    __m128i* p = reinterpret_cast<__m128i*>(dst + k);
    const __m128i d = _mm_loadu_si128(p);
    if constexpr (Key) drawn = _mm_and_si128(drawn, _mm_cmpeq_epi16(d, _mm_set1_epi16(key_colour)));
    if constexpr (Translucent) colour = mix_vector<Vec128, Rgb565>(colour, d, a, keep);
    _mm_storeu_si128(p, _mm_blendv_epi8(d, colour, drawn));
  };
  int32_t k = 0;
  for (; k + 8 <= n; k += 8, at.next()) eight(k);
  if (k == n) return;
  if (!Translucent && n >= 8) {
    at.restart(u, v, n - 8, g);
    eight(n - 8);
    return;
  }
  grid_row_indexed_plain<Key, Translucent, Rgb565>(dst + k, n - k, u + uint32_t(k) * g.step_u,
                                                   v + uint32_t(k) * g.step_v, g);
}

template <bool Modulated, bool Translucent, bool Rgb565>
void grid_row_alpha_avx2(uint16_t* dst, int32_t n, uint32_t u, uint32_t v, const GridSampling& g) {
  using Masks = std::conditional_t<Rgb565, AlphaMasks565, AlphaMasks555>;
  GridLanes at(u, v, g);
  alignas(32) uint32_t e[8];
  // The control byte (byte 2) into both bytes of the high halves: its top bit marks a drawn
  // pixel in both bytes, its low four the opacity.
  const __m256i control_pick =
      _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 2, 2, 6, 6, 10, 10, 14, 14, -1, -1, -1, -1,
                       -1, -1, -1, -1, 2, 2, 6, 6, 10, 10, 14, 14);
  const __m128i opacity_bits = _mm_set1_epi8(alpha_code::opacity_bits);
  const __m128i a = _mm_set1_epi16(short(g.opacity)), keep = _mm_set1_epi16(short(32 - g.opacity));
  const __m128i fr = _mm_set1_epi16(short(g.modulation.r + 1)),
                fg = _mm_set1_epi16(short(g.modulation.g + 1)),
                fb = _mm_set1_epi16(short(g.modulation.b + 1));
  int32_t k = 0;
  for (; k + 8 <= n; k += 8, at.next()) {
    at.entries(e);
    __m128i colour, control;
    split_dwords(word_entries(g, e), control_pick, colour, control);
    if constexpr (Modulated) colour = modulate_vector<Vec128, Rgb565>(colour, fr, fg, fb);
    const __m128i opacity = _mm_and_si128(control, opacity_bits);
    const AlphaLaneMasks terms{pick(term_tables.d, opacity), pick(term_tables.h, opacity),
                               pick(term_tables.q, opacity), pick(term_tables.e, opacity),
                               pick(term_tables.minus_e, opacity)};
    __m128i* p = reinterpret_cast<__m128i*>(dst + k);
    const __m128i d = _mm_loadu_si128(p);
    __m128i r = blend_alpha8<Masks>(d, colour, terms);
    if constexpr (Translucent) r = mix_vector<Vec128, Rgb565>(r, d, a, keep);
    _mm_storeu_si128(p, _mm_blendv_epi8(d, r, control));
  }
  grid_row_alpha_plain<Modulated, Translucent, Rgb565>(dst + k, n - k, u + uint32_t(k) * g.step_u,
                                                       v + uint32_t(k) * g.step_v, g);
}

template <bool First, bool Translucent, bool Rgb565>
struct GridRowAvx2 {
  static void indexed(uint16_t* dst, int32_t n, uint32_t u, uint32_t v, const GridSampling& g) {
    grid_row_indexed_avx2<First, Translucent, Rgb565>(dst, n, u, v, g);
  }
  static void alpha(uint16_t* dst, int32_t n, uint32_t u, uint32_t v, const GridSampling& g) {
    grid_row_alpha_avx2<First, Translucent, Rgb565>(dst, n, u, v, g);
  }
};

}  // namespace
}  // namespace zsprite::detail
