#pragma once
// The 'A' drawing forms' edged spans (form_layout.h) at a vector level, written once over the
// portable vectors: a whole span (both end groups blended, the pixels between copied) and one
// end group alone (a span cut by the clip at its other end). Out of line: the walk inlines its
// blended spans' group blends, and more copies of the blend inside it cost the blended spans
// registers and instructions (on x86 the mixed family lost a tenth) for spans that are one call
// a row.
#include <cstdint>

#include "forms/form_layout.h"
#include "levels/simd/alpha_blends.h"

namespace zsprite::detail::simd {
namespace {

// The first group's store comes before the last group's load, over other pixels (n >= 16), so
// no load waits for a store; the copy stops short of both groups.
template <class Target, class Masks, void (*Copy)(uint16_t*, const uint16_t*, int32_t)>
[[gnu::noinline]] void edged_span_store(uint16_t* dst, const uint16_t* lanes, int32_t n) {
  blend8<Target, Masks>(dst, lanes);
  blend8<Target, Masks>(dst + n - 8, lanes + 16);
  if (n > edged_min_pixels) Copy(dst + 8, lanes + edged_colours_at + 8, n - edged_min_pixels);
}

template <class Target, class Masks>
[[gnu::noinline]] void edged_end_store(uint16_t* dst, const uint16_t* group) {
  blend8<Target, Masks>(dst, group);
}

}  // namespace
}  // namespace zsprite::detail::simd
