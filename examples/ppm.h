#pragma once
// Writing a layer as a binary PPM (P6), the simplest image file a viewer opens, and a checksum
// of its pixels. Shared by the examples; not part of the library.
#include <cstdint>
#include <cstdio>

#include <zsprite/zsprite.h>

namespace example {

// The 5-5-5 or 5-6-5 pixel as 8-bit red, green, blue; the top bits are repeated into the low
// ones so that white stays 255.
inline void to_rgb(uint16_t p, unsigned char out[3]) {
  unsigned r, g, b;
  if (zsprite::rgb565) {
    r = p >> 11, g = (p >> 5) & 0x3F, b = p & 0x1F;
    out[1] = static_cast<unsigned char>(g << 2 | g >> 4);
  } else {
    r = (p >> 10) & 0x1F, g = (p >> 5) & 0x1F, b = p & 0x1F;
    out[1] = static_cast<unsigned char>(g << 3 | g >> 2);
  }
  out[0] = static_cast<unsigned char>(r << 3 | r >> 2);
  out[2] = static_cast<unsigned char>(b << 3 | b >> 2);
}

inline const uint16_t* row_of(const zsprite::TLayer& layer, int32_t y) {
  return reinterpret_cast<const uint16_t*>(reinterpret_cast<const unsigned char*>(layer.data) +
                                           int64_t{y} * layer.pitch);
}

// False when the file cannot be written.
inline bool write_ppm(const zsprite::TLayer& layer, const char* path) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", layer.dx, layer.dy);
  for (int32_t y = 0; y < layer.dy; ++y) {
    const uint16_t* row = row_of(layer, y);
    for (int32_t x = 0; x < layer.dx; ++x) {
      unsigned char rgb[3];
      to_rgb(row[x], rgb);
      std::fwrite(rgb, 1, 3, f);
    }
  }
  return std::fclose(f) == 0;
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
