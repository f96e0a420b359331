#pragma once
// An opaque line's walk (shapes/line_pixels.h) with its steps in AVX2 lanes: the remainders and
// offsets of eight pixels in two vectors of four 64-bit lanes, stepped eight pixels on at once,
// then stored pixel by pixel from the offsets. The remainder is below 2^35, so the signed 64-bit
// compare serves; whether a lane's minor coordinate moves is a mask, not a branch.
//
// Eight pixels on are eight increments on: 8 |2E| = q (2D) + r, so a lane adds r to its
// remainder and moves q or q + 1 times along the minor axis. The first eight pixels are walked
// one by one (the plain step), which gives the lanes their starts; lines shorter than two steps
// are the plain walk.
#include <immintrin.h>

#include <cstdint>

#include "shapes/shape_kernels.h"

namespace zsprite::detail {

static inline void line_avx2(uint16_t* base, int64_t first, const LineWalk& w, int64_t major,
                             int64_t minor, uint16_t colour) {
  constexpr int64_t kPixels = 8;  // a step: two vectors of four lanes
  if (w.count < 2 * kPixels) {
    line_plain(base, first, w, major, minor, colour);
    return;
  }
  alignas(32) int64_t remainders[kPixels], offsets[kPixels];
  remainders[0] = w.remainder;
  offsets[0] = first;
  for (int k = 1; k < kPixels; ++k) {
    int64_t r = remainders[k - 1] + w.increment, o = offsets[k - 1] + major;
    if (r >= w.limit) r -= w.limit, o += minor;
    remainders[k] = r;
    offsets[k] = o;
  }
  int64_t increment = kPixels * w.increment, moves = 0;  // at most kPixels limits
  while (increment >= w.limit) increment -= w.limit, ++moves;
  const __m256i step = _mm256_set1_epi64x(increment);
  const __m256i along = _mm256_set1_epi64x(kPixels * major + moves * minor);
  const __m256i limit = _mm256_set1_epi64x(w.limit), below_limit = _mm256_set1_epi64x(w.limit - 1);
  const __m256i minor_step = _mm256_set1_epi64x(minor);
  auto load = [](const int64_t* p) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(p)); };
  __m256i r0 = load(remainders), r1 = load(remainders + 4);
  __m256i o0 = load(offsets), o1 = load(offsets + 4);
  auto advance = [&](__m256i& r, __m256i& o) {
    r = _mm256_add_epi64(r, step);
    const __m256i moved = _mm256_cmpgt_epi64(r, below_limit);
    r = _mm256_sub_epi64(r, _mm256_and_si256(moved, limit));
    o = _mm256_add_epi64(o, _mm256_add_epi64(along, _mm256_and_si256(moved, minor_step)));
  };
  auto store_offsets = [&] {
    _mm256_store_si256(reinterpret_cast<__m256i*>(offsets), o0);
    _mm256_store_si256(reinterpret_cast<__m256i*>(offsets + 4), o1);
  };
  int64_t i = 0;
  for (; i + kPixels <= w.count; i += kPixels) {
    store_offsets();
    advance(r0, o0);
    advance(r1, o1);
    for (int k = 0; k < kPixels; ++k) base[offsets[k]] = colour;
  }
  store_offsets();
  for (int64_t k = 0; i + k < w.count; ++k) base[offsets[k]] = colour;
}

}  // namespace zsprite::detail
