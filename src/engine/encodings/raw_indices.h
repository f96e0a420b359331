#pragma once
// Encoding 'Q': one byte per pixel, row-major, dx * dy bytes with nothing between rows.
//   byte 0       transparent: the destination pixel keeps its value, the palette is not read
//   byte 1..255  the destination pixel becomes palette[byte]
// One pixel is one byte, so the clip window's skip counts are byte offsets into the stream.
//
// One visible row of it, the scalar level's kernel and the vector levels' heads and tails.
#include <cstdint>

namespace zsprite::detail {

static inline void raw_row_plain(uint16_t* dst, const uint8_t* indices, const uint16_t* palette,
                                 int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (indices[i] != 0) dst[i] = palette[indices[i]];
}

}  // namespace zsprite::detail
