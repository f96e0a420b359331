#pragma once
// Rows through picture grids (grid_rows.h) eight destination pixels at a time: the eight grid
// entries are computed in 32-bit lanes and gathered, their stores made in 16-bit lanes and
// blended into the destination by a lane mask; the tail goes through the plain row.
//
// A byte grid ('C', 'Q', 'X') is gathered by the aligned dword that holds each byte, so that no
// read leaves the bytes' own aligned words (a 'Q' grid is the stream, which may end at a page
// boundary).
#include <immintrin.h>

#include "grid_rows.h"
#include "x86/alpha_x86.h"
#include "x86/avx2/form_blend_avx2.h"
#include "x86/transform_spans_x86.h"

namespace zsprite::detail {
namespace {

// u, v and the grid entry of the eight pixels, and their step.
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
  __m256i entries() const {
    return _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(v, 17), width),
                            _mm256_srli_epi32(u, 17));
  }
  void next() {
    u = _mm256_add_epi32(u, step_u);
    v = _mm256_add_epi32(v, step_v);
  }
};

// Eight dwords as two 16-bit vectors: their low halves (first) and `high`'s pick of their
// high bytes (second), through one byte shuffle per 128-bit half and one cross-half move.
static inline void split_dwords(__m256i x, __m256i high_pick, __m128i& low, __m128i& high) {
  const __m256i low_pick =
      _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 4, 5, 8, 9,
                       12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m256i both =
      _mm256_or_si256(_mm256_shuffle_epi8(x, low_pick), _mm256_shuffle_epi8(x, high_pick));
  const __m256i joined = _mm256_permute4x64_epi64(both, 0xD8);  // halves' low, then high parts
  low = _mm256_castsi256_si128(joined);
  high = _mm256_extracti128_si256(joined, 1);
}

template <bool Key, bool Translucent, bool Rgb565>
void grid_row_indexed_avx2(uint16_t* dst, int32_t n, uint32_t u, uint32_t v,
                           const GridSampling& g) {
  GridLanes at(u, v, g);
  const auto base = reinterpret_cast<uintptr_t>(g.indices);
  const auto* aligned = reinterpret_cast<const int*>(base & ~uintptr_t{3});
  const __m256i misalign = _mm256_set1_epi32(int(base & 3));
  const __m256i word = _mm256_set1_epi32(~3), byte = _mm256_set1_epi32(0xFF);
  const __m256i three = _mm256_set1_epi32(3);
  // Bytes 2, 3 of each dword (the colour table's 0xFFFF or 0) into the high halves.
  const __m256i drawn_pick =
      _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 2, 3, 6, 7, 10, 11, 14, 15, -1, -1, -1, -1,
                       -1, -1, -1, -1, 2, 3, 6, 7, 10, 11, 14, 15);
  const __m128i a = _mm_set1_epi16(short(g.opacity)), keep = _mm_set1_epi16(short(32 - g.opacity));
  int32_t k = 0;
  for (; k + 8 <= n; k += 8, at.next()) {
    const __m256i byte_at = _mm256_add_epi32(at.entries(), misalign);
    const __m256i dwords = _mm256_i32gather_epi32(aligned, _mm256_and_si256(byte_at, word), 1);
    const __m256i shift = _mm256_slli_epi32(_mm256_and_si256(byte_at, three), 3);
    const __m256i index = _mm256_and_si256(_mm256_srlv_epi32(dwords, shift), byte);
    const __m256i entry = _mm256_i32gather_epi32(reinterpret_cast<const int*>(g.colours), index, 4);
    __m128i colour, drawn;
    split_dwords(entry, drawn_pick, colour, drawn);
    __m128i* p = reinterpret_cast<__m128i*>(dst + k);
    const __m128i d = _mm_loadu_si128(p);
    if constexpr (Key) drawn = _mm_and_si128(drawn, _mm_cmpeq_epi16(d, _mm_set1_epi16(key_colour)));
    if constexpr (Translucent) colour = mix_vector<Vec128, Rgb565>(colour, d, a, keep);
    _mm_storeu_si128(p, _mm_blendv_epi8(d, colour, drawn));
  }
  grid_row_indexed_plain<Key, Translucent, Rgb565>(dst + k, n - k, u + uint32_t(k) * g.step_u,
                                                   v + uint32_t(k) * g.step_v, g);
}

template <bool Modulated, bool Translucent, bool Rgb565>
void grid_row_alpha_avx2(uint16_t* dst, int32_t n, uint32_t u, uint32_t v, const GridSampling& g) {
  using Masks = std::conditional_t<Rgb565, AlphaMasks565, AlphaMasks555>;
  GridLanes at(u, v, g);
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
    const __m256i words =
        _mm256_i32gather_epi32(reinterpret_cast<const int*>(g.words), at.entries(), 4);
    __m128i colour, control;
    split_dwords(words, control_pick, colour, control);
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
