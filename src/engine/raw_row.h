#pragma once
// One visible row of encoding 'Q': index 0 is transparent, any other index stores its
// palette entry. Shared by the scalar blitter and the vector heads and tails.
#include <cstdint>

namespace zsprite::detail {

static inline void raw_row_plain(uint16_t* dst, const uint8_t* indices, const uint16_t* palette,
                                 int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (indices[i] != 0) dst[i] = palette[indices[i]];
}

}  // namespace zsprite::detail
