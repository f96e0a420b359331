#pragma once
// Palettes for the indexed encodings: made from the images, or given, and images mapped onto
// them (nearest colour, optionally with Floyd-Steinberg dithering).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "argb_image.h"
#include "zsprite/pic_writer.h"

namespace zsprite::cli {

// Colours first .. first + count - 1 are the ones pixels may map to; 'Q' starts at 1, since
// its index 0 is transparent.
struct IndexPalette {
  std::array<uint16_t, 256> colours565{};
  int first = 0;
  int count = 256;
};

// False in a build without libimagequant (-DZSPRITE_IMAGEQUANT=OFF), which refuses
// 'pack --make-palette'.
bool palette_making_built();

// The opaque colours (alpha > threshold) of all images in at most 256 - first entries from
// index first: every distinct 5-6-5 colour when they fit, else the quantizer's choice.
bool make_palette(const std::vector<ArgbImage>& images, int first, int threshold,
                  IndexPalette* palette, std::string* error);

// Alpha up to threshold becomes transparent (-1); every other pixel the index of its nearest
// colour.
IndexedPicture map_to_palette(const ArgbImage& pixels, const IndexPalette& palette, int threshold,
                              bool dither);

// How pack turns one image into a stream.
struct EncodeSettings {
  char encoding = 'X';  // 'A', 'C', 'M', 'Q', 'S' or 'X'
  int threshold = 0;    // all but 'A': alpha above it is opaque (inside, for 'S' and 'M')
  bool dither = false;  // 'C', 'Q', 'X'
};
std::vector<uint8_t> encode_picture(const ArgbImage& pixels, const EncodeSettings& settings,
                                    const IndexPalette& palette);

}  // namespace zsprite::cli
