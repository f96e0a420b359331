#pragma once
// A checksum of a layer's pixels, which the examples print so that two builds (or two kernel
// levels) can be compared at a glance. Shared by the examples; not part of the library.
#include <cstdint>

#include <zsprite/zsprite.h>

namespace example {

inline const uint16_t* row_of(const zsprite::TLayer& layer, int32_t y) {
  return reinterpret_cast<const uint16_t*>(reinterpret_cast<const unsigned char*>(layer.data) +
                                           int64_t{y} * layer.pitch);
}

// FNV-1a over the visible pixels, row by row (pad pixels left out).
inline uint64_t checksum(const zsprite::TLayer& layer) {
  uint64_t h = 14695981039346656037ull;
  for (int32_t y = 0; y < layer.dy; ++y) {
    const uint16_t* row = row_of(layer, y);
    for (int32_t x = 0; x < layer.dx; ++x) {
      h = (h ^ (row[x] & 0xFF)) * 1099511628211ull;
      h = (h ^ (row[x] >> 8)) * 1099511628211ull;
    }
  }
  return h;
}

}  // namespace example
