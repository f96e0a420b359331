#pragma once
// Encoding pictures given as pixels into the six streams, and writing set and palette files
// as bytes (the caller decides where they go).
#include <array>
#include <cstdint>
#include <vector>

#include "zsprite/export.h"

namespace zsprite {

// Row-major pixels of one picture; every vector holds dx * dy entries.

/// A picture of palette indices, for 'C', 'Q' and 'X'.
struct IndexedPicture {
  uint16_t dx = 0, dy = 0;
  std::vector<int16_t> index;  ///< -1 transparent, 0..255 a palette index ('Q': 1..255 only)
};
/// A picture of colours with opacities, for 'A'.
struct ColourPicture {
  uint16_t dx = 0, dy = 0;
  std::vector<uint16_t> colour;  ///< 5-6-5, not yet scaled by the opacity
  std::vector<uint8_t> opacity;  ///< in eighths, 0 (transparent) .. 8 (opaque)
};
/// A picture of inside and outside pixels, for 'M' and 'S'.
struct MaskPicture {
  uint16_t dx = 0, dy = 0;
  std::vector<uint8_t> inside;  ///< 0 outside, anything else inside
};

// The encoders throw std::invalid_argument when a vector does not hold dx * dy entries or an
// entry is out of its range.

/// The 'X' stream, which is also the 'C' stream.
ZSPRITE_API std::vector<uint8_t> encode_x(const IndexedPicture& pic);
/// The 'Q' stream: one byte a pixel, 0 transparent.
ZSPRITE_API std::vector<uint8_t> encode_q(const IndexedPicture& pic);
/// The 'A' stream; colours are scaled by their opacity here.
ZSPRITE_API std::vector<uint8_t> encode_a(const ColourPicture& pic);
/// The 'S' stream, which is also the 'M' stream.
ZSPRITE_API std::vector<uint8_t> encode_s(const MaskPicture& pic);

/// One entry of a set file.
struct EncodedPicture {
  uint16_t dx = 0, dy = 0;
  int16_t ox = 0, oy = 0;  ///< written in an info block only when either is not 0
  std::vector<uint8_t> stream;
};

/// The bytes of a set file of encoding pic_type holding pics, in order. Throws
/// std::invalid_argument for more than 65535 pictures or a stream of 4 GiB or more.
ZSPRITE_API std::vector<uint8_t> write_pic_set(uint8_t pic_type,
                                               const std::vector<EncodedPicture>& pics);
/// The 512 bytes of a palette file.
ZSPRITE_API std::vector<uint8_t> write_palette(const std::array<uint16_t, 256>& colours565);

}  // namespace zsprite
