#pragma once
// The row bounds of row_bounds.h stepped in two 256-bit vectors a field: lanes 0..3 (the first
// columns) in one, lanes 4..7 (the last) in the other, kept in registers across a draw's rows.
#include <immintrin.h>

#include "row_bounds.h"

namespace zsprite::detail {
namespace {

struct RowBoundsAvx2 {
  __m256i q0, q1, r0, r1, dq0, dq1, dr0, dr1, d0, d1;

  explicit RowBoundsAvx2(const RowBounds& b)
      : q0(load(b.quotient)),
        q1(load(b.quotient + 4)),
        r0(load(b.remainder)),
        r1(load(b.remainder + 4)),
        dq0(load(b.quotient_step)),
        dq1(load(b.quotient_step + 4)),
        dr0(load(b.remainder_step)),
        dr1(load(b.remainder_step + 4)),
        d0(load(b.divisor)),
        d1(load(b.divisor + 4)) {}

  [[gnu::always_inline]] void next() {
    step(q0, r0, dq0, dr0, d0);
    step(q1, r1, dq1, dr1, d1);
  }
  // Narrows [x0, x1] to the current row's columns; false when none is left.
  [[gnu::always_inline]] bool columns(int64_t& x0, int64_t& x1) const {
    // The largest first column and the smallest last one, with x0 and x1 among them.
    __m256i from = max(q0, _mm256_set1_epi64x(x0)), to = min(q1, _mm256_set1_epi64x(x1));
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

}  // namespace
}  // namespace zsprite::detail
