#pragma once
// 8-bit channels to a 5-6-5 colour, the one conversion of the command line.
#include <cstdint>

namespace zsprite::cli {

// Each channel to the nearest of its 32 or 64 levels: what images brought in by 'pack' and
// colours given on the command line get.
constexpr uint16_t to565_nearest(unsigned r, unsigned g, unsigned b) {
  return static_cast<uint16_t>((r * 31 + 127) / 255 << 11 | (g * 63 + 127) / 255 << 5 |
                               (b * 31 + 127) / 255);
}

}  // namespace zsprite::cli
