#pragma once
// 'Q' rows over the portable vectors (vectors.h), a vector of Target::bytes of pixels a step:
// a step of transparent bytes only is skipped with one test, a step of one index takes one
// lookup, the others store their palette entries blended with the destination under the
// transparent bytes. Redoing a step gives the same pixels, so the row's last step may overlap
// the one before it. Rows shorter than a vector of 16 bytes take the plain rule.
#include <cstdint>

#include "encodings/raw_indices.h"
#include "levels/simd/vectors.h"

namespace zsprite::detail::simd {
namespace {

template <class Target, int Bytes>
[[gnu::always_inline]] inline void raw_step(uint16_t* dst, const uint8_t* idx,
                                            const uint16_t* palette) {
  using V = Vec<Bytes, uint16_t>;
  using Bytes8 = Vec<Bytes / 2, uint8_t>;
  const Bytes8 indices = load<Bytes8>(idx);
  const auto transparent = __builtin_convertvector(indices, V) == 0;
  if (Target::none(~transparent)) return;
  V colours;
  // Most steps of a picture with long stretches lie in a stretch of one index: one lookup then.
  if constexpr (Bytes > 16) {
    if (Target::none(indices != splat<Bytes8>(idx[0])))
      colours = splat<V>(palette[idx[0]]);
    else
      colours = lookup<V>(idx, palette);
  } else {
    colours = lookup<V>(idx, palette);
  }
  if (!Target::none(transparent)) colours = select(transparent, load<V>(dst), colours);
  store(dst, colours);
}

template <class Target, int Bytes = Target::bytes>
void raw_row(uint16_t* dst, const uint8_t* indices, const uint16_t* palette, int32_t n) {
  constexpr int32_t lanes = Bytes / 2;
  if (n < lanes) {
    if constexpr (Bytes > 16) {
      if (n >= lanes / 2) {
        raw_step<Target, Bytes / 2>(dst, indices, palette);
        raw_step<Target, Bytes / 2>(dst + n - lanes / 2, indices + n - lanes / 2, palette);
        return;
      }
    }
    raw_row_plain(dst, indices, palette, n);
    return;
  }
  int32_t i = 0;
  for (; i + lanes <= n; i += lanes) raw_step<Target, Bytes>(dst + i, indices + i, palette);
  if (i < n) raw_step<Target, Bytes>(dst + n - lanes, indices + n - lanes, palette);
}

}  // namespace
}  // namespace zsprite::detail::simd
