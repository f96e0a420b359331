#pragma once
// An opaque line's walk (shapes/line_pixels.h) written once over the portable vectors
// (vectors.h): the remainders and offsets of a step of pixels in two vectors of 64-bit lanes
// each, stepped that many pixels on at once, then stored pixel by pixel from the offsets. The
// remainder is below 2^35, so the signed 64-bit compare serves; whether a lane's minor
// coordinate moves is a mask, not a branch.
//
// A step of k pixels on is k increments on: k |2E| = q (2D) + r, so a lane adds r to its
// remainder and moves q or q + 1 times along the minor axis. The first k pixels are walked one
// by one (the plain step), which gives the lanes their starts; lines shorter than two steps
// are the plain walk.
#include <cstdint>

#include "levels/simd/vectors.h"
#include "shapes/shape_kernels.h"

namespace zsprite::detail::simd {
namespace {

// Bytes: the bytes of each of the two vectors.
template <int Bytes>
void line_walk(uint16_t* base, int64_t first, const LineWalk& w, int64_t major, int64_t minor,
               uint16_t colour) {
  using V = Vec<Bytes, int64_t>;
  constexpr int64_t lanes = lanes_of<V>, pixels = 2 * lanes;  // a step
  if (w.count < 2 * pixels) return line_plain(base, first, w, major, minor, colour);
  int64_t remainders[pixels], offsets[pixels];
  remainders[0] = w.remainder;
  offsets[0] = first;
  for (int k = 1; k < pixels; ++k) {
    int64_t r = remainders[k - 1] + w.increment, o = offsets[k - 1] + major;
    if (r >= w.limit) r -= w.limit, o += minor;
    remainders[k] = r;
    offsets[k] = o;
  }
  int64_t increment = pixels * w.increment, moves = 0;  // at most `pixels` limits
  while (increment >= w.limit) increment -= w.limit, ++moves;
  const V step = splat<V>(increment), along = splat<V>(pixels * major + moves * minor);
  const V limit = splat<V>(w.limit), below_limit = splat<V>(w.limit - 1);
  const V minor_step = splat<V>(minor);
  V r0 = load<V>(remainders), r1 = load<V>(remainders + lanes);
  V o0 = load<V>(offsets), o1 = load<V>(offsets + lanes);
  auto advance = [&](V& r, V& o) {
    r += step;
    const V moved = r > below_limit;  // all ones where the minor coordinate moves
    r -= moved & limit;
    o += along + (moved & minor_step);
  };
  auto store_offsets = [&] {
    store(offsets, o0);
    store(offsets + lanes, o1);
  };
  int64_t i = 0;
  for (; i + pixels <= w.count; i += pixels) {
    store_offsets();
    advance(r0, o0);
    advance(r1, o1);
    for (int k = 0; k < pixels; ++k) base[offsets[k]] = colour;
  }
  store_offsets();
  for (int64_t k = 0; i + k < w.count; ++k) base[offsets[k]] = colour;
}

}  // namespace
}  // namespace zsprite::detail::simd
