#pragma once
// Byte runs with AVX-512 masks, for the avx512 folder only: a run of up to 64 bytes is one
// masked store, so no run has an overlapping tail or a scalar remainder, and bytes outside
// the run are not written (a masked lane cannot fault).
//
// A byte-masked store of a constant is the one masked form that beats the AVX2 kernels'
// overlapping stores: a masked store of 16-bit lanes, and a masked load of bytes a masked store
// has just written, are slower than them, so the level keeps the AVX2 span stores, fills,
// shading, blends and row kernels (the kernels tried and their figures: docs/performance.md,
// the avx512 level).
#include <immintrin.h>

#include <cstdint>

namespace zsprite::detail {

// The first n bytes, 0 <= n <= 64.
static inline __mmask64 first_bytes(int32_t n) {
  return n >= 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
}

// n >= 1 bytes set to 0xFF, 64 a store.
static inline void set_bytes_avx512(uint8_t* dst, int32_t n) {
  const __m512i ones = _mm512_set1_epi8(-1);
  int32_t i = 0;
  for (; n - i > 64; i += 64) _mm512_storeu_si512(dst + i, ones);
  _mm512_mask_storeu_epi8(dst + i, first_bytes(n - i), ones);
}

}  // namespace zsprite::detail
