#pragma once
// The row bounds of row_bounds.h stepped in vectors kept in registers across a draw's rows: in
// 32-bit lanes, all eight in one vector a field, where the walk fits them
// (row_bounds_fit_32_bits, as nearly every draw does); else in two 64-bit vectors a field, lanes
// 0..3 (the first columns) in one, lanes 4..7 (the last) in the other.
//
// Kept by hand: the same stepping written over the portable vectors measured slower for the
// rotated walks at the AVX-512 level, 'A' most (docs/performance.md, transformed draws).
#include <immintrin.h>

#include "transform/row_bounds.h"

namespace zsprite::detail {
namespace {

struct RowBoundsAvx2 {
  __m256i q0, q1, r0, r1, dq0, dq1, dr0, dr1, d0, d1, x0s, x1s;

  // The rows of a walk over columns [x0, x1].
  RowBoundsAvx2(const RowBounds& b, int64_t x0, int64_t x1)
      : q0(load(b.quotient)),
        q1(load(b.quotient + 4)),
        r0(load(b.remainder)),
        r1(load(b.remainder + 4)),
        dq0(load(b.quotient_step)),
        dq1(load(b.quotient_step + 4)),
        dr0(load(b.remainder_step)),
        dr1(load(b.remainder_step + 4)),
        d0(load(b.divisor)),
        d1(load(b.divisor + 4)),
        x0s(_mm256_set1_epi64x(x0)),
        x1s(_mm256_set1_epi64x(x1)) {}

  [[gnu::always_inline]] void next() {
    step(q0, r0, dq0, dr0, d0);
    step(q1, r1, dq1, dr1, d1);
  }
  // The current row's columns within the walk's; false when none is left.
  [[gnu::always_inline]] bool columns(int64_t& x0, int64_t& x1) const {
    // The largest first column and the smallest last one, with the walk's among them.
    __m256i from = max(q0, x0s), to = min(q1, x1s);
    from = max(from, _mm256_permute4x64_epi64(from, 0x4E));
    to = min(to, _mm256_permute4x64_epi64(to, 0x4E));
    from = max(from, _mm256_shuffle_epi32(from, 0x4E));
    to = min(to, _mm256_shuffle_epi32(to, 0x4E));
    x0 = _mm256_extract_epi64(from, 0);
    x1 = _mm256_extract_epi64(to, 0);
    return x0 <= x1;
  }

 private:
  static __m256i load(const int64_t* p) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
  }
  static __m256i max(__m256i a, __m256i b) {
    return _mm256_blendv_epi8(b, a, _mm256_cmpgt_epi64(a, b));
  }
  static __m256i min(__m256i a, __m256i b) {
    return _mm256_blendv_epi8(a, b, _mm256_cmpgt_epi64(a, b));
  }
  [[gnu::always_inline]] static void step(__m256i& q, __m256i& r, __m256i dq, __m256i dr,
                                          __m256i d) {
    // r + dr >= d, as all ones; the quotient gains it negated, the remainder loses d there.
    const __m256i sum = _mm256_add_epi64(r, dr);
    const __m256i wraps = _mm256_xor_si256(_mm256_cmpgt_epi64(d, sum), _mm256_set1_epi64x(-1));
    q = _mm256_sub_epi64(_mm256_add_epi64(q, dq), wraps);
    r = _mm256_sub_epi64(sum, _mm256_and_si256(d, wraps));
  }
};

// Lanes 4..7 hold the last columns complemented (~q = -1 - q), so that the smallest last column
// is the largest of them: one maximum over each 128-bit half gives both ends of the row.
struct RowBounds32Avx2 {
  __m256i q, r, dq, dr, d, d_less_1, flip, limits;

  static bool fits(const RowBounds& b, int64_t rows, int64_t x0, int64_t x1) {
    return row_bounds_fit_32_bits(b, rows, x0, x1);
  }
  RowBounds32Avx2(const RowBounds& b, int64_t x0, int64_t x1) {
    alignas(32) int32_t lanes[5][RowBounds::lanes];
    for (int k = 0; k < RowBounds::lanes; ++k) {
      const bool still = b.quotient_step[k] == 0 && b.remainder_step[k] == 0;
      lanes[0][k] = clamped_lane_32(b, k);
      lanes[1][k] = still ? 0 : int32_t(b.remainder[k]);
      lanes[2][k] = int32_t(b.quotient_step[k]);
      lanes[3][k] = int32_t(b.remainder_step[k]);
      lanes[4][k] = still ? 1 : int32_t(b.divisor[k]);
    }
    q = load(lanes[0]), r = load(lanes[1]), dq = load(lanes[2]), dr = load(lanes[3]);
    d = load(lanes[4]);
    d_less_1 = _mm256_sub_epi32(d, _mm256_set1_epi32(1));
    flip = _mm256_setr_epi32(0, 0, 0, 0, -1, -1, -1, -1);
    limits = _mm256_setr_epi32(int32_t(x0), int32_t(x0), int32_t(x0), int32_t(x0), ~int32_t(x1),
                               ~int32_t(x1), ~int32_t(x1), ~int32_t(x1));
  }
  [[gnu::always_inline]] void next() {
    // r + dr >= d, as all ones: the quotient gains it negated, the remainder loses d there.
    const __m256i sum = _mm256_add_epi32(r, dr);
    const __m256i wraps = _mm256_cmpgt_epi32(sum, d_less_1);
    q = _mm256_sub_epi32(_mm256_add_epi32(q, dq), wraps);
    r = _mm256_sub_epi32(sum, _mm256_and_si256(d, wraps));
  }
  [[gnu::always_inline]] bool columns(int64_t& x0, int64_t& x1) const {
    __m256i m = _mm256_max_epi32(_mm256_xor_si256(q, flip), limits);
    m = _mm256_max_epi32(m, _mm256_shuffle_epi32(m, 0x4E));
    m = _mm256_max_epi32(m, _mm256_shuffle_epi32(m, 0xB1));
    x0 = _mm256_cvtsi256_si32(m);
    x1 = ~_mm_cvtsi128_si32(_mm256_extracti128_si256(m, 1));
    return x0 <= x1;
  }

 private:
  static __m256i load(const int32_t* p) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
  }
};

}  // namespace
}  // namespace zsprite::detail
