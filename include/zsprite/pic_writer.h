#pragma once
// Encoding pictures given as pixels into the six streams, and writing set and palette files
// as bytes (the caller decides where they go).
#include <array>
#include <cstdint>
#include <vector>

namespace zsprite {

// Row-major pixels of one picture; every vector holds dx * dy entries.
struct IndexedPicture {  // for 'C', 'Q', 'X'
  uint16_t dx = 0, dy = 0;
  std::vector<int16_t> index;  // -1 transparent, 0..255 a palette index ('Q': 1..255 only)
};
struct ColourPicture {  // for 'A'
  uint16_t dx = 0, dy = 0;
  std::vector<uint16_t> colour;  // 5-6-5, not yet scaled by the opacity
  std::vector<uint8_t> opacity;  // in eighths, 0 (transparent) .. 8 (opaque)
};
struct MaskPicture {  // for 'M' and 'S'
  uint16_t dx = 0, dy = 0;
  std::vector<uint8_t> inside;  // 0 outside, anything else inside
};

std::vector<uint8_t> encode_x(const IndexedPicture& pic);  // also the 'C' stream
std::vector<uint8_t> encode_q(const IndexedPicture& pic);
std::vector<uint8_t> encode_a(const ColourPicture& pic);
std::vector<uint8_t> encode_s(const MaskPicture& pic);     // also the 'M' stream

// One entry of a set file.
struct EncodedPicture {
  uint16_t dx = 0, dy = 0;
  int16_t ox = 0, oy = 0;  // written in an info block only when either is not 0
  std::vector<uint8_t> stream;
};

std::vector<uint8_t> write_pic_set(uint8_t pic_type, const std::vector<EncodedPicture>& pics);
std::vector<uint8_t> write_palette(const std::array<uint16_t, 256>& colours565);

}  // namespace zsprite
