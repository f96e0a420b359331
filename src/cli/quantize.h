#pragma once
// Palettes for the indexed encodings: made from the images, or given, and images mapped onto
// them (nearest colour, optionally with Floyd-Steinberg dithering).
#include <QImage>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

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

// The opaque colours (alpha > 0) of all images in at most 256 - first entries from index
// first: every distinct 5-6-5 colour when they fit, else the quantizer's choice.
bool make_palette(const std::vector<QImage>& images, int first, IndexPalette* palette,
                  std::string* error);

// Alpha 0 becomes transparent (-1); every other pixel the index of its nearest colour.
IndexedPicture map_to_palette(const QImage& pixels, const IndexPalette& palette, bool dither);

}  // namespace zsprite::cli
