#pragma once
// Two palettes compared a vector at a time, written once over the portable vectors
// (vectors.h): the differing bits of every step gathered into one vector, tested once at the
// end, with no branch a step (equal palettes, the case a draw hopes for, read every entry
// anyway).
#include <cstdint>

#include "levels/level_kernels.h"
#include "levels/simd/vectors.h"

namespace zsprite::detail::simd {
namespace {

// Bytes: the bytes a step reads of each palette, as vectors of the level's width.
template <class Target, int Bytes>
bool same_palette(const uint16_t* a, const uint16_t* b) {
  using V = Vec<Target::bytes, uint16_t>;
  constexpr int lanes = lanes_of<V>, per_step = Bytes / Target::bytes;
  static_assert(palette_entries % (lanes * per_step) == 0);
  V differ{};
  for (int i = 0; i < palette_entries; i += lanes * per_step)
    for (int k = 0; k < per_step; ++k)
      differ |= load<V>(a + i + k * lanes) ^ load<V>(b + i + k * lanes);
  return Target::none(differ);
}

}  // namespace
}  // namespace zsprite::detail::simd
