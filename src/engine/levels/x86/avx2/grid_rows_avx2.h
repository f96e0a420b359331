#pragma once
// The 'A' rows through picture grids (grid_rows.h) sixteen destination pixels at a time, then
// eight: the grid entries are computed in 32-bit lanes, each pixel's word read by a scalar load
// (the processors this level serves gather no faster than they load), and what they store is
// made in 16-bit lanes and blended into the destination by a lane mask. The indexed rows are
// the portable ones (levels/simd/grid_rows.h).
//
// Kept by hand: the blend picks each of its terms by a byte blend against a zero the compiler
// cannot see through, where the compiler makes a compare and a mask of each selection the
// portable vectors spell (docs/performance.md, transformed draws, says what that cost).
//
// A row's last pixels: 'A' pixels drawn twice would not come out alike, so a row of eight or
// more ends with a group that ends with it, overlapping the one before, with the lanes the group
// before has drawn masked out (the group waits for that one's store, which costs less than
// blending pixel by pixel). Rows of fewer than eight pixels are drawn by the plain row: a group
// would touch pixels beyond them.
#include <immintrin.h>

#include "levels/simd/grid_rows.h"
#include "levels/simd/transform_spans.h"
#include "levels/x86/avx2/target_avx2.h"
#include "transform/grid_rows.h"

namespace zsprite::detail {
namespace {

// The portable mix and modulation (levels/simd/transform_spans.h) on these vectors.
template <bool Rgb565, class V>
[[gnu::always_inline]] inline V mixed(V r, V d, unsigned opacity) {
  using P = simd::Vec<sizeof(V), uint16_t>;
  return reinterpret_cast<V>(simd::mix_vector<Rgb565>(
      reinterpret_cast<P>(r), reinterpret_cast<P>(d), simd::splat<P>(uint16_t(opacity)),
      simd::splat<P>(uint16_t(32 - opacity))));
}
template <bool Rgb565, class V>
[[gnu::always_inline]] inline V modulated(V c, Modulation m) {
  using P = simd::Vec<sizeof(V), uint16_t>;
  return reinterpret_cast<V>(simd::modulated<Rgb565>(reinterpret_cast<P>(c), m));
}

// What the lanes of a draw step by, the same for every row: pixel k's offset from the first
// of eight (k step), the step of eight pixels, and the grid's width.
struct LaneSteps {
  __m256i u, v, eight_u, eight_v, width;

  explicit LaneSteps(const GridSampling& g) {
    const __m256i k = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    u = _mm256_mullo_epi32(k, _mm256_set1_epi32(int(g.step_u)));
    v = _mm256_mullo_epi32(k, _mm256_set1_epi32(int(g.step_v)));
    eight_u = _mm256_set1_epi32(int(g.step_u * 8));
    eight_v = _mm256_set1_epi32(int(g.step_v * 8));
    width = _mm256_set1_epi32(int(g.width));
  }
};

// u and v of eight pixels, and their steps.
struct GridLanes {
  __m256i u, v;
  const LaneSteps& steps;

  [[gnu::always_inline]] GridLanes(uint32_t u0, uint32_t v0, const LaneSteps& s)
      : u(_mm256_add_epi32(_mm256_set1_epi32(int(u0)), s.u)),
        v(_mm256_add_epi32(_mm256_set1_epi32(int(v0)), s.v)),
        steps(s) {}
  // The grid entries of the next eight pixels.
  [[gnu::always_inline]] __m256i entries() {
    const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(v, 17), steps.width),
                                        _mm256_srli_epi32(u, 17));
    u = _mm256_add_epi32(u, steps.eight_u);
    v = _mm256_add_epi32(v, steps.eight_v);
    return at;
  }
  GridLanes& operator=(const GridLanes& other) {
    u = other.u;
    v = other.v;
    return *this;
  }
};

// Four entries as two pairs in 64-bit registers: moving a pair out of the vector and splitting
// it in a general register costs fewer vector operations than moving the entries one by one.
struct FourEntries {
  uint64_t p, q;
  explicit FourEntries(__m128i e)
      : p(uint64_t(_mm_cvtsi128_si64(e))), q(uint64_t(_mm_extract_epi64(e, 1))) {}
  uint32_t operator[](int k) const {
    const uint64_t pair = k < 2 ? p : q;
    return uint32_t(k % 2 ? pair >> 32 : pair);
  }
};

// The weight flags (byte 3) of each 'A' word into both bytes of a lane in the upper quarter of
// each half: the top bit marks a drawn pixel in both bytes, bits 6-2 the weight terms.
inline __m256i flags_pick() {
  return _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 3, 3, 7, 7, 11, 11, 15, 15, -1, -1, -1,
                          -1, -1, -1, -1, -1, 3, 3, 7, 7, 11, 11, 15, 15);
}

// What a grid entry of an 'A' row reads: the word there.
struct WordEntries {
  [[gnu::always_inline]] static __m256i eight(const GridSampling& g, FourEntries a, FourEntries b) {
    const uint32_t* w = g.words;
    return _mm256_setr_epi32(int(w[a[0]]), int(w[a[1]]), int(w[a[2]]), int(w[a[3]]), int(w[b[0]]),
                             int(w[b[1]]), int(w[b[2]]), int(w[b[3]]));
  }
  // The weight flags, each in both bytes of a lane: of eight words by a shuffle into the upper
  // quarter of each half; of sixteen, packed.
  static __m256i high_pick() { return flags_pick(); }
  static __m256i high_words(__m256i x0, __m256i x1) {
    const __m256i flags = _mm256_packus_epi32(_mm256_srli_epi32(x0, 24), _mm256_srli_epi32(x1, 24));
    return _mm256_or_si256(flags, _mm256_slli_epi16(flags, 8));
  }
};

// Bytes 0, 1 of each dword into the low quarter of each 128-bit half.
inline __m256i low_words_pick() {
  return _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 4, 5, 8,
                          9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
}

// Sixteen lanes of nothing, then sixteen of all ones: a window into it masks a group's last lanes.
alignas(64) constexpr uint16_t lane_ramp[32] = {
    0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,
    0,      0,      0,      0,      0,      0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

// The masks of alpha_runs.h in sixteen lanes each.
struct ChannelMasks {
  alignas(32) uint16_t half[16], quarter[16], eighth[16];
};
template <class Masks>
constexpr ChannelMasks channel_masks = [] {
  ChannelMasks m{};
  for (int k = 0; k < 16; ++k)
    m.half[k] = Masks::half, m.quarter[k] = Masks::quarter, m.eighth[k] = Masks::eighth;
  return m;
}();

// p, which the compiler no longer knows the contents of.
template <class T>
inline const T* in_memory(const T* p) {
  asm("" : "+r"(p));
  return p;
}

// A group of 8 or 16 pixels in 16-bit lanes, and the vector operations the rows need at that
// width (128 and 256 bits).
template <int Pixels>
struct Group;

template <>
struct Group<8> {
  using V = __m128i;
  // The next eight entries as 16-bit vectors: bytes 0, 1 of each (low) and Entries' high pick
  // (high, from the upper quarter of each 128-bit half).
  template <class Entries>
  [[gnu::always_inline]] static void fetch(GridLanes& at, const GridSampling& g, V& low, V& high) {
    const __m256i e = at.entries();
    const __m256i x = Entries::eight(g, FourEntries(_mm256_castsi256_si128(e)),
                                     FourEntries(_mm256_extracti128_si256(e, 1)));
    const __m256i both = _mm256_or_si256(_mm256_shuffle_epi8(x, low_words_pick()),
                                         _mm256_shuffle_epi8(x, Entries::high_pick()));
    const __m256i joined = _mm256_permute4x64_epi64(both, 0xD8);  // low parts, then high parts
    low = _mm256_castsi256_si128(joined);
    high = _mm256_extracti128_si256(joined, 1);
  }
  static V load(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
  static void store(uint16_t* p, V x) { _mm_storeu_si128(reinterpret_cast<V*>(p), x); }
  static V select(V mask, V yes, V no) { return _mm_blendv_epi8(no, yes, mask); }
  static V equal(V a, V b) { return _mm_cmpeq_epi16(a, b); }
  static bool none_of(V x, V bits) { return _mm_testz_si128(x, bits); }
  static V splat(uint16_t x) { return _mm_set1_epi16(static_cast<short>(x)); }
  static V and_(V a, V b) { return _mm_and_si128(a, b); }
  static V add(V a, V b) { return _mm_add_epi16(a, b); }
  static V sub(V a, V b) { return _mm_sub_epi16(a, b); }
  template <int S>
  static V right(V a) {
    return _mm_srli_epi16(a, S);
  }
  template <int S>
  static V left(V a) {
    return _mm_slli_epi16(a, S);
  }
  static V none() { return _mm_setzero_si128(); }
  // All ones in the last n lanes (1 <= n <= 8).
  static V last_lanes(int32_t n) { return load(lane_ramp + 8 + n); }
};

template <>
struct Group<16> {
  using V = __m256i;
  template <class Entries>
  [[gnu::always_inline]] static void fetch(GridLanes& at, const GridSampling& g, V& low, V& high) {
    const __m256i e0 = at.entries(), e1 = at.entries();
    // Pixels 0-3 and 8-11 in one vector, 4-7 and 12-15 in the other: packing their words
    // keeps the pixels' order within each 128-bit half.
    const __m256i x0 = Entries::eight(g, FourEntries(_mm256_castsi256_si128(e0)),
                                      FourEntries(_mm256_castsi256_si128(e1)));
    const __m256i x1 = Entries::eight(g, FourEntries(_mm256_extracti128_si256(e0, 1)),
                                      FourEntries(_mm256_extracti128_si256(e1, 1)));
    const __m256i words = _mm256_set1_epi32(0xFFFF);
    low = _mm256_packus_epi32(_mm256_and_si256(x0, words), _mm256_and_si256(x1, words));
    high = Entries::high_words(x0, x1);
  }
  static V load(const uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
  static void store(uint16_t* p, V x) { _mm256_storeu_si256(reinterpret_cast<V*>(p), x); }
  static V select(V mask, V yes, V no) { return _mm256_blendv_epi8(no, yes, mask); }
  static V equal(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
  static bool none_of(V x, V bits) { return _mm256_testz_si256(x, bits); }
  static V splat(uint16_t x) { return _mm256_set1_epi16(static_cast<short>(x)); }
  static V and_(V a, V b) { return _mm256_and_si256(a, b); }
  static V add(V a, V b) { return _mm256_add_epi16(a, b); }
  static V sub(V a, V b) { return _mm256_sub_epi16(a, b); }
  template <int S>
  static V right(V a) {
    return _mm256_srli_epi16(a, S);
  }
  template <int S>
  static V left(V a) {
    return _mm256_slli_epi16(a, S);
  }
  static V none() { return _mm256_setzero_si256(); }
  // All ones in the last n lanes (1 <= n <= 16).
  static V last_lanes(int32_t n) { return load(lane_ramp + n); }
};

// Throughout: every group blends, without asking whether one of its pixels needs it.
template <bool Modulated, bool Translucent, bool Rgb565, bool Throughout = false>
struct AlphaRow {
  const GridSampling& g;
  const LaneSteps& steps;

  template <int Pixels, bool Masked = false>
  [[gnu::always_inline]] void group(uint16_t* dst, GridLanes& at,
                                    typename Group<Pixels>::V lanes = Group<Pixels>::none()) const {
    using G = Group<Pixels>;
    using V = typename G::V;
    V colour, flags;
    G::template fetch<WordEntries>(at, g, colour, flags);
    if constexpr (Masked) flags = G::and_(flags, lanes);
    if constexpr (Modulated)
      colour = modulated<Rgb565>(colour, g.modulation);
    const V d = G::load(dst);
    V r = colour;
    // Opacity 8 keeps nothing of the destination: a group of such pixels (and transparent ones)
    // is its colour words, as the insides of most pictures are.
    if (Throughout || !G::none_of(flags, G::splat(weight_flag_bits * 0x0101)))
      r = blend<G>(colour, d, flags);
    if constexpr (Translucent)
      r = mixed<Rgb565>(r, d, g.opacity);
    G::store(dst, G::select(flags, r, d));
  }
  // draw_pic's blend: the colour word plus the weighted destination,
  // Dw = D&d + H&h + Q&q + E&e - E&m (alpha_runs.h), each term selected by its weight flag
  // shifted to the top of both bytes of its lane.
  template <class G, class V = typename G::V>
  static V blend(V colour, V d, V flags) {
    using Masks = std::conditional_t<Rgb565, AlphaMasks565, AlphaMasks555>;
    // The masks read from memory: the compiler would otherwise build each from immediates at
    // every blend (three instructions each), having no register left to keep them in.
    const ChannelMasks& masks = *in_memory(&channel_masks<Masks>);
    // Each term a blend by the flag's bit against an empty lane: the compiler would make a
    // compare and a mask of each blend with zero, one instruction more.
    V nothing = G::none();
    asm("" : "+x"(nothing));
    auto term = [&](V value, V shifted_flags) { return G::select(shifted_flags, value, nothing); };
    const V h = G::template right<1>(G::and_(d, G::load(masks.half)));
    const V q = G::template right<2>(G::and_(d, G::load(masks.quarter)));
    const V e = G::template right<3>(G::and_(d, G::load(masks.eighth)));
    V sum = G::add(term(d, G::template left<1>(flags)), term(h, G::template left<2>(flags)));
    sum = G::add(sum, term(q, G::template left<3>(flags)));
    sum = G::add(sum, term(e, G::template left<4>(flags)));
    sum = G::sub(sum, term(e, G::template left<5>(flags)));
    return G::add(colour, sum);
  }
  void tail(uint16_t* dst, int32_t n, uint32_t u, uint32_t v) const {
    grid_row_alpha_plain<Modulated, Translucent, Rgb565>(dst, n, u, v, g);
  }
  static constexpr bool draws_twice_alike = false;
};

// n pixels from dst: sixteen at a time, then the last ones.
template <class Row>
[[gnu::always_inline]] inline void grid_row_avx2(const Row& row, uint16_t* dst, int32_t n,
                                                 uint32_t u, uint32_t v) {
  const GridSampling& g = row.g;
  auto from = [&](int32_t p) {
    return GridLanes(u + uint32_t(p) * g.step_u, v + uint32_t(p) * g.step_v, row.steps);
  };
  GridLanes at(u, v, row.steps);
  int32_t k = 0;
  for (; k + 16 <= n; k += 16) row.template group<16>(dst + k, at);
  if (k == n) return;
  if (n >= 16) {
    // One group ending with the row, of eight pixels when no more are left. Where a pixel drawn
    // twice would not come out alike, the lanes the group before has drawn are masked out.
    constexpr bool masked = !Row::draws_twice_alike;
    const int32_t left = n - k;
    if (left <= 8) {
      at = from(n - 8);
      row.template group<8, masked>(dst + n - 8, at, Group<8>::last_lanes(left));
    } else {
      at = from(n - 16);
      row.template group<16, masked>(dst + n - 16, at, Group<16>::last_lanes(left));
    }
    return;
  }
  if (n >= 8) {  // two groups of eight, the second ending with the row
    row.template group<8>(dst, at);
    if (n > 8) {
      at = from(n - 8);
      row.template group<8, !Row::draws_twice_alike>(dst + n - 8, at, Group<8>::last_lanes(n - 8));
    }
    return;
  }
  row.tail(dst, n, u, v);
}

// A walk's row kernel: a copy of the sampling, and the lane steps set up once for every row.
template <class Row>
struct RowKernelAvx2 {
  GridSampling g;
  LaneSteps steps;
  explicit RowKernelAvx2(const GridSampling& from) : g(from), steps(g) {}
  [[gnu::always_inline]] void operator()(uint16_t* dst, int32_t n, uint32_t u, uint32_t v) const {
    grid_row_avx2(Row{g, steps}, dst, n, u, v);
  }
};

template <bool First, bool Translucent, bool Rgb565>
struct GridRowAvx2 {
  using AlphaRows = RowKernelAvx2<AlphaRow<First, Translucent, Rgb565>>;
  using AlphaBlendingRows = RowKernelAvx2<AlphaRow<First, Translucent, Rgb565, true>>;
  static void alpha(uint16_t* dst, int32_t n, uint32_t u, uint32_t v, const GridSampling& g) {
    AlphaRows{g}(dst, n, u, v);
  }
  static void alpha_blending(uint16_t* dst, int32_t n, uint32_t u, uint32_t v,
                             const GridSampling& g) {
    AlphaBlendingRows{g}(dst, n, u, v);
  }
};

}  // namespace
}  // namespace zsprite::detail
