#pragma once
// 8-bit channels to a 5-6-5 colour: the one conversion of the command line, in two roundings.
#include <cstdint>

namespace zsprite::cli {

// Each channel to the nearest of its 32 or 64 levels: what images brought in by 'pack' and
// colours given on the command line get.
constexpr uint16_t to565_nearest(unsigned r, unsigned g, unsigned b) {
  return static_cast<uint16_t>((r * 31 + 127) / 255 << 11 | (g * 63 + 127) / 255 << 5 |
                               (b * 31 + 127) / 255);
}

// The low bits of each channel dropped. The sample data's palette is made with it, and its
// files and the frames drawn from them stay the same only with it.
constexpr uint16_t to565_truncated(unsigned r, unsigned g, unsigned b) {
  return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
}

}  // namespace zsprite::cli
