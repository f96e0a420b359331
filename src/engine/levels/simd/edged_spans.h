#pragma once
// A whole edged span of the 'A' drawing forms (form_layout.h), written once over the portable
// vectors: both ends blended together, sixteen lanes in one vector where the level has them
// (two vectors of eight otherwise), and the pixels between copied. Both ends' destination pixels are loaded before any store, since a
// load over part of a store just made cannot take its data from the store buffer and waits for
// it; the copy stops short of the ends, so the three stores never overlap.
#include <cstdint>

#include "forms/form_layout.h"
#include "levels/simd/alpha_blends.h"
#include "levels/simd/vectors.h"

namespace zsprite::detail::simd {
namespace {

template <class Target, class Masks, void (*Copy)(uint16_t*, const uint16_t*, int32_t)>
void edged_span_store(uint16_t* dst, const uint16_t* lanes, int32_t n) {
  using V = Vec<16, uint16_t>;
  using W = Vec<32, uint16_t>;
  const V first = load<V>(dst), last = load<V>(dst + n - 8);
  V head, tail;
  if constexpr (Target::bytes >= 32) {
    const W ends = blend_alpha<Target, Masks>(joined(first, last), load<W>(lanes),
                                              load<W>(lanes + 16));
    head = low_half(ends);
    tail = high_half(ends);
  } else {
    head = blend_alpha<Target, Masks>(first, load<V>(lanes), load<V>(lanes + 16));
    tail = blend_alpha<Target, Masks>(last, load<V>(lanes + 8), load<V>(lanes + 24));
  }
  if (n > edged_min_pixels) Copy(dst + 8, lanes + edged_colours_at + 8, n - edged_min_pixels);
  store(dst, head);
  store(dst + n - 8, tail);
}

}  // namespace
}  // namespace zsprite::detail::simd
